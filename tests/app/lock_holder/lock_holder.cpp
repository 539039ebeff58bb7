#include <QCoreApplication>
#include <cstdio>

#include "app/single_instance.h"

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  if (AcquireSingleInstance() != InstanceLock::Taken) return 1;
  std::puts("locked");
  std::fflush(stdout);
  char line[16];
  while (std::fgets(line, sizeof line, stdin)) {
  }
  ReleaseSingleInstance();
  return 0;
}
