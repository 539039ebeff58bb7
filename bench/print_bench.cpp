// make bench's printing figures (bench/print.sh): a label sheet, a list or a
// batch of permit cards printed to PDF by the layout engine in this process,
// the way layoutctl prints them. Prints one line: the figure's name, the
// seconds it took and the process's peak resident size in MB.
//
//   print-bench labels|list LAYOUT ROWS.tsv OUT.pdf
//   print-bench cards COUNT LAYOUT VARS PHOTO SIGNATURE OUT.pdf
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

#include "tools/layoutctl/layoutctl.h"

namespace {

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: print-bench labels|list LAYOUT ROWS.tsv OUT.pdf\n"
               "       print-bench cards COUNT LAYOUT VARS PHOTO SIGNATURE OUT.pdf\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments();
  args.removeFirst();
  QTextStream out(stdout);
  QTextStream err(stderr);
  InstallLayoutctlMessageHook(err);
  const QString figure = args.value(0);
  QElapsedTimer timer;
  timer.start();
  if ((figure == QLatin1String("labels") || figure == QLatin1String("list")) && args.size() == 4) {
    const QStringList print = {QStringLiteral("print"), QStringLiteral("--target"), QStringLiteral("pdf:") + args.at(3),
                               figure == QLatin1String("labels") ? QStringLiteral("--labels") : QStringLiteral("--list"),
                               args.at(2), args.at(1)};
    // A list goes to PDF through the printer named "pdf".
    const QStringList printer = figure == QLatin1String("list")
                                    ? QStringList{QStringLiteral("--printer"), QStringLiteral("pdf"),
                                                  QStringLiteral("--pdf-file"), args.at(3)}
                                    : QStringList();
    if (RunLayoutctl(print + printer, out, err) != 0) return 1;
  } else if (figure == QLatin1String("cards") && args.size() == 7) {
    bool ok = false;
    const int count = args.at(1).toInt(&ok);
    if (!ok || count < 1) return Usage();
    // One print job a card, each with its holder's values and pictures read
    // again, as when the ready cards are printed one after another.
    for (int i = 0; i < count; ++i) {
      const QStringList print = {QStringLiteral("print"),  QStringLiteral("--target"),    QStringLiteral("pdf:") + args.at(6),
                                 QStringLiteral("--vars"), args.at(3),                   QStringLiteral("--photo"),
                                 args.at(4),              QStringLiteral("--signature"), args.at(5),
                                 args.at(2)};
      if (RunLayoutctl(print, out, err) != 0) return 1;
    }
  } else {
    return Usage();
  }
  out.flush();
  err.flush();
  std::printf("%s\t%.3f\t%.0f\n", qPrintable(figure), timer.nsecsElapsed() / 1e9, PeakResidentMb());
  return 0;
}
