/*
 * Turns a text and a tagged parameter record into a barcode picture on a painter. PaintPsBarcode
 * resolves the type name, prepares the text for the symbology, has the platform encoder work out
 * the modules, and paints them upright into an offscreen bitmap. That bitmap is measured, centred,
 * rotated and drawn on the canvas with white left out. The text steps depend on their order: zero
 * padding for EAN-13 comes before the check digit, and the even length for Interleaved 2 of 5 is
 * settled last.
 */
#include "layout_engine/barcodes/barcode_front_end.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "common/text/check_digits.h"
#include "common/text/tagged_records.h"
#include "layout_engine/barcodes/symbol_modules.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/rotation.h"
#include "platform/barcode_encoder.h"

namespace {

struct TypeName {
  const char *name;
  TpsBarcodeSymbology symbology;
};

// BarcodeTypeName ignores case, so a second entry is needed only where the spelling differs by
// more than that, as "Code 39" and "code39" do by the space.
const TypeName kTypeNames[] = {
    {"Code 39", TpsBarcodeSymbology::bcCode39Standard},
    {"code39", TpsBarcodeSymbology::bcCode39Standard},
    {"Code 128", TpsBarcodeSymbology::bcCode128},
    {"code128", TpsBarcodeSymbology::bcCode128},
    {"EAN-128", TpsBarcodeSymbology::bcUccEan128},
    {"ean128", TpsBarcodeSymbology::bcUccEan128},
    {"Interleaved 2 of 5", TpsBarcodeSymbology::bc25Interleaved},
    {"interleaved2of5", TpsBarcodeSymbology::bc25Interleaved},
    {"MSI Plessey", TpsBarcodeSymbology::bcMSIPlessey},
    {"plessey", TpsBarcodeSymbology::bcMSIPlessey},
    {"DataMatrix", TpsBarcodeSymbology::bcDataMatrix},
    {"QRCode", TpsBarcodeSymbology::bcQRCode},
    {"PDF417", TpsBarcodeSymbology::bcPDF417},
    {"EAN-8", TpsBarcodeSymbology::bcEan8},
    {"EAN-13", TpsBarcodeSymbology::bcEan13},
    {"UPC", TpsBarcodeSymbology::bcUPCA},
    {"UPC-A", TpsBarcodeSymbology::bcUPCA},
    {"Code 93", TpsBarcodeSymbology::bcCode93Standard},
    {"Codabar", TpsBarcodeSymbology::bcCodabar},
    {"PostNet", TpsBarcodeSymbology::bcPostNet},
};

EncoderSymbology EncoderFor(TpsBarcodeSymbology symbology) {
  switch (symbology) {
    case TpsBarcodeSymbology::bcCode128: return EncoderSymbology::Code128;
    case TpsBarcodeSymbology::bcUccEan128: return EncoderSymbology::Ean128;
    case TpsBarcodeSymbology::bc25Interleaved: return EncoderSymbology::Interleaved2of5;
    case TpsBarcodeSymbology::bcMSIPlessey: return EncoderSymbology::MsiPlessey;
    case TpsBarcodeSymbology::bcDataMatrix: return EncoderSymbology::DataMatrix;
    case TpsBarcodeSymbology::bcQRCode: return EncoderSymbology::QrCode;
    case TpsBarcodeSymbology::bcPDF417: return EncoderSymbology::Pdf417;
    case TpsBarcodeSymbology::bcEan8:
    case TpsBarcodeSymbology::bcEan13: return EncoderSymbology::Ean;
    case TpsBarcodeSymbology::bcUPCA: return EncoderSymbology::UpcA;
    case TpsBarcodeSymbology::bcCode93Standard: return EncoderSymbology::Code93;
    case TpsBarcodeSymbology::bcCodabar: return EncoderSymbology::Codabar;
    case TpsBarcodeSymbology::bcPostNet: return EncoderSymbology::PostNet;
    // Takes in bcCode39Standard but also bcNone, so a caller has to turn away an unknown type
    // first, as PaintPsBarcode does.
    default: return EncoderSymbology::Code39;
  }
}

QString TreatLineBreaks(QString text, const QString &lbk) {
  const QString crlf = QStringLiteral("\r\n");
  if (lbk.compare(QLatin1String("CrLf"), Qt::CaseInsensitive) == 0) return text;
  if (lbk.compare(QLatin1String("Lf"), Qt::CaseInsensitive) == 0) return text.replace(crlf, QStringLiteral("\n"));
  // Any other lbk value, an empty one included, ends up here. Just the CR LF pairs are replaced; a
  // lone CR or LF stays as it is.
  return text.replace(crlf, QStringLiteral("\r"));
}

// The symbol painted at the top-left of a white w x h bitmap: square modules
// for matrix symbols, bars over the full height (less the caption) for the
// others. Whole pixels per module whenever the box allows one.
QImage PaintSymbol(const EncodedSymbol &symbol, int w, int h, bool showText) {
  QImage bitmap(w, h, QImage::Format_RGB888);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  // A box 250 wide for 100 columns gives 2.5, cut to 2, so the symbol is 200 wide. At 80 wide the
  // 0.8 is kept, since cutting it to 0 would leave nothing to paint.
  auto wholeOrFraction = [](double size) { return size >= 1 ? std::floor(size) : size; };
  if (symbol.matrix) {
    // The smaller ratio keeps the modules square and the symbol inside the box: 20 x 20 modules in
    // 100 x 70 give min(5, 3.5), cut to 3, and a 60 x 60 symbol.
    const double module = wholeOrFraction(std::min(double(w) / symbol.columns, double(h) / symbol.rows));
    PaintSymbolModules(painter, symbol, QRectF(0, 0, module * symbol.columns, module * symbol.rows));
    return bitmap;
  }
  const double module = wholeOrFraction(double(w) / symbol.columns);
  const double barsWidth = module * symbol.columns;
  int captionHeight = 0;
  QFont font(QStringLiteral("Liberation Sans"));
  if (showText && !symbol.humanReadable.isEmpty()) {
    font.setPixelSize(std::max(6, h / 6));
    captionHeight = QFontMetrics(font).height();
    // A caption as high as the bitmap is dropped so that the bars keep some height.
    if (captionHeight >= h) captionHeight = 0;
  }
  PaintSymbolModules(painter, symbol, QRectF(0, 0, barsWidth, h - captionHeight));
  if (captionHeight > 0) {
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, h - captionHeight, barsWidth, captionHeight), Qt::AlignCenter,
                     symbol.humanReadable);
  }
  return bitmap;
}

// One past the last column that holds a dark pixel; 0 for a blank bitmap.
int RightEdgeOfBars(const QImage &bitmap) {
  for (int x = bitmap.width() - 1; x >= 0; --x) {
    for (int y = 0; y < bitmap.height(); ++y) {
      if (bitmap.pixelColor(x, y) != Qt::white) return x + 1;
    }
  }
  return 0;
}

}  // namespace

TpsBarcodeSymbology BarcodeTypeName(const QString &typeName) {
  for (const TypeName &entry : kTypeNames) {
    if (typeName.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.symbology;
  }
  return TpsBarcodeSymbology::bcNone;
}

QString CheckDigitByType(const QString &text, const QString &checkType) {
  // The three weightings are the check-digit methods 1 (Luhn), 2 (3 and 1)
  // and 3 (2 and 1, products kept whole).
  CheckDigitMethod method = 3;
  if (checkType.compare(QLatin1String("Mod 10 2:1"), Qt::CaseInsensitive) == 0) method = 1;
  if (checkType.compare(QLatin1String("Mod 10 3:1"), Qt::CaseInsensitive) == 0) method = 2;
  return CalcCheckDigit(text, method);
}

bool PaintPsBarcode(const QString &text, const QString &params, QPainter &canvas, const QRect &rect) {
  if (text.isEmpty()) return false;
  const QString record = QString(params).replace(QLatin1Char(';'), QLatin1Char('\t'));
  QString typeName = GetTagValue(QStringLiteral("Type"), record);
  if (typeName.isEmpty()) typeName = params;
  const TpsBarcodeSymbology symbology = BarcodeTypeName(typeName);

  EncoderRequest request;
  request.text = TreatLineBreaks(text, GetTagValue(QStringLiteral("lbk"), record));
  if (symbology == TpsBarcodeSymbology::bcNone) return false;
  request.symbology = EncoderFor(symbology);
  // EAN-13 gets leading zeros up to 12 characters, its length without the check digit: "12345"
  // becomes "000000012345". This has to come before the check digit is appended below, which would
  // otherwise count towards the 12.
  if (symbology == TpsBarcodeSymbology::bcEan13 && request.text.size() < 12) {
    request.text = request.text.rightJustified(12, QLatin1Char('0'));
  }
  if (GetTagValue(QStringLiteral("Check"), record) == QLatin1String("1")) {
    const QString checkType = GetTagValue(QStringLiteral("CheckType"), record);
    if (checkType.isEmpty()) {
      request.addCheckDigit = true;
    } else {
      request.text += CheckDigitByType(request.text, checkType);
    }
  }
  // Interleaved 2 of 5 encodes digits in pairs, so an odd length gets a leading zero. A check
  // digit appended above changes the parity: "1234" then has five digits and is padded to six.
  if (symbology == TpsBarcodeSymbology::bc25Interleaved && request.text.size() % 2 == 1) {
    request.text.prepend(QLatin1Char('0'));
  }
  const bool showText = GetTagValue(QStringLiteral("ShowText"), record) == QLatin1String("1");

  QRect target = rect;
  // A rectangle whose right or bottom edge lies at 0, such as an empty one at the origin, stands
  // for the whole clip area, or for the whole device when nothing is clipped.
  if (rect.x() + rect.width() == 0 || rect.y() + rect.height() == 0) {
    target = canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect()
                                  : QRect(0, 0, canvas.device()->width(), canvas.device()->height());
  }
  bool angleOk = false;
  int angle = GetTagValue(QStringLiteral("Angle"), record).toInt(&angleOk);
  if (!angleOk) angle = 0;
  int w = target.width(), h = target.height();
  // The symbol is painted upright and turned afterwards, so a quarter turn needs the sides
  // swapped: a 100 x 40 target is painted as 40 x 100.
  if (angle == 90 || angle == 270) std::swap(w, h);
  if (w <= 0 || h <= 0) return false;

  const EncodedSymbol symbol = EncodeBarcode(request);
  if (!symbol.ok) return false;
  const QImage painted = PaintSymbol(symbol, w, h, showText);
  const int right = std::min(RightEdgeOfBars(painted), painted.width());
  QImage centred(w, h, QImage::Format_RGB888);
  centred.fill(Qt::white);
  {
    // The block ends this painter before the bitmap is rotated; a QImage must not be replaced
    // while a painter is active on it.
    QPainter painter(&centred);
    // The blank strip to the right of the bars is shared between both sides: bars ending at 200 in
    // a width of 250 move by 25.
    painter.drawImage((w - right) / 2, 0, painted);
  }
  if (angle != 0) RotateBitmap(angle, centred);
  canvas.drawImage(target.topLeft(), WithColorLeftOut(centred, qRgb(255, 255, 255)));
  return true;
}
