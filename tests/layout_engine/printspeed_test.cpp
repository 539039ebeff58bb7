// Label sheets printed by layoutctl to PDF: the tests' sheet looks as it did
// before the page job stopped painting a card copy for every label, and a
// large job of 2,400 labels holds every label once with readable barcodes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/layout_engine/barcode_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/layout_engine/golden_support.h"
#include "tests/layout_engine/print_test_support.h"
#include "tests/support/test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

class printspeed : public ::testing::Test {
 protected:
  void SetUp() override { Engine().resetForTests(); }
  void TearDown() override {
    SetPrintTarget(nullptr);
    Engine().resetForTests();
  }

  // Rows "Namn", "Ort" (and "Nr") for count labels, names "Person 1" ...
  QString writeRows(int count) {
    QByteArray text = "Namn\tOrt\tNr\r\n";
    for (int i = 1; i <= count; ++i)
      text += QStringLiteral("Person %1\tOrt %2\t%3\r\n").arg(i).arg(i % 7).arg(100000 + i).toLatin1();
    return WriteBytes(dir_.filePath(QStringLiteral("rows.tsv")), text);
  }
  bool print(const QString &layout, const QString &rows) {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = RunLayoutctl({QStringLiteral("print"), QStringLiteral("--target"), QStringLiteral("pdf:") + pdf_,
                                   QStringLiteral("--labels"), rows, layout},
                                  outStream, errStream);
    errStream.flush();
    EXPECT_EQ(code, 0) << err.toStdString();
    return code == 0;
  }
  QImage page(int number, int dpi) {
    const QByteArray png = RunPoppler(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                       QString::number(number), QStringLiteral("-l"), QString::number(number),
                                       QStringLiteral("-png"), pdf_});
    return QImage::fromData(png, "PNG");
  }

  QTemporaryDir dir_;
  QString pdf_ = dir_.filePath(QStringLiteral("sheet.pdf"));
};

TEST_F(printspeed, SheetAsBefore) {
  ASSERT_TRUE(print(FixturePath(QStringLiteral("layout/sheet_3x8.vxe")), writeRows(24)));
  const QImage first = page(1, 100);
  SaveTestShot(first);
  EXPECT_TRUE(MatchesGolden(first, QStringLiteral("sheet_3x8_100dpi.png")));
}

// The tests' sheet with a Code 128 barcode of "Nr" in every label.
TEST_F(printspeed, ManyLabelsEachOnce) {
  QByteArray sheet = ReadFileBytes(FixturePath(QStringLiteral("layout/sheet_3x8.vxe")));
  sheet += "typbam\tlft2,00\ttop35,00\twid60,00\thei8,00\tbtpcode128\tdatNr[DB]\t\r\n";
  const QString layout = WriteBytes(dir_.filePath(QStringLiteral("sheet_barcode.vxe")), sheet);
  ASSERT_TRUE(print(layout, writeRows(2400)));
  EXPECT_EQ(PdfPageCount(pdf_), 100);
  const QString text = PdfText(pdf_);
  int missing = 0, repeated = 0;
  for (int i = 1; i <= 2400; ++i) {
    const qsizetype count = text.count(QStringLiteral("Person %1\n").arg(i));
    missing += count == 0 ? 1 : 0;
    repeated += count > 1 ? 1 : 0;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(repeated, 0);
  // The first label of the first sheet and the last of the last.
  const QImage first = page(1, 300), last = page(100, 300);
  const auto label = [](const QImage &sheet, int column, int row) {
    const double px = 300 / 25.4;
    const double cellHeight = 287.0 / 8;  // below the 10 mm top margin
    return sheet.copy(QRect(int(column * 70 * px), int((34 + row * cellHeight) * px), int(70 * px), int(10 * px)));
  };
  EXPECT_EQ(ZbarRead(label(first, 0, 0)), QStringLiteral("CODE-128:100001"));
  EXPECT_EQ(ZbarRead(label(last, 2, 7)), QStringLiteral("CODE-128:102400"));
}

// With a print-log folder, each label's copy is the label's box (and the
// copy's 10 mm), not the sheet: 70 x 35,875 mm + 10 mm at 300 dpi.
TEST_F(printspeed, PrintLogPicturePerLabel) {
  ScopedProgramFolder folder;
  QDir(folder.path()).mkpath(QStringLiteral("Log.Print"));
  ASSERT_TRUE(print(FixturePath(QStringLiteral("layout/sheet_3x8.vxe")), writeRows(24)));
  const QFileInfoList pictures = QDir(folder.path() + QStringLiteral("/Log.Print")).entryInfoList(QDir::Files);
  int labels = 0, others = 0;
  const QSize label(int(80 * 300 / 25.4 + 0.5), int(45.875 * 300 / 25.4 + 0.5));
  for (const QFileInfo &file : pictures) {
    const QSize size = QImage(file.filePath()).size();
    if (qAbs(size.width() - label.width()) <= 2 && qAbs(size.height() - label.height()) <= 2)
      ++labels;
    else
      ++others;
  }
  EXPECT_EQ(labels, 24);
  EXPECT_LE(others, 1);  // the sheet's own objects, once
}

}  // namespace
