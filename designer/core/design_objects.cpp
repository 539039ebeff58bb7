/*
 * Turns the lines of a layout, TAB-separated entries of a key and its value, into design objects
 * with pixel bounds, and turns the objects back into lines. TextToObject picks a reader by the typ
 * entry and stores both the line and what the writers make of it at that moment; ObjectToText
 * later compares against these two, so that unedited values are saved as they were read. Header,
 * list and background lines make no object but fill the layout and the shared sheet and list
 * settings. The header has to be read before the other lines, since it loads the field table and
 * the page size they are worked out from. LayoutLines puts everything together again in the order
 * it was read.
 */
#include "designer/core/design_objects.h"

#include <QFileInfo>
#include <QHash>
#include <optional>
#include <QImage>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/data_fields.h"
#include "designer/core/design_pictures.h"
#include "designer/core/line_values.h"
#include "designer/core/rich_text_values.h"
#include "layout_engine/rtf/rich_text.h"
#include "designer/core/units.h"

namespace {

const QChar kTab = u'\t';

// The line the designer writes for the object and for the list, before the
// values they keep as read (ObjectToText, ListLine).
QString WrittenLine(const DesignLayout &layout, const DesignObject &object);
QString WrittenListLine(const DesignLayout &layout);
QString WrittenBackgroundLine(const DesignLayout &layout);


// The key is matched in exact case here, unlike in VAnyCase. The readers below treat an empty
// result as a missing entry.
QString V(const char *key, const QString &line) { return FindTagValueExact(QLatin1String(key), line); }

// The value of the first entry whose three-letter key equals key in any case.
QString VAnyCase(const char *key, const QString &line) {
  const QLatin1String wanted(key);
  for (const QString &entry : line.split(kTab)) {
    // An entry of just the three letters passes the length test and gives an empty value; shorter
    // ones are no entries.
    if (entry.size() >= 3 && entry.left(3).compare(wanted, Qt::CaseInsensitive) == 0) return entry.mid(3);
  }
  return QString();
}

// A required integer: an empty or malformed text throws.
qint64 StrictInt(const QString &text) {
  bool ok = false;
  const qint64 value = IsIntegerStr(text) ? text.toLongLong(&ok) : 0;
  // The range joins signed and unsigned 32-bit numbers, so that -1 (a clear brush or pen) and
  // 4294967295 both pass. Text that is no integer leaves ok false and throws too, which makes the
  // whole line fail.
  if (!ok || value < -2147483648LL || value > 4294967295LL)
    throw ConversionError(QStringLiteral("\"%1\" är inte ett giltigt heltal.").arg(text));
  return value;
}

// The lenient counterpart of StrictInt: an empty or malformed text, or one outside int, gives the
// fallback and the line is still read.
int IntOr(const QString &text, int fallback) {
  bool ok = false;
  const int value = IsIntegerStr(text) ? text.toInt(&ok) : 0;
  return ok ? value : fallback;
}

// Style codes outside 1 to 3 become 0, plain. A code of 7 is therefore held as 0, and its original
// text survives a save through WithValuesAsRead.
int StyleOf(qint64 code) { return (code >= 1 && code <= 3) ? int(code) : 0; }

// The key of an entry: three letters, or an image-effect key up to its "=".
QString EntryKey(const QString &entry) {
  // Three letters would give the image effects one common key, "ImF". With the longer form
  // "ImFxLineSpace=3" has the key "ImFxLineSpace=", while "lft10" has "lft".
  if (entry.startsWith(QLatin1String("ImFx"))) {
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.left(eq + 1);
  }
  return entry.left(3);
}

// The names end in "=" because EntryKey returns them that way, and EditedKeys matches against its
// result.
const QStringList kImageEffectKeys = {QStringLiteral("ImFx="), QStringLiteral("ImFxLineSpace="),
                                      QStringLiteral("ImFxLineThreshold="), QStringLiteral("ImFxLineColor=")};

// The entries of the line whose keys the object does not edit, in order.
QStringList UneditedEntries(const QString &line, const QStringList &edited) {
  QStringList kept;
  for (const QString &entry : line.split(kTab)) {
    if (entry.isEmpty()) continue;
    const QString key = EntryKey(entry);
    // The typ entry is dropped whatever the object edits, since each writer begins its line with
    // its own.
    if (key == QLatin1String("typ") || edited.contains(key)) continue;
    kept.append(entry);
  }
  return kept;
}

// The TAB after the value lets the next entry follow directly. Writers that end in dat add that
// entry by hand, without the TAB.
void Put(QString &line, const char *key, const QString &value) {
  line += QLatin1String(key);
  line += value;
  line += kTab;
}

// The writers call this before they add dat, so that entries unknown to the designer stay in front
// of the content.
void PutKept(QString &line, const DesignObject &object) {
  for (const QString &entry : object.kept) {
    line += entry;
    line += kTab;
  }
}

// key + value + TAB into the key text when the line holds a value.
void KeepIfPresent(QString &keyText, const char *key, const QString &line) {
  // Works in both directions: the readers copy from the line into the key text, the writers from
  // the key text into the line.
  const QString value = V(key, line);
  if (!value.isEmpty()) Put(keyText, key, value);
}

void KeepEffectKeys(QString &keyText, const QString &line) {
  for (const QString &key : kImageEffectKeys) keyText = AppendTagIfPresent(key, line, keyText, false);
}

// The four geometry entries copied into the key text, the bounds in pixels.
void ReadGeometry(const DesignLayout &layout, DesignObject &object, const QString &line, bool readHeight = true) {
  // The millimetre texts are stored beside the pixels so that KeptMeasure can give them back
  // unchanged. At zoom 1 a lft of 10 becomes pixel 40.
  const QString lft = V("lft", line), top = V("top", line), wid = V("wid", line), hei = V("hei", line);
  Put(object.keyText, "lft", lft);
  Put(object.keyText, "top", top);
  Put(object.keyText, "wid", wid);
  Put(object.keyText, "hei", hei);
  // Without readHeight the height the caller has already set stays, though the line's hei is still
  // noted in the key text.
  const int height = readHeight ? MMToPixels(hei, layout.zoom) : object.bounds.height();
  object.bounds = QRect(MMToPixels(lft, layout.zoom), MMToPixels(top, layout.zoom), MMToPixels(wid, layout.zoom), height);
}

// Works from pixels alone and is meant for an object without read values, as NewDesignObject makes
// them. The overload for a whole object prefers the noted millimetres.
QString BoundsEntries(const DesignLayout &layout, const QRect &bounds, bool withHeight = true) {
  QString text;
  Put(text, "lft", PixelsToMM(bounds.left(), layout.zoom));
  Put(text, "top", PixelsToMM(bounds.top(), layout.zoom));
  Put(text, "wid", PixelsToMM(bounds.width(), layout.zoom));
  if (withHeight) Put(text, "hei", PixelsToMM(bounds.height(), layout.zoom));
  return text;
}

// A measure of the object: the millimetres of its key text (as read, or as
// last set) while its pixels still show them, else the pixels' millimetres.
// So an object that was not moved or sized keeps the values it was read with.
QString KeptMeasure(const DesignLayout &layout, const QString &keyText, const char *key, int pixels) {
  const QString kept = V(key, keyText);
  // Converting back would round: at zoom 1 a lft of 10,10 mm is 40,4 pixels, held as 40, and 40
  // pixels alone give 10 mm. The noted text is used until the pixels no longer fit it.
  return PixelsShowMM(kept, pixels, layout.zoom) ? kept : PixelsToMM(pixels, layout.zoom);
}

// The variant used for saving. Each side is decided separately, so widening an object rewrites wid
// but leaves lft, top and hei as they were read.
QString BoundsEntries(const DesignLayout &layout, const DesignObject &object, bool withHeight = true) {
  const QString &k = object.keyText;
  const QRect &b = object.bounds;
  QString text;
  Put(text, "lft", KeptMeasure(layout, k, "lft", b.left()));
  Put(text, "top", KeptMeasure(layout, k, "top", b.top()));
  Put(text, "wid", KeptMeasure(layout, k, "wid", b.width()));
  if (withHeight) Put(text, "hei", KeptMeasure(layout, k, "hei", b.height()));
  return text;
}

// The font colour (0 when empty) and name (kept when empty) of a line.
void ReadFontColourAndName(DesignObject &o, const QString &line) {
  const QString col = V("col", line);
  // A colour that is present but no whole number throws, while a missing one is 0.
  o.font.color = col.isEmpty() ? 0 : StrictInt(col);
  const QString fnm = V("fnm", line);
  if (!fnm.isEmpty()) o.font.name = fnm;
}

// The first ten characters are the whole prefix, colon included, compared in any case.
bool IsSpecial(const QString &text) { return text.left(10).toLower() == QLatin1String("!!special:"); }

int HeightOfPoints(double points, double zoom) { return CardFontHeightOfPoints(points, zoom); }

// --- Reading ---------------------------------------------------------------

void ReadText(DesignLayout &layout, DesignObject &o, const QString &line, const QString &typ) {
  o.keyText.clear();
  const QString ang = V("ang", line);
  // Angles are matched as text: anything but exactly 90, 180 or 270 is read as 0.
  o.angle = ang == QLatin1String("90") ? 90 : ang == QLatin1String("180") ? 180 : ang == QLatin1String("270") ? 270 : 0;
  ReadGeometry(layout, o, line);
  const QString ali = V("ali", line).toLower();
  if (ali == QLatin1String("center")) o.alignment = TextAlign::Center;
  else if (ali == QLatin1String("right")) o.alignment = TextAlign::Right;
  ReadFontColourAndName(o, line);
  const QString fsp = V("fsp", line);
  // The size in points wins when both are given, and fsz is then worked out anew from it.
  // Otherwise fsp is derived from fsz, so that after reading the key text holds both sizes for
  // FontSizePairOf.
  if (!fsp.isEmpty()) {
    const double points = StrToFloatAnySep(fsp);
    Put(o.keyText, "fsz", TextPointsToMM(points));
    Put(o.keyText, "fsp", fsp);
    o.font.height = HeightOfPoints(points, layout.zoom);
  } else {
    const QString fsz = V("fsz", line);
    // A height taken from millimetres is stored negative; DataFieldLine takes the absolute value
    // before it measures such a height.
    o.font.height = -MMToPixels(fsz, layout.zoom);
    Put(o.keyText, "fsz", fsz);
    Put(o.keyText, "fsp", TextMMToPoints(StrToFloatAnySep(fsz)));
  }
  // A text without a style is plain, as the engine's card view reads it; a
  // malformed one still fails.
  const QString fst = V("fst", line);
  o.font.style = StyleOf(fst.isEmpty() ? 0 : StrictInt(fst));
  // Only a "0" is noted. Any other prn value counts as printing and is not written by TextLine.
  if (V("prn", line) == QLatin1String("0")) Put(o.keyText, "prn", QStringLiteral("0"));
  o.enabled = V("ena", line) != QLatin1String("0");
  if (V("ctx", line) == QLatin1String("1")) o.clipText = true;
  KeepIfPresent(o.keyText, "grp", line);
  KeepIfPresent(o.keyText, "dbl", line);
  o.extraSpace = IntOr(V("fxs", line), 0);
  KeepIfPresent(o.keyText, "afs", line);
  o.opacity = IntOr(V("opa", line), 100);
  o.wordWrap = V("wwp", line) == QLatin1String("1");
  // The vertical placement counts only for wrapped text; without wwp the object keeps its default
  // and TextLine writes no val.
  if (o.wordWrap) {
    const QString val = V("val", line).toLower();
    if (val == QLatin1String("bottom")) o.textLayout = TextLayout::Bottom;
    else if (val == QLatin1String("center")) o.textLayout = TextLayout::Center;
  }
  const QString dat = V("dat", line);
  // The dat of a dtx line is a field name and is shown as its caption in braces. For the other
  // text types dat is the text itself.
  if (typ == QLatin1String("dtx")) {
    o.caption = dat.isEmpty() ? QString() : u'{' + FieldNameToCaption(dat, layout.fields) + u'}';
  } else {
    o.caption = dat;
  }
  // All three text types end up as the same kind. TextLine gets the typ to write from TextDatOf,
  // so editing the caption can turn a fixed text into a data text.
  o.kind = DesignKind::Text;
  if (IsSpecial(o.caption)) o.caption = SpecialToDisplay(o.caption, layout.fields);
  // Only wrapped text gets real line breaks; in a single-line text the marker stays in the
  // caption.
  if (o.wordWrap) o.caption.replace(QChar(kLineBreakMarker), QStringLiteral("\r\n"));
  o.visible = true;
}

void ReadDataField(DesignLayout &layout, DesignObject &o, const QString &line) {
  // The layout's data-field font is set first, so the entries fnm, fsz and fst override it one by
  // one and a missing one keeps its part.
  o.font = layout.dataFieldFont;
  o.keyText.clear();
  const bool multi = V("mul", line) == QLatin1String("1");
  // A single-line field has the fixed height of the layout. It must be set before ReadGeometry,
  // which is told to leave it alone and takes just the other three measures.
  if (!multi) o.bounds.setHeight(layout.dataFieldHeight);
  ReadGeometry(layout, o, line, multi);
  const QString bcl = V("bcl", line);
  o.fillColor = bcl.isEmpty() ? kWindowColour : StrictInt(bcl);
  ReadFontColourAndName(o, line);
  const QString fsz = V("fsz", line);
  if (!fsz.isEmpty()) {
    Put(o.keyText, "fsz", fsz);
    o.font.height = -MMToPixels(fsz, layout.zoom);
  }
  const QString fst = V("fst", line);
  if (!fst.isEmpty()) o.font.style = StyleOf(StrictInt(fst));
  if (V("prn", line) == QLatin1String("0")) Put(o.keyText, "prn", QStringLiteral("0"));
  o.enabled = V("ena", line) != QLatin1String("0");
  // The lfx entry counts only together with lon "1"; without it, neither is noted, and
  // DataFieldLine makes the same test.
  if (V("lon", line) == QLatin1String("1")) {
    Put(o.keyText, "lon", QStringLiteral("1"));
    KeepIfPresent(o.keyText, "lfx", line);
  }
  if (multi) Put(o.keyText, "mul", QStringLiteral("1"));
  const QString dat = V("dat", line);
  // The key text holds the caption shown to the user, not the field name; DataFieldLine turns it
  // back with FieldCaptionToName.
  if (!dat.isEmpty()) Put(o.keyText, "dat", FieldNameToCaption(dat, layout.fields));
  o.kind = DesignKind::DataField;
  o.visible = true;
}

void ReadRichText(DesignLayout &layout, DesignObject &o, const QString &line) {
  o.keyText.clear();
  ReadGeometry(layout, o, line);
  if (V("prn", line) == QLatin1String("0")) Put(o.keyText, "prn", QStringLiteral("0"));
  o.enabled = V("ena", line) != QLatin1String("0");
  KeepIfPresent(o.keyText, "dbl", line);
  // The rich text is kept in its stored form and RichTextLine writes it back without converting
  // it.
  o.richText = V("dat", line);
  o.kind = DesignKind::RichText;
  o.visible = true;
}

void ReadTwoOfFive(DesignLayout &layout, DesignObject &o, const QString &line) {
  o.keyText.clear();
  // This number is required: a line without dig throws here, before an object is added.
  o.maxDigits = int(StrictInt(V("dig", line)));
  o.thickBar = MMToPixels(V("tic", line), layout.zoom);
  o.thinBar = MMToPixels(V("tin", line), layout.zoom);
  o.check = V("chk", line) == QLatin1String("1");
  // Anything but "0" means vertical, also a missing entry. TwoOfFiveLine writes the two cases as
  // 90 and 0.
  o.vertical = V("ang", line) != QLatin1String("0");
  o.barText = V("dat", line);
  ReadGeometry(layout, o, line);
  o.kind = DesignKind::TwoOfFive;
  o.visible = true;
}

bool SameNoCase(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void ReadBarcodePicture(DesignLayout &layout, DesignObject &o, const QString &line) {
  o.keyText.clear();
  ReadGeometry(layout, o, line);
  for (const char *key : {"btp", "ang", "tdt", "chk", "prn", "opa"}) KeepIfPresent(o.keyText, key, line);
  o.enabled = V("ena", line) != QLatin1String("0");
  const QString btp = V("btp", line);
  // The keys of one barcode type are noted just for that type. EditedKeys makes the same choice,
  // so for other types such entries stay among the kept ones.
  if (SameNoCase(btp, "Datamatrix")) {
    for (const char *key : {"dxt", "dxw", "dxh"}) KeepIfPresent(o.keyText, key, line);
  }
  if (SameNoCase(btp, "QrCode")) KeepIfPresent(o.keyText, "lbk", line);
  // The content is held as it is shown: special text in display form, a plain field name in
  // braces, the line break marker as CR LF. BarcodePictureDat receives this form when the line is
  // written.
  QString d = V("dat", line);
  if (IsSpecial(d)) d = SpecialToDisplay(d, layout.fields);
  else if (!d.isEmpty()) d = u'{' + d + u'}';
  d.replace(QChar(kLineBreakMarker), QStringLiteral("\r\n"));
  if (!d.isEmpty()) Put(o.keyText, "dat", d);
  o.kind = DesignKind::BarcodePicture;
  o.visible = true;
}

void ReadShape(DesignLayout &layout, DesignObject &o, const QString &line) {
  const QString knd = V("knd", line);
  const int figure = knd.isEmpty() ? 0 : int(StrictInt(knd));
  const qint64 bcl = StrictInt(V("bcl", line));
  // The value -1 stands for no fill and leaves fillColor at its default; pcl does the same for the
  // pen. Both entries are required, so an empty one throws.
  o.brushClear = bcl == -1;
  if (!o.brushClear) o.fillColor = bcl;
  const qint64 pcl = StrictInt(V("pcl", line));
  o.penClear = pcl == -1;
  if (!o.penClear) o.penColor = pcl;
  const QString psz = V("psz", line);
  // Without a width the pen is one pixel; a given one is converted from millimetres.
  o.penWidth = psz.isEmpty() ? 1 : MMToPixels(psz, layout.zoom);
  // Figures outside 0 to 5 are read as 0.
  o.figure = (figure >= 0 && figure <= 5) ? figure : 0;
  o.keyText.clear();
  ReadGeometry(layout, o, line);
  Put(o.keyText, "psz", psz);
  o.opacity = IntOr(V("opa", line), 100);
  Put(o.keyText, "prn", V("prn", line));
  o.enabled = V("ena", line) != QLatin1String("0");
  o.kind = DesignKind::Shape;
  o.visible = true;
}

void ReadCardObject(DesignLayout &layout, DesignObject &o, const QString &line) {
  o.keyText.clear();
  ReadGeometry(layout, o, line);
  // Two spellings mark the same thing, tpe "b" and bak "1". The key text holds just the bak form,
  // so a line that is written anew has that one.
  if (V("tpe", line) == QLatin1String("b") || V("bak", line) == QLatin1String("1"))
    Put(o.keyText, "bak", QStringLiteral("1"));
  KeepIfPresent(o.keyText, "ang", line);
  if (!V("prn", line).isEmpty()) Put(o.keyText, "prn", QStringLiteral("0"));
  o.enabled = V("ena", line) != QLatin1String("0");
  o.kind = DesignKind::CardObject;
  o.visible = true;
}

void ReadTransparency(DesignObject &o, const QString &line) {
  const QString trp = V("trp", line);
  // The flag is off for an empty or "0" trp, but the entry itself is noted as it stands, so
  // another value such as "2" is written back by PutPictureCommon.
  o.transparent = !trp.isEmpty() && trp != QLatin1String("0");
  for (const char *key : {"trp", "tpf", "tpt", "gry"}) KeepIfPresent(o.keyText, key, line);
  KeepEffectKeys(o.keyText, line);
}

void ReadFixedPicture(DesignLayout &layout, DesignObject &o, const QString &line) {
  int angle = 0;
  // Unlike the photo's angle, a missing or malformed one does not make the line fail but counts as
  // 0.
  try {
    angle = int(StrictInt(V("ang", line)));
  } catch (const ConversionError &) {
    angle = 0;
  }
  o.keyText.clear();
  ReadGeometry(layout, o, line);
  QString dat = V("dat", line);
  // A picture found in the store of a container keeps its store name. Otherwise dat is taken as a
  // path and expanded; FixedPictureLine makes it relative again.
  if (!(layout.fromContainer && layout.logos.LoadLogoStream(dat))) dat = ExpandRelativePath(dat);
  Put(o.keyText, "rat", V("rat", line));
  Put(o.keyText, "ang", QString::number(angle));
  // The key text uses fln for the picture's name, so it is looked up there and not under dat when
  // the line is written.
  Put(o.keyText, "fln", dat);
  KeepIfPresent(o.keyText, "prn", line);
  o.enabled = V("ena", line) != QLatin1String("0");
  KeepIfPresent(o.keyText, "alp", line);
  KeepIfPresent(o.keyText, "opa", line);
  ReadTransparency(o, line);
  o.pictureAngle = angle;
  o.kind = DesignKind::FixedPicture;
  o.visible = true;
}

void ReadPhoto(DesignLayout &layout, DesignObject &o, const QString &line) {
  o.keyText.clear();
  ReadGeometry(layout, o, line);
  for (const char *key : {"rat", "knd", "prn"}) KeepIfPresent(o.keyText, key, line);
  o.enabled = V("ena", line) != QLatin1String("0");
  const QString ang = V("ang", line);
  // A given angle has to be a whole number, or the line throws; a missing one is noted as "0".
  if (!ang.isEmpty()) {
    Put(o.keyText, "ang", ang);
    o.pictureAngle = int(StrictInt(ang));
  } else {
    Put(o.keyText, "ang", QStringLiteral("0"));
    o.pictureAngle = 0;
  }
  KeepIfPresent(o.keyText, "opa", line);
  ReadTransparency(o, line);
  KeepIfPresent(o.keyText, "pos", line);
  // Only a picture from a data field (knd "DB") has its dat read here. For the others EditedKeys
  // does not list dat, so the entry is carried along unread.
  QString d = V("knd", line) == QLatin1String("DB") ? V("dat", line) : QString();
  if (IsSpecial(d)) d = SpecialToDisplay(d, layout.fields);
  else if (d.contains(QLatin1String("[DB]"), Qt::CaseInsensitive)) d = u'{' + FieldNameToCaption(d, layout.fields) + u'}';
  // The entry gets no TAB and therefore has to be the last one in the key text; whatever was added
  // after it would run into its value.
  if (!d.isEmpty()) o.keyText += QStringLiteral("dat") + d;
  o.kind = DesignKind::Photo;
  o.visible = true;
}

// The keys each kind edits; the other entries of its line are kept.
QStringList EditedKeys(int kind, const QString &line) {
  // These lists must match the writers. A key that a writer puts but that is missing here would
  // appear twice in the saved line, once from the kept entries; a listed key that no writer puts
  // is lost as soon as the object changes.
  static const QStringList geometry = {"lft", "top", "wid", "hei"};
  QStringList keys = geometry;
  switch (kind) {
    case DesignKind::Text:
      keys << "ali" << "ang" << "fnm" << "fsz" << "fsp" << "fst" << "col" << "prn" << "ena" << "ctx" << "grp"
           << "dbl" << "afs" << "fxs" << "opa" << "wwp" << "val" << "dat";
      break;
    case DesignKind::DataField:
      keys << "bcl" << "fnm" << "fsz" << "fst" << "col" << "prn" << "ena" << "lon" << "lfx" << "mul" << "dat";
      break;
    case DesignKind::RichText:
      keys << "prn" << "ena" << "dbl" << "dat";
      break;
    case DesignKind::TwoOfFive:
      keys << "dig" << "tic" << "tin" << "ang" << "chk" << "dat";
      break;
    case DesignKind::BarcodePicture: {
      keys << "prn" << "btp" << "ang" << "opa" << "tdt" << "chk" << "ena" << "dat";
      const QString btp = V("btp", line);
      if (SameNoCase(btp, "Datamatrix")) keys << "dxt" << "dxw" << "dxh";
      if (SameNoCase(btp, "QrCode")) keys << "lbk";
      break;
    }
    case DesignKind::Shape:
      keys << "bcl" << "pcl" << "psz" << "opa" << "knd" << "prn" << "ena";
      break;
    case DesignKind::CardObject:
      keys << "tpe" << "bak" << "ang" << "prn" << "ena";
      break;
    case DesignKind::FixedPicture:
      keys << "prn" << "ena" << "alp" << "opa" << "trp" << "tpf" << "tpt" << "gry" << kImageEffectKeys << "rat"
           << "ang" << "dat";
      break;
    case DesignKind::Photo:
      keys << "rat" << "knd" << "prn" << "ena" << "ang" << "opa" << "trp" << "tpf" << "tpt" << "gry"
           << kImageEffectKeys << "pos";
      // A photo that is not from a data field leaves its dat among the kept entries, since
      // PhotoLine writes dat for "DB" alone.
      if (V("knd", line) == QLatin1String("DB")) keys << "dat";
      break;
    default:
      break;
  }
  return keys;
}

void ReadHeader(DesignLayout &layout, const QString &line) {
  // The raw line is stored because CardMeasure needs the size texts and NoteHeaderAsRead takes it
  // as the line that was read.
  layout.cardHint = line;
  layout.cardWidth = MMToPixels(V("wid", line), layout.zoom);
  layout.cardHeight = MMToPixels(V("hei", line), layout.zoom);
  layout.orient = IntOr(V("ori", line), 0);
  const QString ext = QFileInfo(layout.fileName).suffix().toLower();
  // The entries mal and bak are taken for these two file types; for the rest both are cleared, so
  // nothing remains from a layout read before.
  if (ext == QLatin1String("vxa") || ext == QLatin1String("vxb")) {
    layout.mould = V("mal", line);
    layout.back = V("bak", line);
  } else {
    layout.mould.clear();
    layout.back.clear();
  }
  layout.table = V("tbl", line);
  // A background line further down sets this again. Until one is read, LayoutLines writes none.
  layout.backgroundInLayout = false;
  SetBackgroundImage(layout, V("bgb", line));
  // The list line that follows works out its right and bottom margins from this page size, so the
  // header has to come first.
  if (layout.isList) {
    ListLayoutSettings &list = CurrentListLayoutSettings();
    list.PageWidth = V("wid", line);
    list.PageHeight = V("hei", line);
    list.Table = layout.table;
  }
  if (layout.isLabel) {
    LabelSheetSettings &sheet = CurrentLabelSheetSettings();
    sheet.SheetWidth = V("wid", line);
    sheet.SheetHeight = V("hei", line);
    sheet.Table = layout.table;
    // Both counts are required numbers and throw when malformed. Zero or less would give a useless
    // pitch in the divisions below, so it becomes 1 and a message is added to the layout.
    int across = int(StrictInt(VAnyCase("etk", line)));
    int down = int(StrictInt(VAnyCase("etr", line)));
    if (across <= 0 || down <= 0) {
      layout.messages.append(QStringLiteral("Antalet etiketter i layouten är ogiltigt; 1 används i stället."));
      if (across <= 0) across = 1;
      if (down <= 0) down = 1;
    }
    sheet.Columns = across;
    sheet.Rows = down;
    sheet.MarginLeft = VAnyCase("eml", line);
    sheet.MarginTop = VAnyCase("emt", line);
    sheet.MarginRight = VAnyCase("emr", line);
    sheet.MarginBottom = VAnyCase("emb", line);
    const double z = layout.zoom;
    const int top = MMToPixels(sheet.MarginTop, z);
    const int left = MMToPixels(sheet.MarginLeft, z);
    // The pitch is the sheet without its margins, divided by the labels. At zoom 1 a sheet of 210
    // mm with margins of 10 mm and 3 labels across gives (840 - 80) / 3 = 253,33 pixels. It stays
    // a fraction, so the rounding does not add up from label to label.
    const double pitchX =
        (StrToFloatAnySep(sheet.SheetWidth) * 4 * z - (StrToFloatAnySep(sheet.MarginRight) * 4 * z + left)) / across;
    const double pitchY =
        (StrToFloatAnySep(sheet.SheetHeight) * 4 * z - (StrToFloatAnySep(sheet.MarginBottom) * 4 * z + top)) / down;
    sheet.LeftPx = left;
    sheet.CellWidth = pitchX;
    sheet.CellHeight = pitchY;
    // The rectangle of the first label. With the numbers above it runs from pixel 40 to 293, and
    // as QRect takes two corner points, both belong to it.
    layout.labelRect = QRect(QPoint(left, top), QPoint(int(RoundHalfEven(left + pitchX)), int(RoundHalfEven(top + pitchY))));
    SetBackgroundImage(layout, QStringLiteral("etik"));
  }
  // A layout that names no table gets the general one from Sys when it exists. If no file is
  // found, the fields stay as they are.
  QString tablePath;
  if (!layout.table.isEmpty()) tablePath = DataFieldTablePath(layout.table);
  else {
    const QString sysTable = ResolvePathNoCase(GetProgramFolder() + QStringLiteral("/Sys/TessarkN.tab"));
    if (QFileInfo(sysTable).isFile()) tablePath = sysTable;
  }
  if (!tablePath.isEmpty()) LoadDataFieldTable(layout, tablePath);
  // Decoding the three tracks needs the captions in layout.fields, so it has to wait until the
  // table is loaded.
  for (int i = 0; i < 3; ++i)
    layout.tracks[i] = SpecialToDisplay(V(QStringLiteral("mt%1").arg(i + 1).toLatin1().constData(), line), layout.fields);
  layout.chip = V("che", line);
}

void ReadListLine(DesignLayout &layout, const QString &line) {
  ListLayoutSettings &list = CurrentListLayoutSettings();
  // The geometry keys of the list line are accepted in any letter case; the keys further down need
  // the exact one.
  const QString lft = VAnyCase("lft", line), top = VAnyCase("top", line);
  const QString wid = VAnyCase("wid", line), hei = VAnyCase("hei", line);
  const double z = layout.zoom;
  const int left = MMToPixels(lft, z);
  const int topPx = MMToPixels(top, z);
  list.MarginLeft = lft;
  list.MarginTop = top;
  // The line gives a width, the settings hold a margin: a page of 210, a lft of 10 and a wid of
  // 180 leave a right margin of 20. WrittenListLine reverses this.
  list.MarginRight = FormatFixed2(StrToFloatAnySep(list.PageWidth) - (StrToFloatAnySep(lft) + StrToFloatAnySep(wid)));
  list.MarginBottom = FormatFixed2(StrToFloatAnySep(list.PageHeight) - (StrToFloatAnySep(top) + StrToFloatAnySep(hei)));
  layout.listRect = QRect(QPoint(left, topPx), QPoint(int(RoundHalfEven(StrToFloatAnySep(wid) * 4 * z + left)),
                                                      int(RoundHalfEven(StrToFloatAnySep(hei) * 4 * z + topPx))));
  list.LeftPx = left;
  const QString bcl = V("bcl", line), pcl = V("pcl", line), psz = V("psz", line);
  // A missing colour is white (16777215) for the background and black (0) for the lines.
  list.BackgroundColor = bcl.isEmpty() ? 16777215 : StrictInt(bcl);
  list.LineColor = pcl.isEmpty() ? 0 : StrictInt(pcl);
  list.LineWidth = psz.isEmpty() ? QStringLiteral("0,25") : psz;
  list.RowFont.color = IntOr(V("col", line), 0);
  list.RowFont.name = V("fnm", line);
  QString size = V("fsp", line);
  // The size in points comes first, then fsz converted from millimetres, then 8.
  if (size.isEmpty()) {
    const QString fsz = V("fsz", line);
    size = fsz.isEmpty() ? QStringLiteral("8") : TextMMToPoints(StrToFloatAnySep(fsz));
  }
  list.RowFontSize = size;
  // The heights of both list fonts are worked out at zoom 1, not at the layout's zoom.
  list.RowFont.height = HeightOfPoints(StrToFloatAnySep(size), 1.0);
  const QString fst = V("fst", line);
  list.RowFont.style = StyleOf(fst.isEmpty() ? 0 : StrictInt(fst));
  const QString cco = V("cco", line), cfn = V("cfn", line), cfp = V("cfp", line), cft = V("cft", line);
  // Each missing value of the heading's font is taken from the row font on its own, so the row
  // font must be complete by now.
  list.HeaderFont.color = cco.isEmpty() ? list.RowFont.color : StrictInt(cco);
  list.HeaderFont.name = cfn.isEmpty() ? list.RowFont.name : cfn;
  list.HeaderFontSize = cfp.isEmpty() ? list.RowFontSize : cfp;
  list.HeaderFont.height = HeightOfPoints(StrToFloatAnySep(list.HeaderFontSize), 1.0);
  list.HeaderFont.style = StyleOf(!cft.isEmpty() ? StrictInt(cft) : fst.isEmpty() ? 0 : StrictInt(fst));
  list.RowLines = V("ron", line) == QLatin1String("1");
  list.ColumnLines = V("con", line) == QLatin1String("1");
  list.RowHeight = V("rhe", line);
  // The settings separate the columns by TAB. In the line that would end the entry, so there it is
  // a semicolon.
  list.ColumnFields = V("cnm", line).replace(u';', kTab);
  list.ColumnWidths = V("cwd", line).replace(u';', kTab);
  // The print engine pages the list by rco: it is kept, or a save would
  // change the printed list.
  list.RowsPerPage = IntOr(V("rco", line), 0);
  SetBackgroundImage(layout, QStringLiteral("list"));
  layout.listReadLine = line;
  // Has to come after all settings are filled in: ListLine later takes any difference from this
  // text for an edit.
  layout.listWrittenAsRead = WrittenListLine(layout);
}

// --- Writing -----------------------------------------------------------------

QString StyleText(const DesignFont &font) { return QString::number(font.style); }

QString TextLine(const DesignLayout &layout, const DesignObject &o) {
  // The caption decides both the typ and the dat of the line, so the two are fetched together and
  // cannot disagree.
  const TextLineDat td = TextDatOf(o.kind, o.caption, layout.fields);
  QString line = QStringLiteral("typ") + td.typ + kTab + BoundsEntries(layout, o);
  if (o.alignment == TextAlign::Right) Put(line, "ali", QStringLiteral("right"));
  else if (o.alignment == TextAlign::Center) Put(line, "ali", QStringLiteral("center"));
  Put(line, "ang", QString::number(o.angle));
  Put(line, "fnm", o.font.name);
  // The font size comes from the key text and not from the pixel height, which depends on the
  // zoom.
  const FontSizePair sizes = FontSizePairOf(o.keyText);
  Put(line, "fsz", sizes.fsz);
  Put(line, "fsp", sizes.fsp);
  Put(line, "fst", StyleText(o.font));
  Put(line, "col", QString::number(o.font.color));
  if (V("prn", o.keyText) == QLatin1String("0")) Put(line, "prn", QStringLiteral("0"));
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  if (o.clipText) Put(line, "ctx", QStringLiteral("1"));
  if (o.kind == DesignKind::Text) KeepIfPresent(line, "grp", o.keyText);
  KeepIfPresent(line, "dbl", o.keyText);
  KeepIfPresent(line, "afs", o.keyText);
  Put(line, "fxs", QString::number(o.extraSpace));
  // Full opacity is left out, because the reader takes a missing opa as 100.
  if (o.opacity < 100) Put(line, "opa", QString::number(o.opacity));
  if (o.wordWrap) {
    Put(line, "wwp", QStringLiteral("1"));
    if (o.textLayout == TextLayout::Bottom) Put(line, "val", QStringLiteral("Bottom"));
    else if (o.textLayout == TextLayout::Center) Put(line, "val", QStringLiteral("Center"));
  }
  PutKept(line, o);
  return line + QStringLiteral("dat") + td.dat;
}

QString DataFieldLine(const DesignLayout &layout, const DesignObject &o) {
  // The same test as in ReadDataField: a single-line field has the layout's height, so its line is
  // written without hei.
  const bool multi = V("mul", o.keyText) == QLatin1String("1");
  QString line = QStringLiteral("typdfl\t") + BoundsEntries(layout, o, multi);
  Put(line, "bcl", QString::number(o.fillColor));
  Put(line, "fnm", o.font.name);
  // The height may be negative, so its size alone is compared with the noted millimetres. An
  // untouched font keeps the text it was read with.
  Put(line, "fsz", KeptMeasure(layout, o.keyText, "fsz", qAbs(o.font.height)));
  Put(line, "fst", StyleText(o.font));
  Put(line, "col", QString::number(o.font.color));
  if (V("prn", o.keyText) == QLatin1String("0")) Put(line, "prn", QStringLiteral("0"));
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  if (V("lon", o.keyText) == QLatin1String("1")) {
    Put(line, "lon", QStringLiteral("1"));
    KeepIfPresent(line, "lfx", o.keyText);
  }
  if (multi) Put(line, "mul", QStringLiteral("1"));
  PutKept(line, o);
  return line + QStringLiteral("dat") + FieldCaptionToName(V("dat", o.keyText), layout.fields);
}

QString RichTextLine(const DesignLayout &layout, const DesignObject &o) {
  QString line = QStringLiteral("typrtf\t") + BoundsEntries(layout, o);
  if (V("prn", o.keyText) == QLatin1String("0")) Put(line, "prn", QStringLiteral("0"));
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  KeepIfPresent(line, "dbl", o.keyText);
  KeepIfPresent(line, "afs", o.keyText);
  PutKept(line, o);
  return line + QStringLiteral("dat") + o.richText;
}

QString TwoOfFiveLine(const DesignLayout &layout, const DesignObject &o) {
  QString line = QStringLiteral("typbar\t") + BoundsEntries(layout, o);
  Put(line, "dig", QString::number(o.maxDigits));
  // The bar widths are worked out from their pixels, since the key text holds no millimetres for
  // them.
  Put(line, "tic", PixelsToMM(o.thickBar, layout.zoom));
  Put(line, "tin", PixelsToMM(o.thinBar, layout.zoom));
  Put(line, "ang", o.vertical ? QStringLiteral("90") : QStringLiteral("0"));
  Put(line, "chk", o.check ? QStringLiteral("1") : QStringLiteral("0"));
  PutKept(line, o);
  return line + QStringLiteral("dat") + o.barText;
}

QString BarcodePictureLine(const DesignLayout &layout, const DesignObject &o) {
  const QString &k = o.keyText;
  QString line = QStringLiteral("typbam\t") + BoundsEntries(layout, o);
  if (V("prn", k) == QLatin1String("0")) Put(line, "prn", QStringLiteral("0"));
  const QString btp = V("btp", k);
  Put(line, "btp", btp);
  Put(line, "ang", V("ang", k));
  KeepIfPresent(line, "opa", k);
  Put(line, "tdt", V("tdt", k));
  const QString chk = V("chk", k);
  // A check value is written when it is a whole number other than "0"; everything else counts as
  // no check and leaves the entry out.
  if (!chk.isEmpty() && chk != QLatin1String("0") && IsIntegerStr(chk)) Put(line, "chk", chk);
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  if (SameNoCase(btp, "Datamatrix")) {
    Put(line, "dxt", V("dxt", k));
    Put(line, "dxw", V("dxw", k));
    Put(line, "dxh", V("dxh", k));
  }
  if (SameNoCase(btp, "QrCode")) Put(line, "lbk", V("lbk", k));
  PutKept(line, o);
  return line + QStringLiteral("dat") + BarcodePictureDat(V("dat", k), layout.fields);
}

QString ShapeLine(const DesignLayout &layout, const DesignObject &o) {
  QString line = QStringLiteral("typshp\t") + BoundsEntries(layout, o);
  // A clear brush or pen is written as -1 whatever colour the object holds, which is what
  // ReadShape looks for.
  Put(line, "bcl", o.brushClear ? QStringLiteral("-1") : QString::number(o.fillColor));
  Put(line, "pcl", o.penClear ? QStringLiteral("-1") : QString::number(o.penColor));
  Put(line, "psz", KeptMeasure(layout, o.keyText, "psz", o.penWidth));
  if (o.opacity < 100) Put(line, "opa", QString::number(o.opacity));
  Put(line, "knd", QString::number(o.figure));
  // A key text that is nothing but "0" or "1" is taken as the print mark itself. Otherwise its prn
  // entry is copied when it has a value.
  if (o.keyText == QLatin1String("0")) Put(line, "prn", QStringLiteral("0"));
  else if (o.keyText == QLatin1String("1")) Put(line, "prn", QStringLiteral("1"));
  else KeepIfPresent(line, "prn", o.keyText);
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  PutKept(line, o);
  return line;
}

QString CardObjectLine(const DesignObject &o) {
  // The geometry comes from the key text alone and not from the bounds, so a new position must be
  // put into the key text to reach the saved line.
  QString line = QStringLiteral("typcrd\t") + o.keyText;
  // The lock is not part of the key text; without it here a locked card
  // object would come back unlocked.
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  PutKept(line, o);
  return line;
}

void PutPictureCommon(QString &line, const DesignObject &o) {
  const QString &k = o.keyText;
  if (V("prn", k) == QLatin1String("0")) Put(line, "prn", QStringLiteral("0"));
  if (!o.enabled) Put(line, "ena", QStringLiteral("0"));
  KeepIfPresent(line, "alp", k);
  KeepIfPresent(line, "opa", k);
  // The entries of transparency are written while the flag is set, trp as "1" if the key text has
  // none. When it is switched off they are left out even though the key text may still hold them;
  // gry and the effects do not depend on it.
  if (o.transparent) {
    const QString trp = V("trp", k);
    Put(line, "trp", trp.isEmpty() ? QStringLiteral("1") : trp);
    KeepIfPresent(line, "tpf", k);
    KeepIfPresent(line, "tpt", k);
  }
  KeepIfPresent(line, "gry", k);
  KeepEffectKeys(line, k);
}

QString FixedPictureLine(const DesignLayout &layout, const DesignObject &o) {
  const QString &k = o.keyText;
  const QString dat = MakeRelativePath(V("fln", k));
  // A picture without a file gives an empty line, which WithValuesAsRead passes on as empty and
  // LayoutLines leaves out.
  if (dat.isEmpty()) return QString();
  QString line = QStringLiteral("typfim\t") + BoundsEntries(layout, o);
  PutPictureCommon(line, o);
  Put(line, "rat", V("rat", k));
  KeepIfPresent(line, "ang", k);
  PutKept(line, o);
  return line + QStringLiteral("dat") + dat;
}

QString PhotoLine(const DesignLayout &layout, const DesignObject &o) {
  const QString &k = o.keyText;
  QString line = QStringLiteral("typpho\t") + BoundsEntries(layout, o);
  PutPictureCommon(line, o);
  for (const char *key : {"rat", "knd", "prn", "ena", "ang", "pos"}) KeepIfPresent(line, key, k);
  PutKept(line, o);
  // Mirrors ReadPhoto: the dat of a data-field picture is converted from its shown form and
  // written after the kept entries.
  if (V("knd", k) == QLatin1String("DB")) {
    const QString dat = DataPictureDat(V("dat", k), layout.fields);
    if (!dat.isEmpty()) Put(line, "dat", dat);
  }
  return line;
}

}  // namespace

void LoadDataFieldTable(DesignLayout &layout, const QString &fileName) {
  // Once tabFileDone is set, the fields already in the layout stay and no table file replaces
  // them.
  if (layout.tabFileDone) return;
  QStringList entries = ReadDataFieldTable(fileName);
  // The customer's captions name the extra fields of the general table, so the entries of any
  // other table are taken over unchanged.
  if (!layout.customCaptions.isEmpty() &&
      QFileInfo(fileName).fileName().compare(QLatin1String("tessarkn.tab"), Qt::CaseInsensitive) == 0)
    entries = ApplyCustomFieldNames(entries, layout.customCaptions);
  layout.fields.setEntries(entries);
}

// One object for the whole process, made at the first call. Reading another label layout
// overwrites it, so what WrittenHeaderLine puts for a label is what was read or set last.
LabelSheetSettings &CurrentLabelSheetSettings() {
  static LabelSheetSettings settings;
  return settings;
}

ListLayoutSettings &CurrentListLayoutSettings() {
  static ListLayoutSettings settings;
  return settings;
}

void ResetDesignerSheetSettings() {
  // Assigns defaults into the existing objects, so references obtained earlier stay valid and see
  // the new values.
  CurrentLabelSheetSettings() = LabelSheetSettings();
  CurrentListLayoutSettings() = ListLayoutSettings();
}

int LineKindOf(const QString &line) {
  // The type is matched in any letter case. An unknown or missing one gives 0, on which
  // TextToObject returns without touching the layout.
  const QString typ = V("typ", line).toLower();
  static const QList<QPair<QString, int>> kinds = {
      {"ftx", DesignKind::FixedText}, {"dtx", DesignKind::DataText},     {"ctx", DesignKind::Text},
      {"fim", DesignKind::FixedPicture}, {"csz", DesignKind::Header},    {"bar", DesignKind::TwoOfFive},
      {"shp", DesignKind::Shape},     {"crd", DesignKind::CardObject},   {"pho", DesignKind::Photo},
      {"bam", DesignKind::BarcodePicture}, {"dfl", DesignKind::DataField}, {"lob", DesignKind::ListObject},
      {"rtf", DesignKind::RichText}};
  for (const auto &kind : kinds)
    if (kind.first == typ) return kind.second;
  return 0;
}

void SetBackgroundImage(DesignLayout &layout, const QString &reference) {
  // The label and list readers pass these two words, which name no picture; the background stays
  // as it is.
  if (reference == QLatin1String("etik") || reference == QLatin1String("list")) return;
  if (reference.isEmpty()) {
    layout.backgroundShown = false;
    layout.background.clear();
    return;
  }
  if (reference.compare(layout.background, Qt::CaseInsensitive) == 0) return;
  // The path is set just when it is still empty: the layout's folder plus the reference, or the
  // bare reference for a layout without a file name.
  if (layout.backgroundFile.isEmpty()) {
    const QString folder = layout.fileName.isEmpty() ? QString() : QFileInfo(layout.fileName).path() + u'/';
    layout.backgroundFile = folder + reference;
  }
  QString name = reference;
  // The name is held without its prefix, which is put back for the lookup in the store and by
  // WrittenBackgroundLine.
  if (name.startsWith(QLatin1String("bgb_"))) name = name.mid(4);
  const auto stored = layout.logos.LoadLogoStream(QStringLiteral("bgb_") + name);
  // A picture in the store wins over the file. If its bytes cannot be decoded the name is still
  // kept, but the background is not shown and the header then leaves out bgb.
  if (stored && !stored->isEmpty()) {
    layout.backgroundShown = !QImage::fromData(*stored).isNull();
    layout.background = name;
    return;
  }
  const QString file = ResolvePathNoCase(layout.backgroundFile);
  if (QFileInfo(file).isFile()) {
    const QImage image(file);
    layout.backgroundShown = !image.isNull() && image.width() > 0 && image.height() > 0;
    layout.background = name;
    return;
  }
  layout.backgroundShown = false;
  layout.background.clear();
}

// Returns null both for a line of unknown type and for header, list and background lines, whose
// values go into the layout. A malformed required number throws ConversionError from the reader.
DesignObject *TextToObject(DesignLayout &layout, const QString &line, DesignObject *target) {
  const int kind = LineKindOf(line);
  if (kind == 0) return nullptr;
  if (kind == DesignKind::Header) {
    ReadHeader(layout, line);
    return nullptr;
  }
  if (kind == DesignKind::ListObject) {
    ReadListLine(layout, line);
    // The place is the number of objects read so far, so 2 means that the line stood after the
    // second object. LayoutLines puts it back there.
    layout.listLinePosition = int(layout.objects.size());
    // If the background line has the same place, no object stood between the two, and it was read
    // first. Equal places alone would not tell their order.
    layout.backgroundLineBeforeList =
        layout.backgroundInLayout && layout.backgroundLinePosition == layout.listLinePosition;
    return nullptr;
  }
  const QString dat = V("dat", line);
  // What makes a fixed picture the background is the prefix of its name, not its size or position.
  if (kind == DesignKind::FixedPicture && dat.left(4) == QLatin1String("bgb_")) {
    layout.backgroundInLayout = true;
    SetBackgroundImage(layout, dat);
    layout.backgroundLinePosition = int(layout.objects.size());
    layout.backgroundLineBeforeList = false;
    layout.backgroundReadLine = line;
    layout.backgroundWrittenAsRead = WrittenBackgroundLine(layout);
    return nullptr;
  }
  // Built anew, so that the line alone decides what the object holds (a
  // value the line leaves out is the default, also on a target), and a line
  // that fails leaves the target as it was.
  DesignObject object;
  const QString typ = V("typ", line).toLower();
  switch (kind) {
    case DesignKind::FixedText:
    case DesignKind::DataText:
    case DesignKind::Text: ReadText(layout, object, line, typ); break;
    case DesignKind::DataField: ReadDataField(layout, object, line); break;
    case DesignKind::RichText: ReadRichText(layout, object, line); break;
    case DesignKind::TwoOfFive: ReadTwoOfFive(layout, object, line); break;
    case DesignKind::BarcodePicture: ReadBarcodePicture(layout, object, line); break;
    case DesignKind::Shape: ReadShape(layout, object, line); break;
    case DesignKind::CardObject: ReadCardObject(layout, object, line); break;
    case DesignKind::FixedPicture: ReadFixedPicture(layout, object, line); break;
    case DesignKind::Photo: ReadPhoto(layout, object, line); break;
    default: return nullptr;
  }
  // Has to follow the reader, which sets the kind: the three text types have become one, and
  // EditedKeys knows only that one.
  object.kept = UneditedEntries(line, EditedKeys(object.kind, line));
  object.readLine = line;
  // Made last, when the values and the kept entries are complete. An entry missing here would look
  // like an edit at the next save.
  object.writtenAsRead = WrittenLine(layout, object);
  if (target) {
    // The target keeps its own id, so whoever refers to the object by number still finds it after
    // the new line is applied.
    object.id = target->id;
    *target = object;
    return target;
  }
  object.id = layout.nextId++;
  // Each object is allocated by itself, so the returned pointer stays valid when more objects are
  // added to the layout.
  layout.objects.push_back(std::make_unique<DesignObject>(object));
  return layout.objects.back().get();
}

DesignObject *NewDesignObject(DesignLayout &layout, int kind, int photoType) {
  DesignObject o;
  // The new object has no line as read, so ObjectToText writes all of its values from the object
  // itself.
  o.visible = false;
  const double z = layout.zoom;
  switch (kind) {
    case DesignKind::FixedText:
    case DesignKind::DataText:
    case DesignKind::Text: {
      o.font = layout.lastFont;
      o.keyText = BoundsEntries(layout, o.bounds);
      if (!layout.lastFontReal.isEmpty()) Put(o.keyText, "fsz", layout.lastFontReal);
      // The last font's height is measured at zoom 1 and rounded to whole points; after that the
      // pixel height is worked out for the layout's zoom.
      const int points = int(RoundHalfEven(PointsOfCardFontHeight(o.font.height, 1.0)));
      Put(o.keyText, "fsp", QString::number(points));
      if (z != 0) o.font.height = HeightOfPoints(points, z);
      o.caption = kind == DesignKind::DataText    ? QStringLiteral("Data text[DB]")
                  : kind == DesignKind::FixedText ? QStringLiteral("Fixed text")
                                                  : QStringLiteral("Text");
      break;
    }
    case DesignKind::TwoOfFive:
      o.barText = QStringLiteral("00000000");
      o.keyText = BoundsEntries(layout, o.bounds);
      break;
    case DesignKind::Photo:
      o.bounds = QRect(0, 0, 105, 105);  // a new picture's starting size
      o.keyText = BoundsEntries(layout, o.bounds);
      if (photoType == 1) Put(o.keyText, "knd", QStringLiteral("41"));
      else if (photoType == 2) Put(o.keyText, "knd", QStringLiteral("DB"));
      break;
    case DesignKind::Shape:
      o.bounds = QRect(0, 0, 65, 65);  // a new shape's starting size
      o.brushClear = true;
      // The pen width is noted in millimetres at once, so that KeptMeasure finds a text for psz as
      // it does for a shape that was read.
      o.keyText = BoundsEntries(layout, o.bounds) + QStringLiteral("psz") + PixelsToMM(o.penWidth, z) + kTab;
      break;
    case DesignKind::RichText: {
      // "Rtf-text" in the last font used, stored as an edited text would be.
      o.bounds = QRect(0, 0, 185, 89);
      o.keyText = BoundsEntries(layout, o.bounds);
      if (!layout.lastFontReal.isEmpty()) Put(o.keyText, "fsz", layout.lastFontReal);
      const int points = int(RoundHalfEven(PointsOfCardFontHeight(layout.lastFont.height, 1.0)));
      Put(o.keyText, "fsp", QString::number(points));
      QTextDocument document;
      QTextCharFormat format;
      format.setFontFamilies({layout.lastFont.name});
      // A last font without a usable height gives 0 points or less, and 8 is used instead.
      format.setFontPointSize(points > 0 ? points : 8);
      format.setForeground(DesignColour(layout.lastFont.color));
      QTextCursor(&document).insertText(QStringLiteral("Rtf-text"), format);
      // The text passes through GetRichText and RichTextDatOf to get the stored form that
      // RichTextLine writes unchanged.
      o.richText = RichTextDatOf(GetRichText(document), layout.fields);
      break;
    }
    case DesignKind::BarcodePicture:
      // Given in millimetres and converted at the current zoom: at zoom 1 the picture is 200 by 40
      // pixels, at zoom 2 twice that. The starting sizes of photo and shape are fixed pixels
      // instead.
      o.bounds = QRect(0, 0, MMToPixels(QStringLiteral("50"), z), MMToPixels(QStringLiteral("10"), z));
      o.keyText = BoundsEntries(layout, o.bounds) + QStringLiteral("btpcode39\ttdt00000000\tdat\t");
      break;
    case DesignKind::CardObject:
      o.bounds = QRect(0, 0, MMToPixels(QStringLiteral("100"), z), MMToPixels(QStringLiteral("82"), z));
      o.keyText = BoundsEntries(layout, o.bounds);
      break;
    case DesignKind::DataField:
      o.bounds = QRect(0, 0, 100, layout.dataFieldHeight);
      o.keyText = BoundsEntries(layout, o.bounds);
      o.font = layout.lastFont;
      if (!layout.lastFontReal.isEmpty()) Put(o.keyText, "fsz", layout.lastFontReal);
      Put(o.keyText, "lon", QStringLiteral("1"));
      o.fillColor = kWindowColour;
      Put(o.keyText, "dat", QStringLiteral("DataField[DB]"));
      break;
    default:
      // Kinds that cannot be made empty here, a fixed picture among them, return before an id is
      // used up.
      return nullptr;
  }
  // The kind stays as requested, so a new fixed or data text keeps its own kind, while a text read
  // from a line always has the general one.
  o.kind = kind;
  o.id = layout.nextId++;
  layout.objects.push_back(std::make_unique<DesignObject>(o));
  return layout.objects.back().get();
}

namespace {

struct LineEntry {
  QString key;
  QString value;
};

QList<LineEntry> EntriesOf(const QString &line) {
  QList<LineEntry> entries;
  for (const QString &part : line.split(kTab)) {
    if (part.isEmpty()) continue;
    const QString key = EntryKey(part);
    // Key and value together are exactly the entry again, which lets WithValuesAsRead rebuild a
    // line from its parts. Empty parts, as after the last TAB, are left out.
    entries.append({key, part.mid(key.size())});
  }
  return entries;
}

// The value of the n-th entry (from 0) of the key, or nullopt.
std::optional<QString> NthValue(const QList<LineEntry> &entries, const QString &key, int n) {
  for (const LineEntry &entry : entries) {
    if (entry.key != key) continue;
    // The test uses the old value of n and then lowers it, so n entries of the key are passed over
    // before one is returned.
    if (n-- == 0) return entry.value;
  }
  return std::nullopt;
}

// Measures whose pixels decide whether they changed (KeptMeasure), at any zoom.
bool IsPixelMeasure(const QString &key, int kind) {
  if (kind == DesignKind::ListObject) return false;  // its measures are texts of its settings
  static const QStringList measures = {"lft", "top", "wid", "hei", "psz", "tic", "tin"};
  // The font size of a data field is among them, since DataFieldLine writes it through
  // KeptMeasure.
  return measures.contains(key) || (kind == DesignKind::DataField && key == QLatin1String("fsz"));
}

}  // namespace

QString WithValuesAsRead(const QString &written, const QString &readLine, const QString &writtenAsRead, int kind) {
  // Without a read line there is nothing to restore, and an empty written line means that the
  // object is not saved at all.
  if (readLine.isEmpty() || written.isEmpty()) return written;
  const QList<LineEntry> asWritten = EntriesOf(writtenAsRead);
  const QList<LineEntry> asRead = EntriesOf(readLine);
  QHash<QString, int> seen;
  QString out;
  for (LineEntry entry : EntriesOf(written)) {
    // A key may occur several times, so the first is compared with the first, the second with the
    // second.
    const int n = seen[entry.key]++;
    if (!IsPixelMeasure(entry.key, kind)) {
      const std::optional<QString> before = NthValue(asWritten, entry.key, n);
      const std::optional<QString> read = NthValue(asRead, entry.key, n);
      // Restores the read text where the designer would write the same as right after reading. A
      // style read as 7 is written as 0: if just the colour changes, 0 equals the earlier 0 and 7
      // is put back; if the style is set to 1, then 1 differs from 0 and stays. An entry the read
      // line lacked keeps the written value.
      if (before && read && *before == entry.value) entry.value = *read;
    }
    out += entry.key + entry.value + kTab;
  }
  // The loop ends each entry with a TAB, but a line ending in dat has none, so the last one is
  // taken off again.
  if (!written.endsWith(kTab)) out.chop(1);
  return out;
}

namespace {

QString WrittenLine(const DesignLayout &layout, const DesignObject &object) {
  switch (object.kind) {
    case DesignKind::FixedText:
    case DesignKind::DataText:
    case DesignKind::Text: return TextLine(layout, object);
    case DesignKind::DataField: return DataFieldLine(layout, object);
    case DesignKind::RichText: return RichTextLine(layout, object);
    case DesignKind::TwoOfFive: return TwoOfFiveLine(layout, object);
    case DesignKind::BarcodePicture: return BarcodePictureLine(layout, object);
    case DesignKind::Shape: return ShapeLine(layout, object);
    case DesignKind::CardObject: return CardObjectLine(object);
    case DesignKind::FixedPicture: return FixedPictureLine(layout, object);
    case DesignKind::Photo: return PhotoLine(layout, object);
    // An unknown kind gives an empty line, which LayoutLines leaves out.
    default: return QString();
  }
}

}  // namespace

QString AsReadWhereUnchanged(const QString &written, const QString &readLine, const QString &writtenAsRead, int kind) {
  if (readLine.isEmpty() || written.isEmpty()) return written;
  // If nothing changed, the line goes back character for character, with its order of entries and
  // those the designer would not write. After a change the writer's order applies and just the
  // values are restored.
  if (written == writtenAsRead) return readLine;
  return WithValuesAsRead(written, readLine, writtenAsRead, kind);
}

QString ObjectToText(const DesignLayout &layout, const DesignObject &object) {
  return AsReadWhereUnchanged(WrittenLine(layout, object), object.readLine, object.writtenAsRead, object.kind);
}

namespace {

// The card's size as the header gave it while the card still has the size
// that gives in pixels: a card of 85,60 mm is 342,4 pixels and would
// otherwise shrink to 85,50 mm on every save.
QString CardMeasure(const DesignLayout &layout, const char *key, int pixels) {
  const QString read = V(key, layout.cardHint);
  if (!read.isEmpty()) {
    // A size in the header that cannot be read as a number is no reason to fail the save; the
    // pixels decide then.
    try {
      if (MMToPixels(read, layout.zoom) == pixels) return FormatFixed2(StrToFloatAnySep(read));
    } catch (const ConversionError &) {
    }
  }
  return PixelsToMM(pixels, layout.zoom);
}

}  // namespace

namespace {

QString WrittenHeaderLine(const DesignLayout &layout) {
  // Entries without a value are left out, while ver, wid and hei are written in any case.
  QString line = QStringLiteral("typcsz\t");
  Put(line, "ver", layout.version);
  Put(line, "wid", CardMeasure(layout, "wid", layout.cardWidth));
  Put(line, "hei", CardMeasure(layout, "hei", layout.cardHeight));
  if (layout.orient != 0) Put(line, "ori", QString::number(layout.orient));
  if (!layout.mould.isEmpty()) Put(line, "mal", layout.mould);
  if (!layout.back.isEmpty()) Put(line, "bak", layout.back);
  if (!layout.table.isEmpty()) Put(line, "tbl", layout.table);
  if (!layout.background.isEmpty() && layout.backgroundShown) Put(line, "bgb", layout.background);
  // The label values come from the shared settings and not from the layout, so these must still
  // belong to this layout when the header is written.
  if (layout.isLabel) {
    const LabelSheetSettings &sheet = CurrentLabelSheetSettings();
    Put(line, "emt", sheet.MarginTop);
    Put(line, "eml", sheet.MarginLeft);
    Put(line, "emr", sheet.MarginRight);
    Put(line, "emb", sheet.MarginBottom);
    Put(line, "etk", QString::number(sheet.Columns));
    Put(line, "etr", QString::number(sheet.Rows));
  }
  for (int i = 0; i < 3; ++i) {
    if (layout.tracks[i].isEmpty()) continue;
    // Reverses the decoding in ReadHeader, so the track is saved in its stored form and not as
    // shown.
    line += QStringLiteral("mt%1").arg(i + 1) + EncodeSpecialText(layout.tracks[i], layout.fields) + kTab;
  }
  if (!layout.chip.isEmpty()) Put(line, "che", layout.chip);
  return line;
}

}  // namespace

void ForgetLinesAsRead(DesignLayout &layout) {
  // With these texts empty the header, list and background lines are written entirely from the
  // current values. The places go back to 0, right after the header.
  for (QString *line : {&layout.listReadLine, &layout.listWrittenAsRead, &layout.headerReadLine,
                        &layout.headerWrittenAsRead, &layout.backgroundReadLine, &layout.backgroundWrittenAsRead})
    line->clear();
  layout.listLinePosition = layout.backgroundLinePosition = 0;
  layout.backgroundLineBeforeList = false;
}

void NoteHeaderAsRead(DesignLayout &layout) {
  // To be called when the header has been read and before anything is edited, since TextToObject
  // does not do it for header lines. An edit made earlier would count as the state that was read.
  layout.headerReadLine = layout.cardHint;
  layout.headerWrittenAsRead = WrittenHeaderLine(layout);
}

QString HeaderLine(const DesignLayout &layout) {
  const QString written = WrittenHeaderLine(layout);
  QString line = AsReadWhereUnchanged(written, layout.headerReadLine, layout.headerWrittenAsRead, DesignKind::Header);
  if (line == layout.headerReadLine || line == written) return line;
  // A header that changed is written by this designer: its version.
  const QString read = V("ver", line);
  // AsReadWhereUnchanged has just put the old version back, as the designer's own did not change
  // since reading. With 5 read and 7 as the layout's version, the changed header would still say 5
  // without this step. The TABs on both sides keep the match to the whole entry.
  if (read != layout.version) line.replace(QStringLiteral("\tver") + read + kTab, QStringLiteral("\tver") + layout.version + kTab);
  return line;
}

namespace {

QString WrittenListLine(const DesignLayout &layout) {
  const ListLayoutSettings &list = CurrentListLayoutSettings();
  const auto n = [](const QString &text) { return StrToFloatAnySep(text); };
  QString line = QStringLiteral("typlob\t");
  Put(line, "lft", list.MarginLeft);
  Put(line, "top", list.MarginTop);
  // Width and height are what the margins leave of the page: 210 - 10 - 20 gives 180, the wid that
  // ReadListLine started from.
  Put(line, "wid", FormatFixed2(n(list.PageWidth) - n(list.MarginLeft) - n(list.MarginRight)));
  Put(line, "hei", FormatFixed2(n(list.PageHeight) - n(list.MarginTop) - n(list.MarginBottom)));
  Put(line, "bcl", QString::number(list.BackgroundColor));
  Put(line, "pcl", QString::number(list.LineColor));
  Put(line, "psz", list.LineWidth);
  Put(line, "fnm", list.RowFont.name);
  Put(line, "rhe", list.RowHeight);
  Put(line, "fsz", PixelsToMM(qAbs(list.RowFont.height), layout.zoom));
  Put(line, "fsp", list.RowFontSize);
  Put(line, "fst", StyleText(list.RowFont));
  Put(line, "col", QString::number(list.RowFont.color));
  Put(line, "ron", list.RowLines ? QStringLiteral("1") : QStringLiteral("0"));
  Put(line, "con", list.ColumnLines ? QStringLiteral("1") : QStringLiteral("0"));
  Put(line, "rco", QString::number(list.RowsPerPage));
  Put(line, "cco", QString::number(list.HeaderFont.color));
  Put(line, "cfn", list.HeaderFont.name);
  Put(line, "cfp", list.HeaderFontSize);
  Put(line, "cft", StyleText(list.HeaderFont));
  // Works on a copy, as replace changes the string it is called on and the settings must keep
  // their TABs.
  Put(line, "cnm", QString(list.ColumnFields).replace(kTab, u';'));
  Put(line, "cwd", QString(list.ColumnWidths).replace(kTab, u';'));
  return line;
}

}  // namespace

QString ListLine(const DesignLayout &layout) {
  return AsReadWhereUnchanged(WrittenListLine(layout), layout.listReadLine, layout.listWrittenAsRead,
                              DesignKind::ListObject);
}

namespace {

QString WrittenBackgroundLine(const DesignLayout &layout) {
  QString line = QStringLiteral("typfim\t");
  // The background covers the whole card, whatever place and size its line was read with.
  const QRect b(0, 0, layout.cardWidth, layout.cardHeight);
  Put(line, "lft", PixelsToMM(b.left(), layout.zoom));
  Put(line, "top", PixelsToMM(b.top(), layout.zoom));
  Put(line, "wid", PixelsToMM(b.width(), layout.zoom));
  Put(line, "hei", PixelsToMM(b.height(), layout.zoom));
  // The prefix before the name is what lets TextToObject recognise the line as the background when
  // it is read again.
  line += QStringLiteral("prn0\ttrp0\trat0\tdatbgb_") + layout.background;
  return line;
}

}  // namespace

QString BackgroundLine(const DesignLayout &layout) {
  return AsReadWhereUnchanged(WrittenBackgroundLine(layout), layout.backgroundReadLine,
                              layout.backgroundWrittenAsRead, DesignKind::FixedPicture);
}

QStringList LayoutLines(const DesignLayout &layout) {
  QStringList objects;
  for (const auto &object : layout.objects) {
    const QString line = ObjectToText(layout, *object);
    // Objects without a line, such as a fixed picture with no file, are dropped here, before the
    // places are worked out.
    if (!line.isEmpty()) objects.append(line);
  }
  // The list and background lines where they were read (a new layout's
  // right after the header); where both stood at one place, in the order
  // they were read (the list line first in a new layout).
  const auto at = [&objects](int position) { return int(qBound(qsizetype(0), qsizetype(position), objects.size())); };
  // The value -1 is never reached by the loop, which leaves out the line of a layout that has
  // none.
  const int listAt = layout.isList ? at(layout.listLinePosition) : -1;
  const int backgroundAt = layout.backgroundInLayout ? at(layout.backgroundLinePosition) : -1;
  const bool backgroundFirst = layout.backgroundLineBeforeList && backgroundAt == listAt;
  QStringList lines{HeaderLine(layout)};
  // Runs one step past the last object, so that a list or background line at the very end is still
  // written. With three objects and the list at 1 the order is header, first object, list, second,
  // third.
  for (int i = 0; i <= objects.size(); ++i) {
    if (i == backgroundAt && backgroundFirst) lines.append(BackgroundLine(layout));
    if (i == listAt) lines.append(ListLine(layout));
    if (i == backgroundAt && !backgroundFirst) lines.append(BackgroundLine(layout));
    if (i < objects.size()) lines.append(objects.at(i));
  }
  return lines;
}

// Searches the objects in turn and returns null for an unknown id, for instance one whose object
// has been removed.
DesignObject *FindDesignObject(DesignLayout &layout, int id) {
  for (const auto &object : layout.objects)
    if (object->id == id) return object.get();
  return nullptr;
}

const DesignObject *FindDesignObject(const DesignLayout &layout, int id) {
  for (const auto &object : layout.objects)
    if (object->id == id) return object.get();
  return nullptr;
}
