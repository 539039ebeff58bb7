/*
 * Draws one barcode object in two stages. The first builds the text: it reads the value, filters
 * it, adds a check digit, pads it and leaves the result in ctx.Value. The second draws by
 * symbology: linear codes go straight onto the canvas with their angle, a QR code is painted on a
 * white bitmap, turned, freed of its white and handed to PlaceSymbol, and a Data Matrix is copied
 * to the canvas as an opaque bitmap. The object's opacity is set on the canvas between save and
 * restore, so it ends with the object.
 */
#include "layout_engine/painters/barcode_painter.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "common/text/check_digits.h"
#include "layout_engine/barcodes/barcode_front_end.h"
#include "layout_engine/barcodes/datamatrix.h"
#include "layout_engine/barcodes/linear_barcode.h"
#include "layout_engine/barcodes/plessey.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/painters/object_dispatch.h"
#include "layout_engine/reader/print_variables.h"

namespace {

enum class Symbology { Linear, QrCode, DataMatrix };

struct Choice {
  Symbology symbology = Symbology::Linear;
  LinearBarcodeKind kind = kBarcodeCode39;
};

// Case is ignored, and an empty or unknown name falls back to linear Code 39. The kind given with
// the two matrix codes is a filler: it is read only together with Symbology::Linear.
Choice ChooseSymbology(const QString &btp) {
  const QString name = btp.toLower();
  if (name == QLatin1String("interleaved2of5")) return {Symbology::Linear, kBarcodeInterleaved2of5};
  if (name == QLatin1String("ean128")) return {Symbology::Linear, kBarcodeEan128};
  if (name == QLatin1String("code128")) return {Symbology::Linear, kBarcodeCode128};
  if (name == QLatin1String("plessey")) return {Symbology::Linear, kBarcodePlessey};
  if (name == QLatin1String("qrcode")) return {Symbology::QrCode, kBarcodeCode39};
  if (name == QLatin1String("datamatrix")) return {Symbology::DataMatrix, kBarcodeCode39};
  return {};
}

// A whole number as the layout writes it; nullopt for anything else.
std::optional<int> WholeNumber(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// A chk of "1" means the Plessey check for a Plessey code, computed over at most the first 255
// characters, and the Luhn digit for other codes. Another non-zero whole number is passed to
// CalcCheckDigit as its method; empty, "0" or non-numeric text adds nothing.
QString AppendCheckDigit(const QString &value, const QString &chk, bool plessey) {
  if (plessey && chk == QLatin1String("1")) {
    QString check;
    GetPlesseyCrc(value.left(255), check);
    return value + check;
  }
  if (chk == QLatin1String("1")) return value + LuhnCheckDigit(value);
  const std::optional<int> method = WholeNumber(chk);
  if (method && *method != 0) return value + CalcCheckDigit(value, *method);
  return value;
}

QString LinearText(QString value) {
  for (QChar &c : value) {
    // Only a to z are raised, by the fixed ASCII distance: 'a' (97) becomes 'A' (65).
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z') c = QChar(u - 32);
  }
  value.replace(QChar(0xC5), QLatin1Char('A'));  // Å
  value.replace(QChar(0xC4), QLatin1Char('A'));  // Ä
  value.replace(QChar(0xD6), QLatin1Char('O'));  // Ö
  return value;
}

// Character 0xFF in a value marks a line break, which the matrix codes encode as CR LF.
QString WithLineBreaks(QString value) { return value.replace(QChar(0xFF), QStringLiteral("\r\n")); }

// A transparent symbol bitmap (white left out) into the box. A printer
// canvas that needs raster output gets it composed over the page beneath
// (from the card copy, else from the canvas) and sent as one opaque bitmap.
void PlaceSymbol(ObjectContext &ctx, const PaintContext &paint, const QImage &symbol) {
  QPainter &canvas = *ctx.Canvas;
  const QRect box(ctx.X, ctx.Y, ctx.W, ctx.H);
  if (!CheckIfPrinter(ctx.Mode) || !CheckRaster(&canvas)) {
    canvas.drawImage(box, symbol);
    return;
  }
  QImage composite;
  // The card copy has its own origin: with CardCopyOrigin at x 20, a box at x 120 on the canvas
  // lies at x 100 in the copy.
  const QRect inCopy = box.translated(-paint.CardCopyOrigin);
  const QImage *copy = paint.CardCopy;
  // The copy serves only when it holds the whole box; a box that is partly outside is read from
  // the canvas instead.
  if (copy != nullptr && !copy->isNull() && copy->rect().contains(inCopy)) {
    composite = copy->copy(inCopy).convertToFormat(QImage::Format_RGB32);
  } else {
    composite = CopyCanvasRectToBitmap(box, canvas).convertToFormat(QImage::Format_RGB32);
  }
  // A background that could not be read in the box's size, a null image included, is replaced by
  // plain white.
  if (composite.size() != box.size()) {
    composite = QImage(box.size(), QImage::Format_RGB32);
    composite.fill(Qt::white);
  }
  {
    // The inner block ends this painter before the composite is drawn onto the canvas.
    QPainter painter(&composite);
    painter.drawImage(QRect(QPoint(0, 0), box.size()), symbol);
  }
  canvas.drawImage(box, composite);
}

}  // namespace

bool PrintBarcodeObject(ObjectContext &ctx) {
  const PaintOf paint(ctx);
  const QString &line = ctx.Line;
  QPainter &canvas = *ctx.Canvas;
  const Choice choice = ChooseSymbology(GetLayValue(QStringLiteral("btp"), line));
  const QString ang = GetLayValue(QStringLiteral("ang"), line);
  // Converted before canvas.save(), so an exception from a bad ang leaves no saved state behind.
  const int angle = (ang.isEmpty() ? 0 : LayStrToInt(ang)) + ctx.Rotation.Degrees;

  QString value = BarcodeValue(line, ctx.Mode, paint->Values);
  if (choice.symbology == Symbology::Linear && choice.kind == kBarcodeInterleaved2of5) {
    // Done before the check digit is added, so that digit is computed from the digits that will be
    // encoded.
    value.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  }
  // An empty value stays empty, with neither check digit nor padding. Otherwise zeros go in front
  // after the check digit is added: "1234" with a minimum of 6 becomes "001234", and a longer
  // value is not cut.
  if (!value.isEmpty()) {
    value = AppendCheckDigit(value, GetLayValue(QStringLiteral("chk"), line),
                             choice.symbology == Symbology::Linear && choice.kind == kBarcodePlessey);
    const int minimum = GetDbMarkerWidth(GetLayValue(QStringLiteral("dat"), line));
    if (minimum > value.size()) value = value.rightJustified(minimum, QLatin1Char('0'));
  }
  // Stored before the box is tested, so the caller gets the value even when nothing is drawn.
  ctx.Value = value;

  if (ctx.W <= 0 || ctx.H <= 0) return true;
  const QSize size(ctx.W, ctx.H);
  const QString opa = GetLayValue(QStringLiteral("opa"), line);
  canvas.save();
  if (!opa.isEmpty() && opa != QLatin1String("100")) {
    const std::optional<int> percent = WholeNumber(opa);
    // "50" gives 0.5, "150" is held at 1.0, and text that is not a whole number draws fully
    // opaque.
    canvas.setOpacity(percent ? qBound(0, *percent, 100) / 100.0 : 1.0);
  }

  switch (choice.symbology) {
    case Symbology::DataMatrix: {
      // The built-in encoder is always there: the symbol is never turned.
      QImage bitmap(size, QImage::Format_RGB32);
      bitmap.fill(Qt::white);
      DmSymbolSize symbolSize;
      const std::optional<int> columns = WholeNumber(GetLayValue(QStringLiteral("dxw"), line));
      // A whole number in dxw wins and takes dxh with it, 0 when that is missing; without it dxt
      // is used, again with 0 as the default.
      if (columns) {
        symbolSize = {*columns, WholeNumber(GetLayValue(QStringLiteral("dxh"), line)).value_or(0)};
      } else {
        symbolSize = {WholeNumber(GetLayValue(QStringLiteral("dxt"), line)).value_or(0), 0};
      }
      QPainter painter(&bitmap);
      const bool drawn = DrawDataMatrix(WithLineBreaks(value), painter, symbolSize, bitmap.rect()) == 0;
      painter.end();
      if (drawn) canvas.drawImage(QRect(QPoint(ctx.X, ctx.Y), size), bitmap);
      break;
    }
    case Symbology::QrCode: {
      QImage bitmap(size, QImage::Format_RGB32);
      bitmap.fill(Qt::white);
      const QString lbk = GetLayValue(QStringLiteral("lbk"), line);
      const QString params = lbk.isEmpty() ? QStringLiteral("QrCode") : QStringLiteral("Type=QrCode;lbk=") + lbk;
      QPainter painter(&bitmap);
      const bool drawn = PaintPsBarcode(WithLineBreaks(value), params, painter, bitmap.rect());
      painter.end();
      // Leaves only the switch, so canvas.restore() still runs.
      if (!drawn) break;
      if (angle != 0) RotateBitmap(angle, bitmap);
      // White is removed after the turn, so white corners that the turn leaves do not cover the
      // page either.
      PlaceSymbol(ctx, *paint, WithColorLeftOut(bitmap, qRgb(255, 255, 255)));
      break;
    }
    case Symbology::Linear:
      // The call takes top before left, hence Y ahead of X.
      DrawLinearBarcode(LinearText(value), choice.kind, ctx.Y, ctx.X, ctx.W, ctx.H, angle, canvas);
      break;
  }
  canvas.restore();
  return true;
}
