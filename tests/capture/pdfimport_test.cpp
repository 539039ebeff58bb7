// PDF pages as pictures: PDFs made by the test with QPdfWriter, a cut copy
// and a locked fixture, rendered by poppler.
#include "capture/pdf_import.h"

#include <gtest/gtest.h>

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
#include "platform/pdf_renderer.h"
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
    QTest::qWait(150);
    EXPECT_TRUE(d->Ready());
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

TEST_F(pdfimport, SameFileIsOpenedOnce) {
  const QString file = MakePdf(path("count.pdf"), 2);
  const int opened = PdfRenderer::openCount();
  QImage bitmap;
  for (int page = 1; page <= 2; ++page) {
    QString params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=%1\t").arg(page);
    ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
    EXPECT_EQ(GetTagValue(QStringLiteral("PageCount"), params), QStringLiteral("2"));
  }
  EXPECT_EQ(PdfRenderer::openCount() - opened, 1);
  // Unloading forgets the count: the next call opens the file again.
  UnloadPdfPlugin();
  QString params = Params(file, QStringLiteral("20")) + QStringLiteral("Page=1\t");
  ASSERT_TRUE(LoadPdfPageToBitmap(bitmap, params));
  EXPECT_EQ(PdfRenderer::openCount() - opened, 2);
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
