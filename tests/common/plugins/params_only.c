/* A plug-in that exports only Dll_ParamsW; it answers the command times 10. */
#include "common/plugins/plugin_abi.h"

PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, PluginParams *params) {
  (void)params;
  return command * 10;
}
