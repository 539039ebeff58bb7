/*
 * Builds the single values that go into layout lines, mostly from key texts or captions. Field
 * captions become field names and mixed texts go through EncodeSpecialText, while line breaks are
 * replaced by a marker because a line of the layout cannot hold them. The functions keep no state
 * and return new strings.
 */
#include "designer/core/line_values.h"

#include <QFont>

#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/special_text.h"
#include "designer/core/units.h"

QString LineBreaksToMarker(const QString &text) {
  QString out = text;
  // The pair must go first, or one CR LF would become two markers.
  out.replace(QStringLiteral("\r\n"), QString(QChar(kLineBreakMarker)));
  out.replace(u'\r', QChar(kLineBreakMarker));
  out.replace(u'\n', QChar(kLineBreakMarker));
  return out;
}

FontSizePair FontSizePairOf(const QString &keyText) {
  FontSizePair pair;
  const QString fsp = FindTagValueExact(QStringLiteral("fsp"), keyText);
  // A point size wins over fsz and is kept as written; 12 points make 12 * 25,4 / 72, about 4,23
  // mm.
  if (!fsp.isEmpty()) {
    pair.fsz = TextPointsToMM(StrToFloatAnySep(fsp));
    pair.fsp = fsp;
    return pair;
  }
  pair.fsz = FindTagValueExact(QStringLiteral("fsz"), keyText);
  pair.fsp = TextMMToPoints(StrToFloatAnySep(pair.fsz));
  return pair;
}

QString FontStyleCode(const QFont &font) {
  if (font.underline() || font.strikeOut()) return QStringLiteral("0");
  const int code = (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
  return QString::number(code);
}

TextLineDat TextDatOf(int kind, const QString &caption, const DataFieldList &fields) {
  QString s = caption;
  s.replace(u'\t', u' ');
  TextLineDat out{QStringLiteral("ftx"), QString()};
  // A data text holds just one field, so its whole caption is looked up and no line breaks are
  // converted.
  if (kind == 102) {
    out.typ = QStringLiteral("dtx");
    out.dat = FieldCaptionToName(s, fields);
    return out;
  }
  if (kind == 107) {
    // True for one token alone, such as "{[Namn]}", which is then written as a data text.
    // "{[Namn]} AB" or two tokens fail the test and are encoded as mixed text, still "ftx". The
    // length test comes first so that the index size - 2 is valid.
    const bool singleToken = s.size() >= 3 && s.startsWith(u'{') && s.endsWith(u'}') &&
                             s.indexOf(u'{', 1) < 0 && s.at(s.size() - 2) == u']';
    if (singleToken) {
      out.typ = QStringLiteral("dtx");
      s = FieldCaptionToName(s.mid(1, s.size() - 2), fields);
    } else if (s.contains(u'{')) {
      s = EncodeSpecialText(s, fields);
    }
  }
  out.dat = LineBreaksToMarker(s);
  return out;
}

QString DataPictureDat(const QString &keyDat, const DataFieldList &fields) {
  const QString &s = keyDat;
  if (s.startsWith(u'{') && s.endsWith(u'}') && s.indexOf(u'{', 1) < 0)
    return FieldCaptionToName(s.mid(1, s.size() - 2), fields);
  if (s.isEmpty()) return QString();
  return EncodeSpecialText(s, fields);
}

QString SetLineDat(const QString &line, const QString &value) {
  if (value.isEmpty()) return line;
  // A leading TAB lets one search find dat at the start of the line as well as after another
  // entry.
  const QString tabbed = line.startsWith(u'\t') ? line : u'\t' + line;
  const qsizetype at = tabbed.indexOf(QStringLiteral("\tdat"));
  // The new entry is added without a TAB before it, so the line must already end with one.
  if (at < 0) return line + QStringLiteral("dat") + value + u'\t';
  const qsizetype offset = line.startsWith(u'\t') ? 0 : 1;  // the added TAB
  // Skips the TAB and the three letters of the key. In "typftx\tdatABC\t" the match is at 7 in the
  // tabbed text, so the value starts at 7 - 1 + 1 + 3 = 10 in the line.
  const qsizetype start = at - offset + 1 + 3;
  qsizetype end = line.indexOf(u'\t', start);
  if (end < 0) end = line.size();
  return line.left(start) + value + line.mid(end);
}

QString BarcodePictureDat(const QString &keyDat, const DataFieldList &fields) {
  // Markers are set before encoding here, whereas TextDatOf sets them afterwards.
  return EncodeSpecialText(LineBreaksToMarker(keyDat), fields);
}
