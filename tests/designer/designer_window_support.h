// A designer window, or the designer's document with its card surface and
// no window, on a layout written for the test.
#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "designer/core/design_objects.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"

// The file "k.vxa" of the program folder: the given lines after a header of
// the card size.
inline QString WriteCommandLayout(const ScopedProgramFolder &program, const QString &lines, const char *size) {
  const QString file = program.path() + QStringLiteral("/k.vxa");
  QFile out(file);
  out.open(QIODevice::WriteOnly);
  out.write(("typcsz\tver4.20\t" + QByteArray(size) + "\t\r\n" + lines.toUtf8()));
  return file;
}

// A window on a layout of the given lines after a header of the card size
// (400 x 328 pixels by default).
struct CommandWindow {
  explicit CommandWindow(const QString &lines, const char *size = "wid100,00\thei82,00") {
    window.OpenLayout(WriteCommandLayout(program, lines, size));
  }
  DesignLayout &layout() { return window.document().layout(); }
  DesignObject &object(int index) { return *layout().objects.at(index); }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  TMain window;
};

// The document and its card surface, without a window, on such a layout.
struct CommandDocument {
  explicit CommandDocument(const QString &lines, const char *size = "wid100,00\thei82,00") {
    EXPECT_EQ(document.Open(WriteCommandLayout(program, lines, size)).result, OpenOutcome::Opened);
  }
  DesignLayout &layout() { return document.layout(); }
  DesignObject &object(int index) { return *layout().objects.at(index); }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  DesignerDocument document;
  TCardSurface surface{document};
};

// A shape's line with the given millimetre entries.
inline QString ShapeLine(const char *mm) {
  return QStringLiteral("typshp\t%1\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n").arg(QLatin1String(mm));
}

// The selected objects' ids, in selection order.
inline QList<int> Selection(TMain &window) {
  QList<int> ids;
  for (int i = 0; i < window.document().registry().SelectionCount(); ++i) ids.append(window.document().registry().SelectedObjectAt(i));
  return ids;
}
