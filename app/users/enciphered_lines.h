// The user list and the rights file as lines: an enciphered text file whose
// key and IV texts are the key file's "<keyName>.Key" and "<keyName>.IV".
#pragma once

#include <QString>
#include <QStringList>

// The file's lines as a string list reads them: CR LF, CR or LF end a line,
// and a break at the very end opens no further line. Throws FileError when
// the key file lacks the texts or the file cannot be read.
QStringList LoadEncipheredLines(const QString &keyName, const QString &fileName);

// Writes every line followed by CR LF. False, with the old file whole, when a
// line holds a character above U+00FF or the write fails. Throws FileError
// when the key file lacks the texts.
bool SaveEncipheredLines(const QString &keyName, const QString &fileName, const QStringList &lines);
