/* A Canon EOS camera plug-in on the program's generic interface for the
 * tests. Command N answers the number in MORVIK_TEST_EOS_<N>_RESULT (0 when
 * unset) and, when MORVIK_TEST_EOS_<N>_TEXT is set, replaces the text with
 * it (UTF-8 in the variable). Each command is appended as a line
 * "<N> <text passed in>" (ASCII only) to the file named by
 * MORVIK_TEST_EOS_LOG. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/plugins/plugin_abi.h"

/* UTF-8 (up to three-byte sequences) to UTF-16. */
static int32_t widen(const char *text, uint16_t *out, int32_t room) {
  const unsigned char *s = (const unsigned char *)text;
  int32_t n = 0;
  while (*s && n < room) {
    if (*s < 0x80) {
      out[n++] = *s++;
    } else if ((*s & 0xE0) == 0xC0 && s[1]) {
      out[n++] = (uint16_t)(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
      s += 2;
    } else if ((*s & 0xF0) == 0xE0 && s[1] && s[2]) {
      out[n++] = (uint16_t)(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
      s += 3;
    } else {
      ++s;
    }
  }
  return n;
}

PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, PluginParams *params) {
  char name[64];
  const char *log = getenv("MORVIK_TEST_EOS_LOG");
  FILE *f = log ? fopen(log, "a") : 0;
  if (f) {
    fprintf(f, "%d ", command);
    for (int32_t i = 0; i < params->length; ++i) fputc(params->text[i] < 0x80 ? params->text[i] : '?', f);
    fputc('\n', f);
    fclose(f);
  }
  snprintf(name, sizeof name, "MORVIK_TEST_EOS_%d_TEXT", command);
  const char *text = getenv(name);
  if (text) {
    uint16_t wide[1024];
    params->set_text(params->host, wide, widen(text, wide, 1024));
  }
  snprintf(name, sizeof name, "MORVIK_TEST_EOS_%d_RESULT", command);
  const char *result = getenv(name);
  return result ? atoi(result) : 0;
}
