/*
 * Writes design object lines and the bytes of their fixed pictures as one clipboard string, and
 * reads such a string back. BuildLayoutCopyText puts the mark and the window's id before
 * WriteClipboardContainer's header, text block and base64 part; ParseLayoutCopyText takes the same
 * parts off in that order and checks them against the header's counts. OffsetPastedLine moves a
 * single object line by its lft and top.
 */
#include "designer/core/copy_text.h"

#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/layout_container.h"
#include "designer/core/logo_store.h"
#include "designer/core/units.h"
#include "layout_engine/reader/layout_files.h"

namespace {

const QChar kHeaderEnd(u'\u00FE');
const QString kCrLf = QStringLiteral("\r\n");

bool IsSignedDigits(const QString &s) {
  qsizetype i = (s.startsWith(u'+') || s.startsWith(u'-')) ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (s.at(i) < u'0' || s.at(i) > u'9') return false;
  return true;
}

// A count of the header: digits only, fitting a qsizetype.
bool ParseCount(const QString &field, qsizetype *count) {
  // Fifteen digits stay below 10^15, which toLongLong reads without overflow.
  if (field.isEmpty() || field.size() > 15) return false;
  for (QChar c : field)
    if (c < u'0' || c > u'9') return false;
  *count = field.toLongLong();
  return true;
}

// A fixed picture's line, whose picture travels with the copy text.
bool IsPictureLine(const QString &line) {
  return FindTagValueExact(QStringLiteral("typ"), line).toLower() == QLatin1String("fim");
}

QString Base64Lines(const QByteArray &bytes) {
  const QByteArray encoded = bytes.toBase64();
  QString out;
  // A slice of 76 characters holds 57 bytes; the last may be shorter, and no bytes give no line.
  for (qsizetype i = 0; i < encoded.size(); i += 76) out += QString::fromLatin1(encoded.mid(i, 76)) + kCrLf;
  return out;
}

}  // namespace

QString WriteClipboardContainer(const QStringList &lines, const LogoStore &store, QStringList *missing) {
  QString text;
  for (const QString &line : lines) text += line + kCrLf;
  // The length includes the CR LF after each line, since the reader cuts the text block off by
  // this count alone.
  QString header = QString::number(text.size()) + u'\t';
  QByteArray embedded;
  for (const QString &line : lines) {
    if (!IsPictureLine(line)) continue;
    const QString name = FindTagValueExact(QStringLiteral("dat"), line);
    const std::optional<QByteArray> bytes = FindLayoutPicture(name, store);
    if (!bytes && missing) missing->append(name);
    // A picture found nowhere still gets a count, so that the n-th count stays with the n-th fim
    // line.
    header += QString::number(bytes ? bytes->size() : 0) + u'\t';
    if (bytes) embedded += *bytes;
  }
  QString out = header + kHeaderEnd + text;
  if (!embedded.isEmpty()) out += Base64Lines(embedded);
  return out;
}

QString BuildLayoutCopyText(const QString &handle, const QStringList &lines, const LogoStore &store,
                            QStringList *missing) {
  QStringList all = lines;
  // The id is also the first line of the text block, where ParseLayoutCopyText reads it as
  // handleLine.
  all.prepend(handle);
  return QLatin1String(kCopyTextMark) + u'\t' + handle + u'\t' + WriteClipboardContainer(all, store, missing);
}

CopyTextParse ParseLayoutCopyText(const QString &text, LayoutCopyText *result) {
  const QString mark = QLatin1String(kCopyTextMark);
  const qsizetype firstTab = text.indexOf(u'\t');
  if (firstTab < 0 || text.left(firstTab) != mark) return CopyTextParse::NotACopyText;
  QString s = text.mid(firstTab + 1);
  LayoutCopyText parsed;
  // The copying window's id; one that is no number is passed over.
  const qsizetype handleTab = s.indexOf(u'\t');
  if (handleTab < 0) return CopyTextParse::Malformed;
  if (IsSignedDigits(s.left(handleTab))) parsed.handle = s.left(handleTab);
  s = s.mid(handleTab + 1);
  const qsizetype end = s.indexOf(kHeaderEnd);
  if (end < 0) return CopyTextParse::Malformed;
  QStringList fields = s.left(end).split(u'\t');
  // Each count ends in a TAB, so the split leaves an empty last field: a header of 120 and 0 gives
  // three fields, and a missing last TAB is refused.
  if (fields.size() < 2 || !fields.last().isEmpty()) return CopyTextParse::Malformed;
  fields.removeLast();
  QList<qsizetype> counts;
  for (const QString &field : fields) {
    qsizetype count = 0;
    if (!ParseCount(field, &count)) return CopyTextParse::Malformed;
    counts.append(count);
  }
  s = s.mid(end + 1);
  const qsizetype textLength = counts.takeFirst();
  if (textLength <= 0 || textLength > s.size()) return CopyTextParse::Malformed;

  QString encoded = s.mid(textLength);
  // The writer's line breaks go first, because the decoder below stops at characters outside
  // base64.
  encoded.remove(u'\r');
  encoded.remove(u'\n');
  qsizetype expected = 0;
  for (qsizetype count : counts) expected += count;
  QByteArray decoded;
  if (!encoded.isEmpty()) {
    for (QChar c : encoded)
      if (c.unicode() > 0x7F) return CopyTextParse::Malformed;
    const auto result64 = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result64) return CopyTextParse::Malformed;
    decoded = result64.decoded;
  }
  // This equality also keeps the slices cut for the files inside decoded.
  if (decoded.size() != expected) return CopyTextParse::Malformed;

  QStringList block = SplitLayoutText(s.left(textLength));
  if (block.isEmpty()) return CopyTextParse::Malformed;
  parsed.handleLine = block.takeFirst();
  parsed.lines = block;
  // The counts belong to the lines the writer counts: a typ of "fim" in any
  // case, as the designer reads a line's kind.
  QStringList names;
  for (const QString &line : parsed.lines)
    if (IsPictureLine(line)) names.append(FindTagValueExact(QStringLiteral("dat"), line));
  // More counts than fim lines would index past names. Fewer are accepted, and the later pictures
  // then come without a file.
  if (counts.size() > names.size()) return CopyTextParse::Malformed;
  qsizetype offset = 0;
  for (qsizetype k = 0; k < counts.size(); ++k) {
    parsed.files.append({names.at(k), decoded.mid(offset, counts.at(k))});
    offset += counts.at(k);
  }
  *result = parsed;
  return CopyTextParse::Ok;
}

QString OffsetPastedLine(const QString &line, int pasteCount) {
  const double d = 2.0 * pasteCount;
  QString out = line;
  for (const char *key : {"lft", "top"}) {
    // A key the line lacks is skipped. With pasteCount 2 an lft of 10 becomes 14, and the other
    // entries stay as they were.
    const qsizetype at = out.indexOf(QLatin1String(key));
    if (at < 0) continue;
    const qsizetype start = at + 3;
    qsizetype end = out.indexOf(u'\t', start);
    if (end < 0) end = out.size();
    const double value = StrToFloatAnySep(out.mid(start, end - start)) + d;
    out = out.left(start) + FormatFixed2(value) + out.mid(end);
  }
  return out;
}
