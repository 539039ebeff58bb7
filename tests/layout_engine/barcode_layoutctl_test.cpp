#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/layout_engine/barcode_test_support.h"
#include "tests/support/test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

struct CommandCase {
  QStringList arguments;
  QString read;  // zbar's answer, or dmtxread's for DataMatrix
  QSize canvas;
};

int RunTool(const QStringList &arguments, QString *errors = nullptr) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const int code = RunLayoutctl(arguments, outStream, errStream);
  errStream.flush();
  if (errors) *errors = err;
  return code;
}

TEST(barcode, LayoutctlDrawsReadableSymbols) {
  const CommandCase cases[] = {
      {{"--kind", "3", "--text", "ABC", "--box", "600x120", "--canvas", "1100x160"}, "CODE-128:ABC", {1100, 160}},
      {{"--kind", "0", "--text", "ABC", "--box", "600x120"}, "CODE-39:ABC", {840, 168}},
      {{"--kind", "1", "--text", "123456", "--box", "120x600", "--angle", "90"}, "I2/5:123456", {168, 840}},
      {{"--type", "QrCode", "--params", "lbk=Lf", "--text", "Rad1\r\nRad2", "--box", "300x300"},
       "QR-Code:Rad1\nRad2", {420, 420}},
      {{"--type", "DataMatrix", "--size", "12x12", "--text", "12345", "--box", "240x240"}, "12345", {336, 336}},
  };
  QTemporaryDir dir;
  for (const CommandCase &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const QString file = dir.filePath("out.png");
    QFile::remove(file);
    ASSERT_EQ(RunTool(QStringList{"barcode"} + c.arguments + QStringList{file}), 0);
    const QImage image(file);
    EXPECT_EQ(image.size(), c.canvas);
    const bool dataMatrix = c.arguments.contains("DataMatrix");
    EXPECT_EQ(dataMatrix ? DmtxRead(image) : ZbarRead(image), c.read);
  }
}

TEST(barcode, LayoutctlRefusesBadArguments) {
  QTemporaryDir dir;
  const QString file = dir.filePath("out.png");
  const std::pair<QStringList, int> cases[] = {
      {{"--kind", "0", "--type", "QrCode", "--text", "A", "--box", "10x10", file}, 2},
      {{"--text", "A", "--box", "10x10", file}, 2},
      {{"--kind", "0", "--text", "A", file}, 2},
      {{"--kind", "0", "--text", "A", "--box", "ten", file}, 2},
      {{"--type", "QrCode", "--size", "10x10", "--text", "A", "--box", "10x10", file}, 2},
      {{"--type", "DataMatrix", "--size", "11x11", "--text", "A", "--box", "10x10", file}, 1},
      {{"--type", "Nonsense", "--text", "A", "--box", "10x10", file}, 1},
  };
  for (const auto &[arguments, code] : cases) {
    QString errors;
    EXPECT_EQ(RunTool(QStringList{"barcode"} + arguments, &errors), code) << arguments.join(' ').toStdString();
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
  }
}

}  // namespace
