// make bench's printing figures (bench/print.sh): a label sheet, a list or a
// batch of permit cards printed to PDF by the layout engine in this process,
// the way layoutctl prints them. Prints one line: the figure's name, the
// seconds it took and the process's peak resident size in MB.
//
//   print-bench labels|list LAYOUT ROWS.tsv OUT.pdf
//   print-bench cards COUNT LAYOUT VARS PHOTO SIGNATURE OUT.pdf
//
// The cards are printed as the program prints the cards ready for print on
// "PDF-fil": one card batch, one card job a card with the holder's values
// and pictures put in again (the permit number and barcode differ from card
// to card), all into one file.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

#include "common/messages/ui_hook.h"
#include "layout_engine/jobs/card_batch.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "tools/layoutctl/layoutctl.h"
#include "platform/c_numbers.h"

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
  platform::UseCNumbers();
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
    QStringList vars;
    if (!ReadVarsFile(args.at(3), &vars, err)) return 1;
    const QString pdf = args.at(6);
    UiHook hook = CurrentUiHook();
    hook.chooseFiles = [pdf](const FileChooserRequest &) { return QStringList{pdf}; };
    SetUiHook(hook);
    SelectPrinter(PdfFilePrinterName());
    LayoutEngine &engine = Engine();
    CardBatch batch(QStringLiteral("Kort"));
    for (int i = 0; i < count; ++i) {
      const QString permit = QStringLiteral("4711-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
      QStringList card = vars;
      card << QStringLiteral("tillstnr\t") + permit << QStringLiteral("streckkod\t0780") + permit.right(5);
      engine.PrintVariableList = card;
      engine.FixedTextList.emplace();
      if (!LoadPrintPictures(args.at(4), args.at(5), err)) return 1;
      engine.PdfFileDefaultName = permit;
      engine.CardPageJob = true;
      if (!PrintAtSimple(args.at(2), PrintAtMode::Printer, 0, MmOffset{}, 100)) return 1;
    }
    if (!batch.finish()) return 1;
  } else {
    return Usage();
  }
  out.flush();
  err.flush();
  std::printf("%s\t%.3f\t%.0f\n", qPrintable(figure), timer.nsecsElapsed() / 1e9, PeakResidentMb());
  return 0;
}
