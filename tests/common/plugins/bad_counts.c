/* A plug-in that gives wrong counts. Dll_ParamsW command 1 sets a text of
 * length -1, command 2 one of PLUGIN_MAX_TEXT_UNITS + 1 units (from a small
 * buffer), command 3 a positive length without a text; each answers what
 * set_text answered. Dll_GetData answers size + 1 for sizes above 4, else -5. */
#include "common/plugins/plugin_abi.h"

PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, PluginParams *params) {
  static const uint16_t small[4] = {'b', 'a', 'd', '!'};
  switch (command) {
    case 1:
      return params->set_text(params->host, small, -1);
    case 2:
      return params->set_text(params->host, small, PLUGIN_MAX_TEXT_UNITS + 1);
    case 3:
      return params->set_text(params->host, 0, 4);
    default:
      return 0;
  }
}

PLUGIN_EXPORT int32_t Dll_GetData(uint8_t *buffer, int32_t size) {
  (void)buffer;
  return size > 4 ? size + 1 : -5;
}
