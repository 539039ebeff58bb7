// Data-field tokens in edits: the token around the caret, inserting,
// replacing and deleting it, and the blue colouring.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "common/ui/field_tokens.h"

namespace {

QColor ColourAt(QTextEdit &edit, int position) { return FieldTokenColourAt(&edit, position); }

QString BlueText(QTextEdit &edit) {
  const QString text = edit.document()->toPlainText();
  QString blue;
  for (int i = 0; i < text.size(); ++i)
    if (text.at(i) != QLatin1Char('\n') && ColourAt(edit, i) == QColor(0, 0, 255)) blue += text.at(i);
  return blue;
}

void PlaceCaret(QTextEdit &edit, int position) {
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(position);
  edit.setTextCursor(cursor);
}

}  // namespace

TEST(fieldtokens, TokenAroundTheCaret) {
  const struct {
    const char *text;
    int caret;
    int open;  // -1: no token
    int close;
  } table[] = {
      {"{a}", 1, 0, 2},         // just after "{"
      {"{a}", 2, 0, 2},         // before "}"
      {"x{a}y", 4, -1, -1},     // just after "}"
      {"{a}", 3, -1, -1},       // at the end
      {"{a}", 0, -1, -1},       // at the start
      {"", 0, -1, -1},          // empty text
      {"}{", 1, -1, -1},        // between the braces the wrong way round
      {"{a{b}", 2, -1, -1},     // a "{" after the caret before any "}"
      {"{a{b}", 4, 2, 4},       // the inner token
      {"{", 1, -1, -1},         // a lone brace
      {"}", 0, -1, -1},         //
      {"a\n{b}", 3, 2, 4},      // beside a line break
      {"{a\nb}", 2, 0, 4},      // a token across a line break is still one
      {"{ab}", 99, -1, -1},     // past the end
      {"{ab}", -5, -1, -1},     // before the start
  };
  for (const auto &row : table) {
    SCOPED_TRACE(row.text);
    SCOPED_TRACE(row.caret);
    int open = -1;
    int close = -1;
    const bool found = FindFieldTokenAround(QString::fromUtf8(row.text), row.caret, &open, &close);
    EXPECT_EQ(found, row.open >= 0);
    if (found) {
      EXPECT_EQ(open, row.open);
      EXPECT_EQ(close, row.close);
    }
  }
  // A selected token counts as the caret inside it.
  EXPECT_EQ(FieldTokenSearchCaret(4, QStringLiteral("{Namn}")), 5);
  EXPECT_EQ(FieldTokenSearchCaret(4, QStringLiteral("{a}{b}")), 4);
  EXPECT_EQ(FieldTokenSearchCaret(4, QStringLiteral("Namn")), 4);
}

TEST(fieldtokens, InsertReplaceAndDeleteInTheirOwnPlace) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("rad 1 {Namn}\n{Ort[DB]} slut"));
  PlaceCaret(edit, 16);  // inside {Ort[DB]} on the second line
  InsertFieldToken(QStringLiteral("Postort[DB]uc"), &edit);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("rad 1 {Namn}\n{Postort[DB]uc} slut"));
  EXPECT_EQ(edit.textCursor().position(), 28);
  EXPECT_FALSE(edit.textCursor().hasSelection());
  HighlightFieldTokens(&edit);
  EXPECT_EQ(BlueText(edit), QStringLiteral("{Namn}{Postort[DB]uc}"));

  // Without a token at the caret: the selection is replaced, or the token inserted.
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  InsertFieldToken(QStringLiteral("Rad"), &edit);
  EXPECT_TRUE(edit.toPlainText().startsWith(QStringLiteral("{Rad} 1 {Namn}")));

  // An empty token deletes the token around the caret from "{" to "}".
  PlaceCaret(edit, 10);
  InsertFieldToken(QString(), &edit);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("{Rad} 1 \n{Postort[DB]uc} slut"));
  EXPECT_EQ(edit.textCursor().position(), 8);
}

TEST(fieldtokens, HighlightColoursCompleteTokensOnlyAndLeavesHistoryAlone) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("a}{b{c}d{"));
  ASSERT_EQ(edit.document()->availableUndoSteps(), 0);
  QTextCursor selection = edit.textCursor();
  selection.setPosition(1);
  selection.setPosition(4, QTextCursor::KeepAnchor);
  edit.setTextCursor(selection);
  HighlightFieldTokens(&edit);
  EXPECT_EQ(BlueText(edit), QStringLiteral("{c}"));
  EXPECT_EQ(ColourAt(edit, 0), edit.palette().color(QPalette::Text));
  EXPECT_EQ(edit.document()->availableUndoSteps(), 0);
  EXPECT_FALSE(edit.document()->isModified());
  EXPECT_EQ(edit.textCursor().anchor(), 1);
  EXPECT_EQ(edit.textCursor().position(), 4);

  // Typed text, coloured on every change: the undo steps stay the typing's.
  QObject::connect(&edit, &QTextEdit::textChanged, &edit, [&edit] { HighlightFieldTokens(&edit); });
  edit.setPlainText(QString());
  edit.show();
  QTest::keyClicks(&edit, QStringLiteral("Namn {Fnamn} "));
  QCoreApplication::processEvents();
  EXPECT_EQ(BlueText(edit), QStringLiteral("{Fnamn}"));
  const int steps = edit.document()->availableUndoSteps();
  EXPECT_GT(steps, 0);
  HighlightFieldTokens(&edit);
  EXPECT_EQ(edit.document()->availableUndoSteps(), steps);
  edit.document()->setModified(false);
  PlaceCaret(edit, 7);
  QTest::keyClicks(&edit, QStringLiteral("}"));  // now "{F}namn}": the first "}" closes it
  QCoreApplication::processEvents();
  EXPECT_EQ(BlueText(edit), QStringLiteral("{F}"));
  EXPECT_TRUE(edit.document()->isModified());
  edit.undo();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("Namn {Fnamn} "));
  EXPECT_EQ(BlueText(edit), QStringLiteral("{Fnamn}"));

  QTextEdit empty;
  HighlightFieldTokens(&empty);  // nothing to do
  HighlightFieldTokens(nullptr);
  EXPECT_TRUE(empty.toPlainText().isEmpty());
}
