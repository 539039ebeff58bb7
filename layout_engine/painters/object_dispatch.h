// Drawing one object line of a layout onto a canvas: the box in device
// pixels, the page rotation, the printer and filled-field rules, and the
// hand-over to the painter of the object's type. Shapes and card
// placeholders are drawn here.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "layout_engine/layout_engine.h"
#include "layout_engine/painters/paint_context.h"

class QPainter;

// Added to every object's top and left edge, in millimetres.
struct MmOffset {
  double Top = 0;
  double Left = 0;
};

// The card (page) size in millimetres, used for the page rotation.
struct MmSize {
  double Width = 0;
  double Height = 0;
};

// Rotation of the whole layout on the page: 0, 90, 180 or 270 degrees; any
// other value leaves the objects unturned.
struct PageRotation {
  explicit PageRotation(int degrees = 0) : Degrees(degrees) {}
  int Degrees;
};

// The working values of one PrintOutRow call, shared with the painters.
struct ObjectContext {
  // What the painters draw with (never null inside a painter).
  const PaintContext *Paint = nullptr;
  int Index = 0;
  const QStringList *Lines = nullptr;
  PrintAtMode Mode = PrintAtMode::Preview;
  MmOffset Offset;
  MmSize Card;
  PageRotation Rotation;
  QPainter *Canvas = nullptr;

  // The object's box in device pixels, after rotation and offsets.
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  QString Line;   // the object's layout line
  QString Value;  // the value text being drawn
  QString Pos;    // the image anchor ("pos")
};

// The paint context of an object context: its own, or the engine's when the
// caller gave none.
class PaintOf {
 public:
  explicit PaintOf(const ObjectContext &ctx) {
    if (ctx.Paint == nullptr) own_ = EnginePaintContext();
    paint_ = ctx.Paint != nullptr ? ctx.Paint : &*own_;
  }
  const PaintContext &operator*() const { return *paint_; }
  const PaintContext *operator->() const { return paint_; }
  const PaintContext *get() const { return paint_; }

 private:
  std::optional<PaintContext> own_;
  const PaintContext *paint_ = nullptr;
};

// Draws line index of lines on canvas. True, except when a painter reports
// a failure that ends the object. A shape with a missing or non-numeric bcl
// or pcl, or a non-numeric knd, throws ConversionError.
bool PrintOutRow(int index, const QStringList &lines, PrintAtMode mode, MmOffset offset,
                 MmSize card, PageRotation rotation, QPainter &canvas);
// The same with what the painters draw with given by the caller instead of
// taken from the engine-wide state (EnginePaintContext); the job's drawn
// extent is not kept.
bool PrintOutRow(const PaintContext &paint, int index, const QStringList &lines, PrintAtMode mode,
                 MmOffset offset, MmSize card, PageRotation rotation, QPainter &canvas);

// Every line of a layout painted as PrintOut paints it, with the caller's
// context: onto the canvas and, when an image line needs what lies beneath
// it, onto a card copy of the canvas's size that the context's own copy
// gives way to. offset moves every object; the card is the header's size.
void PaintLayoutLines(const PaintContext &paint, const QStringList &lines, PrintAtMode mode, QPainter &canvas,
                      const QSize &canvasSize);

// True for the printer mode only.
bool CheckIfPrinter(PrintAtMode mode);

// A rectangle in the GDI sense: from (l, t) up to but not including the
// right and bottom edges, drawn with the painter's pen and brush.
void gdiRect(QPainter &canvas, int l, int t, int r, int b);

// Painters that other parts of the engine provide: images ("fim", "pho")
// and barcodes ("bam"). An empty one draws nothing and the object counts as
// drawn.
using ObjectPainter = std::function<bool(ObjectContext &)>;
struct ObjectPainterHooks {
  ObjectPainter Image;
  ObjectPainter Barcode;
};
ObjectPainterHooks &ObjectPainters();

// A whole number as the layout writes it (leading blanks allowed); anything
// else throws ConversionError naming the text.
int LayStrToInt(const QString &text);

// A colour value of a layout line: red in the low byte, then green and blue.
QColor LayColor(int value);
