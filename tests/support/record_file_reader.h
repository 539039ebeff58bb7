// Reads the program's enciphered files back as their receivers do: a CBC
// stream deciphered with our Blowfish, and the parts of a record file (the
// card order file).
#pragma once

#include <QByteArray>
#include <QString>

// Deciphers a CBC stream with our cipher (checked against the published vectors).
QByteArray Decipher(const QString &keyText, const QString &ivText, const QByteArray &bytes);

// The parts of a record file as the card producer reads them.
struct RecordFile {
  int versionLength = -1;
  QByteArray versionText;
  QByteArray checkBlock;
  QByteArray plain;  // header, 0xFE, records and the zero padding
};

RecordFile ParseRecordFile(const QString &path, const QString &keyText, const QString &ivText);
