/*
 * Calls the PDF, Epad and Canon plug-in routines in turn, pointing the Epad one at "Plugin/" under
 * the plug-in base folder.
 */
#include "app/load_plugins.h"

#include <QString>

#include "capture/pdf_import.h"
#include "capture/plugins/canon_plugin.h"
#include "capture/plugins/epad_plugin.h"
#include "common/plugins/plugin_folder.h"

void LoadPlugins() {
  InitPdfPlugin(QString());
  EpadPluginAvailable(GetPluginBaseFolder() + QStringLiteral("Plugin/"));
  CheckCanonPlugins();
}
