// The rich text of rtf objects between its stored form (the dat of the
// layout line: font sizes as printed, field names in the tokens) and its
// form in the designer's in-place editor (font sizes enlarged by 1 / 0.945,
// field captions in the tokens), and the selection rule of the editor that
// keeps a data-field token whole.
#pragma once

#include <QString>

class DataFieldList;
class QTextDocument;

// The content of every data-field token {content} of the RTF text turned
// from captions into field names, or back, through the data-field list.
// A token's content may carry "[DB]" (any case) and a format after it: the
// part before the marker is looked up (without regard to case) and the
// marker is written "[DB]". Unknown contents stay, an empty token {} is
// skipped, and a "{" that no "}" follows ends the conversion. The text is
// read into a document and written back as RTF; every replaced content
// keeps the character format of its first character.
void RtfFieldCaptionsToNames(QString &rtf, const DataFieldList &fields);
void RtfFieldNamesToCaptions(QString &rtf, const DataFieldList &fields);

// The stored dat of an rtf object as the editor loads it: "[TAB]", U+00FF
// (line breaks) and "[NULL]" decoded, vertical tabs removed, font sizes
// enlarged and field names turned into captions.
QString RichTextForEditor(const QString &dat, const DataFieldList &fields);
// The editor's RTF as the dat to store: font sizes reduced, captions turned
// into field names, line breaks written as U+00FF, TABs as "[TAB]" and the
// first NUL as "[NULL]".
QString RichTextDatOf(const QString &editorRtf, const DataFieldList &fields);

// True when the stored rich text holds a picture group ("\pict"), which the
// editor cannot show and does not keep.
bool RichTextHasPictures(const QString &dat);

// What a mouse selection in the editor becomes, so that it never cuts a
// data-field token in two. selected is the selected text (one character
// per editor position), start and length the selection.
struct RtfSelectionChange {
  bool tokenAtCaret = false;  // select the token around the caret, if any
  int start = 0;
  int length = 0;
};
RtfSelectionChange ShrinkRtfSelection(const QString &selected, int start, int length);
