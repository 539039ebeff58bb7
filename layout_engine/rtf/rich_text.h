// Rich-text values of layouts and print variables, loaded into and saved
// from a QTextDocument through the RTF codec.
#pragma once

#include <QString>

class QTextDocument;

// Loads a stored rich-text value: "[TAB]" becomes a TAB, U+00FF a CR, CR LF
// a CR and "[NULL]" a NUL, at which the text ends. A text that does not
// begin with "{\rtf" is loaded as plain text.
void LoadRichText(QTextDocument &document, const QString &text);

// The document as RTF.
QString GetRichText(const QTextDocument &document);

// Enlarges every font size written "\fsN " by the factor 1 / 0.945, the
// ratio of a 4 px/mm bitmap's 101.6 dpi to the 96 dpi the text is laid out
// at. Only a number that runs from "\fs" up to the next space counts.
void EnlargeRtfFontSizes(QString &rtf);
// The reverse: every such size multiplied by 0.945. Reducing what was
// enlarged gives the sizes back for every size up to 400.
void ReduceRtfFontSizes(QString &rtf);

// GetRichText, EnlargeRtfFontSizes and LoadRichText of the result.
void ScaleRichTextFonts(QTextDocument &document);
