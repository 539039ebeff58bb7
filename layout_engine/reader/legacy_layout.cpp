/*
 * Turns the binary component stream of an older layout into TAB-separated layout lines.
 * convertData cuts the stream into component texts wherever a known class name follows a 0 byte,
 * and convertComponent hands each text to componentLine, which looks up properties by name and
 * builds one line. A needed value that is missing or bad throws; convertComponent makes that an
 * entry in the caller's error list, so the other components still come through. The class table in
 * LegacyClassKind steers both the cutting and the choice of line.
 */
#include "layout_engine/reader/legacy_layout.h"

#include <QFile>
#include <QFileInfo>

#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"
#include "platform/codecs.h"

namespace {

const QByteArray kSignature("TPF0");
const QByteArray kDataSuffix(".Data");

// Value-type bytes with a value of their own; any other type is a short
// string (a length byte and that many characters).
enum LegacyValueType : quint8 { kInt8 = 2, kInt16 = 3, kInt32 = 4, kSet = 11 };

QString Latin1(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// The caller must have checked that four bytes remain. Read from the highest byte down, 2C 01 00
// 00 gives 300; the quint8 cast prevents sign extension.
quint32 ReadLe32(const QByteArray &data, qsizetype at) {
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | quint8(data.at(at + i));
  return value;
}

// A length-prefixed name at pos, moving pos past it; false when the text
// ends before the name does.
bool ReadShortName(const QByteArray &text, qsizetype *pos, QByteArray *name) {
  if (*pos >= text.size()) return false;
  const qsizetype length = quint8(text.at(*pos));
  if (length > text.size() - *pos - 1) return false;
  *name = text.mid(*pos + 1, length);
  *pos += 1 + length;
  return true;
}

// Class name, object name and where the properties begin in a component
// text. The root component's text starts with the stream signature.
struct ComponentNames {
  QByteArray ClassName;
  QByteArray ObjectName;
  qsizetype PropertiesStart = 0;
};

ComponentNames ReadComponentNames(const QByteArray &text) {
  ComponentNames names;
  // The signature has no length byte; unless it is stepped over, its "T" would be taken as a name
  // length of 84.
  qsizetype pos = text.startsWith(kSignature) ? kSignature.size() : 0;
  if (ReadShortName(text, &pos, &names.ClassName) && ReadShortName(text, &pos, &names.ObjectName))
    names.PropertiesStart = pos;
  else
    names.PropertiesStart = qMin(pos, text.size());
  return names;
}

// The value of a property read from its type byte at pos; empty when cut off
// by the end of the text.
QString ReadLegacyValue(const QByteArray &text, qsizetype pos) {
  if (pos >= text.size()) return QString();
  const quint8 type = quint8(text.at(pos++));
  const qsizetype remaining = text.size() - pos;
  // Little-endian and without sign: a stored -11 in one byte (F5) comes back as "245", which the
  // font size in componentLine counts on.
  auto unsignedLe = [&](int bytes) {
    if (remaining < bytes) return QString();
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | quint8(text.at(pos + i));
    return QString::number(value);
  };
  switch (type) {
    case kInt8: return unsignedLe(1);
    case kInt16: return unsignedLe(2);
    case kInt32: return unsignedLe(3);  // the fourth byte is not read
    case kSet: {
      const qsizetype end = text.indexOf('\0', pos);
      return end < 0 ? QString() : Latin1(text.mid(pos, end - pos + 1));
    }
    default: {
      QByteArray value;
      return ReadShortName(text, &pos, &value) ? platform::DecodeCp1252(value) : QString();
    }
  }
}

// Angle identifiers are written "ang90"; the number alone, "0" when empty.
QString AngleText(const QByteArray &text) {
  QString angle = GetLegacyProperty(QStringLiteral("Angle"), text);
  if (angle.startsWith(QLatin1String("ang"))) angle.remove(0, 3);
  return angle.isEmpty() ? QStringLiteral("0") : angle;
}

qint64 WholeNumber(const QString &text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok) throw ConversionError(QStringLiteral("'") + text + QStringLiteral("' är inget heltal"));
  return value;
}

// The integer property Tag; a missing or bad Tag leaves the component out.
qint64 TagOf(const QByteArray &text) {
  return WholeNumber(GetLegacyProperty(QStringLiteral("Tag"), text));
}

QString Field(const QString &key, const QString &value) { return key + value + QLatin1Char('\t'); }

}  // namespace

// Empty functions are replaced here so that the methods can call them untested; an empty
// std::function would throw std::bad_function_call when called.
LegacyLayoutConverter::LegacyLayoutConverter(LegacyConvertOptions options) : options_(std::move(options)) {
  if (!options_.Millimetres) options_.Millimetres = QuarterMmText;
  if (!options_.ResolvePicture) options_.ResolvePicture = ExistingPicturePath;
}

void LegacyLayoutConverter::noteError(const QString &text) const {
  if (options_.Errors) options_.Errors->append(text);
}

QString LegacyLayoutConverter::mm(const QByteArray &text, const char *property) const {
  return options_.Millimetres(GetLegacyProperty(QLatin1String(property), text));
}

// Collects the text byte by byte. After each 0 byte the next byte is tried as a length and the
// bytes behind it as a class name. That is only a guess: after a "Left" of 0, the bytes 03 "Top"
// are tried too, turn out to be no class and are appended whole.
void LegacyLayoutConverter::convertData(const QByteArray &data, QStringList &lines) const {
  const qsizetype size = data.size();
  QByteArray component;
  qsizetype pos = 0;
  // Binary data (pictures) after a name ending in ".Data": a type byte and a
  // 32-bit length, skipped whole. False when they pass the end.
  auto skipBinaryData = [&] {
    if (!component.endsWith(kDataSuffix)) return true;
    if (size - pos < 5) return false;
    const quint32 length = ReadLe32(data, pos + 1);
    pos += 5;
    // The length can reach 4294967295, so it is compared in 64 bits with what remains before pos
    // moves.
    if (length > quint64(size - pos)) return false;
    pos += qsizetype(length);
    return true;
  };
  while (pos < size) {
    component += data.at(pos++);
    if (!skipBinaryData()) break;
    if (!component.endsWith('\0') || pos >= size) continue;
    const qsizetype length = quint8(data.at(pos++));
    // In 00 00 06 "TLabel" the second 0 is first read as a length, then put back and appended as
    // text, so that 06 is tried as the next length. Without the step back, 06 would join the text
    // and the class would be missed.
    if (length == 0) {
      // Read this 0 again as part of the text: runs of zeros one at a time.
      if (pos < size) --pos;
      continue;
    }
    if (length > size - pos) break;
    const QByteArray className = data.mid(pos, length);
    pos += length;
    if (LegacyClassKind(Latin1(className)) != -1) {
      convertComponent(component, lines);
      // The new text starts with its length byte again, because ReadComponentNames expects the
      // class name in that form.
      component = char(length) + className;
    } else {
      // An unknown class, or a property name read after a 0 value byte: its
      // bytes join the current component.
      component += char(length);
      component += className;
      // A name appended in one piece can itself end in ".Data". Without this check the loop would
      // add the type byte first and scan the picture bytes as text.
      if (!skipBinaryData()) break;
    }
  }
  // Each way out of the loop leads here, so the last component, or what was collected of it, is
  // still converted.
  convertComponent(component, lines);
}

bool LegacyLayoutConverter::convertFile(const QString &fileName, QStringList &lines) const {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    noteError(fileName + QStringLiteral(": ") + file.errorString());
    return false;
  }
  convertData(file.readAll(), lines);
  return true;
}

void LegacyLayoutConverter::convertComponent(const QByteArray &componentText, QStringList &lines) const {
  if (componentText.isEmpty()) return;
  // The line is appended only once it is complete, so a throw leaves lines as they were.
  // Exceptions other than AppError reach the caller.
  try {
    const QString line = componentLine(componentText);
    if (!line.isEmpty()) lines.append(line);
  } catch (const AppError &error) {
    const ComponentNames names = ReadComponentNames(componentText);
    noteError(platform::DecodeCp1252(names.ClassName) + QLatin1Char(' ') +
              platform::DecodeCp1252(names.ObjectName) + QStringLiteral(": ") + error.message());
  }
}

QString LegacyLayoutConverter::componentLine(const QByteArray &text) const {
  // The root is known by its signature, since its own class name need not be in the table. Other
  // components start with a length byte and are looked up by class name.
  int kind = LegacyClassKind(Latin1(text.left(4)));
  if (kind == -1) kind = LegacyClassKind(Latin1(ReadComponentNames(text).ClassName));
  if (kind == -1) return QString();

  auto property = [&text](const char *name) { return GetLegacyProperty(QLatin1String(name), text); };
  auto boxFields = [&] {
    return Field(QStringLiteral("lft"), mm(text, "Left")) + Field(QStringLiteral("top"), mm(text, "Top")) +
           Field(QStringLiteral("wid"), mm(text, "Width")) + Field(QStringLiteral("hei"), mm(text, "Height"));
  };
  switch (kind) {
    case 121: {
      QString line = QStringLiteral("typcsz\t") + Field(QStringLiteral("wid"), mm(text, "Width")) +
                     Field(QStringLiteral("hei"), mm(text, "Height")) + QStringLiteral("tblTessark\t");
      for (const QString &extra : options_.ExtraHeaderFields) line += extra + QLatin1Char('\t');
      return line;
    }
    case 101:
    case 102: {
      QString line = (kind == 101 ? QStringLiteral("typftx\t") : QStringLiteral("typdtx\t")) + boxFields() +
                     Field(QStringLiteral("ang"), AngleText(text));
      // Font.Height decides for the whole group: without it, name and style are not read either
      // and the fixed font is written.
      const QString fontHeight = property("Font.Height");
      if (!fontHeight.isEmpty()) {
        const QString style = property("Font.Style");
        const bool bold = style.contains(QLatin1String("fsBold"));
        const bool italic = style.contains(QLatin1String("fsItalic"));
        const QString fst = bold && italic ? QStringLiteral("3") : italic ? QStringLiteral("2")
                                                            : bold     ? QStringLiteral("1")
                                                                       : QStringLiteral("0");
        // A Font.Height of -11 in one byte reads as 245, and 256 - 245 = 11 quarter millimetres,
        // which QuarterMmText turns into 2.75 mm.
        line += Field(QStringLiteral("fnm"), property("Font.Name")) +
                Field(QStringLiteral("fsz"), options_.Millimetres(QString::number(256 - WholeNumber(fontHeight)))) +
                Field(QStringLiteral("fst"), fst);
      } else {
        line += QStringLiteral("fnmArial\tfsz2,75\tfst0\t");
      }
      line += Field(QStringLiteral("col"), LegacyColorNumber(property("Font.Color")));
      if (kind == 101) return line + Field(QStringLiteral("dat"), property("Caption"));
      QString field = property("DataField");
      // The suffix keeps memos of different sources apart: "Memo" becomes "MemoPD" for dsPerson
      // and "MemoKD" for any other source, a missing one included.
      if (field.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0)
        field += property("DataSource") == QLatin1String("dsPerson") ? QStringLiteral("PD") : QStringLiteral("KD");
      return line + Field(QStringLiteral("dat"), field);
    }
    case 113:
      return QStringLiteral("typbam\t") + boxFields() + QStringLiteral("btpInterleaved2of5\t") +
             Field(QStringLiteral("ang"), AngleText(text)) + Field(QStringLiteral("tdt"), property("Text")) +
             Field(QStringLiteral("dat"), property("DataField"));
    case 106:
      if (TagOf(text) == 5) return QStringLiteral("typshp\t") + boxFields() + QStringLiteral("bcl-1\tpcl0\tpsz0,25\tknd0\tprn0\t");
      return QStringLiteral("typshp\t") + boxFields() + Field(QStringLiteral("bcl"), LegacyColorNumber(property("Color"))) +
             QStringLiteral("pcl-1\tpsz0,25\tknd0\tprn1\t");
    case 104: {
      // With Tag 7 just the box is written; Hint is not read, so no picture file is needed.
      if (TagOf(text) == 7) return QStringLiteral("typpho\t") + boxFields();
      const QString hint = property("Hint");
      const QString picture = options_.ResolvePicture(hint);
      // This test must come before the throw: with the option set the picture is dropped silently,
      // otherwise it also gets an error entry.
      if (picture.isEmpty() && options_.DropUnresolvedPictures) return QString();
      if (picture.isEmpty()) throw FileError(QStringLiteral("bildfilen saknas: ") + hint);
      return QStringLiteral("typfim\t") + boxFields() + QStringLiteral("trp0\trat1\t") + Field(QStringLiteral("dat"), picture);
    }
    default: return QString();
  }
}

void ConvertLayFile(const QString &fileName, QStringList &lines) {
  if (!QFileInfo::exists(fileName)) return;
  LegacyLayoutConverter().convertFile(fileName, lines);
}

void ConvertLegacyComponent(const QByteArray &componentText, QStringList &lines) {
  LegacyLayoutConverter().convertComponent(componentText, lines);
}

QString GetLegacyProperty(const QString &name, const QByteArray &componentText) {
  const QByteArray encoded = platform::EncodeCp1252(name);
  if (encoded.isEmpty() || encoded.size() > 255) return QString();
  // The length byte makes the match exact: "Height" with its 06 is not found inside "Font.Height",
  // where a dot precedes it.
  const QByteArray needle = char(encoded.size()) + encoded;
  // Starting behind the names keeps an object named like a property from being matched.
  const qsizetype at = componentText.indexOf(needle, ReadComponentNames(componentText).PropertiesStart);
  if (at < 0) return QString();
  return ReadLegacyValue(componentText, at + needle.size());
}

// A class added here also becomes a point where convertData starts a new component, and a new kind
// needs its own case in componentLine or it yields no line.
int LegacyClassKind(const QString &className) {
  static const struct {
    const char *name;
    int kind;
  } kClasses[] = {
      {"TPF0", 121},          {"TzrRotateLabel", 101}, {"TzrRotateDBText", 102}, {"TDBMemo", 102},
      {"TLabel", 106},        {"TMyShape", 106},       {"Tzr2of5", 113},         {"TImage", 104},
      {"TPanel", 104},
  };
  for (const auto &entry : kClasses)
    if (className.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.kind;
  return -1;
}

// Names are matched with exact case, so "clred" gives "0". The lowest byte is red: clRed is 255,
// clBlue 16711680.
QString LegacyColorNumber(const QString &text) {
  static const struct {
    const char *name;
    const char *number;
  } kColours[] = {
      {"clBlack", "0"},          {"clMaroon", "128"},       {"clGreen", "32768"},
      {"clOlive", "32896"},      {"clNavy", "8388608"},     {"clPurple", "8388736"},
      {"clTeal", "8421376"},     {"clGray", "8421504"},     {"clSilver", "12632256"},
      {"clRed", "255"},          {"clLime", "65280"},       {"clYellow", "65535"},
      {"clBlue", "16711680"},    {"clFuchsia", "16711935"}, {"clAqua", "16776960"},
      {"clLtGray", "12632256"},  {"clDkGray", "8421504"},   {"clWhite", "16777215"},
      {"clNone", "536870911"},   {"clDefault", "536870912"}, {"clWindowText", "-16777208"},
  };
  if (!text.startsWith(QLatin1String("cl"))) return text;
  for (const auto &entry : kColours)
    if (text == QLatin1String(entry.name)) return QLatin1String(entry.number);
  return QStringLiteral("0");
}

QString QuarterMmText(const QString &numberText) {
  if (TrimBlanks(numberText).isEmpty()) throw ConversionError(QStringLiteral("'' är inget giltigt tal"));
  // A quarter millimetre is 25 hundredths, so "11" gives 275 and then 2.75. Rounding matters only
  // for fractions: 0.5 gives 12.5, which goes to the even 12 and so 0.12.
  const qint64 hundredths = RoundHalfEven(StrToFloatAnySep(TrimBlanks(numberText)) * 25.0);
  QString text = QString::number(double(hundredths) / 100.0, 'f', 2);
  text.replace(QLatin1Char('.'), CurrentLocaleFormats().decimalSeparator);
  return text;
}

QString ExistingPicturePath(const QString &hint) {
  if (hint.isEmpty()) return QString();
  QString forward = hint;
  forward.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString backward = hint;
  backward.replace(QLatin1Char('/'), QLatin1Char('\\'));
  for (const QString &candidate : {hint, forward, backward}) {
    const QString resolved = ResolvePathNoCase(candidate);
    if (QFileInfo(resolved).isFile()) return resolved;
  }
  return QString();
}
