/*
 * Finds, replaces and colours brace-delimited tokens in rich-text edits. Searching and colouring
 * work on the document's plain text and rely on its indexes being equal to cursor positions.
 * Colours come from a highlighter that belongs to the document and is found again by its object
 * name, so later calls reuse it. FieldTokenColourAt reads back the formats it laid over the text.
 */
#include "common/ui/field_tokens.h"

#include <QColor>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QSyntaxHighlighter>
#include <QVector>

// In "a{bc}d" caret 3 finds "{" at 1 and "}" at 4. Caret 1 lies before the "{" and caret 5 behind
// the "}", so both fail. The outputs are written only on success, and either pointer may be null.
bool FindFieldTokenAround(const QString &text, int caret, int *open, int *close) {
  if (text.isEmpty() || caret <= 0 || caret >= text.size()) return false;
  int start = -1;
  for (int i = caret - 1; i >= 0; --i) {
    if (text.at(i) == QLatin1Char('}')) return false;
    if (text.at(i) == QLatin1Char('{')) {
      start = i;
      break;
    }
  }
  if (start < 0) return false;
  for (int j = caret; j < text.size(); ++j) {
    if (text.at(j) == QLatin1Char('{')) return false;
    if (text.at(j) == QLatin1Char('}')) {
      if (open) *open = start;
      if (close) *close = j;
      return true;
    }
  }
  return false;
}

int FieldTokenSearchCaret(int selectionStart, const QString &selectedText) {
  // With "{name}" selected from 4 the search starts at 5; from 4 it would walk left and miss the
  // "{" at 4 itself.
  if (selectedText.startsWith(QLatin1Char('{')) && !selectedText.mid(1).contains(QLatin1Char('{')))
    return selectionStart + 1;
  return selectionStart;
}

QString FieldTokenText(const QTextEdit *edit) {
  return edit ? edit->document()->toPlainText() : QString();
}

void InsertFieldToken(const QString &token, QTextEdit *edit) {
  if (!edit) return;
  QTextCursor cursor = edit->textCursor();
  int open = 0;
  int close = 0;
  if (FindFieldTokenAround(FieldTokenText(edit), cursor.selectionStart(), &open, &close)) {
    // Selecting the token drops the user's selection, so any part of it outside the token stays in
    // the text. The end is close + 1 to take in the "}".
    cursor.setPosition(open);
    cursor.setPosition(close + 1, QTextCursor::KeepAnchor);
  }
  if (token.isEmpty())
    cursor.removeSelectedText();
  else
    cursor.insertText(QLatin1Char('{') + token + QLatin1Char('}'));
  cursor.clearSelection();
  // textCursor() gave a copy, so the edit's caret moves only when it is set back.
  edit->setTextCursor(cursor);
}

namespace {

// Which characters of text belong to a complete token.
QVector<bool> TokenCharacters(const QString &text) {
  QVector<bool> blue(text.size(), false);
  int start = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('{')) {
      // A second "{" starts over: in "{a{b}" only "{b}", indexes 2 to 4, is marked.
      start = i;
    } else if (text.at(i) == QLatin1Char('}') && start >= 0) {
      for (int k = start; k <= i; ++k) blue[k] = true;
      start = -1;
    }
  }
  return blue;
}

// Colours through the layout's formats, which the document's undo history
// and modified flag know nothing of.
class FieldTokenHighlighter : public QSyntaxHighlighter {
 public:
  explicit FieldTokenHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {
    setObjectName(QStringLiteral("FieldTokenHighlighter"));
  }
  // Colours the whole text again. The document's signals are held back:
  // new colours are no change of the text.
  void Refresh(const QColor &textColour) {
    textColour_ = textColour;
    const bool blocked = document()->blockSignals(true);
    rehighlight();
    document()->blockSignals(blocked);
  }

 protected:
  void highlightBlock(const QString &text) override {
    const int offset = currentBlock().position();
    // Tokens are sought in the whole document, not just this block, so one that spans a line break
    // is coloured in both blocks; offset turns block positions into document positions.
    const QVector<bool> tokens = TokenCharacters(document()->toPlainText());
    QTextCharFormat normal;
    normal.setForeground(textColour_);
    QTextCharFormat token;
    token.setForeground(QColor(0, 0, 255));
    for (int i = 0; i < text.size();) {
      const bool blue = offset + i < tokens.size() && tokens.at(offset + i);
      // Extends the run while the colour stays the same. The character at i always matches itself,
      // so each round moves on by at least one.
      int end = i;
      while (end < text.size() && (offset + end < tokens.size() && tokens.at(offset + end)) == blue) ++end;
      setFormat(i, end - i, blue ? token : normal);
      i = end;
    }
  }

 private:
  QColor textColour_ = QColor(0, 0, 0);
};

// Set while Refresh runs, so a call arriving meanwhile, for whichever edit, returns at once.
bool g_highlighting = false;

}  // namespace

void HighlightFieldTokens(QTextEdit *edit) {
  if (!edit || g_highlighting) return;
  QTextDocument *document = edit->document();
  auto *highlighter = document->findChild<FieldTokenHighlighter *>(QStringLiteral("FieldTokenHighlighter"));
  if (!highlighter) {
    if (document->isEmpty()) return;
    highlighter = new FieldTokenHighlighter(document);
  }
  g_highlighting = true;
  // The whole document is coloured again because a typed brace can change tokens in blocks the
  // highlighter would not revisit by itself.
  highlighter->Refresh(edit->palette().color(QPalette::Text));
  g_highlighting = false;
}

QColor FieldTokenColourAt(const QTextEdit *edit, int position) {
  const QTextBlock block = edit->document()->findBlock(position);
  if (!block.isValid()) return QColor();
  const int inBlock = position - block.position();
  for (const QTextLayout::FormatRange &range : block.layout()->formats())
    if (inBlock >= range.start && inBlock < range.start + range.length) return range.format.foreground().color();
  QTextCursor probe(edit->document());
  // A cursor's charFormat() describes the character before it, hence the step of one.
  probe.setPosition(position + 1);
  return probe.charFormat().foreground().color();
}
