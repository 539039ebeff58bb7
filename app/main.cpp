#include "app/application.h"
#include "app/startup.h"
#include "common/text/program_folder.h"
#include "common/ui/guarded_application.h"
#include "common/ui/real_ui_hook.h"

int main(int argc, char *argv[]) {
  GuardedApplication application(argc, argv);
  SetUpApplicationNames();
  InstallRealUiHook();
  StartOptions options;
  options.commandLine = GetCommandLineTabbed(false);
  return RunProgram(options);
}
