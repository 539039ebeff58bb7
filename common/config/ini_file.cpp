/*
 * Reads and edits INI files as text, so that comments, order, line endings and encoding survive a
 * change. Each call loads the whole file anew, splits it into lines and finds the section and key;
 * a change edits the line list and writes everything back. Nothing is cached between calls, so a
 * read sees what is on disk at that moment. The encoding found while loading travels with the
 * document and decides how it is saved.
 */
#include "common/config/ini_file.h"
#include "common/files/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "common/files/input_limits.h"
#include "platform/codecs.h"

namespace {

enum class IniEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Cp1252 };

const QString kDefaultEnding = QStringLiteral("\r\n");

// The file as lines, each with the line ending that followed it (the last
// line may have none).
struct IniDocument {
  // Missing lets a write create the file; Unreadable makes writes fail, so that an existing file
  // is not replaced by one holding just the new key.
  enum class State { Missing, Read, Unreadable };
  State state = State::Missing;
  IniEncoding encoding = IniEncoding::Utf8;
  // The two lists run in parallel: whatever inserts or removes a line must do the same to its
  // ending.
  QStringList lines;
  QStringList endings;

  // New lines take the first ending found in the file, or CRLF if it has none.
  QString NewLineEnding() const {
    for (const QString &ending : endings)
      if (!ending.isEmpty()) return ending;
    return kDefaultEnding;
  }
};

// A line's role in the file.
struct IniLine {
  enum class Kind { Other, Section, Key };
  Kind kind = Kind::Other;
  QString name;  // the section's or the key's name
  QString value;
};

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString TrimBlanks(const QString &text) {
  int start = 0, end = text.size();
  while (start < end && IsBlank(text.at(start))) ++start;
  while (end > start && IsBlank(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

// The bracket is tested before the equals sign, so "[a=b]" is a section. Blank lines, lines that
// start with ";" and lines without "=" are Other. A ";" after a value belongs to the value:
// "a=1;x" gives "1;x".
IniLine ParseLine(const QString &line) {
  IniLine parsed;
  const QString trimmed = TrimBlanks(line);
  if (trimmed.startsWith(QLatin1Char('['))) {
    const int close = trimmed.indexOf(QLatin1Char(']'));
    parsed.kind = IniLine::Kind::Section;
    // A header without its closing bracket is accepted, with the rest of the line as its name.
    parsed.name = TrimBlanks(close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1));
    return parsed;
  }
  if (trimmed.startsWith(QLatin1Char(';'))) return parsed;
  // The first "=" divides the line, so "a=b=c" has the value "b=c".
  const int equals = line.indexOf(QLatin1Char('='));
  if (equals < 0) return parsed;
  parsed.kind = IniLine::Kind::Key;
  parsed.name = TrimBlanks(line.left(equals));
  QString value = TrimBlanks(line.mid(equals + 1));
  // The length test keeps a lone quote from counting as both the opening and the closing one. Only
  // one pair is removed.
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
    value = value.mid(1, value.size() - 2);
  parsed.value = value;
  return parsed;
}

bool SameName(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

bool StartsWith(const QByteArray &bytes, const char *mark, int size) {
  return bytes.size() >= size && std::equal(mark, mark + size, bytes.constData());
}

// A byte order mark decides first. Without one, bytes that are valid UTF-8 are taken as such,
// which includes plain ASCII, and only the rest is read as Windows-1252.
QString Decode(const QByteArray &bytes, IniEncoding &encoding) {
  auto decodeWith = [](QStringConverter::Encoding kind, const QByteArray &data) {
    QStringDecoder decoder(kind, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(data));
  };
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    encoding = IniEncoding::Utf8Bom;
    return decodeWith(QStringConverter::Utf8, bytes.mid(3));
  }
  if (StartsWith(bytes, "\xFF\xFE", 2)) {
    encoding = IniEncoding::Utf16LE;
    return decodeWith(QStringConverter::Utf16LE, bytes.mid(2));
  }
  if (StartsWith(bytes, "\xFE\xFF", 2)) {
    encoding = IniEncoding::Utf16BE;
    return decodeWith(QStringConverter::Utf16BE, bytes.mid(2));
  }
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) {
    encoding = IniEncoding::Utf8;
    return text;
  }
  encoding = IniEncoding::Cp1252;
  return platform::DecodeCp1252(bytes);
}

// The encoder writes no byte order mark by itself, so the marks that Decode cut off are put back
// here.
QByteArray Encode(const QString &text, IniEncoding encoding) {
  auto encodeWith = [](QStringConverter::Encoding kind, const QString &data) {
    QStringEncoder encoder(kind);
    return QByteArray(encoder.encode(data));
  };
  switch (encoding) {
    case IniEncoding::Utf8:
      return text.toUtf8();
    case IniEncoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case IniEncoding::Utf16LE:
      return QByteArray("\xFF\xFE", 2) + encodeWith(QStringConverter::Utf16LE, text);
    case IniEncoding::Utf16BE:
      return QByteArray("\xFE\xFF", 2) + encodeWith(QStringConverter::Utf16BE, text);
    case IniEncoding::Cp1252:
      return platform::EncodeCp1252(text);
  }
  return text.toUtf8();
}

IniDocument Load(const QString &fileName) {
  IniDocument document;
  // exists() follows links, so a link whose target is gone would pass for a missing file; the
  // second test sends it on to the read instead.
  if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink()) return document;
  // One past the limit, or no regular file, is neither read nor written.
  QByteArray bytes;
  if (!ReadFileWithinLimit(fileName, kIniFileLimitBytes, &bytes)) {
    document.state = IniDocument::State::Unreadable;
    return document;
  }
  document.state = IniDocument::State::Read;
  const QString text = Decode(bytes, document.encoding);

  int start = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    // CR and LF together form one ending, while either alone also ends a line. "a\r\nb" gives the
    // lines "a" and "b" with the endings "\r\n" and none.
    const bool crlf = c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
    document.lines << text.mid(start, i - start);
    document.endings << text.mid(i, crlf ? 2 : 1);
    if (crlf) ++i;
    start = i + 1;
  }
  // Text after the last ending is kept as a line with an empty ending. A file that ends in a line
  // break gets no extra empty line.
  if (start < text.size()) {
    document.lines << text.mid(start);
    document.endings << QString();
  }
  return document;
}

bool Save(const QString &fileName, IniDocument &document) {
  QString text;
  for (int i = 0; i < document.lines.size(); ++i) text += document.lines.at(i) + document.endings.at(i);
  // A character without a place in Windows-1252 would be stored as "?": such
  // a file changes to UTF-8 instead, which every later read recognises.
  if (document.encoding == IniEncoding::Cp1252 &&
      platform::DecodeCp1252(platform::EncodeCp1252(text)) != text)
    document.encoding = IniEncoding::Utf8;

  // A replacing save would ignore a read-only file; it is refused instead.
  const QFileInfo info(fileName);
  if (info.exists() && !info.isWritable()) return false;
  // QSaveFile normally writes a temporary file and puts it in place at the commit; the fallback
  // writes directly where no temporary file can be created.
  QSaveFile file(fileName);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = Encode(text, document.encoding);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return CommitSaveFile(file);
}

// Where a section and a key are in the file: the line of the key's first
// occurrence, the first header of the section, and the line after which a new
// key of that section goes (its last key line, else its header).
struct KeyPlace {
  int keyLine = -1;
  int sectionLine = -1;
  int insertAfter = -1;
};

// If a section occurs several times, the key is looked for in all its blocks, but a new key goes
// into the first. With "[A]", "x=1", "" and "[B]", looking for y in A gives sectionLine 0 and
// insertAfter 1, so y lands ahead of the blank line.
KeyPlace Locate(const IniDocument &document, const QString &section, const QString &key) {
  KeyPlace place;
  bool inSection = false;
  bool inFirstSection = false;
  for (int i = 0; i < document.lines.size(); ++i) {
    const IniLine line = ParseLine(document.lines.at(i));
    if (line.kind == IniLine::Kind::Section) {
      inSection = SameName(line.name, section);
      inFirstSection = inSection && place.sectionLine < 0;
      if (inFirstSection) place.sectionLine = place.insertAfter = i;
      continue;
    }
    // Keys above the first header belong to no section and are passed over.
    if (line.kind != IniLine::Kind::Key || !inSection) continue;
    if (inFirstSection) place.insertAfter = i;
    if (place.keyLine < 0 && SameName(line.name, key)) place.keyLine = i;
  }
  return place;
}

}  // namespace

// Gives nullopt for an absent key and equally for a missing or unreadable file, whose line list is
// empty. A key with nothing after "=" gives an empty string instead.
std::optional<QString> IniFile::ReadValue(const QString &section, const QString &key) const {
  const IniDocument document = Load(fileName_);
  const int at = Locate(document, section, key).keyLine;
  if (at < 0) return std::nullopt;
  return ParseLine(document.lines.at(at)).value;
}

// Collects every block of that name in file order and keeps repeated keys, whereas ReadValue
// returns the first one only.
QVector<std::pair<QString, QString>> IniFile::ReadSection(const QString &section) const {
  QVector<std::pair<QString, QString>> entries;
  const IniDocument document = Load(fileName_);
  bool inSection = false;
  for (const QString &text : document.lines) {
    const IniLine line = ParseLine(text);
    if (line.kind == IniLine::Kind::Section)
      inSection = SameName(line.name, section);
    else if (line.kind == IniLine::Kind::Key && inSection)
      entries.append({line.name, line.value});
  }
  return entries;
}

bool IniFile::WriteValue(const QString &section, const QString &key, const QString &value) {
  IniDocument document = Load(fileName_);
  if (document.state == IniDocument::State::Unreadable) return false;
  const KeyPlace place = Locate(document, section, key);
  if (place.keyLine >= 0) {
    QString &line = document.lines[place.keyLine];
    // Everything up to the "=" stays as written, while the old value goes together with its blanks
    // and quotes: "Name = "x"" set to 5 becomes "Name =5".
    line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;
    return Save(fileName_, document);
  }

  const QString ending = document.NewLineEnding();
  const QString keyLine = key + QLatin1Char('=') + value;
  if (place.sectionLine >= 0) {
    const int at = place.insertAfter + 1;
    // A last line without an ending needs one now, or the new key would be joined to it.
    if (document.endings[at - 1].isEmpty()) document.endings[at - 1] = ending;
    document.lines.insert(at, keyLine);
    document.endings.insert(at, ending);
  } else {
    if (!document.endings.isEmpty() && document.endings.last().isEmpty()) document.endings.last() = ending;
    document.lines << QLatin1Char('[') + section + QLatin1Char(']') << keyLine;
    document.endings << ending << ending;
  }
  return Save(fileName_, document);
}

// Removes the first occurrence of the key. If there is none, that counts as success and the file
// is not written.
bool IniFile::DeleteKey(const QString &section, const QString &key) {
  IniDocument document = Load(fileName_);
  if (document.state == IniDocument::State::Unreadable) return false;
  const int at = Locate(document, section, key).keyLine;
  if (at < 0) return true;
  document.lines.removeAt(at);
  document.endings.removeAt(at);
  return Save(fileName_, document);
}
