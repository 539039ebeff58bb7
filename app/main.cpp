#include "app/application.h"
#include "app/main_window.h"
#include "common/ui/guarded_application.h"
#include "common/ui/real_ui_hook.h"

int main(int argc, char *argv[]) {
  GuardedApplication application(argc, argv);
  SetUpApplicationNames();
  InstallRealUiHook();
  TForm1 form;
  form.show();
  return application.exec();
}
