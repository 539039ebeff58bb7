#include <QApplication>

#include "app/application.h"
#include "app/main_window.h"

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  SetUpApplicationNames();
  TForm1 form;
  form.show();
  return application.exec();
}
