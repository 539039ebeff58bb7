// Shared pieces of the print job tests: a PDF-file print target in a
// temporary folder, the engine log, and PDFs read back with poppler's tools.
#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/view/preview.h"
#include "tests/layout_engine/paint_test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

// Runs a poppler tool; its standard output.
inline QByteArray RunPoppler(const QString &tool, const QStringList &args) {
  QProcess process;
  process.start(tool, args);
  EXPECT_TRUE(process.waitForFinished(ScaledMs(30000))) << tool.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

inline int PdfPageCount(const QString &pdf) {
  const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
  const auto match = pages.match(QString::fromUtf8(RunPoppler(QStringLiteral("pdfinfo"), {pdf})));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline QString PdfText(const QString &pdf) {
  return QString::fromUtf8(RunPoppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

// Page page (1-based) of the PDF at 254 dpi: ten pixels per millimetre.
inline QImage PdfPagePicture(const QString &pdf, int page = 1) {
  const QByteArray png = RunPoppler(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-png"), pdf});
  return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

// A card print job's world: the PDF-file target with the test printer, a
// program folder whose log.txt collects the engine's lines, recorded boxes,
// and a folder for the test's own layouts.
class PrintJobTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    Engine().PumpEnabled = true;
    Engine().BusyWaitTimeoutMs = 200;
    WriteBytes(folder_.path() + QStringLiteral("/log.txt"), QByteArray());
    pdf_ = folder_.top(QStringLiteral("out.pdf"));
    useTarget({PdfFilePrinter{}});
  }
  void TearDown() override {
    SetPreviewResponder(nullptr);
    PaintTest::TearDown();
  }
  void useTarget(QList<PdfFilePrinter> printers) {
    target_ = std::make_shared<PdfFilePrintTarget>(pdf_, std::move(printers));
    SetPrintTarget(target_);
  }
  // Writes a layout of lines ("|"-separated fields) into the test's folder.
  QString writeLayout(const QString &name, const QStringList &lines) {
    QByteArray text;
    for (const QString &line : lines) text += L(line).toLatin1() + "\r\n";
    return WriteBytes(folder_.top(QStringLiteral("lay/") + name), text);
  }
  QString log() const { return QString::fromUtf8(ReadFileBytes(folder_.path() + QStringLiteral("/log.txt"))); }
  int logCount(const QString &line) const { return int(log().count(line + QStringLiteral("\r\n"))); }
  bool printed() const { return QFile::exists(pdf_); }

  ScopedProgramFolder folder_;
  UiRecorder ui_;
  QString pdf_;
  std::shared_ptr<PdfFilePrintTarget> target_;
};
