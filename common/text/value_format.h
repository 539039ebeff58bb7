// Value formats applied to printed and shown field values, and the
// placeholders of document texts.
//
// A value format, read left to right:
// - an optional case prefix "uc" or "lc" (any case) that upper- or
//   lower-cases the value;
// - then "Date|" and a date picture (or "long" for the locale's long date):
//   the value, a stored ISO date text, written by the picture; "Mmmm", "Mmm",
//   "Dddd", "Ddd" capitalise the month or day name, "MMMM", "MMM", "DDDD",
//   "DDD" upper-case it;
// - or Start,Length with an optional replacement pair Start,Length&Old,New:
//   Start 0 pads or cuts to a fixed width, any other Start cuts a piece
//   (Length 0: to the end); "*" is 0, a negative number counts from the right;
// - or a signed integer alone: a fixed width, a negative one keeping the
//   right end of a longer value;
// - anything else changes nothing more.
// Fixed widths pad on the left with "0" for an integer or empty value, with
// blanks otherwise. A width or length over kMaxFieldWidth counts as
// kMaxFieldWidth.
#pragma once

#include <QString>

// The widest a format makes a field: more than a layout can show. Widths
// and lengths of formats and of "[DB]" markers are held to it.
constexpr int kMaxFieldWidth = 1000;

// Throws ConversionError only for a width-only format whose integer does not
// fit 32 bits.
QString ApplyValueFormat(const QString &format, const QString &value);

// Replaces the placeholders {key}, {key:format}, {key[format} and
// {key[comment]format} by the record's value (GetTagValue) passed through
// ApplyValueFormat. The search starts again at the beginning after every
// replacement, so a value holding a placeholder is expanded in turn; after
// kMaxPlaceholderPasses replacements the rest is left as it stands, so that a
// value naming its own key ends. Everything after an unclosed "{" is dropped.
QString ExpandPlaceholders(const QString &text, const QString &record);
// The same for rich text, with the escaped braces "\{" and "\}" and only the
// "[" form.
QString ExpandRtfPlaceholders(const QString &text, const QString &record);

constexpr int kMaxPlaceholderPasses = 10000;
