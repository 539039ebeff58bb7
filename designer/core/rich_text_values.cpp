/*
 * Moves rich text between storage and editor in two opposite runs. Loading decodes the bracketed
 * markers on the raw string, then enlarges the fonts and turns field names into captions; saving
 * reduces the fonts, turns captions back and encodes the markers last. Both share one token
 * converter, which reads the RTF into a document, edits the tokens there and writes the whole text
 * out again. No state is kept between calls.
 */
#include "designer/core/rich_text_values.h"

#include <QTextCursor>
#include <QTextDocument>

#include "designer/core/line_values.h"
#include "designer/core/special_text.h"
#include "layout_engine/rtf/rich_text.h"

namespace {

const QString kMarker = QStringLiteral("[DB]");

// One token's content with the part before "[DB]" looked up; the marker is
// written in upper case and the rest after it kept.
QString ConvertTokenContent(const QString &content, const DataFieldList &fields, bool toNames) {
  // Content "price[db]0.00" splits into head "price" and suffix "[DB]0.00"; without a marker the
  // head is everything. A failed or empty lookup leaves the head as it was.
  QString head = content;
  QString suffix;
  const qsizetype at = content.indexOf(kMarker, 0, Qt::CaseInsensitive);
  if (at >= 0) {
    head = content.left(at);
    suffix = kMarker + content.mid(at + kMarker.size());
  }
  if (!head.isEmpty()) {
    if (toNames) {
      const QString name = fields.nameOf(head);
      if (!name.isEmpty()) head = name;
    } else {
      QString caption;
      if (fields.captionOf(head, &caption) && !caption.isEmpty()) head = caption;
    }
  }
  return head + suffix;
}

void ConvertFieldTokens(QString &rtf, const DataFieldList &fields, bool toNames) {
  QTextDocument document;
  LoadRichText(document, rtf);
  // One character per cursor position: a paragraph or line break counts one.
  QString text = document.toPlainText();
  qsizetype open = text.indexOf(u'{');
  while (open >= 0) {
    const qsizetype close = text.indexOf(u'}', open + 1);
    if (close < 0) break;
    const qsizetype first = open + 1;
    const QString content = text.mid(first, close - first);
    const QString converted = ConvertTokenContent(content, fields, toNames);
    // Unchanged content is left alone and so keeps mixed formatting, which a replacement would
    // flatten to one format.
    if (!content.isEmpty() && converted != content) {
      QTextCursor cursor(&document);
      cursor.setPosition(first);
      // charFormat() reads the character before the cursor, so the cursor must stand one past the
      // first content character; at first it would read the brace.
      cursor.setPosition(first + 1, QTextCursor::KeepAnchor);
      const QTextCharFormat format = cursor.charFormat();
      cursor.setPosition(first);
      cursor.setPosition(close, QTextCursor::KeepAnchor);
      cursor.insertText(converted, format);
      // The same edit in the plain copy keeps its indices equal to document positions for the
      // tokens that follow.
      text.replace(first, content.size(), converted);
    }
    // The search resumes after the new content, so a brace inside an inserted caption is not taken
    // for a token.
    open = text.indexOf(u'{', first + converted.size());
  }
  rtf = GetRichText(document);
}

}  // namespace

void RtfFieldCaptionsToNames(QString &rtf, const DataFieldList &fields) { ConvertFieldTokens(rtf, fields, true); }

void RtfFieldNamesToCaptions(QString &rtf, const DataFieldList &fields) { ConvertFieldTokens(rtf, fields, false); }

QString RichTextForEditor(const QString &dat, const DataFieldList &fields) {
  QString text = dat;
  text.replace(QLatin1String("[TAB]"), QLatin1String("\t"));
  text.replace(QChar(kLineBreakMarker), QLatin1Char('\r'));
  text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
  text.remove(QChar(11));
  text.replace(QLatin1String("[NULL]"), QString(QChar(0)));
  EnlargeRtfFontSizes(text);
  RtfFieldNamesToCaptions(text, fields);
  return text;
}

QString RichTextDatOf(const QString &editorRtf, const DataFieldList &fields) {
  QString text = editorRtf;
  ReduceRtfFontSizes(text);
  RtfFieldCaptionsToNames(text, fields);
  // Line breaks and tabs are encoded after the token conversion, because that step writes the RTF
  // anew.
  text = LineBreaksToMarker(text);
  text.replace(QLatin1Char('\t'), QLatin1String("[TAB]"));
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.replace(nul, 1, QLatin1String("[NULL]"));
  return text;
}

bool RichTextHasPictures(const QString &dat) { return dat.contains(QLatin1String("\\pict")); }

RtfSelectionChange ShrinkRtfSelection(const QString &selected, int start, int length) {
  // Positions are 1-based within the selected text; 0 means none.
  int depth = 0;
  int firstOpen = 0;
  int lastOpen = 0;
  int firstClose = 0;
  int lastClose = 0;
  for (int i = 1; i <= selected.size(); ++i) {
    const QChar c = selected.at(i - 1);
    if (c == u'{') {
      ++depth;
      if (firstOpen == 0) firstOpen = i;
      lastOpen = i;
    } else if (c == u'}') {
      --depth;
      if (firstClose == 0) firstClose = i;
      lastClose = i;
    }
  }
  RtfSelectionChange change;
  change.start = start;
  change.length = length;
  const bool noBrace = firstOpen == 0 && firstClose == 0;
  // Balanced tokens, as in "a {b} c", match no branch below and leave the selection as given.
  if ((depth == 1 && selected.startsWith(u'{')) || noBrace) {
    change.tokenAtCaret = true;
  } else if (depth == 0 && firstClose < firstOpen) {
    // "ab} {cd": only the part between the cut tokens.
    change.start = start + firstClose;
    // In "ab} {cd" the close is at 3 and the open at 5, so the start moves by 3 and the length is
    // 1.
    change.length = lastOpen - firstClose - 1;
  } else if (depth > 0) {
    // A token opened but not closed: the selection ends before it.
    change.length = lastOpen - 1;
  } else if (depth < 0) {
    // A token closed that began before the selection: it starts after it.
    change.start = start + lastClose;
    change.length = int(selected.size()) - lastClose;
  }
  return change;
}
