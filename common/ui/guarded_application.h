// The program's application object. Every slot and event handler runs its
// body through GuardUi; notify() only catches what slipped past that, so an
// exception never unwinds through Qt's event loop.
#pragma once

#include <QApplication>

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};
