// PDF pages as pictures: PDFs made by the test with QPdfWriter, a cut copy
// and a locked fixture, rendered by poppler.
#include "capture/pdf_import.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "capture/ui/pdf_page_select.h"
#include "common/text/tagged_records.h"
#include "platform/pdf_page_helper.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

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
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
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
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->Ready(); }, 60000));
    QTest::keyClick(d->udPage, Qt::Key_Up);
    EXPECT_EQ(d->udPage->value(), 2);
    SaveTestShot(d);
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    return d->result();
  });
  QImage bitmap;
  QString params = Params(file, QStringLiteral("150"));
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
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
    ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
    EXPECT_EQ(GetTagValue(QStringLiteral("PageCount"), params), QStringLiteral("2"));
  }
  EXPECT_EQ(platform::PdfPageHelperRuns() - runs, 2);
  QString beyond = Params(file, QStringLiteral("20")) + QStringLiteral("Page=3\t");
  EXPECT_FALSE(LoadPdfPageToBitmap(bitmap, beyond));
  EXPECT_EQ(platform::PdfPageHelperRuns() - runs, 2);
  // Unloading forgets the count: the helper runs again.
  UnloadPdfPlugin();
  QString params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=1\t");
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
  EXPECT_EQ(platform::PdfPageHelperRuns() - runs, 3);
}

// A page whose drawing takes the helper past its CPU time (a content stream
// of millions of strokes, as a page that inflates to a gigabyte does) is
// stopped; the refusal names the file and the limit, and the program's
// own process never did the work.
TEST_F(pdfimport, HeavyPageStopsAtTheHelpersLimit) {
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
  const QString file = path("tung.pdf");
  ASSERT_TRUE(WriteFileBytes(file, pdf));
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
  EXPECT_EQ(result.refusal,
            QStringLiteral("Sidan i PDF-filen tung.pdf kunde inte läsas: läsningen tog för lång tid (gränsen är 1 sekunder)."));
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
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
  EXPECT_LE(qint64(bitmap.width()) * bitmap.height(), kMaxPdfPagePixels);
  EXPECT_GT(qint64(bitmap.width()) * bitmap.height(), kMaxPdfPagePixels * 9 / 10);
}
