/*
 * Draws a single barcode on a white image and saves it as a PNG. BarcodeCommand first collects the
 * options, then refuses combinations that do not fit together, and only then creates the image and
 * paints with one of three drawing functions. Problems leave through Fail, which writes the
 * message and hands back the exit code.
 */
#include "tools/layoutctl/barcode_command.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "layout_engine/barcodes/barcode_front_end.h"
#include "layout_engine/barcodes/datamatrix.h"
#include "layout_engine/barcodes/linear_barcode.h"
#include "tools/layoutctl/layoutctl.h"

const char kBarcodeUsage[] =
    "       layoutctl barcode (--kind 0-4 | --type NAME [--params P] | --type DataMatrix [--size CxR])\n"
    "                         --text T --box WxH [--canvas WxH] [--angle A] OUT.png\n";

namespace {

// "600x120" as a size; nullopt when it is not two whole numbers.
std::optional<QSize> ParseSize(const QString &text) {
  // The anchors make the whole text count: "600x120" matches, while "600x" and "-5x3" do not.
  static const QRegularExpression pattern(QStringLiteral("^(\\d+)[xX](\\d+)$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // Digits alone are not enough: "99999999999x5" matches the pattern but does not fit an int. Zero
  // passes here, as in "0x50".
  bool wOk = false, hOk = false;
  const int w = match.captured(1).toInt(&wOk), h = match.captured(2).toInt(&hOk);
  if (!wOk || !hOk) return std::nullopt;
  return QSize(w, h);
}

int Fail(QTextStream &err, const QString &problem, int code) {
  err << "layoutctl: " << problem << '\n';
  if (code == kExitUsage) err << kBarcodeUsage;
  return code;
}

}  // namespace

int BarcodeCommand(const QStringList &args, QTextStream &err) {
  std::optional<int> kind;
  QString type, params, text, output;
  bool haveText = false;
  std::optional<QSize> box, canvasSize, symbolSize;
  int angle = 0;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    // An option in last place has no value, so it matches no option branch and ends as an
    // unexpected argument.
    const bool hasValue = i + 1 < args.size();
    if (arg == QLatin1String("--kind") && hasValue) {
      bool ok = false;
      kind = args.at(++i).toInt(&ok);
      if (!ok) return Fail(err, QStringLiteral("--kind needs a whole number"), kExitUsage);
    } else if (arg == QLatin1String("--type") && hasValue) {
      type = args.at(++i);
    } else if (arg == QLatin1String("--params") && hasValue) {
      params = args.at(++i);
    } else if (arg == QLatin1String("--text") && hasValue) {
      text = args.at(++i);
      haveText = true;
    } else if ((arg == QLatin1String("--box") || arg == QLatin1String("--canvas") ||
                arg == QLatin1String("--size")) && hasValue) {
      // arg refers to the list element, so it still names the option after i has moved on to the
      // value.
      const std::optional<QSize> size = ParseSize(args.at(++i));
      if (!size) return Fail(err, arg + QStringLiteral(" needs WxH"), kExitUsage);
      (arg == QLatin1String("--box") ? box : arg == QLatin1String("--canvas") ? canvasSize : symbolSize) = size;
    } else if (arg == QLatin1String("--angle") && hasValue) {
      bool ok = false;
      angle = args.at(++i).toInt(&ok);
      if (!ok) return Fail(err, QStringLiteral("--angle needs a whole number"), kExitUsage);
    } else if (output.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
      output = arg;
    } else {
      return Fail(err, QStringLiteral("unexpected argument ") + arg, kExitUsage);
    }
  }
  // The two sides are equal when both options are given or neither is, so this one test refuses
  // both cases. An empty --type counts as not given.
  if (kind.has_value() == !type.isEmpty())
    return Fail(err, QStringLiteral("barcode needs either --kind or --type"), kExitUsage);
  // haveText, rather than the text itself, is tested, so an empty --text is accepted.
  if (!haveText || !box || output.isEmpty())
    return Fail(err, QStringLiteral("barcode needs --text, --box and the output file"), kExitUsage);
  const bool dataMatrix = type.compare(QLatin1String("DataMatrix"), Qt::CaseInsensitive) == 0;
  if (symbolSize && !dataMatrix) return Fail(err, QStringLiteral("--size is for DataMatrix"), kExitUsage);

  // Whole-number division: a box of 600x120 gives the corner (120, 24) and a default canvas of
  // 840x168.
  const QPoint corner(box->width() / 5, box->height() / 5);
  const QSize size = canvasSize.value_or(*box + QSize(2 * corner.x(), 2 * corner.y()));
  // Catches a zero side: the box 0x50 gives a canvas of 0x70.
  if (size.isEmpty()) return Fail(err, QStringLiteral("the canvas is empty"), kExitUsage);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QRect target(corner, *box);
  bool drawn = true;
  {
    // The block ends the painter before the image is saved.
    QPainter canvas(&image);
    if (kind) {
      DrawLinearBarcode(text, *kind, target.top(), target.left(), target.width(), target.height(), angle,
                        canvas);
    } else if (dataMatrix) {
      DmSymbolSize symbol;
      // Columns come from the width and rows from the height; without --size the symbol keeps its
      // default value.
      if (symbolSize) symbol = {symbolSize->width(), symbolSize->height()};
      drawn = DrawDataMatrix(text, canvas, symbol, target) == 0;
    } else {
      // The name, parameters and angle are joined with semicolons: type X, parameters P and angle
      // 90 give "Type=X;P;Angle=90". An angle of 0 is left out.
      QString all = QStringLiteral("Type=") + type;
      if (!params.isEmpty()) all += QLatin1Char(';') + params;
      if (angle != 0) all += QStringLiteral(";Angle=") + QString::number(angle);
      drawn = PaintPsBarcode(text, all, canvas, target);
    }
  }
  if (!drawn) return Fail(err, QStringLiteral("nothing was drawn"), kExitFailed);
  if (!image.save(output, "PNG")) return Fail(err, QStringLiteral("cannot write ") + output, kExitUsage);
  return kExitDone;
}
