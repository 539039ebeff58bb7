/*
 * Turns layout lines into drawing calls. PaintLayoutLines goes through the lines in order,
 * PrintOutRow fills an ObjectContext for one line, with its box in device pixels, and Dispatch
 * picks the painter by the line's typ. The context is passed by reference from step to step, so
 * the box has to be placed before a painter runs. The canvas state is saved before an object and
 * restored after it, also when a painter throws, so one object's pen, brush or opacity does not
 * reach the next.
 */
#include "layout_engine/painters/object_dispatch.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "layout_engine/painters/barcode_painter.h"
#include "layout_engine/painters/image_painter.h"
#include "layout_engine/painters/rich_text_painter.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/images/effect_keys.h"
#include "layout_engine/reader/print_variables.h"

namespace {

QString Key(const char *key, const QString &line) { return GetLayValue(QLatin1String(key), line); }

int Px(double mm, double pixelsPerMm) { return int(RoundHalfEven(mm * pixelsPerMm)); }

// A zoomed measure of the object's line, in millimetres at the context's zoom.
double Mm(const ObjectContext &ctx, const char *key) {
  return GetLayFloatAt(QLatin1String(key), ctx.Line, ctx.Paint->LayoutZoom);
}

// The object's box in device pixels: converted, turned with the page and
// moved by the offsets.
void PlaceBox(ObjectContext &ctx, int cardWidthPx, int cardHeightPx) {
  const PaintContext &paint = *ctx.Paint;
  const int y = Px(Mm(ctx, "top"), paint.PixelsPerMmY);
  const int x = Px(Mm(ctx, "lft"), paint.PixelsPerMmX);
  const int w = Px(Mm(ctx, "wid"), paint.PixelsPerMmX);
  const int h = Px(Mm(ctx, "hei"), paint.PixelsPerMmY);
  ctx.X = x, ctx.Y = y, ctx.W = w, ctx.H = h;
  switch (ctx.Rotation.Degrees) {
    case 90:
      // The card's measures are those before the turn, so its height runs across the page here. A
      // card of 800 by 500 with a box at x 100, y 50, 200 wide and 80 high gives X 500 - 50 - 80 =
      // 370, Y 100, W 80 and H 200.
      ctx.X = cardHeightPx - y - h, ctx.Y = x, ctx.W = h, ctx.H = w;
      break;
    case 180:
      ctx.Y = cardHeightPx - y - h, ctx.X = cardWidthPx - x - w;
      break;
    case 270:
      ctx.Y = cardWidthPx - x - w, ctx.X = y, ctx.W = h, ctx.H = w;
      break;
    default:
      break;
  }
  // Added after the turn, so the offsets shift along the page's axes and not the layout's.
  ctx.Y += Px(ctx.Offset.Top, paint.PixelsPerMmY);
  ctx.X += Px(ctx.Offset.Left, paint.PixelsPerMmX);
}

// An opacity percentage of opa; a value that is no whole number counts as 100.
double ShapeOpacityOf(const QString &opa) {
  bool ok = false;
  const int percent = opa.trimmed().toInt(&ok);
  return ok ? qBound(0, percent, 100) / 100.0 : 1.0;
}

void PaintShape(ObjectContext &ctx) {
  QPainter &canvas = *ctx.Canvas;
  const PaintContext &paint = *ctx.Paint;
  if (CheckIfPrinter(ctx.Mode)) {
    ctx.W = Px(Mm(ctx, "wid") - 0.25, paint.PixelsPerMmX);
    ctx.H = Px(Mm(ctx, "hei") - 0.25, paint.PixelsPerMmY);
  }
  const QString kindText = Key("knd", ctx.Line);
  const int kind = kindText.isEmpty() ? 0 : LayStrToInt(kindText);

  const int fill = LayStrToInt(Key("bcl", ctx.Line));
  QColor brushColor(Qt::white);
  QBrush brush(Qt::NoBrush);
  // -1 stands for no fill; brushColor then stays white, which a pen of width 0 picks up below.
  if (fill != -1) {
    brushColor = LayColor(fill);
    brush = QBrush(brushColor, Qt::SolidPattern);
  }
  const int outline = LayStrToInt(Key("pcl", ctx.Line));
  QPen pen(Qt::SolidLine);
  if (outline == -1) {
    pen.setStyle(Qt::NoPen);
  } else {
    pen.setColor(LayColor(outline));
  }
  const QString penText = Key("psz", ctx.Line);
  const double penMm = penText.isEmpty() ? 0.25 : LayStrToFloat(penText);
  pen.setWidth(Px(penMm, paint.PixelsPerMmX));
  // Qt still draws a one-pixel line with a pen of width 0, so it takes the fill colour. The test
  // is on the millimetres: 0.04 mm at 8 pixels per mm also rounds to width 0 but keeps the outline
  // colour.
  if (penMm == 0) pen.setColor(brushColor);
  // Kinds 2 to 5 are lines; a kind above 5 ends in the default case as a rectangle without fill.
  if (kind > 1) brush = QBrush(Qt::NoBrush);

  canvas.setPen(pen);
  canvas.setBrush(brush);
  const QString opa = Key("opa", ctx.Line);
  if (!opa.isEmpty()) canvas.setOpacity(ShapeOpacityOf(opa));
  const int x = ctx.X, y = ctx.Y, w = ctx.W, h = ctx.H;
  switch (kind) {
    case 1: {
      // Normalized because a negative width or height would turn the box over. For a width of 100
      // the ellipse is given 101 without an outline and 99 with one, as the pen's stroke comes on
      // top.
      const QRect box = QRect(QPoint(x, y), QPoint(x + w - 1, y + h - 1)).normalized();
      if (pen.style() == Qt::NoPen) {
        canvas.drawEllipse(box.adjusted(0, 0, 1, 1));
      } else {
        canvas.drawEllipse(box.adjusted(0, 0, -1, -1));
      }
      break;
    }
    case 2: canvas.drawLine(x, y + h / 2, x + w, y + h / 2); break;
    case 3: canvas.drawLine(x + w / 2, y, x + w / 2, y + h); break;
    case 4: canvas.drawLine(x, y, x + w, y + h); break;
    case 5: canvas.drawLine(x, y + h, x + w, y); break;
    default: gdiRect(canvas, x, y, x + w, y + h); break;
  }
  canvas.setBrush(Qt::NoBrush);
}

void PaintCardPlaceholder(const ObjectContext &ctx) {
  QPainter &canvas = *ctx.Canvas;
  const PaintContext &paint = *ctx.Paint;
  canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  canvas.setPen(QPen(Qt::black, 0, Qt::SolidLine));
  canvas.setBrush(QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::BDiagPattern));
  gdiRect(canvas, ctx.X, ctx.Y, ctx.X + ctx.W, ctx.Y + ctx.H);

  QFont font(QStringLiteral("Arial"));
  // 36 points at the zoom: 50 percent at 96 pixels per inch gives 24 pixels.
  const int height = int(RoundHalfEven(paint.LayoutZoom / 100 * 36 * paint.LogPixelsY / 72));
  font.setPixelSize(qMax(1, height));
  canvas.setFont(font);
  const QString label = (Key("bak", ctx.Line) == QLatin1String("1") ? QStringLiteral("B ")
                                                                    : QStringLiteral("F ")) +
                        QString::number(1);
  const QFontMetrics metrics(font, canvas.device());
  const int left = ctx.X + (ctx.W - metrics.horizontalAdvance(label)) / 2;
  const int top = ctx.Y + (ctx.H - metrics.height()) / 2;
  canvas.drawText(left, top + metrics.ascent(), label);
}

// The filled-field rule: a text naming a field in dbl is drawn only when
// that field has a value.
bool FieldIsFilled(const QString &line, const FieldValues &values) {
  const QString field = Key("dbl", line);
  return field.isEmpty() || !GetFieldValue(RemoveDbMarkers(field), values).isEmpty();
}

bool Dispatch(ObjectContext &ctx, const QString &typ) {
  auto hooked = [&ctx](const ObjectPainter &painter) { return painter ? painter(ctx) : true; };
  if (typ == QLatin1String("ftx") || typ == QLatin1String("dtx")) {
    if (!FieldIsFilled(ctx.Line, ctx.Paint->Values)) return true;
    for (const DrawnTextLine &drawn : TextObjectValue(ctx.Line, ctx.Mode, ctx.Paint->Values)) {
      ctx.Value = drawn.Text;
      PrintTextObject(ctx, drawn.LineNumber, drawn.Text);
    }
    return true;
  }
  if (typ == QLatin1String("shp")) {
    PaintShape(ctx);
    return true;
  }
  if (typ == QLatin1String("fim") || typ == QLatin1String("pho")) return hooked(ObjectPainters().Image);
  if (typ == QLatin1String("bam")) return hooked(ObjectPainters().Barcode);
  if (typ == QLatin1String("rtf")) {
    PaintRichTextObject(*ctx.Paint, Key("dat", ctx.Line), ctx.X, ctx.Y, ctx.W, ctx.H, *ctx.Canvas, ctx.Line);
    return true;
  }
  // An unknown or missing typ draws nothing and is not reported as a failure.
  return true;
}

}  // namespace

bool CheckIfPrinter(PrintAtMode mode) { return mode == PrintAtMode::Printer; }

int LayStrToInt(const QString &text) {
  bool ok = false;
  int value = 0;
  QString trimmed = text;
  while (trimmed.startsWith(QLatin1Char(' '))) trimmed.remove(0, 1);
  // toInt skips leading white space by itself, so a tab left after the blanks is refused here: "
  // 12" gives 12, while a tab before 12, an empty text or a number too large for int throws.
  if (!trimmed.isEmpty() && !trimmed.at(0).isSpace()) value = trimmed.toInt(&ok, 10);
  if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

// 255 is pure red and 16711680 pure blue. -1 would come out as white, so PaintShape, where it
// means no colour, tests for it first.
QColor LayColor(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

void gdiRect(QPainter &canvas, int l, int t, int r, int b) {
  // From 10 to 30 covers pixels 10 to 29; swapped edges give the same box, and equal ones draw
  // nothing.
  const QRect box = QRect(QPoint(qMin(l, r), qMin(t, b)), QPoint(qMax(l, r) - 1, qMax(t, b) - 1));
  if (box.isEmpty()) return;
  // A pen outlines one pixel beyond the rectangle's size in QPainter.
  canvas.drawRect(canvas.pen().style() == Qt::NoPen ? box : box.adjusted(0, 0, -1, -1));
}

ObjectPainterHooks &ObjectPainters() {
  // Made at the first call and returned by reference, so a painter assigned to it serves the later
  // calls too.
  static ObjectPainterHooks hooks{PrintImageObject, PrintBarcodeObject};
  return hooks;
}

bool PrintOutRow(int index, const QStringList &lines, PrintAtMode mode, MmOffset offset,
                 MmSize card, PageRotation rotation, QPainter &canvas) {
  LayoutEngine &engine = Engine();
  // Grows to the largest card of the calls and is not reduced here; the size is taken before
  // rotation.
  engine.DrawnExtent.Height = qMax(engine.DrawnExtent.Height, Px(card.Height, engine.PixelsPerMmY));
  engine.DrawnExtent.Width = qMax(engine.DrawnExtent.Width, Px(card.Width, engine.PixelsPerMmX));
  return PrintOutRow(EnginePaintContext(), index, lines, mode, offset, card, rotation, canvas);
}

bool PrintOutRow(const PaintContext &paint, int index, const QStringList &lines, PrintAtMode mode,
                 MmOffset offset, MmSize card, PageRotation rotation, QPainter &canvas) {
  const EngineLogPause quiet(!paint.Logging);
  PumpContextMessages(paint);
  ObjectContext ctx;
  // The context points to the caller's paint, lines and canvas, so it must not outlive this call.
  ctx.Paint = &paint;
  ctx.Index = index;
  ctx.Lines = &lines;
  ctx.Mode = mode;
  ctx.Offset = offset;
  ctx.Card = card;
  ctx.Rotation = rotation;
  ctx.Canvas = &canvas;
  // value() gives an empty string for an index outside the list, where at() would assert.
  ctx.Line = lines.value(index);
  WriteEngineLog(QStringLiteral("PrintOutRow ObjData: %s"), {ctx.Line});

  const int cardHeightPx = Px(card.Height, paint.PixelsPerMmY);
  const int cardWidthPx = Px(card.Width, paint.PixelsPerMmX);

  bool result = true;
  const QString typ = Key("typ", ctx.Line);
  if (typ != QLatin1String("csz")) {
    PlaceBox(ctx, cardWidthPx, cardHeightPx);
    canvas.save();
    struct Restore {
      QPainter &canvas;
      ~Restore() { canvas.restore(); }
    } restore{canvas};
    if (typ == QLatin1String("crd")) {
      if (mode == PrintAtMode::Preview || mode == PrintAtMode::LayoutPicture) PaintCardPlaceholder(ctx);
    } else if (!(Key("prn", ctx.Line) == QLatin1String("0") && CheckIfPrinter(mode))) {
      result = Dispatch(ctx, typ);
    }
  }
  WriteEngineLog(QStringLiteral("PrintOut End"));
  return result;
}

namespace {

// The card copy of a context's own: what has been painted so far, readable.
bool NeedsOwnCardCopy(const QStringList &lines) {
  for (const QString &line : lines) {
    const QString typ = Key("typ", line);
    if ((typ == QLatin1String("fim") || typ == QLatin1String("pho")) &&
        HasImageEffectKeys(LayoutLineToTaggedRecord(line)))
      return true;
  }
  return false;
}

}  // namespace

void PaintLayoutLines(const PaintContext &paint, const QStringList &lines, PrintAtMode mode, QPainter &canvas,
                      const QSize &canvasSize) {
  if (lines.isEmpty()) return;
  installFontSubstitutions();
  // The first line serves as the header that holds the card size, hence the return on an empty
  // list above.
  const MmSize card{GetLayFloatAt(QStringLiteral("wid"), lines.first(), paint.LayoutZoom),
                    GetLayFloatAt(QStringLiteral("hei"), lines.first(), paint.LayoutZoom)};
  PaintContext onCanvas = paint;
  QImage copy;
  if (NeedsOwnCardCopy(lines) && canvasSize.isValid() && !canvasSize.isEmpty()) {
    copy = QImage(canvasSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    copy.fill(Qt::white);
  }
  onCanvas.CardCopy = copy.isNull() ? nullptr : &copy;
  onCanvas.CardCopyOrigin = QPoint();
  onCanvas.DrawingCardCopy = false;
  PaintContext onCopy = onCanvas;
  onCopy.DrawingCardCopy = true;
  // Declared after copy so that it is destroyed first; a QPainter has to end before its image goes
  // away.
  QPainter copyPainter;
  if (!copy.isNull()) {
    copyPainter.begin(&copy);
    copyPainter.setBrush(Qt::NoBrush);
  }
  for (int i = 0; i < lines.size(); ++i) {
    // Canvas first, then the copy: while a line is drawn on the canvas, the copy holds just the
    // lines before it, which is what lies beneath.
    PrintOutRow(onCanvas, i, lines, mode, MmOffset{}, card, PageRotation(0), canvas);
    if (copyPainter.isActive()) PrintOutRow(onCopy, i, lines, mode, MmOffset{}, card, PageRotation(0), copyPainter);
  }
}
