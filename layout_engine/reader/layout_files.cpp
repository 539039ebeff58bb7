/*
 * Reads layout files into lists of lines, hands embedded images to the logo cache and builds
 * containers. The usual path is ReadLayoutBytes, SplitLayoutContainer, then LayoutTextLines; a
 * file without a container header goes the same way with all its bytes as text. OpenLayoutFile and
 * ReadLayoutFirstLine send files with the lay suffix through the legacy converter instead.
 * Unreadable files are reported through the return value, but a damaged container throws
 * FileError, so callers have to reckon with both.
 */
#include "layout_engine/reader/layout_files.h"

#include <QFile>
#include <QFileInfo>

#include "common/text/errors.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/engine_messages.h"
#include "layout_engine/reader/legacy_layout.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/logo_files.h"
#include "platform/codecs.h"

namespace {

const char kHeaderEnd = '\xFE';

[[noreturn]] void ThrowDamaged(const QString &fileName) {
  throw FileError(QStringLiteral("Layoutfilen är skadad: ") + fileName);
}

bool IsHeaderByte(char c) { return c == '\t' || (c >= '0' && c <= '9'); }

// The counts of a container header; throws for a damaged one.
QList<quint64> ParseCounts(const QByteArray &header, const QString &fileName) {
  // The result holds at least one count, which the callers' use of the first block relies on: a
  // header of one lone TAB leaves an empty piece and throws.
  QList<QByteArray> pieces = header.split('\t');
  if (header.endsWith('\t')) pieces.removeLast();  // a final TAB only ends the last count
  QList<quint64> counts;
  for (const QByteArray &piece : pieces) {
    bool ok = false;
    const quint64 count = piece.toULongLong(&ok, 10);
    // Two TABs in a row leave an empty piece, and a number beyond 64 bits fails to convert; both
    // count as damage.
    if (piece.isEmpty() || !ok) ThrowDamaged(fileName);
    counts.append(count);
  }
  return counts;
}

// Reads the whole file. A file that exists but cannot be read is logged and
// shown as the error box of its kind; the result is then false.
bool ReadLayoutBytes(const QString &fileName, QByteArray *data) {
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly)) {
    *data = file.readAll();
    // readAll gives back what it got even when reading broke off, so only the error state tells a
    // complete file from a partial one.
    if (file.error() == QFileDevice::NoError) return true;
  }
  const QString error = file.errorString();
  WriteEngineLog(QStringLiteral("OpenVXBLayoutExNoLogos - Fil: %s, Error: %s"), {fileName, error});
  ShowEngineError(QStringLiteral("FileError"), error);
  return false;
}

// The layout text of a file's bytes: block 0 of a container, else all.
QByteArray LayoutTextBytes(const QByteArray &data, const QString &fileName) {
  QList<QByteArray> blocks;
  return SplitLayoutContainer(data, fileName, &blocks) ? blocks.first() : data;
}

bool IsLegacyLayout(const QString &fileName) {
  return QFileInfo(fileName).suffix().compare(QLatin1String("lay"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool SplitLayoutContainer(const QByteArray &data, const QString &fileName, QList<QByteArray> *blocks,
                          ContainerTextSize textSize) {
  const qsizetype end = data.indexOf(kHeaderEnd);
  // A UTF-16 BE text begins with 0xFE itself, so end is 0 and the file counts as plain text.
  if (end <= 0) return false;
  // One other byte before 0xFE makes the file plain text. This also catches the UTF-16 LE mark,
  // whose 0xFF comes before its 0xFE.
  for (qsizetype i = 0; i < end; ++i)
    if (!IsHeaderByte(data.at(i))) return false;

  QList<quint64> counts = ParseCounts(data.left(end), fileName);
  const quint64 available = quint64(data.size() - end - 1);
  if (textSize == ContainerTextSize::RepairByMeasuring) {
    quint64 sum = 0;
    bool over = false;
    for (quint64 count : counts) {
      // Compared by subtraction because sum + count could wrap around; sum never exceeds
      // available, so the difference cannot go below zero.
      if (count > available - sum) over = true;
      if (over) break;
      sum += count;
    }
    // Only the text count is replaced. With counts 100 and 50 but 170 bytes present, a text
    // measuring 120 gives 120 and 50, which then passes the check below.
    if (over || sum != available) {
      const qsizetype measured = MeasureLayoutText(data, end + 1);
      if (measured == 0) ThrowDamaged(fileName);
      counts[0] = quint64(measured);
    }
  }
  // Every count is checked against what remains before any block is cut.
  quint64 remaining = available;
  for (quint64 count : counts) {
    if (count > remaining) ThrowDamaged(fileName);
    remaining -= count;
  }
  // Cleared only after the checks, so a throw leaves the caller's list as it was.
  blocks->clear();
  qsizetype offset = end + 1;
  // The counts now fit in the data, so the casts cannot overflow. Bytes after the last block are
  // ignored.
  for (quint64 count : counts) {
    blocks->append(data.mid(offset, qsizetype(count)));
    offset += qsizetype(count);
  }
  return true;
}

// The inverse of SplitLayoutContainer. A text of 5 bytes and one image of 3 give the header 5,
// TAB, 3, TAB, then 0xFE and 8 bytes of blocks.
QByteArray BuildLayoutContainer(const QByteArray &text, const QList<QByteArray> &blocks) {
  QByteArray header = QByteArray::number(text.size()) + '\t';
  qsizetype total = text.size();
  for (const QByteArray &block : blocks) {
    header += QByteArray::number(block.size()) + '\t';
    total += block.size();
  }
  QByteArray out;
  out.reserve(header.size() + 1 + total);
  out += header;
  out += kHeaderEnd;
  out += text;
  for (const QByteArray &block : blocks) out += block;
  return out;
}

// Works on raw bytes and ends lines at LF only. Image data after the text normally stops it, as
// its first line does not begin with typ; a byte-order mark before the first typ makes the result
// 0.
qsizetype MeasureLayoutText(const QByteArray &data, qsizetype position) {
  qsizetype total = 0;
  qsizetype lineStart = position;
  for (qsizetype i = position; i < data.size(); ++i) {
    if (data.at(i) != '\n') continue;
    const QByteArray head = data.mid(lineStart, 3).toLower();
    if (i - lineStart < 3 || head != "typ") break;
    total += i + 1 - lineStart;
    lineStart = i + 1;
  }
  return total;
}

// Decoding comes before splitting because a line break in UTF-16 takes two bytes.
QStringList LayoutTextLines(const QByteArray &bytes) { return SplitLayoutText(platform::DecodeAnsiOrBom(bytes)); }

QStringList SplitLayoutText(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines.append(text.mid(start, i - start));
    // A CR LF pair is one break, while empty lines in between are kept: a, CR LF, CR LF, b gives
    // three lines.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

bool OpenLayoutFile(const QString &fileName, QStringList &lines) {
  if (!QFileInfo::exists(fileName)) {
    ShowEngineMessage(QStringLiteral("Failed to open ") + fileName);
    return false;
  }
  if (IsLegacyLayout(fileName)) {
    // A list of its own keeps the caller's lines intact should the converter throw.
    QStringList converted;
    ConvertLayFile(fileName, converted);
    lines = converted;
    return true;
  }
  return OpenVXBLayoutEx(fileName, lines);
}

bool OpenVXBLayoutEx(const QString &fileName, QStringList &lines) {
  QByteArray data;
  if (!ReadLayoutBytes(fileName, &data)) return false;
  QList<QByteArray> blocks;
  if (!SplitLayoutContainer(data, fileName, &blocks)) {
    // An empty file counts as read, but the caller's lines stay as they were.
    if (!data.isEmpty()) lines = LayoutTextLines(data);
    return true;
  }
  lines = LayoutTextLines(blocks.first());
  // Block i belongs to the i-th fim line after the header line.
  QStringList names;
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (GetLayValue(QStringLiteral("typ"), lines.at(i)) == QLatin1String("fim"))
      names.append(GetLayValue(QStringLiteral("dat"), lines.at(i)));
  // Block 0 is the text, hence the shift by one. Images without a fim line, and fim lines without
  // an image, are passed over.
  for (qsizetype i = 1; i < blocks.size() && i - 1 < names.size(); ++i)
    AddEmbeddedLogo(names.at(i - 1), blocks.at(i));
  return true;
}

bool OpenVXBLayoutExNoLogos(const QString &fileName, QStringList &lines) {
  WriteEngineLog(QStringLiteral("OpenVXBLayoutExNoLogos - Fil: %s"), {fileName});
  // A missing file gives false without a message box, unlike in OpenLayoutFile.
  if (!QFileInfo::exists(fileName)) return false;
  QByteArray data;
  if (!ReadLayoutBytes(fileName, &data)) return false;
  lines = LayoutTextLines(LayoutTextBytes(data, fileName));
  return true;
}

// A missing file is quiet, but one that cannot be read still brings up the error box of
// ReadLayoutBytes.
QString ReadLayoutFirstLine(const QString &fileName) {
  if (!QFileInfo::exists(fileName)) return QString();
  if (IsLegacyLayout(fileName)) {
    QStringList converted;
    ConvertLayFile(fileName, converted);
    return converted.value(0);
  }
  QByteArray data;
  if (!ReadLayoutBytes(fileName, &data)) return QString();
  const QStringList lines = LayoutTextLines(LayoutTextBytes(data, fileName));
  return lines.isEmpty() ? QString() : lines.first();
}

QString FindListObjectLine(const QStringList &lines) {
  for (const QString &line : lines)
    if (GetLayValue(QStringLiteral("typ"), line) == QLatin1String("lob")) return line;
  return QString();
}

QString GetListObjectWidth(const QString &fileName) {
  QStringList lines;
  if (!OpenVXBLayoutExNoLogos(fileName, lines)) return QString();
  // The raw reader leaves out LayoutZoom; without a list object it searches an empty record and
  // gives an empty string.
  return GetLayValueNoCase(QStringLiteral("wid"), FindListObjectLine(lines));
}

QString GetLayoutHeaderLine(const QString &fileName) {
  const LayoutEngine &engine = Engine();
  if (fileName.isEmpty() && !engine.LayoutLines.isEmpty()) return engine.LayoutLines.first();
  if (!fileName.isEmpty() && QFileInfo::exists(fileName)) return ReadLayoutFirstLine(fileName);
  return QString();
}

void FreePrintObjects() {
  LayoutEngine &engine = Engine();
  engine.LayoutLines.clear();
  engine.BackLayoutLines.clear();
  engine.TemplateLayoutLines.clear();
  // Keys left standing would still name layouts whose lines are gone.
  engine.LoadedLayoutKey = LoadedLayoutKeys();
}
