// The designer's card surface beside the engine's print of the same layout:
// both drawn at one scale with the same field values, photo and signature,
// and compared pixel by pixel.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

struct WysiwygInputs {
  QString layout;         // the layout file
  int zoom = 100;         // the designer's zoom; the engine draws at 4 x zoom / 100 pixels per mm
  QStringList variables;  // the field values, lines of name, TAB, value
  QString photoFile;      // the holder's photo and signature (empty: none)
  QString signatureFile;
};

struct PictureDifference {
  qint64 differing = 0;  // pixels whose colours differ by more than the threshold
  qint64 total = 0;      // pixels compared
  QImage diff;           // the engine's picture faded, differing pixels red
  double percent() const { return total == 0 ? 0 : 100.0 * double(differing) / double(total); }
};

// Pixels of a and b compared over the size both have: a pixel differs when
// every pixel of b within shift pixels of it (horizontally and vertically)
// has a channel more than threshold away from it.
PictureDifference ComparePictures(const QImage &a, const QImage &b, int shift, int threshold = 32);

struct WysiwygResult {
  QImage designer;
  QImage engine;
  QString error;  // empty when both pictures were made
};

// Opens the layout in a designer document at the zoom and grabs its card
// surface view with the selection, guides and marks off; renders the layout with
// the engine's print job state (printer mode) at the same scale.
WysiwygResult DrawDesignerAndEngine(const WysiwygInputs &inputs);

// The layout as the engine prints it (printer mode, as a card print job
// sets up its drawing state) onto a white picture of dotsPerMm pixels per
// millimetre; a null picture and the reason in error when it cannot.
QImage RenderLayoutWithEngine(const QString &layout, const QStringList &variables, const class Picture &photo,
                              const class Picture &signature, double dotsPerMm, QString *error);

// The field values of a file of name, TAB, value lines (ANSI or with a BOM).
QStringList ReadFieldValues(const QString &file);
