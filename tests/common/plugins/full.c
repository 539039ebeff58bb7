/* A plug-in with both exports. Command 1 replaces the text by "reply:" and
 * the text, command 2 leaves it and answers 7, command 3 empties it, command
 * 4 makes ten bytes "0123456789" pending for Dll_GetData. */
#include <string.h>

#include "common/plugins/plugin_abi.h"

static const uint8_t pending_source[] = "0123456789";
static int32_t pending_offset = 10;

PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, PluginParams *params) {
  static uint16_t reply[256];
  static const char prefix[] = "reply:";
  int32_t length = 0;
  switch (command) {
    case 1:
      for (; prefix[length]; ++length) reply[length] = (uint16_t)prefix[length];
      for (int32_t i = 0; i < params->length && length < 256; ++i) reply[length++] = params->text[i];
      return params->set_text(params->host, reply, length);
    case 2:
      return 7;
    case 3:
      return params->set_text(params->host, 0, 0);
    case 4:
      pending_offset = 0;
      return 10;
    default:
      return -1;
  }
}

PLUGIN_EXPORT int32_t Dll_GetData(uint8_t *buffer, int32_t size) {
  int32_t count = 10 - pending_offset;
  if (count > size) count = size;
  if (count <= 0) return 0;
  memcpy(buffer, pending_source + pending_offset, (size_t)count);
  pending_offset += count;
  return count;
}
