// PDF pages as pictures: PDFs made by the test with QPdfWriter, a cut copy
// and a locked fixture, rendered by poppler.
#include "capture/pdf_import.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <future>

#include "capture/ui/pdf_page_select.h"
#include "common/messages/progress_reporter.h"
#include "common/text/tagged_records.h"
#include "platform/pdf_page_helper.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

const QColor kPageColours[] = {QColor(200, 30, 30), QColor(30, 160, 30), QColor(30, 30, 200)};

// A PDF of the given pages, each filled with its own colour.
QString MakePdf(const QString &path, int pages, const QPageSize &size = QPageSize(QPageSize::A4)) {
  QPdfWriter writer(path);
  writer.setPageSize(size);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().fullRectPixels(72).size()), kPageColours[i % 3]);
  }
  painter.end();
  return path;
}

QString Params(const QString &file, const QString &extra = QString()) {
  return QStringLiteral("Fil=%1\tResolution=%2\t").arg(file, extra.isEmpty() ? QStringLiteral("300") : extra);
}

// The colour in the middle of the picture, compared loosely.
bool MiddleIs(const QImage &image, const QColor &colour) {
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
         std::abs(c.blue() - colour.blue()) < 8;
}

// A page whose drawing takes the helper seconds of CPU time: a content
// stream of millions of strokes.
QString HeavyPdf(const QString &file) {
  QByteArray content;
  for (int i = 0; i < 3'000'000; ++i) content += "0 0 m 595 842 l S\n";
  const QByteArray packed = qCompress(content, 1).mid(4);  // zlib stream without Qt's length
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  const auto object = [&](const QByteArray &body) {
    offsets << pdf.size();
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>");
  object("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
         "\nendstream");
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  EXPECT_TRUE(WriteFileBytes(file, pdf));
  return file;
}

// The PDF page helper this process runs now; 0 when none runs.
pid_t RunningPdfHelper() {
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const pid_t pid = pid_t(entry.toInt(&number));
    if (!number) continue;
    const QByteArray stat = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(entry));
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (stat.mid(open + 1, close - open - 1) == "morvik-pdfpage" && fields.value(1).toInt() == ::getpid())
      return pid;
  }
  return 0;
}

// The highest the process's resident memory has been (since the last reset
// through /proc/self/clear_refs).
qint64 PeakMemoryBytes() {
  for (const QByteArray &line : ReadFileBytes(QStringLiteral("/proc/self/status")).split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

// Writes down the progress window and asks to cancel once it is there.
class CancellingProgress : public ProgressReporter {
 public:
  CancellingProgress() { SetProgressReporter(this); }
  ~CancellingProgress() override { SetProgressReporter(nullptr); }
  void BeginCancellableSteps(const QString &caption, int maximum, const QString &cancelText) override {
    calls << caption + QStringLiteral(" /") + QString::number(maximum) + QLatin1Char(' ') + cancelText;
    shown_ = true;
  }
  void EndSteps() override { calls << QStringLiteral("end"); }
  bool CancelRequested() override { return shown_; }
  QStringList calls;

 private:
  bool shown_ = false;
};

class pdfimport : public ::testing::Test {
 protected:
  void TearDown() override { UnloadPdfPlugin(); }
  QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(pdfimport, OnePageAtTheAskedResolution) {
  const QString file = MakePdf(path("one.pdf"), 1);
  UiRecorder recorder;  // a chooser would fail the test
  QImage bitmap;
  QString params = Params(file);
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params)) << LastPdfRefusal().toStdString();
  EXPECT_NEAR(bitmap.width(), 2480, 1);
  EXPECT_NEAR(bitmap.height(), 3508, 1);
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  EXPECT_EQ(GetTagValue(QStringLiteral("PageCount"), params), QStringLiteral("1"));
  EXPECT_TRUE(MiddleIs(bitmap, kPageColours[0]));
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(pdfimport, ChooserForSeveralPages) {
  const QString file = MakePdf(path("three.pdf"), 3);
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgGsPdfSelect *>(dialog);
    if (!d) return int(QDialog::Rejected);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Välj sida"));
    EXPECT_EQ(d->lPageCount->text(), QStringLiteral("av 3"));
    d->show();
    // Changes count once the dialog is ready, 100 ms after it shows.
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->Ready(); }, ScaledMs(60000)));
    QTest::keyClick(d->udPage, Qt::Key_Up);
    EXPECT_EQ(d->udPage->value(), 2);
    SaveTestShot(d);
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    return d->result();
  });
  QImage bitmap;
  QString params = Params(file, QStringLiteral("150"));
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params)) << LastPdfRefusal().toStdString();
  // The chosen page at the rendered size, not the preview.
  EXPECT_NEAR(bitmap.width(), 1240, 1);
  EXPECT_TRUE(MiddleIs(bitmap, kPageColours[1]));

  recorder.answerDialog(int(QDialog::Rejected));
  QString again = Params(file, QStringLiteral("150"));
  EXPECT_FALSE(LoadPdfPageToBitmap(bitmap, again));
  // The page rendered last stays: page 1, since nothing was chosen.
  EXPECT_TRUE(MiddleIs(bitmap, kPageColours[0]));

  // A page asked for is rendered without the chooser; one beyond the count fails.
  QString second = Params(file, QStringLiteral("50")) + QStringLiteral("Page=3\t");
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, second));
  EXPECT_TRUE(MiddleIs(bitmap, kPageColours[2]));
  QString beyond = Params(file, QStringLiteral("50")) + QStringLiteral("Page=4\t");
  const QImage before = bitmap;
  EXPECT_FALSE(LoadPdfPageToBitmap(bitmap, beyond));
  EXPECT_EQ(bitmap, before);
}

// Every page is one run of the helper, which gives the count with it; a page
// beyond the count known for the file needs no run.
TEST_F(pdfimport, EachPageIsOneHelperRun) {
  const QString file = MakePdf(path("count.pdf"), 2);
  const int runs = platform::PdfPageHelperRuns();
  QImage bitmap;
  for (int page = 1; page <= 2; ++page) {
    QString params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=%1\t").arg(page);
    ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params)) << LastPdfRefusal().toStdString();
    EXPECT_EQ(GetTagValue(QStringLiteral("PageCount"), params), QStringLiteral("2"));
  }
  EXPECT_EQ(platform::PdfPageHelperRuns() - runs, 2);
  QString beyond = Params(file, QStringLiteral("20")) + QStringLiteral("Page=3\t");
  EXPECT_FALSE(LoadPdfPageToBitmap(bitmap, beyond));
  EXPECT_EQ(platform::PdfPageHelperRuns() - runs, 2);
  // Unloading forgets the count: the helper runs again.
  UnloadPdfPlugin();
  QString params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=1\t");
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params)) << LastPdfRefusal().toStdString();
  EXPECT_EQ(platform::PdfPageHelperRuns() - runs, 3);
}

// A page whose drawing takes the helper past its CPU time (a content stream
// of millions of strokes, as a page that inflates to a gigabyte does) is
// stopped; the refusal names the file and the limit, and the program's
// own process never did the work.
TEST_F(pdfimport, HeavyPageStopsAtTheHelpersLimit) {
  const QString file = HeavyPdf(path("tung.pdf"));
  platform::PdfPageHelperLimits limits;
  limits.CpuSeconds = 1;
  // The wall clock's limit far from the CPU's: a busy machine gives the
  // helper its second of CPU time over several seconds. Ended well before
  // the wall clock's limit, it was the CPU limit that ended it.
  limits.WallMilliseconds = 60000;
  QElapsedTimer took;
  took.start();
  const platform::PdfPageResult result = platform::RenderPdfPageInHelper(file, 1, 600, limits);
  EXPECT_LT(took.elapsed(), 54000);
  EXPECT_TRUE(result.image.isNull());
  EXPECT_EQ(result.refusal, QStringLiteral("Sidan i PDF-filen tung.pdf kunde inte läsas: läsningen tog för lång tid "
                                           "(gränsen är 1 sekunders processortid)."));
}

// A helper that gets no time (stopped here, as on a machine too busy to
// run it) meets the wall clock before its CPU time: the refusal names the
// limit it met.
TEST_F(pdfimport, AWaitingHelperMeetsTheWallClock) {
  const QString file = HeavyPdf(path("tung.pdf"));
  platform::PdfPageHelperLimits limits;
  limits.CpuSeconds = 2;
  limits.WallMilliseconds = 4000;
  auto rendering =
      std::async(std::launch::async, [&] { return platform::RenderPdfPageInHelper(file, 1, 600, limits); });
  // Waits for the helper to run (its program started), then stops it.
  pid_t helper = 0;
  QElapsedTimer waited;
  waited.start();
  while ((helper = RunningPdfHelper()) == 0 && waited.elapsed() < ScaledMs(60000) &&
         rendering.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    QThread::msleep(1);
  ASSERT_NE(helper, 0);
  ASSERT_EQ(::kill(helper, SIGSTOP), 0);
  const platform::PdfPageResult result = rendering.get();
  EXPECT_TRUE(result.image.isNull());
  EXPECT_EQ(result.refusal, QStringLiteral("Sidan i PDF-filen tung.pdf kunde inte läsas: läsningen tog för lång tid "
                                           "(gränsen är 4 sekunder)."));
}

// A page that takes the helper long is read off the window's thread: the
// window's timers run meanwhile, the progress window comes with "Avbryt",
// and "Avbryt" stops the helper at once: no picture, no refusal.
TEST_F(pdfimport, ALongReadKeepsTheWindowAnsweringAndIsCancelled) {
  const QString file = HeavyPdf(path("tung.pdf"));
  CancellingProgress progress;
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(10);
  QImage bitmap(3, 3, QImage::Format_RGB32);
  bitmap.fill(Qt::yellow);
  const QImage before = bitmap;
  QString params = Params(file, QStringLiteral("600")) + QStringLiteral("Page=1\t");
  QElapsedTimer took;
  took.start();
  EXPECT_FALSE(RenderPdfPage(bitmap, params));
  // Stopped at the cancel, long before the helper's own limit (15 s of CPU
  // time) would have stopped it.
  EXPECT_LT(took.elapsed(), 10000);
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(progress.calls,
            (QStringList{QStringLiteral("Läser sidan ur PDF-filen tung.pdf... /0 Avbryt"), QStringLiteral("end")}));
  EXPECT_EQ(LastPdfRefusal(), QString());
  EXPECT_EQ(bitmap, before);
}

// A page of the largest size a PDF has (14,400 points a side), chosen in
// the page chooser of a document of several such pages: the program holds
// the page, at the pixel limit, and little more (the chooser's preview is
// no second picture of the page's size).
TEST_F(pdfimport, AHugePageTakesNoMoreMemoryThanOnePicture) {
  const QString file = MakePdf(path("jättesidor.pdf"), 3, QPageSize(QSizeF(14400, 14400), QPageSize::Point));
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    dialog->show();
    dialog->resize(700, 700);
    QApplication::processEvents();
    return int(QDialog::Accepted);
  });
  // The peak of the process's memory from here on.
  ASSERT_TRUE(WriteFileBytes(QStringLiteral("/proc/self/clear_refs"), "5"));
  const qint64 before = PeakMemoryBytes();
  QImage bitmap;
  QString params = Params(file);
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params)) << LastPdfRefusal().toStdString();
  const qint64 grown = PeakMemoryBytes() - before;
  EXPECT_GT(qint64(bitmap.width()) * bitmap.height(), kMaxPdfPagePixels * 9 / 10);
  EXPECT_LT(grown, kMaxPdfPagePixels * 4 + (48LL << 20)) << grown / (1 << 20) << " MB";
}

// Only what a read that succeeded gave is remembered, by the file's name,
// size and time of change: a file that could not be read is read again (a
// scanner's file chosen while it was still being written), and one replaced
// under its name is counted again.
TEST_F(pdfimport, OnlyASuccessfulReadIsRemembered) {
  const QByteArray whole = ReadFileBytes(MakePdf(path("hel.pdf"), 1));
  const QString file = path("skannad.pdf");
  ASSERT_TRUE(WriteFileBytes(file, whole.left(whole.size() / 2)));
  QImage bitmap;
  QString params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=1\t");
  EXPECT_FALSE(RenderPdfPage(bitmap, params));
  ASSERT_TRUE(WriteFileBytes(file, whole));
  params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=1\t");
  ASSERT_TRUE(RenderPdfPage(bitmap, params));
  EXPECT_TRUE(MiddleIs(bitmap, kPageColours[0]));

  const QString three = MakePdf(path("tre.pdf"), 3);
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(three, file));
  params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=3\t");
  ASSERT_TRUE(RenderPdfPage(bitmap, params));
  EXPECT_TRUE(MiddleIs(bitmap, kPageColours[2]));
  EXPECT_EQ(GetTagValue(QStringLiteral("PageCount"), params), QStringLiteral("3"));
}

TEST_F(pdfimport, UnreadableFilesGiveFalse) {
  const QString whole = MakePdf(path("whole.pdf"), 1);
  QByteArray bytes = ReadFileBytes(whole);
  ASSERT_TRUE(WriteFileBytes(path("cut.pdf"), bytes.left(bytes.size() / 2)));
  ASSERT_TRUE(WriteFileBytes(path("text.pdf"), "not a pdf at all"));
  UiRecorder recorder;
  for (const QString &file : {path("cut.pdf"), path("text.pdf"), FixturePath(QStringLiteral("pdf/locked.pdf")),
                              path("missing.pdf")}) {
    SCOPED_TRACE(file.toStdString());
    QImage bitmap(3, 3, QImage::Format_RGB32);
    bitmap.fill(Qt::yellow);
    const QImage before = bitmap;
    QString params = Params(file);
    EXPECT_FALSE(LoadPdfPageToBitmap(bitmap, params));
    EXPECT_EQ(bitmap, before);
  }
  EXPECT_TRUE(recorder.calls().empty());
}

// A page box is outside input: a huge page is rendered below the pixel limit.
TEST_F(pdfimport, HugePageStaysUnderThePixelLimit) {
  const QString file = MakePdf(path("huge.pdf"), 1, QPageSize(QSizeF(5000, 5000), QPageSize::Millimeter));
  QImage bitmap;
  QString params = Params(file);
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params)) << LastPdfRefusal().toStdString();
  EXPECT_LE(qint64(bitmap.width()) * bitmap.height(), kMaxPdfPagePixels);
  EXPECT_GT(qint64(bitmap.width()) * bitmap.height(), kMaxPdfPagePixels * 9 / 10);
}
