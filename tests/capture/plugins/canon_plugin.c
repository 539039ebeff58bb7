/* A camera plug-in for the tests: Canon CD, or Canon QZ when built with QZ.
 * The connect result is the text of MORVIK_TEST_CANON_CONNECT, the picture
 * result that of MORVIK_TEST_CANON_IMAGE (with MORVIK_TEST_CANON_LENGTH set,
 * the length byte says that many bytes instead); the settings result is
 * MORVIK_TEST_CANON_SETTINGS. Every call is appended as a line to the file
 * named by MORVIK_TEST_CANON_LOG. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capture/plugins/capture_plugin_abi.h"

#ifdef QZ
#define EXPORT_NAME(call) Dll_DoCanonQzSDK##call
#else
#define EXPORT_NAME(call) Dll_DoCanonSDK##call
#endif

static void log_line(const char *line) {
  const char *path = getenv("MORVIK_TEST_CANON_LOG");
  FILE *f = path ? fopen(path, "a") : 0;
  if (!f) return;
  fprintf(f, "%s\n", line);
  fclose(f);
}

static void answer(const char *variable, uint8_t *result) {
  const char *text = getenv(variable);
  size_t length = text ? strlen(text) : 0;
  if (length > CAPTURE_PLUGIN_MAX_TEXT) length = CAPTURE_PLUGIN_MAX_TEXT;
  memset(result, 0, CAPTURE_PLUGIN_RESULT_SIZE);
  if (length) memcpy(result + 1, text, length);
  const char *forced = getenv("MORVIK_TEST_CANON_LENGTH");
  result[0] = (uint8_t)(forced ? atoi(forced) : (int)length);
}

CAPTURE_PLUGIN_EXPORT void EXPORT_NAME(ConnectInit)(const uint8_t *params, uint8_t *result) {
  log_line(params[0] == 0 ? "connect" : "connect with settings");
  answer("MORVIK_TEST_CANON_CONNECT", result);
}

CAPTURE_PLUGIN_EXPORT void EXPORT_NAME(GetImageEx)(uint8_t *result) {
  log_line("image");
  answer("MORVIK_TEST_CANON_IMAGE", result);
}

CAPTURE_PLUGIN_EXPORT void EXPORT_NAME(DisConnect)(void) { log_line("disconnect"); }

#ifdef QZ
CAPTURE_PLUGIN_EXPORT void Dll_DoCanonQzSDKGetImageExAuto(uint8_t *result) {
  log_line("image auto");
  answer("MORVIK_TEST_CANON_IMAGE", result);
}

CAPTURE_PLUGIN_EXPORT void Dll_DoCanonQzSDKGetImageExSettings(uint8_t *result) {
  log_line("settings");
  answer("MORVIK_TEST_CANON_SETTINGS", result);
}

CAPTURE_PLUGIN_EXPORT void Dll_DoCanonQzSDKLanguage(const char *text) {
  char line[300];
  snprintf(line, sizeof line, "language %s", text ? text : "(none)");
  log_line(line);
}
#endif
