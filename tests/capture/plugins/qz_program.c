/* Stands for the Canon QZ command-line program in the tests. By
 * MORVIK_TEST_QZ_MODE: "write" copies the file MORVIK_TEST_QZ_PICTURE to
 * "$TMPDIR/temp.jpg", "hang" waits a minute, "crash" aborts; anything else
 * ends without a picture. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  const char *mode = getenv("MORVIK_TEST_QZ_MODE");
  if (!mode) return 0;
  if (strcmp(mode, "hang") == 0) {
    sleep(60);
    return 0;
  }
  if (strcmp(mode, "crash") == 0) abort();
  if (strcmp(mode, "write") != 0) return 0;
  const char *folder = getenv("TMPDIR");
  const char *source = getenv("MORVIK_TEST_QZ_PICTURE");
  if (!folder || !source) return 1;
  char target[4096];
  snprintf(target, sizeof target, "%s/temp.jpg", folder);
  FILE *in = fopen(source, "rb");
  FILE *out = fopen(target, "wb");
  if (!in || !out) return 1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
  fclose(in);
  fclose(out);
  return 0;
}
