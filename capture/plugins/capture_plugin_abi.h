/* The binary interface between the program and the capture plug-ins: the
 * camera plug-ins "vxPlugin_Canon.so" and "vxPlugin_CanonQZ.so" and the
 * signature pad plug-in "vxPlugin_ePad.so". (The EOS camera plug-in speaks
 * the program's generic interface, common/plugins/plugin_abi.h.)
 *
 * The program looks for a plug-in, ignoring case, in the program folder's
 * "Plugin" folder and then in the program folder (an installed program: in
 * its own folder's, /usr/lib/morvik/Plugin, and then in its own folder), and
 * loads it by its absolute path. Exports have C linkage and the platform's C calling
 * convention. A plug-in that needs its maker's libraries finds them through
 * its own run path, e.g. -Wl,-rpath,'$ORIGIN/CanonSDK_redist' (or
 * "CanonQzSDK_redist", "Interlink_redist"); the program's PATH does not
 * steer the loading of libraries.
 *
 * Counted texts: one length byte followed by at most 255 bytes of UTF-8.
 * Result buffers are CAPTURE_PLUGIN_RESULT_SIZE bytes; the plug-in writes a
 * counted text into them. The program reads a result up to its length byte.
 *
 * Data reads: the program passes a buffer and its size; the plug-in answers
 * the number of bytes copied (0 at the end). An answer below 0 or above the
 * size ends the read as failed, and so does a negative total size.
 */
#ifndef MORVIK_CAPTURE_PLUGIN_ABI_H
#define MORVIK_CAPTURE_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CAPTURE_PLUGIN_RESULT_SIZE 256
#define CAPTURE_PLUGIN_MAX_TEXT 255

/* Camera plug-in "vxPlugin_Canon.so". */
typedef void (*CanonConnectInitFunction)(const uint8_t *params, uint8_t *result);
typedef void (*CanonGetImageExFunction)(uint8_t *result);
typedef void (*CanonDisConnectFunction)(void);
/* Camera plug-in "vxPlugin_CanonQZ.so": the same three calls and these. */
typedef void (*CanonQzLanguageFunction)(const char *text); /* UTF-8, NUL-ended; NULL for empty */

/* Signature pad plug-in "vxPlugin_ePad.so". */
typedef int32_t (*EpadSizeFunction)(void);            /* dll_ePad_GetSignatureStream,
                                                         dll_ePad_CreateSignatureAsJpegData */
typedef int32_t (*EpadGetImageDataFunction)(uint8_t *buffer, int32_t size);
typedef void (*EpadFreeImageDataFunction)(void);
/* mode 0 shows the pad's settings dialog, 2 applies the settings silently;
 * settings is a counted text in a CAPTURE_PLUGIN_RESULT_SIZE buffer that
 * the plug-in may rewrite; non-zero is true. */
typedef int32_t (*EpadSettingsFunction)(int32_t mode, uint8_t *settings);

#if defined(_WIN32)
#define CAPTURE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define CAPTURE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
}
#endif

#endif
