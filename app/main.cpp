/*
 * Creates the application object first, as Qt widgets cannot exist without it, then installs the
 * hooks for messages, progress and waits before RunProgram, whose result becomes the exit code.
 */
#include "app/application.h"
#include "app/startup.h"
#include "common/text/program_folder.h"
#include "common/ui/guarded_application.h"
#include "common/ui/real_ui_hook.h"
#include "common/ui/window_progress_reporter.h"
#include "common/ui/window_wait_reporter.h"

int main(int argc, char *argv[]) {
  GuardedApplication application(argc, argv);
  SetUpApplicationNames();
  InstallRealUiHook();
  InstallWindowProgressReporter();
  InstallWindowWaitReporter();
  StartOptions options;
  options.commandLine = GetCommandLineTabbed(false);
  return RunProgram(options);
}
