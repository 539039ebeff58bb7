// The program's ini file (GetProgramIniFileName) and the one shared ini
// object through which most ini reads and writes go.
//
// A read or write that finds no open object opens the program's ini file,
// does its work and closes it again. A caller with many values, or with
// another ini file, opens first and calls CloseIniFile at the end.
//
// Every read remembers Section + Key + "=" + Default for the run; a later
// write of a value equal to such a line (ignoring case) deletes the key
// instead, so the file holds only values that differ from their defaults.
// Main thread only.
#pragma once

#include <QString>

// Opens the program's ini file, or the named one, as the shared object when
// none is open; otherwise the open one stays.
void OpenProgramIni();
void OpenIniFile(const QString &fileName);
// Frees the shared object (writes are already in the file).
void CloseIniFile();

// Value := the stored text, or Default when the key is missing; then every
// OldSep (when not empty) is replaced by NewSep.
void ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &oldSep, const QString &newSep, QString &value);
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue = QString(),
                      const QString &oldSep = QString(), const QString &newSep = QString());

// A list stored with ";" returned with TABs.
void ReadIniTabList(const QString &section, const QString &key, const QString &defaultValue, QString &value);
QString ReadIniTabList(const QString &section, const QString &key, const QString &defaultValue = QString());

// ReadIniString, with an "Encrypted.Hex:" value deciphered (DecodeIniValue).
void ReadIniStringDecoded(const QString &section, const QString &key, const QString &defaultValue,
                          QString &value);

// Decimal or "0x" hexadecimal; Default when missing or not a number.
int ReadIniInteger(const QString &section, const QString &key, int defaultValue);
// True for a non-zero integer; Default when missing or not a number.
bool ReadIniBool(const QString &section, const QString &key, bool defaultValue);

// Writes Value (its OldSep replaced by NewSep), or deletes the key when
// Section + Key + "=" + Value equals a remembered default. False when the
// file could not be written; the failure is also logged to "log.txt".
bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &oldSep = QString(), const QString &newSep = QString());

// An empty value is written empty; any other as "Encrypted.Hex:" and its
// cipher text (the key file's "Value.Key" and "Value.IV"). A value that
// cannot be enciphered (see EncryptStringToHex) is not written: false.
bool WriteIniValueEncrypted(const QString &section, const QString &key, const QString &value);

// The wrapped form U+00FE, '"', value, '"' keeps leading blanks through the
// trimming of reads. QuoteIniValue unwraps a wrapped value and wraps one
// that begins with a blank; UnquoteIniValue only unwraps.
QString QuoteIniValue(const QString &value);
QString UnquoteIniValue(const QString &value);
