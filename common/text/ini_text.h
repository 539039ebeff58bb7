// Ini-shaped text held as a string list: "[Name]" header lines, each followed
// by key=value lines up to the next line that begins with "[". The list keeps
// its own order, comments and spelling. Section names and keys compare with
// SameTextStr; the key of a line is its text in front of the first "=" (a
// line without "=" has no key).
#pragma once

#include <QString>
#include <QStringList>

// Some line equals "[" + Section + "]" (not trimmed).
bool HasIniTextSection(const QString &section, const QStringList &lines);

// Writes Key=Value into the section: rewrites the first line with that key
// (its key spelling kept), or inserts the line at the end of the section, or
// adds the section (after an empty line when the list ends with a non-empty
// one) at the end. Returns the index of the written line.
int SetIniTextValue(const QString &section, const QString &key, const QString &value, QStringList &lines);

// The lines of the section, joined by CR LF: the section starts at the first
// line that, trimmed of blanks, equals "[" + Section + "]". WithHeader puts
// that line (as it stands) first; empty lines are left out unless KeepEmpty,
// and never lead the result. A missing section gives the empty text.
QString GetIniTextSection(const QString &section, const QStringList &lines, bool withHeader, bool keepEmpty);

// The list holds a line equal to Text.
bool StringsContain(const QString &text, const QStringList &lines,
                    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive);

// The value of the first line Name=value, the empty text when none.
QString GetStringsValue(const QString &name, const QStringList &lines,
                        Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive);
