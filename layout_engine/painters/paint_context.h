// What the object painters draw with, made by their caller: the print job,
// the card view or the designer. A print job takes it from the engine-wide
// state (EnginePaintContext); the designer makes its own, so that drawing
// its card surface neither reads nor changes what a job or the card view
// has set up.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/print_variables.h"

class Picture;
class QPainter;

struct PaintContext {
  // The device's resolution: pixels per millimetre on each axis and the
  // vertical logical pixels per inch (points become pixels with it).
  double PixelsPerMmX = 0;
  double PixelsPerMmY = 0;
  double LogPixelsY = 0;
  // Percentage applied to the zoomed keys of a line (100 = natural).
  double LayoutZoom = 100;
  // The values the fields of the layout print.
  FieldValues Values;
  // The holder's photo and signature; null or empty draws nothing.
  std::shared_ptr<const Picture> Photo;
  std::shared_ptr<const Picture> Signature;
  // The pictures embedded in the layout: the bytes of the named one into
  // the target; false when it holds none of that name.
  std::function<bool(const QString &name, QByteArray *target)> EmbeddedLogo;
  // Where grouped texts are measured (the job's print canvas); null: the
  // canvas being drawn on.
  QPainter *MeasureCanvas = nullptr;
  // The readable copy of what has been painted so far, with the device
  // position of its corner; null when there is none. DrawingCardCopy is set
  // while the copy itself is painted.
  QImage *CardCopy = nullptr;
  QPoint CardCopyOrigin;
  bool DrawingCardCopy = false;
  // Failures shown to the user in message boxes (a print); off, they are
  // only logged (the designer's surface, drawn again and again).
  bool ShowFailures = true;
  // The application's messages are processed between objects.
  bool PumpMessages = true;
  // The painters write their lines into the engine's log.
  bool Logging = true;
};

// The context of the engine-wide state: its canvas resolution, zoom, print
// variables, print images, logo cache, print canvas and card copy.
PaintContext EnginePaintContext();

// Processes the application's messages when the context asks for it.
void PumpContextMessages(const PaintContext &context);
