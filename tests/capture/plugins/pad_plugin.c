/* A signature pad plug-in for the tests. The signature is the file named by
 * MORVIK_TEST_PAD_DATA (none: no signature); every call is appended as a
 * line to the file named by MORVIK_TEST_PAD_LOG. MORVIK_TEST_PAD_MODE
 * "negative" announces a size of -5, "oversize" answers each read with
 * twice the buffer's size. Built with WITH_STREAM it has the stream export;
 * without it only the JPEG one; with BARE no export at all. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capture/plugins/capture_plugin_abi.h"

#ifndef BARE

static unsigned char *data;
static int32_t size;
static int32_t pos;

static int mode_is(const char *mode) {
  const char *m = getenv("MORVIK_TEST_PAD_MODE");
  return m && strcmp(m, mode) == 0;
}

static void log_line(const char *format, ...) {
  const char *path = getenv("MORVIK_TEST_PAD_LOG");
  if (!path) return;
  FILE *f = fopen(path, "a");
  if (!f) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}

static int32_t load(void) {
  free(data);
  data = 0;
  size = 0;
  pos = 0;
  const char *path = getenv("MORVIK_TEST_PAD_DATA");
  FILE *f = path ? fopen(path, "rb") : 0;
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  long length = ftell(f);
  fseek(f, 0, SEEK_SET);
  data = malloc(length > 0 ? (size_t)length : 1);
  size = (int32_t)fread(data, 1, (size_t)length, f);
  fclose(f);
  return mode_is("negative") ? -5 : size;
}

#ifdef WITH_STREAM
CAPTURE_PLUGIN_EXPORT int32_t dll_ePad_GetSignatureStream(void) {
  log_line("stream");
  return load();
}
#endif

CAPTURE_PLUGIN_EXPORT int32_t dll_ePad_CreateSignatureAsJpegData(void) {
  log_line("jpeg");
  return load();
}

CAPTURE_PLUGIN_EXPORT int32_t dll_ePad_GetImageData(uint8_t *buffer, int32_t max) {
  if (mode_is("oversize")) {
    log_line("chunk %d", 2 * max);
    return 2 * max;
  }
  int32_t n = size - pos;
  if (n > max) n = max;
  if (n < 0) n = 0;
  if (n > 0) memcpy(buffer, data + pos, (size_t)n);
  pos += n;
  log_line("chunk %d", n);
  return n;
}

CAPTURE_PLUGIN_EXPORT void dll_ePad_FreeImageData(void) { log_line("free"); }

/* Records the mode and the text it got, and answers with new settings. */
CAPTURE_PLUGIN_EXPORT int32_t dll_ePad_Settings(int32_t mode, uint8_t *settings) {
  log_line("settings %d %.*s", mode, (int)settings[0], (const char *)settings + 1);
  memcpy(settings, "\x05" "ljust", 6);
  return 1;
}

#else
int pad_plugin_without_exports(void) { return 0; }
#endif
