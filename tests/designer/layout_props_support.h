// Shared pieces of the tests of new layouts, the properties dialogs and the
// sheet and list drawings.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "common/text/locale_formats.h"
#include "layout_engine/jobs/printers.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/layout_engine/print_test_support.h"
#include "tests/support/test_support.h"

// A fresh designer and program folder in Swedish formats.
struct PropsFiles {
  QString File(const QString &name) const { return program.path() + u'/' + name; }
  void Write(const QString &name, const QByteArray &bytes) const {
    QDir().mkpath(QFileInfo(File(name)).path());
    ASSERT_TRUE(WriteFileBytes(File(name), bytes));
  }
  QString Copy(const QString &fixture, const QString &name) const {
    QDir().mkpath(QFileInfo(File(name)).path());
    QFile::copy(FixturePath(fixture), File(name));
    QFile(File(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return File(name);
  }
  ScopedLocaleFormats swedish{LocaleFormats::Swedish()};
  FreshDesignerState fresh;
  ScopedProgramFolder program;
};

// The recorded dialog as the class it is.
template <typename T>
T *As(QDialog *dialog) {
  T *typed = dynamic_cast<T *>(dialog);
  EXPECT_NE(typed, nullptr);
  return typed;
}

// Shows a widget the recorder holds, so that its layouts are laid out.
inline void Lay(QWidget *widget) {
  widget->show();
  QCoreApplication::processEvents();
}

// The folder of the test's shots.
inline QString ShotsFolder() {
  const QString probe = SaveTestShot(QImage(1, 1, QImage::Format_RGB32));
  QFile::remove(probe);
  return QFileInfo(probe).path();
}

inline bool IsBlack(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

// Black pixels in a column (rows y0 to y1) or a row (columns x0 to x1).
inline int BlackInColumn(const QImage &image, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += IsBlack(image.pixel(x, y)) ? 1 : 0;
  return n;
}
inline int BlackInRow(const QImage &image, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += IsBlack(image.pixel(x, y)) ? 1 : 0;
  return n;
}

// The print engine writing to a PDF file, as the print job tests have it.
struct EnginePrint : PrintJobTest {
  EnginePrint() {
    SetUp();
    EXPECT_TRUE(SelectPrinter(QString()));
  }
  ~EnginePrint() override { TearDown(); }
  void TestBody() override {}
  // The PDF copied among the test's shots under the name given.
  QString Keep(const QString &name) const {
    const QString target = ShotsFolder() + u'/' + name;
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(pdf_, target));
    return target;
  }
};
