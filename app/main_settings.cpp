/*
 * Turns stored setting texts into typed values and back, driven by one table of rows.
 * ReadMainSettings walks the table in order: Selected drops rows that do not apply, ReadRow finds
 * a text or a default, and Convert gives it its type. The result is a separate MainSettings
 * object, which does not become the running one by itself. WriteMainSettings and
 * SaveImportedSettings go the other way, mostly through WriteRow, which looks up the row's kind to
 * choose the stored form. Both open the settings cache before their writes and close it after
 * them.
 */
#include "app/main_settings.h"
#include "capture/adjust_settings.h"

#include "common/config/program_ini.h"
#include "database/settings/settings_store.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/config/issuer_configuration.h"
#include "common/text/general_float.h"
#include "common/text/errors.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"

namespace {

using K = SettingKind;
using D = SettingDefault;
using C = SettingCondition;
constexpr SettingStore W = SettingStore::Workstation;
constexpr SettingStore S = SettingStore::System;

// Already separated by TAB. Convert only replaces ";", so a default in this form passes through
// unchanged.
const char *const kDefaultTabs =
    "Alla\tAnsökningar\tKlara för tillv.\tGiltiga\tAvslag\tSpärrade\tMakulerade\tUtgångna";

// The order matters where a default uses an earlier row, and each default must convert to its
// row's kind, because ReadRow does not catch an error from the default itself. An Integer row with
// empty default text therefore needs a computed rule, as "Width" and "Height" have. Section names
// differing only in case, such as "Bildimport" and "BildImport", count as one section in
// MainSettings.
const QList<MainSettingRow> kRows = {
    {"Utseende", "Top", W, K::Integer, "0"},
    {"Utseende", "Left", W, K::Integer, "0"},
    {"Utseende", "Width", W, K::Integer, "", D::DesignWidth},
    {"Utseende", "Height", W, K::Integer, "", D::DesignHeight},
    {"Utseende", "Filter 1", W, K::Text, ""},
    {"Utseende", "Filter 2", W, K::Text, "Enamn"},
    {"Utseende", "Filter 3", W, K::Text, "Tillstnr"},
    {"Utseende", "Ändra kort högerpanelsida", W, K::Integer, "0"},
    {"Utseende", "Ändra anteckning - bredd", W, K::Integer, "0"},
    {"Utseende", "Ändra anteckning - höjd", W, K::Integer, "0"},
    {"Databas", "Ersätt fält", W, K::Text, ""},
    {"Databas", "Bredd", W, K::List, ""},
    {"Databas", "Ordning", W, K::List, kDefaultColumnOrder},
    {"Databas", "Dolda", W, K::List, kDefaultHiddenColumns},
    {"Databas", "Extrafält", W, K::List, ""},
    {"Databas", "Fältnamn", W, K::List, ""},
    {"Databas", "Sortering", W, K::Text, "Enamn"},
    {"Databas", "Flikar", W, K::List, kDefaultTabs},
    {"Databas", "Senaste flik", W, K::Text, ""},
    {"Internet", "SendMethod", W, K::Integer, "9000", D::Fixed, C::OrderMode},
    {"Internet", "KortfilerKatalog", W, K::Text, "", D::Fixed, C::OrderMode},
    {"Internet", "Använd Proxy", W, K::Boolean, "0", D::Fixed, C::OrderMode},
    {"Internet", "Använd Proxy Adress", W, K::Text, "", D::Fixed, C::OrderMode},
    {"Internet", "Använd Proxy Port", W, K::Text, "80", D::Fixed, C::OrderMode},
    {"Internet", "SMTP Server", W, K::Text, "", D::Fixed, C::OrderMode},
    {"Utskrift", "Skrivare", W, K::Text, "", D::Fixed, C::PrintMode},
    {"Utskrift", "Orientering", W, K::Integer, "0", D::Fixed, C::PrintMode},
    {"Utskrift", "Vänsterkant", W, K::Decimal, "0", D::Fixed, C::PrintMode},
    {"Utskrift", "Överkant", W, K::Decimal, "0", D::Fixed, C::PrintMode},
    {"Utskrift", "DokumentKopia", W, K::Text, "", D::Fixed, C::PrintMode},
    {"Utskrift", "Skrivarfack", W, K::Integer, "0", D::Fixed, C::PrintMode},
    {"Utskrift", "Visa dialogruta", W, K::Boolean, "0", D::Fixed, C::PrintMode},
    {"", "Kommunuppgifter - KommunRad1", S, K::QuotedText, ""},
    {"", "Kommunuppgifter - KommunRad2", S, K::QuotedText, ""},
    {"", "Kommunuppgifter - KommunLogo", S, K::File, ""},
    {"", "Spärrtjänst - DovaRer", S, K::Enciphered, "", D::Fixed, C::NoIssuerReference},
    {"", "Spärrtjänst - Active", S, K::Boolean, "0"},
    {"", "Spärrtjänst - Use proxy", S, K::Boolean, "0"},
    {"", "Spärrtjänst - Proxy adress", S, K::Text, ""},
    {"", "Spärrtjänst - Proxy port", S, K::Text, "80"},
    {"", "Spärrtjänst - Mail sent", S, K::Text, ""},
    {"", "Nytt kort - Löpnummer", S, K::Boolean, "1"},
    {"", "Nytt kort - Status", S, K::Integer, "0"},
    {"", "Nytt kort - Giltigt from", S, K::Integer, "0"},
    {"", "Nytt kort - Giltigt from senast", S, K::DateText, "", D::Today},
    {"", "Nytt kort - Giltigt tom", S, K::Integer, "0"},
    {"", "Nytt kort - Giltigt tom månader", S, K::Integer, "60"},
    {"", "Nytt kort - Giltigt tom senast", S, K::DateText, ""},
    {"", "Nytt kort - Löpnummer vid ansökan", S, K::Boolean, "0"},
    {"Inställning", "Fyll på text", W, K::Boolean, "1"},
    {"Bildimport", "Foto metod", W, K::Integer, "3"},
    {"Bildimport", "Signatur metod", W, K::Integer, "3"},
    {"Bildimport", "Foto videodrivrutin", W, K::Text, ""},
    {"Bildimport", "Foto twaindrivrutin", W, K::Text, ""},
    {"Bildimport", "Ds-source foto", W, K::Text, ""},
    {"Bildimport", "Ds-format foto", W, K::Text, ""},
    {"Bildimport", "Ds-source sign", W, K::Text, ""},
    {"Bildimport", "Ds-format sign", W, K::Text, ""},
    {"Bildimport", "Signatur videodrivrutin", W, K::Text, ""},
    {"Bildimport", "Signatur twaindrivrutin", W, K::Text, ""},
    {"Bildimport", "Split pos", W, K::Integer, "75"},
    {"Bildimport", "Split vert", W, K::Boolean, "0"},
    {"Bildimport", "Split", W, K::Boolean, "1"},
    {"Bildimport", "ScannerUI", W, K::Boolean, "1"},
    {"Bildimport", "ScannerUISign", W, K::Boolean, "1"},
    {"BildImport", "ImporteraBåda", W, K::Boolean, "1"},
    {"BildImport", "Capture preview", W, K::List, ""},
    {"BildImport", "Capture adjust controls", W, K::Integer, "0"},
    {"BildImport", "Attachment scan params", W, K::List, "ColorBit=8\tBrightness=-10\tContrast=15"},
    {"Rapport", "Senast", W, K::Text, ""},
    {"Rapport", "Knappar", W, K::List, ""},
    // "Senast filmapp" starts in the report folder, so that is read first.
    {"Sökväg", "Rapporter", W, K::Folder, "", D::Fixed, C::Always, "Sökväg - Rapporter", "Rapporter\\"},
    {"Rapport", "Senast filmapp", W, K::Folder, "", D::ReportFolder},
    {"Statistik", "Skrivare", W, K::Text, ""},
    {"Statistik", "Skala", W, K::Text, "100"},
    {"Special", "CounterFile", W, K::File, "", D::Fixed, C::Always, "Löpnummerfil"},
    {"", "Synkronisera personer - Fält", S, K::List, "enamn\tfnamn\tpersonnr"},
    {"", "Synkronisera personer - Säker träff", S, K::Integer, "0"},
    {"Utseende", "Period", W, K::Text, "Giltigttom"},
    {"Special", "Bildimport", W, K::List, ""},
    {"Sökväg", "Layouter", W, K::Folder, "", D::Fixed, C::Always, "Sökväg - Layouter", "Layout\\"},
    {"Sökväg", "Dokument", W, K::Folder, "", D::Fixed, C::Always, "Sökväg - Dokument", "Dokument\\"},
    {"Dokument", "Senaste", W, K::Text, ""},
    {"Dokument", "Skrivare", W, K::Text, ""},
    {"Dokument", "Skrivarfack", W, K::Integer, "0"},
    {"", "Leta efter uppdatering vid uppstart", S, K::Boolean, "1"},
};

QString Utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// Print mode is simply the absence of order mode, so a reading takes either the "Internet" rows or
// the "Utskrift" rows. A row that is not selected gets no entry at all, not even its default.
bool Selected(const MainSettingRow &row, const MainSettingsContext &context) {
  switch (row.condition) {
    case C::OrderMode: return context.orderMode;
    case C::PrintMode: return !context.orderMode;
    case C::NoIssuerReference: return !context.issuerHasReference;
    case C::Always: break;
  }
  return true;
}

// The stored text of a row; empty when it has none.
QString StoredText(const MainSettingRow &row) {
  const QString key = Utf8(row.key);
  if (row.store == S) {
    if (row.kind == K::Enciphered) return ReadSystemStrDecoded(key);
    return ReadSystemVar(key).toString();
  }
  return ReadSettingStr(Utf8(row.section), key, QString());
}

// A whole number is tried first, so "0" is false while "1" and "-1" are true. After that only the
// words true and false count, in any case; other text, including empty text, throws.
bool TextToBool(const QString &text) {
  bool isNumber = false;
  const qlonglong number = text.trimmed().toLongLong(&isNumber);
  if (isNumber) return number != 0;
  if (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  throw ConversionError(QStringLiteral("'%1' is not a valid Boolean value").arg(text));
}

// The whole trimmed text must be an integer: " 75 " gives 75, but "7.5" or an empty text throws
// instead of being cut or read as 0.
int TextToInt(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

double TextToDecimal(const QString &text) {
  bool ok = false;
  const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

// Gives the text the type that MainSettings holds for this kind. Unusable numbers and booleans
// throw ConversionError, which ReadRow answers with the default. A DateText is passed on without
// being parsed.
QVariant Convert(SettingKind kind, const QString &text) {
  switch (kind) {
    case K::Integer: return TextToInt(text);
    case K::Boolean: return TextToBool(text);
    case K::Decimal: return TextToDecimal(text);
    case K::List: return QString(text).replace(QLatin1Char(';'), QLatin1Char('\t'));
    case K::QuotedText: return UnquoteIniValue(text);
    case K::Folder:
    // An empty path skips the expansion and stays empty, so it can still mean that no file or
    // folder is set.
    case K::File: return text.isEmpty() ? text : ExpandRelativePath(text);
    case K::Text:
    case K::DateText:
    case K::Enciphered: break;
  }
  return text;
}

QString DefaultText(const MainSettingRow &row, const MainSettingsContext &context, const MainSettings &read) {
  switch (row.defaultRule) {
    case D::DesignWidth: return QString::number(context.designSize.width());
    case D::DesignHeight: return QString::number(context.designSize.height());
    case D::Today: return DateToIsoStr(Today());
    // Looks in the settings read so far, so this works only because the "Sökväg" "Rapporter" row
    // stands before the row that uses it. In the other order the result would be empty.
    case D::ReportFolder: return read.Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"));
    case D::Fixed: break;
  }
  return Utf8(row.defaultText);
}

// Tries the row's own stored text, then the system value, then the program subfolder, then the
// default, and stops at the first that is not empty. With nothing stored for "Sökväg" "Layouter"
// in either place, the result is the program folder followed by "Layout\".
QVariant ReadRow(const MainSettingRow &row, const MainSettingsContext &context, const MainSettings &read) {
  const QString name = row.store == S ? Utf8(row.key) : Utf8(row.section) + QStringLiteral(" - ") + Utf8(row.key);
  QString text;
  try {
    text = StoredText(row);
    // A folder or file found in the system value is expanded like the
    // workstation's own; a counter file named there is taken as it is.
    if (text.isEmpty() && row.systemFallback) {
      text = ReadSystemVar(Utf8(row.systemFallback)).toString();
      if (row.kind == K::Folder && !text.isEmpty()) text = ExpandRelativePath(text);
      else if (!text.isEmpty()) return text;
    }
  } catch (const ConversionError &error) {
    WriteLogFile(QStringLiteral("Inställningen \"%1\" kunde inte läsas: %2").arg(name, error.message()),
                 true, QStringLiteral("log.txt"));
    // A value that cannot be read is treated as missing. An error from the row's own text also
    // skips the system value, so the subfolder or the default comes next.
    text.clear();
  }
  // Comes before the default and returns without Convert, because the path is already built on the
  // program folder.
  if (text.isEmpty() && row.folderFallback) return GetProgramFolder() + Utf8(row.folderFallback);
  // Worked out before the conversion because the log line below names it as well.
  const QString fallback = DefaultText(row, context, read);
  if (text.isEmpty()) return Convert(row.kind, fallback);
  try {
    // If "Split pos" holds "wide", TextToInt throws, the log names both texts, and the default
    // "75" is converted to 75 instead.
    return Convert(row.kind, text);
  } catch (const ConversionError &) {
    WriteLogFile(QStringLiteral("Inställningen \"%1\" har värdet \"%2\", som inte kan användas; standardvärdet "
                                "\"%3\" gäller.")
                     .arg(name, text, fallback),
                 true, QStringLiteral("log.txt"));
    return Convert(row.kind, fallback);
  }
}

// Returns a pointer into kRows, which never changes, so it stays valid while the program runs.
// Null means that the table has no such key.
const MainSettingRow *FindRow(const QString &section, const QString &key) {
  for (const MainSettingRow &row : kRows)
    if (SameTextStr(Utf8(row.section), section) && SameTextStr(Utf8(row.key), key)) return &row;
  return nullptr;
}

// The reverse of Convert for workstation rows. It writes by section and key, so system values need
// WriteSystemVar instead. It does not check that the settings hold the key: one whose row was not
// selected would be written from an empty value.
void WriteRow(const MainSettings &settings, const char *section, const char *key) {
  const QString sectionText = Utf8(section);
  const QString keyText = Utf8(key);
  const MainSettingRow *row = FindRow(sectionText, keyText);
  const QVariant value = settings.Value(sectionText, keyText);
  // A key without a row is written as plain text, with no list or path handling.
  const SettingKind kind = row ? row->kind : K::Text;
  switch (kind) {
    case K::List: WriteSettingList(sectionText, keyText, value.toString()); break;
    case K::Folder:
    // Undoes the expansion made on reading, so the stored path is relative again.
    case K::File: WriteSettingVar(sectionText, keyText, MakeRelativePath(value.toString())); break;
    case K::Boolean: WriteSettingBool(sectionText, keyText, value.toBool()); break;
    default: WriteSettingVar(sectionText, keyText, value); break;
  }
}

}  // namespace

const QList<MainSettingRow> &MainSettingRows() { return kRows; }

QString MainSettings::Name(const QString &section, const QString &key) {
  // The separator keeps the two parts apart: without it, section "ab" with key "c" and section "a"
  // with key "bc" would both become "abc". Case folding makes the lookup ignore case.
  return section.toCaseFolded() + QLatin1Char('\x1f') + key.toCaseFolded();
}
bool MainSettings::Has(const QString &section, const QString &key) const {
  return values_.contains(Name(section, key));
}
QVariant MainSettings::Value(const QString &section, const QString &key) const {
  // A missing key gives an invalid QVariant, which the typed getters turn into an empty text, 0 or
  // false. Only Has can tell that from a value that really is empty or zero.
  return values_.value(Name(section, key));
}
QString MainSettings::Text(const QString &section, const QString &key) const {
  return Value(section, key).toString();
}
int MainSettings::Integer(const QString &section, const QString &key) const {
  return Value(section, key).toInt();
}
bool MainSettings::Boolean(const QString &section, const QString &key) const {
  return Value(section, key).toBool();
}
double MainSettings::Decimal(const QString &section, const QString &key) const {
  return Value(section, key).toDouble();
}
void MainSettings::Set(const QString &section, const QString &key, const QVariant &value) {
  // Replaces an earlier value and keeps the type it is given. The caller has to pass the row's
  // type, since SaveImportedSettings picks out booleans by their type.
  values_.insert(Name(section, key), value);
}

// Created empty on the first call. Until values are put in, the getters return empty texts and
// zeros.
MainSettings &CurrentMainSettings() {
  static MainSettings settings;
  return settings;
}

MainSettings ReadMainSettings(const MainSettingsContext &context) {
  MainSettings settings;
  for (const MainSettingRow &row : kRows) {
    if (!Selected(row, context)) continue;
    // The half-filled object goes into ReadRow as well, so that a later row's default can use an
    // earlier row's value.
    settings.Set(Utf8(row.section), Utf8(row.key), ReadRow(row, context, settings));
  }
  return settings;
}

// Writes what `settings` holds at this moment, so the window's state and the report names must
// have been set there before the call. The keys passed to WriteRow here belong to rows without a
// condition, so a normal reading has filled them in either mode.
void WriteMainSettings(const MainSettings &settings) {
  OpenSettingsCache();
  for (const char *key : {"Top", "Left", "Width", "Height", "Filter 1", "Filter 2", "Filter 3",
                          "Ändra kort högerpanelsida", "Ändra anteckning - bredd", "Ändra anteckning - höjd"})
    WriteRow(settings, "Utseende", key);
  for (const char *key : {"Ersätt fält", "Bredd", "Ordning", "Dolda", "Extrafält", "Fältnamn", "Sortering",
                          "Senaste flik"})
    WriteRow(settings, "Databas", key);
  // The capture dialog's preview region and control set, each only when the
  // dialog changed it.
  CaptureAdjustSettings &adjust = CurrentCaptureAdjustSettings();
  // The two capture values come from the adjust object and not from `settings`, so WriteRow cannot
  // be used for them. Clearing each flag after its write keeps the next call from storing the same
  // value again.
  if (adjust.previewChanged) {
    WriteSettingList(QStringLiteral("BildImport"), QStringLiteral("Capture preview"), adjust.preview);
    adjust.previewChanged = false;
  }
  if (adjust.controlsChanged) {
    WriteSettingVar(QStringLiteral("BildImport"), QStringLiteral("Capture adjust controls"), adjust.controls);
    adjust.controlsChanged = false;
  }
  WriteRow(settings, "Rapport", "Senast");
  WriteRow(settings, "Rapport", "Knappar");
  WriteRow(settings, "Sökväg", "Rapporter");
  // Both report folders are Folder rows, so WriteRow stores them relative although the running
  // settings hold full paths.
  WriteRow(settings, "Rapport", "Senast filmapp");
  WriteRow(settings, "Utseende", "Period");
  WriteRow(settings, "Special", "Bildimport");
  CloseSettingsCache();
}

// Works on the running settings and takes no argument, so the imported values must have been put
// there first.
void SaveImportedSettings() {
  const MainSettings &settings = CurrentMainSettings();
  OpenSettingsCache();
  for (const char *key : {"Nytt kort - Löpnummer", "Nytt kort - Status", "Nytt kort - Giltigt from",
                          "Nytt kort - Giltigt from senast", "Nytt kort - Giltigt tom", "Nytt kort - Giltigt tom månader",
                          "Nytt kort - Giltigt tom senast", "Nytt kort - Löpnummer vid ansökan",
                          "Kommunuppgifter - KommunRad1", "Kommunuppgifter - KommunRad2"}) {
    const QVariant value = settings.Value(QString(), Utf8(key));
    // A boolean is stored as 1 or 0, which TextToBool reads back through its number branch: true
    // is written as 1 and "1" gives true again. Other types are written as they are.
    WriteSystemVar(Utf8(key), value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value);
  }
  const QString logo = settings.Text(QString(), QStringLiteral("Kommunuppgifter - KommunLogo"));
  // The logo is a File row held as a full path, so it is made relative by hand here, WriteRow
  // being for workstation keys. An empty logo is stored empty.
  WriteSystemVar(QStringLiteral("Kommunuppgifter - KommunLogo"), logo.isEmpty() ? logo : MakeRelativePath(logo));
  for (const char *key : {"Foto metod", "Signatur metod", "Foto videodrivrutin", "Foto twaindrivrutin",
                          "Signatur videodrivrutin", "Signatur twaindrivrutin", "Split pos", "Split vert", "Split",
                          "ScannerUI", "ScannerUISign"})
    WriteRow(settings, "Bildimport", key);
  WriteRow(settings, "BildImport", "ImporteraBåda");
  WriteRow(settings, "Special", "Bildimport");
  // The same split as in Selected. Writing the other mode's keys would store empty values, because
  // a reading leaves those rows out.
  if (IssuerConfiguration().orderMode) {
    for (const char *key : {"SendMethod", "KortfilerKatalog", "Använd Proxy", "Använd Proxy Adress", "Använd Proxy Port"})
      WriteRow(settings, "Internet", key);
  } else {
    const QString print = QStringLiteral("Utskrift");
    WriteRow(settings, "Utskrift", "Skrivare");
    WriteRow(settings, "Utskrift", "Orientering");
    // The offsets are held as doubles and WriteRow would pass them on unformatted, so they are
    // turned into text here. TextToDecimal accepts a comma or a point when they are read back.
    WriteSettingVar(print, QStringLiteral("Vänsterkant"), GeneralFloatText(settings.Decimal(print, QStringLiteral("Vänsterkant"))));
    WriteSettingVar(print, QStringLiteral("Överkant"), GeneralFloatText(settings.Decimal(print, QStringLiteral("Överkant"))));
  }
  // This key has no row in the table, so ReadMainSettings does not fill it. The import must have
  // set it in the running settings, or an empty text is written.
  WriteSystemVar(QStringLiteral("Nytt kort - Senaste Löpnummer"),
                 settings.Text(QString(), QStringLiteral("Nytt kort - Senaste Löpnummer")));
  CloseSettingsCache();
}

// Keeping only the differences lets the other columns follow the built-in list. A column with
// built-in width 100 is left out at 100 and stored as 120 after being widened to 120. If no width
// differs, the result is empty.
QString StoreColumnWidths(const QList<DbGridColumn> &columns) {
  const QString builtIn = QString::fromUtf8(kDefaultColumnWidths);
  QString widths;
  for (const DbGridColumn &column : columns) {
    if (ColumnWidthFromList(column.FieldName, builtIn) == column.Width) continue;
    widths = SetTagValue(column.FieldName, QString::number(column.Width), widths);
  }
  return widths;
}

// The order is taken from `columns` as it stands, so the caller has to pass them in display order.
QString StoreColumnOrder(const QList<DbGridColumn> &columns) {
  const QString keys = QString::fromUtf8(kKeyColumns);
  QStringList names;
  for (const DbGridColumn &column : columns)
    if (!ColumnListHas(keys, column.FieldName)) names.append(column.FieldName);
  return names.join(QLatin1Char('\t'));
}
