// Prints where the program takes code from: "plugin=<file loaded or
// empty>" for the relative plug-in name on the command line, then
// "scan=<the scan helper's path>". Copied out of the build tree, it answers
// as an installed program does.
#include <QCoreApplication>
#include <cstdio>

#include "common/plugins/generic_dll.h"
#include "platform/scan_process.h"
#include "platform/c_numbers.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  platform::UseCNumbers();
  if (argc < 2) return 2;
  std::unique_ptr<TGenericDll> dll;
  const QString loaded = LoadGenericDll(QString::fromLocal8Bit(argv[1]), dll) ? dll->Path : QString();
  UnloadGenericDll(dll);
  std::printf("plugin=%s\nscan=%s\n", loaded.toLocal8Bit().constData(), sane_scanner::ScanHelperPath().toLocal8Bit().constData());
  return 0;
}
