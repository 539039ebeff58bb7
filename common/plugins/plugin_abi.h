/* The binary interface between the program and its plug-in libraries.
 *
 * A plug-in is a shared library that exports, with C linkage, one or both of
 *
 *   int32_t Dll_ParamsW(int32_t command, PluginParams *params);
 *   int32_t Dll_GetData(uint8_t *buffer, int32_t size);
 *
 * Dll_ParamsW receives a command number and a parameter text. The text is
 * UTF-16 code units with an explicit length, not NUL-terminated, valid for
 * the duration of the call. To replace the text the plug-in calls
 * params->set_text(params->host, text, length); the program copies the units
 * at once, so no memory changes hands. set_text answers 0 when the text was
 * taken and -1 when it was refused (a negative length, more than
 * PLUGIN_MAX_TEXT_UNITS units, or no text with a positive length).
 *
 * Dll_GetData copies at most size bytes of the plug-in's pending data into
 * buffer and returns the number copied (0 when nothing is left). A result
 * below 0 or above size is refused by the program.
 *
 * Commands, parameter texts and results are agreed between each plug-in and
 * the part of the program that uses it. Result -98 is reserved by the
 * program for a missing export.
 */
#ifndef MORVIK_PLUGIN_ABI_H
#define MORVIK_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLUGIN_MAX_TEXT_UNITS (16 * 1024 * 1024)
#define PLUGIN_MISSING_EXPORT (-98)

typedef struct PluginParams {
  const uint16_t *text;
  int32_t length;
  void *host;
  int32_t (*set_text)(void *host, const uint16_t *text, int32_t length);
} PluginParams;

typedef int32_t (*PluginParamsWFunction)(int32_t command, PluginParams *params);
typedef int32_t (*PluginGetDataFunction)(uint8_t *buffer, int32_t size);

#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
}
#endif

#endif
