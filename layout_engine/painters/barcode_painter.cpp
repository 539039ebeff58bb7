#include "layout_engine/painters/barcode_painter.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "common/text/check_digits.h"
#include "common/text/errors.h"
#include "common/text/text_helpers.h"
#include "layout_engine/barcodes/barcode_front_end.h"
#include "layout_engine/barcodes/datamatrix.h"
#include "layout_engine/barcodes/linear_barcode.h"
#include "layout_engine/barcodes/plessey.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"

namespace {

enum class Symbology { Linear, QrCode, DataMatrix };

struct Choice {
  Symbology symbology = Symbology::Linear;
  LinearBarcodeKind kind = kBarcodeCode39;
};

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
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z') c = QChar(u - 32);
  }
  value.replace(QChar(0xC5), QLatin1Char('A'));  // Å
  value.replace(QChar(0xC4), QLatin1Char('A'));  // Ä
  value.replace(QChar(0xD6), QLatin1Char('O'));  // Ö
  return value;
}

QString WithLineBreaks(QString value) { return value.replace(QChar(0xFF), QStringLiteral("\r\n")); }

// The symbol bitmap placed into the box: the raster placement for printers
// that need it, else a stretched draw. Both put the W x H bitmap on the box.
void PlaceBitmap(QPainter &canvas, const BarcodeObjectBox &object, const QImage &bitmap) {
  canvas.drawImage(object.Box, bitmap);
}

}  // namespace

void PrintBarcodeObject(QPainter &canvas, const BarcodeObjectBox &object) {
  const QString &line = object.Line;
  const Choice choice = ChooseSymbology(GetLayValue(QStringLiteral("btp"), line));
  const QString ang = GetLayValue(QStringLiteral("ang"), line);
  int angle = 0;
  if (!ang.isEmpty()) {
    const std::optional<int> whole = WholeNumber(ang);
    if (!whole) throw ConversionError(QStringLiteral("\"%1\" är inte ett giltigt heltal.").arg(ang));
    angle = *whole;
  }
  angle += object.PageRotation;

  QString value = BarcodeValue(line, Engine().CurrentPrintMode);
  if (choice.symbology == Symbology::Linear && choice.kind == kBarcodeInterleaved2of5) {
    value.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  }
  if (!value.isEmpty()) {
    value = AppendCheckDigit(value, GetLayValue(QStringLiteral("chk"), line),
                             choice.symbology == Symbology::Linear && choice.kind == kBarcodePlessey);
    const int minimum = GetDbMarkerWidth(GetLayValue(QStringLiteral("dat"), line));
    if (minimum > value.size()) value = value.rightJustified(minimum, QLatin1Char('0'));
  }

  const QRect &box = object.Box;
  if (box.width() <= 0 || box.height() <= 0) return;
  const QString opa = GetLayValue(QStringLiteral("opa"), line);
  canvas.save();
  if (!opa.isEmpty() && opa != QLatin1String("100")) {
    const std::optional<int> percent = WholeNumber(opa);
    canvas.setOpacity(percent ? qBound(0, *percent, 100) / 100.0 : 1.0);
  }

  switch (choice.symbology) {
    case Symbology::DataMatrix: {
      QImage bitmap(box.size(), QImage::Format_RGB888);
      bitmap.fill(Qt::white);
      DmSymbolSize size;
      const std::optional<int> columns = WholeNumber(GetLayValue(QStringLiteral("dxw"), line));
      if (columns) {
        size = {*columns, WholeNumber(GetLayValue(QStringLiteral("dxh"), line)).value_or(0)};
      } else {
        size = {WholeNumber(GetLayValue(QStringLiteral("dxt"), line)).value_or(0), 0};
      }
      QPainter painter(&bitmap);
      const bool drawn = DrawDataMatrix(WithLineBreaks(value), painter, size, QRect(QPoint(0, 0), box.size())) == 0;
      painter.end();
      if (drawn) PlaceBitmap(canvas, object, bitmap);
      break;
    }
    case Symbology::QrCode: {
      QImage bitmap(box.size(), QImage::Format_ARGB32);
      bitmap.fill(Qt::transparent);
      const QString lbk = GetLayValue(QStringLiteral("lbk"), line);
      const QString params = lbk.isEmpty() ? QStringLiteral("QrCode") : QStringLiteral("Type=QrCode;lbk=") + lbk;
      QPainter painter(&bitmap);
      const bool drawn = PaintPsBarcode(WithLineBreaks(value), params, painter, QRect(QPoint(0, 0), box.size()));
      painter.end();
      if (drawn && angle == 0) PlaceBitmap(canvas, object, bitmap);
      break;
    }
    case Symbology::Linear:
      DrawLinearBarcode(LinearText(value), choice.kind, box.top(), box.left(), box.width(), box.height(), angle,
                        canvas);
      break;
  }
  canvas.restore();
}
