// The designer's card surface as the print engine draws it: the lines of the
// layout's shown objects, written as a save writes them, the field values
// they are drawn with, and what the engine's own painters make of them at the
// designer's zoom (4 pixels per millimetre at 100 %).
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "designer/core/design_objects.h"
#include "layout_engine/reader/print_variables.h"

class Picture;

// The line of a shown object as a save writes it.
struct SurfaceLine {
  int objectId = 0;
  QString line;
};

// The lines of the objects for which shown is true, in stacking order.
QList<SurfaceLine> SurfaceLines(const DesignLayout &layout, const std::function<bool(const DesignObject &)> &shown);

// True for a line the print leaves out: marked not to print (prn "0"), the
// older two-of-five barcode ("bar"), a card placeholder ("crd"), and a text
// whose style (fst) is missing or no whole number, which the print refuses
// ("error: 89"). (The data fields of interface forms are no print objects:
// their controls draw them.)
bool IsNotPrintedLine(const QString &line);
// The line as it would print were it not marked not to print, a refused
// text in the plain style.
QString WithoutNotPrintMark(const QString &line);

// The values the surface is drawn with: the given field values, and for a
// field the shown objects name that has none given, a sample: the test data
// of a barcode of that field, today's date for a field shown with a date
// format, and otherwise the field's caption in angle quotes ("«Förnamn»").
// A picture named by a field gets no sample (none is drawn, as in print).
FieldValues SurfaceFieldValues(const DesignLayout &layout, const QList<SurfaceLine> &lines,
                               const QStringList &given);

// What the surface is drawn with besides its lines.
struct SurfacePaintInputs {
  double zoom = 1.0;
  FieldValues values;
  std::shared_ptr<const Picture> photo;
  std::shared_ptr<const Picture> signature;
  const LogoStore *logos = nullptr;
};

// The lines (after the layout's header) painted by the engine's painters as
// a printer job paints them, onto a white picture of size at 4 x zoom pixels
// per millimetre, over the background stretched to it when one is given.
// Failures are logged, never shown.
QImage PaintSurfaceLines(const QString &header, const QStringList &lines, const QSize &size,
                         const SurfacePaintInputs &inputs, const QImage &background = QImage());
// The same onto a transparent picture, each line drawn as it would print
// were it not marked not to print, and card placeholders as a preview shows
// them: the objects the print leaves out.
QImage PaintNotPrintedLines(const QString &header, const QStringList &lines, const QSize &size,
                            const SurfacePaintInputs &inputs);
