// Loads the library named on the command line both through LoadGenericDll and
// directly through QLibrary, and prints "generic=<0|1> direct=<0|1>". Run
// with a library search path that holds the library: the direct load shows
// that the name is findable there, the generic load must not use it.
#include <QCoreApplication>
#include <QLibrary>
#include <cstdio>

#include "common/plugins/generic_dll.h"
#include "platform/c_numbers.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  platform::UseCNumbers();
  if (argc < 2) return 2;
  const QString name = QString::fromLocal8Bit(argv[1]);
  std::unique_ptr<TGenericDll> dll;
  const bool generic = LoadGenericDll(name, dll);
  UnloadGenericDll(dll);
  QLibrary direct(name);
  const bool directLoaded = direct.load();
  std::printf("generic=%d direct=%d\n", generic ? 1 : 0, directLoaded ? 1 : 0);
  return 0;
}
