// The program's settings in the settings store, read once at start into one
// value object and partly written back when the main window closes.
//
// The table of settings is data: every key in the order it is read, its
// store (this workstation's row, or a system value shared by every
// workstation), its type, its default and, for some, a chain of further
// sources tried while the value is still empty.
#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

struct DbGridColumn;

enum class SettingStore { Workstation, System };

enum class SettingKind {
  Integer,
  Text,
  QuotedText,  // a text that may be stored in the ini quoting form
  Boolean,
  Decimal,     // "." or "," as separator; kept as a double
  List,        // stored with ";", used with TAB
  Folder,      // stored relative to the program folder, used absolute
  File,        // the same for a file
  DateText,    // "yyyy-mm-dd"
  Enciphered,  // a system value that may be "Encrypted.Hex:..."
};

// Defaults that are not a fixed text.
enum class SettingDefault { Fixed, DesignWidth, DesignHeight, Today, ReportFolder };

// When a row is read.
enum class SettingCondition { Always, OrderMode, PrintMode, NoIssuerReference };

struct MainSettingRow {
  const char *section;  // empty for a system value
  const char *key;
  SettingStore store;
  SettingKind kind;
  const char *defaultText = "";
  SettingDefault defaultRule = SettingDefault::Fixed;
  SettingCondition condition = SettingCondition::Always;
  // While the value is empty: this system value, then the program folder
  // followed by this subfolder.
  const char *systemFallback = nullptr;
  const char *folderFallback = nullptr;
};

// Every setting in the order of reading.
const QList<MainSettingRow> &MainSettingRows();

// What the reading depends on besides the store.
struct MainSettingsContext {
  QSize designSize;
  bool orderMode = false;
  bool issuerHasReference = false;
};

// The values read, by section and key (a system value has an empty
// section), names compared ignoring case. Each holds the converted type of
// its row: int, bool, double or QString.
class MainSettings {
 public:
  bool Has(const QString &section, const QString &key) const;
  QVariant Value(const QString &section, const QString &key) const;
  QString Text(const QString &section, const QString &key) const;
  int Integer(const QString &section, const QString &key) const;
  bool Boolean(const QString &section, const QString &key) const;
  double Decimal(const QString &section, const QString &key) const;
  void Set(const QString &section, const QString &key, const QVariant &value);

 private:
  static QString Name(const QString &section, const QString &key);
  QHash<QString, QVariant> values_;
};

// The program's one object; main thread only.
MainSettings &CurrentMainSettings();

// Reads every row that the context selects, in order. A value that does not
// convert takes its default and writes one line to the log. Reads go through
// the settings cache when it is open.
MainSettings ReadMainSettings(const MainSettingsContext &context);

// Writes the main window's settings in their order, between opening and
// closing the settings cache: "Utseende" position, size, filters and
// editor sizes; "Databas" columns, sort and last tab; "Rapport" and the
// report folder (stored relative); "Utseende" "Period"; "Special" "Bildimport".
void WriteMainSettings(const MainSettings &settings);

// The import from the previous generation's settings, as the running
// settings hold them: the "Nytt kort" and "Kommunuppgifter" system values
// (the logo stored relative), the workstation's "Bildimport" keys,
// "BildImport" "ImporteraBåda" and "Special" "Bildimport", the "Internet"
// keys in order mode or else the "Utskrift" keys (the offsets as decimal
// text with the program's separator), last "Nytt kort - Senaste Löpnummer"
// (held in the running settings as a system value of that name). Between
// opening and closing the settings cache.
void SaveImportedSettings();

// "Bredd": the entries column=width (TAB-separated) of the columns whose
// width differs from the built-in width of their name, or that have none.
QString StoreColumnWidths(const QList<DbGridColumn> &columns);
// "Ordning": the columns' field names in display order, TAB-separated,
// without the key columns.
QString StoreColumnOrder(const QList<DbGridColumn> &columns);
