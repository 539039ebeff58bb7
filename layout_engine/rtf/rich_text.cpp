#include "layout_engine/rtf/rich_text.h"

#include <QTextDocument>

#include "common/text/rounding.h"
#include "layout_engine/rtf/rtf_codec.h"

namespace {

// A whole optionally signed decimal integer of at most nine digits.
bool ParseSize(const QString &text, int &value) {
  qsizetype i = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
  if (i >= text.size() || text.size() - i > 9) return false;
  int result = 0;
  for (qsizetype k = i; k < text.size(); ++k) {
    const QChar c = text.at(k);
    if (c < u'0' || c > u'9') return false;
    result = result * 10 + (c.unicode() - u'0');
  }
  value = text.startsWith(u'-') ? -result : result;
  return true;
}

// Rewrites every font size written "\fsN " as round(N / 0.945) (enlarge)
// or round(N * 0.945), halves to even. Only a number that runs from "\fs"
// up to the next space counts; 0 and anything that is no number stay as
// they are.
void ScaleRtfFontSizes(QString &rtf, bool enlarge) {
  const QLatin1String marker("\\fs");
  qsizetype at = rtf.indexOf(marker);
  while (at >= 0) {
    const qsizetype start = at + marker.size();
    const qsizetype space = rtf.indexOf(u' ', start);
    const qsizetype length = space < 0 ? 0 : space - start;
    int size = 0;
    if (!ParseSize(rtf.mid(start, length), size)) size = 0;
    qsizetype next = start + length;
    if (size != 0) {
      const QString scaled = QString::number(RoundHalfEven(enlarge ? size / 0.945 : size * 0.945));
      rtf.replace(start, length, scaled);
      next = start + scaled.size();
    }
    at = rtf.indexOf(marker, next);
  }
}

}  // namespace

void LoadRichText(QTextDocument &document, const QString &text) {
  QString value = text;
  value.replace(QLatin1String("[TAB]"), QLatin1String("\t"));
  value.replace(QChar(0x00FF), QLatin1Char('\r'));
  value.replace(QLatin1String("\r\n"), QLatin1String("\r"));
  value.replace(QLatin1String("[NULL]"), QString(QChar(0)));
  if (value.startsWith(QLatin1String("{\\rtf"))) {
    ReadRtf(value, document);
    return;
  }
  const qsizetype end = value.indexOf(QChar(0));
  if (end >= 0) value.truncate(end);
  value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  document.setPlainText(value);
}

QString GetRichText(const QTextDocument &document) { return WriteRtf(document); }

void EnlargeRtfFontSizes(QString &rtf) { ScaleRtfFontSizes(rtf, true); }

void ReduceRtfFontSizes(QString &rtf) { ScaleRtfFontSizes(rtf, false); }

void ScaleRichTextFonts(QTextDocument &document) {
  QString rtf = GetRichText(document);
  EnlargeRtfFontSizes(rtf);
  LoadRichText(document, rtf);
}
