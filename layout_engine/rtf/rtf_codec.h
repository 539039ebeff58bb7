// Reading and writing rich text in RTF, the subset a rich-edit control
// writes: font and colour tables, character runs (font, size, bold, italic,
// underline, strike, colour), paragraph alignment, indents, spacing, line
// spacing and tab stops, code page 1252 escapes and \u characters.
//
// The document's lengths (indents, spacing, tab stops, exact line heights)
// are in pixels of 96 per inch: one pixel is 15 twips. RenderRichText lays a
// document out in those units and scales it to the device.
#pragma once

#include <QString>

class QTextDocument;

// Twips per document pixel.
constexpr double kTwipsPerDocPixel = 15.0;

// Replaces the document's content by the rich text. Anything past the
// outermost group, past a NUL or past the end of a truncated text is
// ignored; unknown control words are skipped. Never throws.
void ReadRtf(const QString &rtf, QTextDocument &document);

// The document as RTF in the rich-edit style: every paragraph ends in \par,
// braces and backslashes are escaped, characters of code page 1252 are
// written as \'hh and all others as \uN?.
QString WriteRtf(const QTextDocument &document);
