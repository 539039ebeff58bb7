#include "app/main_window.h"

#include <QApplication>

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QApplication::applicationDisplayName());
  resize(1024, 700);
}
