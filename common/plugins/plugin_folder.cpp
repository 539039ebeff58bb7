/*
 * Chooses the folder that plug-ins are looked up under, by whether the program runs from its build
 * tree.
 */
#include "common/plugins/plugin_folder.h"

#include <QCoreApplication>

#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "platform/helper_program.h"

QString GetPluginBaseFolder() {
  if (RunsFromBuildTree()) return GetProgramFolder();
  return IncludeTrailingBackslashIfAny(QCoreApplication::applicationDirPath());
}
