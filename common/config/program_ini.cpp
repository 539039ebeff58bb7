/*
 * Routes ini reads and writes through one IniFile held in a function-level static. Reads pass
 * through ReadRemembering, which notes the default in a second static list before it looks at the
 * file; WriteIniString compares against that list to choose between deleting and writing.
 * SharedIniScope lets a call use an object that a caller has opened, or open one just for itself.
 * Encrypted values take the same path, with the ciphering done before the write or after the read.
 */
#include "common/config/program_ini.h"

#include <QStringList>
#include <memory>

#include "common/config/ini_file.h"
#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/text_helpers.h"

namespace {

std::unique_ptr<IniFile> &SharedIni() {
  static std::unique_ptr<IniFile> ini;
  return ini;
}

QStringList &RememberedDefaults() {
  static QStringList lines;
  return lines;
}

// The shared object for one call: opens the program's ini file when none is
// open and closes it again at the end.
class SharedIniScope {
 public:
  // The flag must be settled before OpenProgramIni fills the pointer: only the scope that opened
  // the object closes it. A nested scope, or one inside a caller's OpenIniFile, leaves it open.
  SharedIniScope() : autoClose_(!SharedIni()) {
    if (autoClose_) OpenProgramIni();
  }
  ~SharedIniScope() {
    if (autoClose_) CloseIniFile();
  }
  SharedIniScope(const SharedIniScope &) = delete;
  SharedIniScope &operator=(const SharedIniScope &) = delete;

  IniFile &ini() { return *SharedIni(); }

 private:
  bool autoClose_;
};

const QChar kWrapMark(0x00FE);

bool IsWrapped(const QString &value) {
  return value.size() >= 2 && value.at(0) == kWrapMark && value.at(1) == QLatin1Char('"');
}

// Digits after "0x" are read as base 16, so "0x1F" gives 31. Text that does not convert whole,
// such as "12a" or a bare "0x", and numbers outside the range of int give nothing, which the
// callers turn into their default.
std::optional<int> ParseIniInteger(const QString &text) {
  const QString trimmed = TrimBlanks(text);
  bool ok = false;
  int number = 0;
  if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    number = trimmed.mid(2).toInt(&ok, 16);
  else
    number = trimmed.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return number;
}

// The stored text, remembering the default; nothing when the key is missing.
std::optional<QString> ReadRemembering(const QString &section, const QString &key,
                                       const QString &defaultText) {
  // Noted even when the key turns out to exist, since a later write back to the default must find
  // this line.
  RememberedDefaults() << section + key + QLatin1Char('=') + defaultText;
  SharedIniScope scope;
  return scope.ini().ReadValue(section, key);
}

// Logs a write that did not reach the file; never the value, which may be secret.
void LogFailedWrite(const QString &section, const QString &key, const QString &fileName) {
  WriteLogFile(QStringLiteral("Ini-filen \"%1\" kunde inte skrivas: [%2] %3").arg(fileName, section, key),
               false, QStringLiteral("log.txt"));
}

}  // namespace

void OpenProgramIni() {
  if (!SharedIni()) SharedIni() = std::make_unique<IniFile>(GetProgramIniFileName());
}

void OpenIniFile(const QString &fileName) {
  if (!SharedIni()) SharedIni() = std::make_unique<IniFile>(ResolvePathNoCase(fileName));
}

void CloseIniFile() { SharedIni().reset(); }

void ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &oldSep, const QString &newSep, QString &value) {
  value = ReadRemembering(section, key, defaultValue).value_or(defaultValue);
  // The default goes through the replacement too: "a;b" read as a TAB list comes back with a TAB,
  // while the remembered line keeps "a;b".
  if (!oldSep.isEmpty()) value.replace(oldSep, newSep);
}

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &oldSep, const QString &newSep) {
  QString value;
  ReadIniString(section, key, defaultValue, oldSep, newSep, value);
  return value;
}

void ReadIniTabList(const QString &section, const QString &key, const QString &defaultValue, QString &value) {
  ReadIniString(section, key, defaultValue, QStringLiteral(";"), QStringLiteral("\t"), value);
}

QString ReadIniTabList(const QString &section, const QString &key, const QString &defaultValue) {
  QString value;
  ReadIniTabList(section, key, defaultValue, value);
  return value;
}

void ReadIniStringDecoded(const QString &section, const QString &key, const QString &defaultValue,
                          QString &value) {
  QString stored;
  ReadIniString(section, key, defaultValue, QString(), QString(), stored);
  DecodeIniValue(stored, value);
}

int ReadIniInteger(const QString &section, const QString &key, int defaultValue) {
  const auto stored = ReadRemembering(section, key, QString::number(defaultValue));
  if (!stored) return defaultValue;
  return ParseIniInteger(*stored).value_or(defaultValue);
}

bool ReadIniBool(const QString &section, const QString &key, bool defaultValue) {
  const auto stored = ReadRemembering(section, key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
  if (!stored) return defaultValue;
  const auto number = ParseIniInteger(*stored);
  // A stored "0" gives false even when the default is true; a text such as "yes" gives the
  // default.
  return number ? *number != 0 : defaultValue;
}

bool WriteIniString(const QString &section, const QString &key, const QString &value, const QString &oldSep,
                    const QString &newSep) {
  SharedIniScope scope;
  // Built in the same form as in ReadRemembering, from the value before its separators are
  // replaced. A default counts only after a read in this run; until then an equal value is written
  // out.
  const QString line = section + key + QLatin1Char('=') + value;
  const QStringList &defaults = RememberedDefaults();
  const bool isDefault = std::any_of(defaults.begin(), defaults.end(), [&](const QString &remembered) {
    return SameTextStr(remembered, line);
  });
  bool written;
  if (isDefault) {
    written = scope.ini().DeleteKey(section, key);
  } else {
    QString stored = value;
    if (!oldSep.isEmpty()) stored.replace(oldSep, newSep);
    written = scope.ini().WriteValue(section, key, stored);
  }
  if (!written) LogFailedWrite(section, key, scope.ini().FileName());
  return written;
}

bool WriteIniValueEncrypted(const QString &section, const QString &key, const QString &value) {
  if (value.isEmpty()) return WriteIniString(section, key, QString());
  const QString hex =
      EncryptStringToHex(KeyText(QStringLiteral("Value.Key")), KeyText(QStringLiteral("Value.IV")), value);
  // A value that would not read back is not written: "Encrypted.Hex:" alone
  // would silently read as an empty value.
  if (hex.isEmpty()) {
    // Opened only to learn the file name for the log.
    SharedIniScope scope;
    LogFailedWrite(section, key, scope.ini().FileName());
    return false;
  }
  return WriteIniString(section, key, QStringLiteral("Encrypted.Hex:") + hex);
}

QString QuoteIniValue(const QString &value) {
  // Three characters belong to the wrapping, two in front and one behind: for the text " A" the
  // wrapped form has 5 characters, and mid(2, 2) gives back the blank and the A.
  if (IsWrapped(value)) return value.mid(2, value.size() - 3);
  if (value.startsWith(QLatin1Char(' '))) return kWrapMark + QLatin1Char('"') + value + QLatin1Char('"');
  return value;
}

QString UnquoteIniValue(const QString &value) {
  return IsWrapped(value) ? value.mid(2, value.size() - 3) : value;
}
