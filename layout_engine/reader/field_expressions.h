// What a text, record-image or barcode object prints: its field reference
// with "[DB]" marker and value format, memo texts of numbered variables,
// special texts ("!!special:" tokens) and the functions function_if and
// function_mod10.
#pragma once

#include <QList>
#include <QString>

#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/print_variables.h"

// One line that a text object draws; LineNumber counts line boxes from the
// object's own box (memo lines keep their number when a line is empty).
struct DrawnTextLine {
  int LineNumber = 0;
  QString Text;

  bool operator==(const DrawnTextLine &other) const {
    return LineNumber == other.LineNumber && Text == other.Text;
  }
};

// The lines a fixed ("ftx") or data ("dtx") text object draws in the mode:
// its value, then the special text (outside LayoutPicture), then
// function_mod10. An empty value draws nothing.
QList<DrawnTextLine> TextObjectValue(const QString &line, PrintAtMode mode);
// The same with the values given instead of the engine's lists (so below).
QList<DrawnTextLine> TextObjectValue(const QString &line, PrintAtMode mode, const FieldValues &values);

// True for a data text whose field is a memo ("memokd..." or "memopd..."),
// whose lines TextObjectValue numbers (outside LayoutPicture).
bool IsMemoReference(const QString &line, PrintAtMode mode);

// The text a fixed or data text line prints, before special texts and
// function_mod10; a memo gives its lines joined by CR LF.
QString GetRecordText(const QString &line);
QString GetRecordText(const QString &line, const FieldValues &values);

// The non-empty memo values prefix1 .. prefix256, up to "***", joined by CR LF.
QString CollectMemoLines(const QString &prefix);

// The literal and field tokens of a "!!special:" text joined, then
// function_if evaluated.
QString ExpandSpecialText(const QString &text);
QString ExpandSpecialText(const QString &text, const FieldValues &values);

// The first function_if(A=B then X else Y) of the text replaced by X when A
// equals B ignoring case, else by Y. A call without ")" stays as written.
QString EvalFunctionIf(const QString &text);

// The first function_mod10(digits) replaced by the Luhn check digit of the
// digits, function_mod10(+=digits) by the digits and their check digit; a
// non-numeric argument by nothing. A call without ")" stays as written.
QString EvalFunctionMod10(const QString &text);

// The value of a record image ("pho" with knd DB), cut or zero-padded to the
// width after "[DB]". A card value (CardValueNames) that would steer the
// path out of its folder ("/", "\", "..", a drive letter) gives an empty
// value and a log line naming the field.
QString RecordImageValue(const QString &line, PrintAtMode mode);
QString RecordImageValue(const QString &line, PrintAtMode mode, const FieldValues &values);

// False for a value holding "/", "\", ".." or a drive letter ("C:").
bool IsPlainPathValue(const QString &value);
// False, with the log line naming the field, when the print variable Name
// is a card value and Value is no plain path part.
bool CardPathValueAllowed(const QString &name, const QString &value);
bool CardPathValueAllowed(const QString &name, const QString &value, const FieldValues &values);

// The value of a barcode ("bam"): its test data in LayoutPicture mode, else
// the special text or the field's value; empty for an unknown field.
QString BarcodeValue(const QString &line, PrintAtMode mode);
QString BarcodeValue(const QString &line, PrintAtMode mode, const FieldValues &values);
