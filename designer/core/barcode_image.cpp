/*
 * Turns the tagged key text of a barcode object into a picture. PlanBarcodeImage reads the
 * symbology, angle and finished text from the tags, and DrawBarcodeImage picks one of three
 * drawing routines from that plan. The two-dimensional kinds get a pass that makes white
 * transparent, while linear codes keep their white ground.
 */
#include "designer/core/barcode_image.h"

#include <QPainter>

#include "common/text/check_digits.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/text/value_format.h"
#include "layout_engine/barcodes/barcode_front_end.h"
#include "layout_engine/barcodes/datamatrix.h"
#include "layout_engine/barcodes/linear_barcode.h"

namespace {

// These three must agree with the numbers in the table of BarcodeSymbologyNumber, since
// DrawBarcodeImage compares them with its result.
constexpr int kQrCode = 21;
constexpr int kDataMatrix = 5;
constexpr int kBarcodeFile = 9;

}  // namespace

int BarcodeSymbologyNumber(const QString &btp) {
  static const struct {
    const char *name;
    int number;
  } kinds[] = {{"ean128", 2},     {"code128", 3},     {"interleaved2of5", 1}, {"Plessey", 4},
               {"DataMatrix", 5}, {"barcodefile", 9}, {"QrCode", 21}};
  for (const auto &kind : kinds)
    if (btp.compare(QLatin1String(kind.name), Qt::CaseInsensitive) == 0) return kind.number;
  return 0;
}

int BarcodePadLength(const QString &dat) {
  const qsizetype marker = dat.indexOf(QLatin1String("[DB]"));
  if (marker < 0) return -1;
  // Skips the four characters of the marker. For {Nr[DB]8} the rest is "8}", and cutting at the
  // brace leaves "8".
  QString rest = dat.mid(marker + 4);
  if (!rest.isEmpty() && rest != QLatin1String("}")) {
    const qsizetype brace = rest.indexOf(u'}');
    if (brace >= 0) rest = rest.left(brace);
  }
  if (!IsIntegerStr(rest)) return -1;
  return qMin(rest.toInt(), kMaxFieldWidth);
}

BarcodeImagePlan PlanBarcodeImage(const QString &keyText) {
  BarcodeImagePlan plan;
  plan.symbology = BarcodeSymbologyNumber(FindTagValueExact(QStringLiteral("btp"), keyText));
  const QString ang = FindTagValueExact(QStringLiteral("ang"), keyText);
  plan.angle = IsIntegerStr(ang) ? ang.toInt() : 0;
  plan.text = FindTagValueExact(QStringLiteral("tdt"), keyText);
  const QString chk = FindTagValueExact(QStringLiteral("chk"), keyText);
  // The check digit is appended before the padding, so it counts towards the minimum length: three
  // digits plus a check digit with a minimum of 8 get four leading zeros. A chk of "1" takes the
  // Luhn digit, "0" adds nothing, and another integer is handed to CalcCheckDigit as its kind.
  if (chk == QLatin1String("1")) plan.text += LuhnCheckDigit(plan.text);
  else if (chk != QLatin1String("0") && IsIntegerStr(chk)) plan.text += CalcCheckDigit(plan.text, chk.toInt());
  const int pad = BarcodePadLength(FindTagValueExact(QStringLiteral("dat"), keyText));
  if (pad >= 0 && plan.text.size() < pad) plan.text = QString(pad - plan.text.size(), u'0') + plan.text;
  return plan;
}

QImage DrawBarcodeImage(const QString &keyText, QSize size) {
  const BarcodeImagePlan plan = PlanBarcodeImage(keyText);
  // At least one pixel each way, because a QPainter cannot open on an image of size zero.
  QImage bitmap(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  bitmap.fill(Qt::white);
  if (plan.symbology == kBarcodeFile) return bitmap;
  if (plan.symbology == kQrCode || plan.symbology == kDataMatrix) {
    {
      // The inner block ends this painter before the loop below writes to the pixels directly.
      QPainter painter(&bitmap);
      const QRect all(0, 0, bitmap.width(), bitmap.height());
      if (plan.symbology == kQrCode) {
        PaintPsBarcode(plan.text, QStringLiteral("QRCode"), painter, all);
      } else {
        // The built-in encoder is always there, so the symbol is never turned.
        const QString dxw = FindTagValueExact(QStringLiteral("dxw"), keyText);
        const QString dxh = FindTagValueExact(QStringLiteral("dxh"), keyText);
        DmSymbolSize symbol;
        // The height tag dxh counts only when dxw is an integer; otherwise the symbol keeps its
        // default size.
        if (IsIntegerStr(dxw)) {
          symbol.Columns = dxw.toInt();
          symbol.Rows = IsIntegerStr(dxh) ? dxh.toInt() : 0;
        }
        DrawDataMatrix(plan.text, painter, symbol, all);
      }
    }
    // White is the transparent colour of these pictures.
    for (int y = 0; y < bitmap.height(); ++y) {
      // One QRgb per pixel holds for the ARGB32 format chosen above. The test ignores alpha and
      // takes pure white only, so a nearly white pixel stays opaque.
      QRgb *row = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
      for (int x = 0; x < bitmap.width(); ++x)
        if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
    }
    return bitmap;
  }
  // The only drawing call that uses the plan's angle.
  DrawLinearBarcodeOnBitmap(plan.text, plan.symbology, plan.angle, bitmap);
  return bitmap;
}
