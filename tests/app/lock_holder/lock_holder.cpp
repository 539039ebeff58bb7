#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "app/single_instance.h"
#include "platform/c_numbers.h"

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  platform::UseCNumbers();
  if (AcquireSingleInstance() != InstanceLock::Taken) return 1;
  std::puts("locked");
  std::fflush(stdout);
  // With a number: holds the lock that many milliseconds, then ends (as a
  // program being restarted ends after its new instance started).
  if (argc > 1) {
    QThread::msleep(QByteArray(argv[1]).toULong());
  } else {
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
  }
  ReleaseSingleInstance();
  return 0;
}
