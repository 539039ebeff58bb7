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
