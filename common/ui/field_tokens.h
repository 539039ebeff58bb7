// Data-field tokens in edits: "{" name [format] "}" inside a text. Finding
// the token around the caret, inserting, replacing or deleting it, and
// colouring every token blue.
#pragma once

#include <QColor>
#include <QString>

class QTextEdit;

// The token around a caret position (0-based, the position before the
// character at that index) of text: true with the indexes of its "{" and "}"
// when, walking back from the character before the caret, a "{" comes
// before any "}", and walking forward from the character after it, a "}"
// comes before any "{". No token at position 0 or at the end.
bool FindFieldTokenAround(const QString &text, int caret, int *open, int *close);

// The caret a token search starts from in an edit: the selection's start,
// one further when the selection begins with "{" and holds no other "{" (a
// selected token counts as the caret inside it).
int FieldTokenSearchCaret(int selectionStart, const QString &selectedText);

// The plain text of a rich-text edit with positions equal to its caret
// positions (a line break counts as one character).
QString FieldTokenText(const QTextEdit *edit);

// Replaces the token around the caret (or else the selection, or nothing) by
// "{" + token + "}", or deletes it when token is empty; the caret ends
// behind the new text with no selection.
void InsertFieldToken(const QString &token, QTextEdit *edit);

// Colours every complete token blue (RGB 0, 0, 255) and the rest in the
// edit's text colour. The colours lie over the text as the layout's formats
// (as a syntax highlighter sets them), so caret and selection stay, the
// undo history gains nothing and the document does not count as modified.
// Safe to connect to textChanged.
void HighlightFieldTokens(QTextEdit *edit);
// The colour the character at position shows in.
QColor FieldTokenColourAt(const QTextEdit *edit, int position);
