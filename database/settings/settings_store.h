// The settings store: values that belong to the card office rather than to
// one installation, kept as rows (settingID, Workstation, Section, Name,
// Value) of the register's table "Settings", so that every workstation sees
// them. Per-workstation values carry the computer name (GetComputerNameStr)
// as Workstation; system-wide values an empty Workstation and Section. The
// older table "System" (Name, Value) keeps the system values until the main
// window turns on the redirect.
//
// Rows are found by Workstation, Section and Name compared as whole texts
// without regard to case (Unicode case, no wildcards; NULL counts as the
// empty text); of several such rows the one with the lowest settingID is
// used. A value counts when its row exists and its Value is not NULL; without
// the cache an empty Value counts as no value too.
//
// Without a connection, reads give their defaults and writes give false,
// silently. Reads never show anything and give the default on any error.
// A write that fails gives false after a message: with the cache open the
// box "fel", without it the first database error's number, a TAB and its
// description. Writes post keyed by settingID alone: of two workstations
// writing one value, the last one wins.
//
// Main thread only.
#pragma once

#include <QString>
#include <QVariant>

class DbConnection;

// Stores the register's connection (nullptr disconnects) and closes the
// cache of an earlier one; true when the connection is open. The caller
// disconnects before it frees the connection.
bool SetSettingsConnection(DbConnection *connection);

// On: system values live in "Settings" rows with an empty Workstation and
// Section. Off (at start): they live in "System". There is no fallback from
// one table to the other.
void SetSettingsRedirect(bool on);
bool SettingsRedirect();

// The cache: the whole "Settings" table read into one record set, held
// between these two calls; reads and writes go through it while it is open
// and writes post through it at once. Rows that other workstations write
// after the open are seen after the next open. Errors give false.
bool OpenSettingsCache();
bool CloseSettingsCache();
bool SettingsCacheOpen();

// Per-workstation values.
//
// The value converted to a Boolean: a number is true when not zero, "True"
// and "False" (any case) are accepted; any other stored text throws
// ConversionError.
bool ReadSettingBool(const QString &section, const QString &name, bool defaultValue);
// The value, or the empty text.
QVariant ReadSettingVar(const QString &section, const QString &name);
QVariant ReadSettingVarDef(const QString &section, const QString &name, const QVariant &defaultValue);
QString ReadSettingStr(const QString &section, const QString &name, const QString &defaultValue);
// A TAB list, stored with ";" in place of every TAB; the value (or the
// default) with every ";" turned into a TAB.
QString ReadSettingList(const QString &section, const QString &name, const QVariant &defaultValue);

// Stores 1 or 0.
bool WriteSettingBool(const QString &section, const QString &name, bool value);
bool WriteSettingList(const QString &section, const QString &name, const QString &value);
// Stores the value's text; a value equal to the stored text changes nothing.
bool WriteSettingVar(const QString &section, const QString &name, const QVariant &value);

// System values.
QVariant ReadSystemVar(const QString &name);
QVariant ReadSystemVarDef(const QString &name, const QVariant &defaultValue);
// The value as text; an "Encrypted.Hex:" value deciphered with the key file's
// "Value.Key" and "Value.IV" (a pair that is not hexadecimal throws
// ConversionError).
QString ReadSystemStrDecoded(const QString &name);
bool WriteSystemVar(const QString &name, const QVariant &value);
