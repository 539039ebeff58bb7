/*
 * Turns each line of a card layout into a child widget on a panel, then feeds record values into
 * those widgets. ShowLayoutOnPanel loads the lines into lists shared through Engine(), BuildSide
 * empties the panel, and CreateLayoutObjectControl picks a builder by the line's typ. Builders
 * keep the line as the control's Hint, so the fill and update functions find their targets and
 * settings on the panel itself, by Tag and by Hint. The header line has to come before the
 * objects, because it sets the zoom and offsets from which their boxes are computed.
 */
#include "layout_engine/view/card_view.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <memory>
#include <optional>

#include "common/text/check_digits.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "layout_engine/barcodes/barcode_front_end.h"
#include "layout_engine/barcodes/datamatrix.h"
#include "layout_engine/barcodes/linear_barcode.h"
#include "layout_engine/barcodes/plessey.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/painters/object_dispatch.h"
#include "layout_engine/painters/rich_text_painter.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/logo_files.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/two_of_five.h"

namespace {

// Stands for a line break inside a dat value, since an object occupies a single layout line;
// wrapping texts and QR codes turn it into CR LF.
const QChar kLineBreakMark(0x00FF);
const QString kCrLf = QStringLiteral("\r\n");
const QString kDbMarker = QStringLiteral("[DB]");

QString Key(const char *key, const QString &line) { return GetLayValue(QLatin1String(key), line); }

// Pixels of a layout measure: round(millimetres x 4) of the value as the
// line gives it (zoomed for lft, top, wid and hei).
int P(const char *key, const QString &line) { return MmToQuarterMm(Key(key, line)); }

int OffsetLeft() { return int(Engine().ViewOffsetLeft); }
int OffsetTop() { return int(Engine().ViewOffsetTop); }

// Offsets move the position but not the size: a lft of 40 pixels with a left offset of 15 starts
// at x 55. The result is right only once the header has set zoom and offsets.
QRect ObjectBox(const QString &line) {
  return QRect(P("lft", line) + OffsetLeft(), P("top", line) + OffsetTop(), P("wid", line), P("hei", line));
}

QString LineType(const QString &line) { return Key("typ", line).toLower(); }

// Text before the first "[DB]" (any case).
QString CutBeforeDbMarker(const QString &text) {
  // A text without the marker comes back whole, so plain names and marked ones can be compared
  // with a field name in the same way.
  const qsizetype at = text.indexOf(kDbMarker, 0, Qt::CaseInsensitive);
  return at < 0 ? text : text.left(at);
}

// Quarter turns swap width and height, a half turn does not. The comparison is on the exact text.
bool IsTurnedQuarter(const QString &angle) { return angle == QLatin1String("90") || angle == QLatin1String("270"); }
bool IsTurned(const QString &angle) { return !angle.isEmpty() && angle != QLatin1String("0"); }

bool IsMetafileName(const QString &name) {
  return name.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive);
}

// The prefix's integer, when the text lower-cased begins with the prefix and
// what follows it is a whole number.
std::optional<int> PrefixNumber(const QString &lowered, const QString &text, const QString &prefix) {
  // The prefix has to be given in lower case. "Datafält12" with the prefix "datafält" gives 12,
  // while "Datafält12a" gives nothing and the caller goes on to its next case.
  if (!lowered.startsWith(prefix)) return std::nullopt;
  const QString rest = text.mid(prefix.size());
  if (!IsIntegerStr(rest)) return std::nullopt;
  return LayStrToInt(rest);
}

// The Tag of a text by its field prefix; 101 keeps the text as written.
int TextTag(const QString &type, const QString &text) {
  const QString lowered = text.toLower();
  if (type == QLatin1String("ftx")) {
    // Fixed texts are sorted by prefix. Back fields are shifted by kBackFieldTagBase, so
    // "Databak3" becomes 1003 and cannot be mistaken for front field 3.
    if (lowered.startsWith(QStringLiteral("magkortfält"))) return kMagneticFieldTag;
    if (auto n = PrefixNumber(lowered, text, QStringLiteral("datafält"))) return *n;
    if (auto n = PrefixNumber(lowered, text, QStringLiteral("databak"))) return kBackFieldTagBase + *n;
    if (auto n = PrefixNumber(lowered, text, QStringLiteral("baksida"))) return kBackFieldTagBase + *n;
    return 101;
  }
  // Data texts may carry a width after the marker, which must not reach the number: "Fält7[DB]5"
  // is cut to "Fält7" and gives Tag 7.
  const QString field = CutBeforeDbMarker(text);
  const QString fieldLowered = field.toLower();
  if (fieldLowered.startsWith(QStringLiteral("löpnummer"))) return kMagneticFieldTag;
  if (fieldLowered.startsWith(QStringLiteral("fält"))) return LayStrToInt(field.mid(4));  // throws: not built
  // Fields with free names have no number; UpdateDataTexts finds them by the name in their dat
  // instead.
  return -1;
}

// A layout's whole number, with a default for the empty text.
int IntOr(const QString &text, int fallback) { return text.isEmpty() ? fallback : LayStrToInt(text); }

void Attach(QWidget &control, QWidget &panel) {
  // Setting a parent hides a widget in Qt, so show has to follow. The panel now owns the control,
  // and its place at the end of the child list records the order of the layout lines.
  control.setParent(&panel);
  control.show();
}

void BuildLabel(const QString &line, const QString &type, QWidget &panel) {
  // The label stays out of the panel until it is complete: if a number below fails to convert, the
  // unique_ptr destroys it and nothing half set is shown.
  auto label = std::make_unique<TzrRotateLabel>();
  label->AutoSize = false;
  const QString angle = Key("ang", line);
  // Angles other than these three texts, the empty one included, leave the label upright.
  label->setAngle(angle == QLatin1String("90")    ? ang90
                  : angle == QLatin1String("180") ? ang180
                  : angle == QLatin1String("270") ? ang270
                                                  : ang0);
  label->setGeometry(ObjectBox(line));
  const QString align = Key("ali", line).toLower();
  label->Alignment = align == QLatin1String("center") ? taCenter
                     : align == QLatin1String("right") ? taRightJustify
                                                       : taLeftJustify;
  // Vertical alignment is read for fixed texts alone; a data text keeps the label's own default.
  if (type == QLatin1String("ftx")) {
    const QString vertical = Key("val", line);
    label->Layout = vertical.compare(QLatin1String("bottom"), Qt::CaseInsensitive) == 0   ? tlBottom
                    : vertical.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0 ? tlCenter
                                                                                          : tlTop;
  }
  label->FontColor = LayColor(IntOr(Key("col", line), 0));
  QFont font = label->font();
  const QString family = Key("fnm", line);
  if (!family.isEmpty()) font.setFamily(family);
  const QString style = Key("fst", line);
  // Style 1 is bold, 2 is italic and 3 is both.
  font.setBold(style == QLatin1String("1") || style == QLatin1String("3"));
  font.setItalic(style == QLatin1String("2") || style == QLatin1String("3"));
  label->setFont(font);
  // Font heights are negative here, and FitLabelFont relies on that when it shrinks by moving
  // towards zero. A size of 3 mm gives -12.
  label->setFontHeight(-P("fsz", line));
  const QString extra = Key("fxs", line);
  label->ExtraSpace = IsIntegerStr(extra) ? LayStrToInt(extra) : 0;
  const QString opacity = Key("opa", line);
  label->Opacity = IsIntegerStr(opacity) ? LayStrToInt(opacity) : 100;
  label->setWordWrap(Key("wwp", line) == QLatin1String("1"));
  QString text = Key("dat", line);
  if (label->WordWrap()) text.replace(kLineBreakMark, kCrLf);
  label->Tag = TextTag(type, text);
  // Just the fixed texts show their dat at once. Labels bound to a field start empty, so the
  // field's name is not shown as if it were a value.
  label->setCaption(label->Tag == 101 ? text : QString());
  label->Hint = line;
  label->Transparent = true;
  Attach(*label.release(), panel);
}

void BuildTwoOfFive(const QString &line, QWidget &panel) {
  auto bar = std::make_unique<Tzr2of5>();
  // The digit count has no fallback: a text that does not convert throws, and the bar is dropped
  // before it reaches the panel.
  bar->setMaxSiffror(LayStrToInt(Key("dig", line)));
  bar->setThickBar(P("tic", line));
  bar->setThinBar(P("tin", line));
  bar->setCheck(Key("chk", line) == QLatin1String("1"));
  // Exactly "0" lies flat; an empty angle or another value stands upright.
  bar->setOrientation(Key("ang", line) == QLatin1String("0") ? bcHorizontal : bcVertical);
  bar->setText(Key("dat", line));
  bar->setGeometry(ObjectBox(line));
  bar->Hint = line;
  bar->Tag = 103;
  Attach(*bar.release(), panel);
}

void SetTransparentByLine(ImageControl &image, const QString &line) {
  // This can switch transparency on but never off, so an empty or "0" entry leaves the control's
  // own setting alone.
  const QString transparent = Key("trp", line);
  if (!transparent.isEmpty() && transparent != QLatin1String("0")) image.setTransparent(true);
}

void BuildPhotoBox(const QString &line, QWidget &panel) {
  // The box belongs to the panel from the start, so a failure further down leaves it there partly
  // set instead of removing it.
  auto *image = new ImageControl(&panel);
  image->show();
  image->picture().Hint = line;
  // FillLayoutControls and UpdateDataTexts look for this Tag; until one of them supplies a picture
  // the box has none.
  image->picture().Tag = 105;
  image->setStretch(true);
  image->setGeometry(ObjectBox(line));
  SetTransparentByLine(*image, line);
}

// A layout's file name made absolute the way the fixed images name theirs.
QString FixedImageFile(const QString &name) { return ResolvePathNoCase(ResolveLayoutPath(name)); }

void BuildFixedImage(const QString &line, QWidget &panel) {
  auto image = std::make_unique<ImageControl>();
  image->picture().Hint = line;
  // The box first, so that a metafile is drawn at the size it is shown.
  image->setGeometry(ObjectBox(line));
  const QString name = Key("dat", line);
  QByteArray stream;
  // A logo embedded in the layout takes precedence over a file of the same name on disk.
  const bool embedded = GetEmbeddedLogo(name, &stream);
  if (embedded)
    LoadImageFromStreamForView(*image, name, &stream);
  else if (IsMetafileName(name))
    LoadMetafileFileIntoImage(*image, FixedImageFile(name), false);
  else
    LoadImageIntoControl(*image, FixedImageFile(name));
  const QString angle = Key("ang", line);
  if (IsTurned(angle)) {
    // A metafile is loaded a second time, now told whether a quarter turn follows, before the
    // result is rotated. Other images are rotated as first loaded.
    if (IsMetafileName(ResolveLayoutPath(name))) {
      if (embedded)
        LoadMetafileStreamIntoImage(*image, stream, IsTurnedQuarter(angle));
      else
        LoadMetafileFileIntoImage(*image, FixedImageFile(name), IsTurnedQuarter(angle));
    }
    // An angle that is not a whole number throws here, and the image is then freed without having
    // been attached.
    RotateImagePicture(LayStrToInt(angle), *image);
  }
  SetTransparentByLine(*image, line);
  image->setStretch(true);
  Attach(*image.release(), panel);
}

void BuildRichText(const QString &line, QWidget &panel) {
  auto image = std::make_unique<ImageControl>();
  image->picture().Hint = line;
  image->setGeometry(ObjectBox(line));
  // The renderer is handed nothing but the control, so the line and the box must be on it before
  // this call.
  RenderRichTextForView(*image);
  image->setStretch(true);
  Attach(*image.release(), panel);
}

// A colour of a shape line; -1 means none.
std::optional<QColor> ShapeColour(const QString &text) {
  const int value = LayStrToInt(text);
  if (value == -1) return std::nullopt;
  return LayColor(value);
}

void BuildShape(const QString &line, QWidget &panel) {
  // The kind is converted before the shape exists, so a bad one leaves nothing on the panel; a bad
  // colour further down leaves a partly set shape.
  const int kind = IntOr(Key("knd", line), 0);
  auto *shape = new TExShape(&panel);
  shape->show();
  const std::optional<QColor> brush = ShapeColour(Key("bcl", line));
  shape->setBrush(brush ? QBrush(*brush) : QBrush(Qt::NoBrush));
  const std::optional<QColor> pen = ShapeColour(Key("pcl", line));
  const QString penSize = Key("psz", line);
  QPen outline = pen ? QPen(*pen) : QPen(Qt::NoPen);
  // Without a size the outline is one pixel wide; 0.5 mm gives 2 pixels.
  outline.setWidth(penSize.isEmpty() ? 1 : MmToQuarterMm(penSize));
  shape->setPen(outline);
  // The index is the line's knd. Despite their names, the last four are drawn as lines by
  // TExShape: 2 horizontal, 3 vertical, 4 from top left to bottom right, 5 from bottom left to top
  // right. Reordering the table would change existing layouts.
  static const TShapeType kShapes[] = {stRectangle, stEllipse, stSquare, stCircle, stRoundSquare, stRoundRect};
  shape->setShape(kind >= 0 && kind <= 5 ? kShapes[kind] : stRectangle);
  const QString opacity = Key("opa", line);
  shape->setOpacity(IsIntegerStr(opacity) ? LayStrToInt(opacity) : 100);
  shape->setGeometry(ObjectBox(line));
  shape->Hint = line;
  shape->Tag = 106;
}

void BuildBarcodePicture(const QString &line, QWidget &panel) {
  auto *image = new ImageControl(&panel);
  image->show();
  image->picture().Tag = 113;
  image->picture().Hint = line;
  // The bitmap is created at the control's size, so the box has to be set before drawing.
  image->setGeometry(ObjectBox(line));
  DrawBarcodeImage(*image, line);
}

// Fits the card into the panel at its header line: the zoom whose card fills
// the binding side, centred along the other.
void FitCardToPanel(const QString &header, QWidget &panel) {
  LayoutEngine &engine = Engine();
  // The header's own wid and hei are zoomed on reading too, so the zoom must be neutral while the
  // natural size is taken.
  engine.LayoutZoom = 100;
  const int w = P("wid", header), h = P("hei", header);
  const int pw = panel.width(), ph = panel.height();
  panel.setProperty("hint", header);
  if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;  // nothing to fit: natural size
  // Compares the two aspect ratios without dividing, in 64 bits so the products cannot overflow. A
  // 342 by 216 card in a 400 by 300 panel gives 102600 against 86400, so the width binds: the zoom
  // is 117 and the top offset (300 - 253) / 2 = 23.
  if (qint64(w) * ph >= qint64(h) * pw) {
    engine.LayoutZoom = double(RoundHalfEven(double(pw) / w * 100));
    // Just the free direction gets an offset; the other keeps the 0 that ShowLayoutOnPanel set
    // before building.
    engine.ViewOffsetTop = (ph - int(RoundHalfEven(h * engine.LayoutZoom / 100))) / 2;
  } else {
    engine.LayoutZoom = double(RoundHalfEven(double(ph) / h * 100));
    engine.ViewOffsetLeft = (pw - int(RoundHalfEven(w * engine.LayoutZoom / 100))) / 2;
  }
}

// Frees the panel's components, last first, but the caller's.
void FreeViewControls(QWidget &panel) {
  // A copy of the list, because deleting a child removes it from the panel's own list during the
  // loop. Children that are not widgets, such as a Qt layout, stay.
  const QObjectList children = panel.children();
  for (qsizetype i = children.size() - 1; i >= 0; --i) {
    QObject *child = children.at(i);
    if (child->isWidgetType() && ComponentTag(*child) != kCallerTag) delete child;
  }
}

void BuildSide(const QStringList &lines, QWidget &panel) {
  // Controls of an earlier build must go first, or later fills would match them by Tag and name as
  // well.
  FreeViewControls(panel);
  for (const QString &line : lines) {
    try {
      CreateLayoutObjectControl(line, panel);
    } catch (...) {
      // A bad line leaves its object out (or half set); the next is built.
    }
  }
}

// The back side's file: bak with ".vxc" in the folder of the front file.
QString BackFileOf(const QString &fileName, const QString &bak) {
  // With "front.vxc" and a bak of "rear" the result is "rear.vxc" in the same folder. An empty
  // result means the card has no back side.
  if (bak.isEmpty()) return QString();
  QString folder = ExtractFolderOf(fileName, false);
  if (!folder.isEmpty()) folder = IncludeTrailingBackslashIfAny(folder);
  return ResolvePathNoCase(folder + bak + QStringLiteral(".vxc"));
}

// The panel's widgets in order.
QList<QWidget *> Components(const QWidget &panel) {
  // A snapshot in child order, which is the order of the layout lines; FindGroupPredecessor
  // depends on that. The caller's own widgets are included, so users of the list test each type.
  QList<QWidget *> widgets;
  for (QObject *child : panel.children())
    if (child->isWidgetType()) widgets.append(static_cast<QWidget *>(child));
  return widgets;
}

// Draws text into the control's picture, a white bitmap of its size.
void DrawBarcodeText(ImageControl &image, const QString &line, QString text) {
  // The line may refer to the Hint inside this very picture, as when RedrawBarcodeImage calls, so
  // its settings are read before the picture is replaced.
  const QString symbology = Key("btp", line).toLower();
  const int angle = IntOr(Key("ang", line), 0);
  QImage bitmap(image.size(), QImage::Format_RGB32);
  // A control without width or height gives a null bitmap; its present picture is then kept.
  if (bitmap.isNull()) return;
  bitmap.fill(Qt::white);
  if (symbology == QLatin1String("datamatrix") || symbology == QLatin1String("qrcode")) {
    // The painter ends with this branch, before the bitmap is handed to the picture.
    QPainter canvas(&bitmap);
    if (symbology == QLatin1String("datamatrix")) {
      DrawDataMatrix(text, canvas, DmSymbolSize(), bitmap.rect());
    } else {
      text.replace(kLineBreakMark, kCrLf);
      const QString lineBreak = Key("lbk", line);
      QString params = QStringLiteral("Type=QrCode");
      if (!lineBreak.isEmpty()) params += QStringLiteral(";lbk=") + lineBreak;
      PaintPsBarcode(text, params, canvas, bitmap.rect());
    }
  } else {
    // Code 39 also serves for an empty or unknown symbology name.
    LinearBarcodeKind kind = kBarcodeCode39;
    if (symbology == QLatin1String("ean128")) kind = kBarcodeEan128;
    if (symbology == QLatin1String("code128")) kind = kBarcodeCode128;
    if (symbology == QLatin1String("interleaved2of5")) kind = kBarcodeInterleaved2of5;
    if (symbology == QLatin1String("plessey")) kind = kBarcodePlessey;
    DrawLinearBarcodeOnBitmap(text, kind, angle, bitmap);
  }
  Picture &picture = image.picture();
  picture.setImage(bitmap);
  if (picture.isEmpty()) return;
  // The white background of the bitmap is declared transparent, so the card shows through between
  // the bars.
  picture.Mode = Picture::TransparentMode::Fixed;
  picture.TransparentColor = 0xFFFFFFFF;
  image.setTransparent(true);
}

TzrAngle LabelAngle(const TzrRotateLabel &label) { return label.Angle(); }

int TextWidth(const QFontMetrics &metrics, const QString &text) { return metrics.horizontalAdvance(text); }

}  // namespace

int ComponentTag(const QObject &component) {
  // The view's controls hold Tag as a plain member, not as a Qt property, so each type has to be
  // tried; images keep theirs in the picture.
  if (const auto *label = dynamic_cast<const TzrRotateLabel *>(&component)) return label->Tag;
  if (const auto *bar = dynamic_cast<const Tzr2of5 *>(&component)) return bar->Tag;
  if (const auto *image = dynamic_cast<const ImageControl *>(&component)) return image->picture().Tag;
  if (const auto *shape = dynamic_cast<const TExShape *>(&component)) return shape->Tag;
  // A widget without the property reads as 0, not as kCallerTag, so FreeViewControls deletes it.
  return component.property("tag").toInt();
}

QString ComponentHint(const QObject &component) {
  if (const auto *label = dynamic_cast<const TzrRotateLabel *>(&component)) return label->Hint;
  if (const auto *bar = dynamic_cast<const Tzr2of5 *>(&component)) return bar->Hint;
  if (const auto *image = dynamic_cast<const ImageControl *>(&component)) return image->picture().Hint;
  if (const auto *shape = dynamic_cast<const TExShape *>(&component)) return shape->Hint;
  // Panels answer here with the header line that FitCardToPanel stored; a widget without the
  // property gives an empty text.
  return component.property("hint").toString();
}

// The files are read again only when their keys change, but the controls are rebuilt on each
// successful call. A side without a panel still has its lines loaded.
bool ShowLayoutOnPanel(const QString &FileName, FrontPanel front, BackPanel back) {
  LayoutEngine &engine = Engine();
  // A print job pumping messages must keep its lines and images.
  if (engine.PrintBusy) return false;
  engine.LayoutZoom = 100;
  engine.ViewZoomPercent = 100;
  // Both offsets are cleared because FitCardToPanel writes one of them at most; a value left from
  // the previous layout would shift this card.
  engine.ViewOffsetLeft = 0;
  engine.ViewOffsetTop = 0;
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) return false;
  installFontSubstitutions();

  const QString key = LayoutFileKey(FileName);
  bool frontRead = false;
  if (key != engine.LoadedLayoutKey.Front) {
    engine.CurrentLayoutName = FileName;
    // The key is stored before reading and withdrawn if reading fails, so incomplete lines are not
    // taken for a loaded layout.
    engine.LoadedLayoutKey.Front = key;
    engine.LayoutLines.clear();
    engine.LogoCache = LogoCacheData();
    try {
      OpenLayoutFile(FileName, engine.LayoutLines);
    } catch (...) {
      engine.LoadedLayoutKey.Front.clear();  // read again next time
      throw;
    }
    frontRead = true;
  }
  // An empty list yields an empty header instead of failing, and with it an empty bak. The header
  // is expected as the first line.
  const QString header = engine.LayoutLines.value(0);
  const QString bak = Key("bak", header);
  if (front.Widget) BuildSide(engine.LayoutLines, *front.Widget);

  const QString backFile = BackFileOf(FileName, bak);
  if (backFile.isEmpty() || !QFileInfo::exists(backFile)) {
    if (back.Widget) back.Widget->hide();
    return true;
  }
  // The back is fitted by its own header, so it starts from the same neutral zoom and offsets as
  // the front.
  engine.LayoutZoom = 100;
  engine.ViewOffsetLeft = 0;
  engine.ViewOffsetTop = 0;
  const QString backKey = LayoutFileKey(backFile);
  // A fresh read of the front forces the back to be read too, even under an unchanged key; the
  // logo cache was emptied along with the front's lines.
  if (backKey != engine.LoadedLayoutKey.Back || frontRead) {
    engine.LoadedLayoutKey.Back = backKey;
    engine.BackLayoutLines.clear();
    try {
      OpenLayoutFile(backFile, engine.BackLayoutLines);
    } catch (...) {
      engine.LoadedLayoutKey.Back.clear();
      throw;
    }
  }
  if (back.Widget) {
    BuildSide(engine.BackLayoutLines, *back.Widget);
    // An earlier layout without a back may have hidden this panel.
    back.Widget->show();
  }
  return true;
}

void CreateLayoutObjectControl(const QString &line, QWidget &panel) {
  // A line of a type not handled below is skipped without an error.
  const QString type = LineType(line);
  if (type == QLatin1String("csz"))
    FitCardToPanel(line, panel);
  else if (type == QLatin1String("ftx") || type == QLatin1String("dtx"))
    BuildLabel(line, type, panel);
  else if (type == QLatin1String("bar"))
    BuildTwoOfFive(line, panel);
  else if (type == QLatin1String("pho"))
    BuildPhotoBox(line, panel);
  else if (type == QLatin1String("fim"))
    BuildFixedImage(line, panel);
  else if (type == QLatin1String("rtf"))
    BuildRichText(line, panel);
  else if (type == QLatin1String("shp"))
    BuildShape(line, panel);
  else if (type == QLatin1String("bam"))
    BuildBarcodePicture(line, panel);
}

QString ApplyFieldWidth(const QString &value, const QString &dat) {
  const int width = GetDbMarkerWidth(dat);
  // A negative width means that dat sets none. With width 6, "1234567" becomes "123456", "42"
  // becomes "000042" and "AB" stays "AB".
  if (width < 0) return value;
  if (value.size() > width) return value.left(width);
  if (IsIntegerStr(value)) return QString(width - value.size(), QLatin1Char('0')) + value;
  return value;
}

void FillLayoutControls(const QString &Kind, int Tag, QWidget &panel, const Picture *Source) {
  for (QWidget *component : Components(panel)) {
    if (auto *label = dynamic_cast<TzrRotateLabel *>(component)) {
      // Kind plays two parts: for labels it is the text to show, for photo boxes the code that
      // selects them.
      if (label->Tag == Tag) label->setCaption(Kind);
      continue;
    }
    auto *image = dynamic_cast<ImageControl *>(component);
    // An empty Kind therefore blanks the matching labels but leaves the photo boxes as they are.
    if (!image || image->picture().Tag != 105 || Kind.isEmpty()) continue;
    // Copied, not referenced, because the picture holding this Hint is replaced below while the
    // line is still needed for the angle.
    const QString line = image->picture().Hint;
    const QString kind = Key("knd", line);
    // A box that names no kind counts as a photo box, "34".
    if (kind != Kind && !(kind.isEmpty() && Kind == QLatin1String("34"))) continue;
    Picture &picture = image->picture();
    if (Kind.compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0) {
      const QString dat = Key("dat", line);
      const QString name = CutBeforeDbMarker(dat);
      QString file = ApplyFieldWidth(GetPrintVariable(name), dat);
      // The value must pass the path check before it is looked up on disk. The lookup takes the
      // name by reference, and what it leaves there is the file loaded.
      if (CardPathValueAllowed(name, file) && FindLogoFileOrClear(file))
        LoadImageIntoControl(*image, file);
      else
        picture.clear();
    } else if (!Source || Source->isEmpty()) {
      // Without a source the box is emptied, so that the previous card's picture does not stay on
      // show.
      picture.clear();
    } else if (Source->isMetafile()) {
      // A metafile is passed on as a drawing with its size, not as pixels.
      picture.setMetafile(Source->svg(), Source->size());
    } else {
      picture.setImage(Source->image(), Source->kind());
    }
    const QString angle = Key("ang", line);
    // Placement comes before the rotation, so it has to be told when a quarter turn will swap the
    // sides.
    PlaceImageControl(*image, IsTurnedQuarter(angle));
    if (IsTurned(angle)) RotateImagePicture(LayStrToInt(angle), *image);
    image->update();
  }
}

void FillLayoutControlsAll(const QString &Kind, int Tag, FrontPanel front, BackPanel back, const Picture *Source) {
  if (front.Widget) FillLayoutControls(Kind, Tag, *front.Widget, Source);
  if (back.Widget) FillLayoutControls(Kind, Tag, *back.Widget, Source);
}

void UpdateDataTexts(const QString &Value, const FieldName &name, QWidget &panel) {
  for (QWidget *component : Components(panel)) {
    if (auto *label = dynamic_cast<TzrRotateLabel *>(component)) {
      // Refers to the label's live Hint, which FitLabelFont rewrites; that call therefore comes
      // last.
      const QString &line = label->Hint;
      if (LineType(line) != QLatin1String("dtx")) continue;
      const bool wrap = Key("wwp", line) == QLatin1String("1");
      QString dat = Key("dat", line);
      if (wrap) dat.replace(kLineBreakMark, kCrLf);
      // A dat of "Name[DB]20" answers to the field "name". Labels of other fields are left
      // untouched.
      if (CutBeforeDbMarker(dat).compare(name.Name, Qt::CaseInsensitive) != 0) continue;
      QString text = ApplyFieldWidth(Value, dat);
      if (wrap) text.replace(kLineBreakMark, kCrLf);
      if (text.contains(kCrLf)) GrowMultiLineLabel(*label, text);
      label->setCaption(text);
      // Placement measures the predecessor's present caption and happens just when this label gets
      // its value, so the predecessor must already have its new text.
      if (!Key("grp", line).isEmpty()) PlaceAfterGroupPredecessor(*label, panel);
      if (Key("afs", line) == QLatin1String("1") && !wrap) FitLabelFont(*label, nullptr);
      continue;
    }
    auto *image = dynamic_cast<ImageControl *>(component);
    if (!image) continue;
    const QString line = image->picture().Hint;
    const QString dat = Key("dat", line);
    if (CutBeforeDbMarker(dat).compare(name.Name, Qt::CaseInsensitive) != 0) continue;
    const QString value = ApplyFieldWidth(Value, dat);
    if (image->picture().Tag == 105 && Key("knd", line).compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) {
      QString file = value;
      // If the file found is the one named by the line's dsp, in any case, the box is left as it
      // is.
      const bool found = FindLogoFileOrClear(file);
      // A missing image always clears the box: the picture shown belongs to
      // the record before.
      if (!found || file.compare(Key("dsp", line), Qt::CaseInsensitive) != 0) {
        if (found)
          LoadImageIntoControl(*image, file);
        else
          image->picture().clear();
        const double hei = LayStrToFloat(Key("hei", line));
        // A height of 0 gives no ratio and would divide by zero. A box of 20 by 25 passes 0.8; the
        // zoom is in both numbers and cancels out.
        if (hei != 0) FitControlToPicture(*image, LayStrToFloat(Key("wid", line)) / hei);
        image->update();
      }
    } else {
      // Reached by other images whose dat names the field too; RedrawBarcodeImage itself ignores
      // lines that are not "bam".
      RedrawBarcodeImage(*image, value);
    }
  }
}

void UpdateDataTextsAll(const QString &Value, const FieldName &name, FrontPanel front, BackPanel back) {
  if (front.Widget) UpdateDataTexts(Value, name, *front.Widget);
  if (back.Widget) UpdateDataTexts(Value, name, *back.Widget);
}

void GrowMultiLineLabel(TzrRotateLabel &label, const QString &text) {
  if (!text.contains(kCrLf)) return;
  const int h = label.GetTxHeight();
  // Three lines of height 14 need 42 pixels. A break at the end of the text counts as one more,
  // empty line.
  const int total = h * int(text.split(kCrLf).size());
  const QString &line = label.Hint;
  // Lines stack across the reading direction, so the box grows down when upright, right at 90, up
  // at 180 and left at 270 degrees.
  switch (LabelAngle(label)) {
    case ang270:
      // The left edge moves so that the first line stays put: a lft of 100 with height 14 and
      // total 42 gives x 72, and the right edge remains at 114. Starting from the line's lft, not
      // the current x, keeps repeated calls from drifting.
      if (total != label.width()) label.setGeometry(P("lft", line) + OffsetLeft() - total + h, label.y(), total, label.height());
      break;
    case ang90:
      if (total != label.width()) label.resize(total, label.height());
      break;
    case ang180:
      if (total != label.height()) label.setGeometry(label.x(), P("top", line) + OffsetTop() - total + h, label.width(), total);
      break;
    default:
      if (total != label.height()) label.resize(label.width(), total);
      break;
  }
}

TzrRotateLabel *FindGroupPredecessor(const TzrRotateLabel &label, const QWidget &panel) {
  // An empty group would match other labels without one, so UpdateDataTexts checks grp before
  // asking.
  const QString group = Key("grp", label.Hint);
  TzrRotateLabel *found = nullptr;
  for (QWidget *component : Components(panel)) {
    // Stopping at the label itself leaves the nearest earlier member of the group in found.
    if (component == &label) break;
    auto *other = dynamic_cast<TzrRotateLabel *>(component);
    if (!other) continue;
    const QString type = LineType(other->Hint);
    if ((type == QLatin1String("dtx") || type == QLatin1String("ftx")) && Key("grp", other->Hint) == group)
      found = other;
  }
  return found;
}

void PlaceAfterGroupPredecessor(TzrRotateLabel &label, const QWidget &panel) {
  if (Key("ali", label.Hint).compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
    label.Alignment = taRightJustify;
  const TzrRotateLabel *before = FindGroupPredecessor(label, panel);
  // The first label of a group has nothing to follow and keeps its place.
  if (!before) return;
  // The text is measured, not the box, which may be wider. Left-aligned, a predecessor at x 50
  // with 40 pixels of text puts this label at 90. Right-aligned, one at 200, 100 wide with the
  // same text, puts an 80 wide label at 180, ending at 260 where that text begins.
  const int width = TextWidth(QFontMetrics(before->font()), before->Caption());
  if (label.Alignment == taRightJustify)
    label.move(before->x() + before->width() - width - label.width(), label.y());
  else
    label.move(before->x() + width, label.y());
}

void FitLabelFont(TzrRotateLabel &label, QPainter *canvas) {
  // Reads the label's font anew on each call, so it follows the height changes below. A given
  // canvas is left with the label's font set.
  const auto textWidth = [&] {
    if (!canvas) return TextWidth(QFontMetrics(label.font()), label.Caption());
    canvas->setFont(label.font());
    return TextWidth(canvas->fontMetrics(), label.Caption());
  };
  // The original height and the length of the text that was shrunk are kept as entries in the
  // label's Hint, so they last between calls.
  const QString realKey = QStringLiteral("RealFontHeight");
  const QString lastKey = QStringLiteral("LastTextLen");
  const QString real = GetLayEntryValue(realKey, label.Hint);
  // A text shorter than the shrunk one gets the original height back and is then fitted afresh;
  // one of equal or greater length goes on from the reduced height. With no length recorded the
  // default of -1 never matches.
  if (!real.isEmpty() && label.Caption().size() < GetTagInt(lastKey, label.Hint, -1)) {
    label.setFontHeight(int(GetTagInt(realKey, label.Hint, label.FontHeight())));
    label.Hint = SetTagValue(realKey, QString(), label.Hint);
  }
  const TzrAngle angle = LabelAngle(label);
  // Text turned by a quarter runs along the height of the box.
  const int available = angle == ang90 || angle == ang270 ? label.height() : label.width();
  int width = textWidth();
  if (available <= 0 || width <= available) return;
  label.Layout = tlCenter;
  // Recorded only when absent, so that shrinking again does not overwrite the original height with
  // a reduced one.
  if (GetLayEntryValue(realKey, label.Hint).isEmpty()) label.Hint = SetTagInt(realKey, label.Hint, label.FontHeight());
  label.Hint = SetTagInt(lastKey, label.Hint, label.Caption().size());
  const double ratio = double(width) / available;
  // A height of -20 with text 150 wide in a box of 100 gives -13.33, and rounding up makes it -13,
  // the smaller font.
  label.setFontHeight(int(std::ceil(label.FontHeight() / ratio)));
  // Text width does not follow the font height exactly, so up to three single steps take off what
  // is still too wide, stopping at -1.
  for (int step = 0; step < 3 && textWidth() > available && label.FontHeight() < -1; ++step)
    label.setFontHeight(label.FontHeight() + 1);
}

// The line's tdt is what the picture shows until a field value is drawn over it.
void DrawBarcodeImage(ImageControl &image, const QString &line) { DrawBarcodeText(image, line, Key("tdt", line)); }

void RedrawBarcodeImage(ImageControl &image, const QString &value) {
  const QString &line = image.picture().Hint;
  if (LineType(line) != QLatin1String("bam")) return;
  QString text = value;
  // An empty value gets no check characters.
  if (!text.isEmpty()) {
    const QString check = Key("chk", line);
    // Plessey with chk "1" appends its own CRC, computed over at most 255 characters; other
    // symbologies with "1" get a Luhn digit.
    if (Key("btp", line).toLower() == QLatin1String("plessey") && check == QLatin1String("1")) {
      QString crc;
      GetPlesseyCrc(text.left(255), crc);
      text += crc;
    } else if (check == QLatin1String("1")) {
      text += LuhnCheckDigit(text);
    } else if (check != QLatin1String("0") && IsIntegerStr(check)) {
      text += CalcCheckDigit(text, LayStrToInt(check));
    }
  }
  const int width = GetDbMarkerWidth(Key("dat", line));
  // Padding follows the check characters, so they count towards the width. Unlike ApplyFieldWidth
  // it also pads values that are not numbers: "AB12" with width 8 and no check becomes "0000AB12".
  // Without a width nothing is added.
  if (text.size() < width) text.prepend(QString(width - text.size(), QLatin1Char('0')));
  DrawBarcodeText(image, line, text);
  image.update();
}
