// Enciphered text files, enciphered record files (card order files) and
// enciphered values ("Encrypted.Hex:" followed by hexadecimal cipher text).
// All are Blowfish in CBC mode from a key text and an initialisation-vector
// text. Every character is stored as one byte, its low 8 bits; on reading,
// the bytes 0 to 8 are dropped (the zero padding among them).
#pragma once

#include <QString>

class QImage;

// Enciphers the text and writes it over the file. False, with the old file
// left whole, when the text holds a character above U+00FF (it could not be
// stored) or when anything else fails.
bool SaveEncryptedTextFile(const QString &keyText, const QString &ivText, const QString &fileName,
                           const QString &text);

// The deciphered text of the file, read past a version header (a length byte
// and a text holding "version") when there is one. Throws FileError when the
// file is missing or cannot be read. A wrong key gives unreadable text.
QString LoadEncryptedTextFile(const QString &keyText, const QString &ivText, const QString &fileName);

// The cipher text in upper-case hexadecimal; the empty text when the value
// would not read back unchanged (characters above U+00FF or below U+0009,
// the marks "{cr}" and "{lf}") or when anything fails.
QString EncryptStringToHex(const QString &keyText, const QString &ivText, const QString &text);

// The deciphered value of a hexadecimal text; an odd last character is
// ignored, "{cr}" and "{lf}" become CR and LF. Throws ConversionError for a
// pair that is not hexadecimal.
QString DecryptHexString(const QString &keyText, const QString &ivText, const QString &hex);

// result := the deciphered value when value is "Encrypted.Hex:" (any case)
// followed by hexadecimal text, enciphered with the key file's "Value.Key"
// and "Value.IV"; otherwise value unchanged. Throws ConversionError as
// DecryptHexString does.
void DecodeIniValue(const QString &value, QString &result);

// The record file: one at a time, main thread only.
//
// Prepares the next record files: the check text, the initialisation-vector
// text (check text + the key file's "OrderFile.IVSuffix") and the key text.
// A non-empty version text replaces the kept one; one that does not hold
// "version" gets "File Version 3.0" appended.
void InitEncryptedRecordFile(const QString &checkText, const QString &versionText, const QString &keyText);

// The check text last set by InitEncryptedRecordFile.
QString EncryptedRecordCheckText();

// Starts a new, empty record stream.
void BeginRecordStream();

// Appends the picture as a JPEG record (name, TAB, byte count padded to 10
// digits, TAB, the bytes) at the quality (clamped to 1..100). A null picture
// adds the record "empty\t0000000000\t" when writePlaceholder is true, else
// nothing. Throws FileError, adding nothing, when the name and size text
// would pass 4096 bytes.
void AddJpegRecord(const QString &name, const QImage &graphic, int quality, bool writePlaceholder);

// Writes the record file: the version header, the enciphered check block,
// then the enciphered header text (Windows-1252), the byte 0xFE and the
// records; the record stream is freed. The file's folder is made when
// missing. Throws FileError, writing nothing, when the header text and its
// 0xFE pass 4096 bytes, and when the folder or the file cannot be written.
bool SaveRecordStreamFile(const QString &headerText, const QString &fileName);
