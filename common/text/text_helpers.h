// Small text, number and colour helpers. Plain functions without state; none
// changes its arguments. Positions count UTF-16 units from 1.
//
// Three case rules are used across the text routines:
// - full lower/upper-casing: each character mapped on its own by the Unicode
//   case mapping, one character for one (the length never changes);
// - ASCII lower-casing: only A to Z;
// - locale comparison ignoring case (SameTextStr).
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

class QCollator;

// Full lower-casing and upper-casing, one character for one.
QString LowerCaseStr(const QString &s);
QString UpperCaseStr(const QString &s);
// Only A to Z lower-cased.
QString AsciiLowerCaseStr(const QString &s);

// The two whole texts are equal ignoring case.
bool SameTextStr(const QString &a, const QString &b);

// The Swedish collator ignoring case that lists shown to people sort with.
// One per thread.
const QCollator &SwedishCollator();

// s without the blanks and control characters (U+0000 to U+0020) at both ends.
QString TrimBlanks(const QString &s);

// Reads a number typed or stored with either "." or "," as the decimal
// separator. The empty text gives 0; anything else that is not a number
// throws ConversionError.
double StrToFloatAnySep(const QString &s);

// --- Search and cutting ---------------------------------------------------
// "Ignoring case" here is full lower-casing; a missing (or empty) marker
// gives the empty text.

// S in front of / behind the first occurrence of Sub.
QString TextBefore(const QString &sub, const QString &s);
QString TextAfter(const QString &sub, const QString &s);
// S in front of / behind the last occurrence of Sub.
QString TextBeforeLast(const QString &sub, const QString &s);
QString TextAfterLast(const QString &sub, const QString &s);
// TextBefore(EndMark, TextAfter(StartMark, S)).
QString TextBetween(const QString &startMark, const QString &endMark, const QString &s);
// The text between "<Tag>" and the next "</Tag>".
QString GetXmlElementText(const QString &tag, const QString &text);
// Position (from 1) of the last occurrence of Sub, exact case; 0 when none.
int LastPos(const QString &sub, const QString &s);
// Sub occurs in Text, ASCII lower-casing; an empty Sub never occurs.
bool ContainsSubText(const QString &sub, const QString &text);
// S in front of the first blank; all of S when it has none.
QString FirstWord(const QString &s);
// S behind the first blank; the text "-1" when it has none.
QString TextAfterFirstBlank(const QString &s);
// The last N characters; all of S when N >= its length; empty for N <= 0.
QString RightStr(const QString &s, int n);
// The last character; NUL for the empty text.
QChar LastChar(const QString &s);
// The characters in reverse order (a surrogate pair stays one character).
QString ReverseStr(const QString &s);
// S + Suffix when S is non-empty, else empty.
QString AppendIfNonEmpty(const QString &suffix, const QString &s);
// With Quote: S in single quotes with inner quotes doubled; else S. For texts
// that are shown or stored, never for SQL with outside values (those are
// bound parameters).
QString QuotedStrIf(const QString &s, bool quote);
// "&&" becomes "&", every other "&" is removed.
QString StripHotkeyMarks(const QString &caption);

// --- Replacing --------------------------------------------------------------

QString ReplaceChar(QChar oldChar, QChar newChar, const QString &s);
// The first occurrence of Old replaced: exact case / ASCII lower-casing.
// S unchanged when Old is empty or missing.
QString ReplaceFirstStr(const QString &oldText, const QString &newText, const QString &s);
QString ReplaceFirstText(const QString &oldText, const QString &newText, const QString &s);
// Every occurrence replaced left to right; the inserted text is not searched
// again. Exact case / full upper-casing.
QString ReplaceAllStr(const QString &oldText, const QString &newText, const QString &s);
QString ReplaceAllText(const QString &oldText, const QString &newText, const QString &s);
QString TabsToSemicolons(const QString &s);
QString SemicolonsToTabs(const QString &s);
QString SemicolonsToLineBreaks(const QString &s);

// --- Numbers and padding --------------------------------------------------

// Non-empty, digits only, the first character may be "+" or "-" (so "+"
// and "-" alone pass).
bool IsIntegerStr(const QString &s);
// Every character is 0 to 9 (true for the empty text).
bool IsDigitsOnly(const QString &s);
QString KeepDigits(const QString &s);
// Reads an amount such as "1.234,50" or "12 345,00 kr": "******" and the
// empty text give 0; everything but digits, "+", "-", "," and the system
// decimal separator is dropped; what is left must be a number, else
// ConversionError.
double StrToAmount(const QString &s);
// S padded on the left with Pad to Width; with Cut a longer S keeps its
// first Width characters.
QString PadLeftChar(int width, const QString &s, bool cut, QChar pad);
QString IntToStrZeroPad(int width, qint32 value, bool cut);

// --- Colours -----------------------------------------------------------------
// A colour text is RRGGBB (read with an optional leading "$"); a colour
// value holds red in its lowest byte: R + G*256 + B*65536.

// False for the empty text or a length other than six; a pair that is not
// hexadecimal throws ConversionError.
bool ParseHexRgb(const QString &text, quint8 &r, quint8 &g, quint8 &b);
// The colour value, -1 when ParseHexRgb is false.
qint32 HexRgbToColor(const QString &text);
// Upper-case RRGGBB of the three low bytes.
QString ColorToHexRgb(qint32 color);

// --- Code pages --------------------------------------------------------------

// Characters U+0000..U+00FF taken as cp850 (OEM) bytes and decoded; others
// kept.
QString OemToCharStr(const QString &s);
// Each character encoded to cp850 and given back as the character of that
// byte ("?" for characters cp850 lacks).
QString CharToOemStr(const QString &s);
