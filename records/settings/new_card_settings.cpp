/*
 * Keeps the start values of new cards and the issuer's details in two function-local statics, and
 * moves them to and from the settings store. The load functions fill the statics and the store
 * functions write them back, so a store without an earlier load would write the struct defaults.
 * The Calc functions derive a new card's dates from the loaded rules, and from remembered dates
 * that last only for the run. TakeOverLogo is separate: it finds or makes a copy of a chosen logo
 * in the program folder and returns its path without touching the settings.
 */
#include "records/settings/new_card_settings.h"

#include "common/files/file_utils.h"
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "common/config/program_ini.h"
#include "database/settings/settings_store.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"

namespace {

// Loading and storing share these names. Changing one makes the value already stored under it read
// as missing, so it falls back to its default.
const QString kCounterOn = QStringLiteral("Nytt kort - Löpnummer");
const QString kStatus = QStringLiteral("Nytt kort - Status");
const QString kValidFromRule = QStringLiteral("Nytt kort - Giltigt from");
const QString kValidFromLast = QStringLiteral("Nytt kort - Giltigt from senast");
const QString kValidUntilRule = QStringLiteral("Nytt kort - Giltigt tom");
const QString kValidUntilMonths = QStringLiteral("Nytt kort - Giltigt tom månader");
const QString kValidUntilLast = QStringLiteral("Nytt kort - Giltigt tom senast");
const QString kNumberAtApplication = QStringLiteral("Nytt kort - Löpnummer vid ansökan");
const QString kCheckForUpdate = QStringLiteral("Leta efter uppdatering vid uppstart");
const QString kAutoFillSection = QStringLiteral("Inställning");
const QString kAutoFill = QStringLiteral("Fyll på text");
const QString kIssuerRow1 = QStringLiteral("Kommunuppgifter - KommunRad1");
const QString kIssuerRow2 = QStringLiteral("Kommunuppgifter - KommunRad2");
const QString kIssuerLogo = QStringLiteral("Kommunuppgifter - KommunLogo");

QString SystemText(const QString &name) { return ReadSystemVar(name).toString(); }

// A stored Boolean: a number (not 0 is true), "True" or "False"; anything
// else gives the default.
bool SystemBool(const QString &name, bool defaultValue) {
  const QString text = SystemText(name).trimmed();
  bool ok = false;
  const int number = text.toInt(&ok);
  // Numbers come first because StoreNewCardSettings writes its flags as 1 and 0.
  if (ok) return number != 0;
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return defaultValue;
}

// A number outside the range is not clamped but replaced by the default: 1000 stored months give
// 60, not 999.
int SystemInt(const QString &name, int defaultValue, int minimum, int maximum) {
  bool ok = false;
  const int number = SystemText(name).trimmed().toInt(&ok);
  return ok && number >= minimum && number <= maximum ? number : defaultValue;
}

QString TodayText() { return DateToIsoStr(Today()); }

// The remembered date, set to today when it is still empty.
QString RememberedOrToday(QString &remembered) {
  // The reference is written through, so the first use fixes the date for the rest of the run,
  // even past midnight. Only the returned copy gets dashes; the remembered text stays as it was
  // set.
  if (remembered.isEmpty()) remembered = TodayText();
  return DateSeparatorsToDashes(remembered);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

NewCardSettings &NewCardSettingsState() {
  static NewCardSettings settings;
  return settings;
}

void LoadNewCardSettings() {
  NewCardSettings &s = NewCardSettingsState();
  // A fresh struct supplies the defaults, so the initial values in the header are their one source
  // for these fields; the status and the two rules fall back to 0.
  const NewCardSettings defaults;
  s.counterOn = SystemBool(kCounterOn, defaults.counterOn);
  s.newCardStatus = SystemInt(kStatus, 0, 0, 1);
  s.validFromRule = SystemInt(kValidFromRule, 0, 0, 1);
  s.validFromLast = SystemText(kValidFromLast);
  if (s.validFromLast.isEmpty()) s.validFromLast = TodayText();
  s.validUntilRule = SystemInt(kValidUntilRule, 0, 0, 1);
  s.validUntilMonths = SystemInt(kValidUntilMonths, defaults.validUntilMonths, 0, kMaxValidUntilMonths);
  s.validUntilLast = SystemText(kValidUntilLast);
  s.numberAtApplication = SystemBool(kNumberAtApplication, defaults.numberAtApplication);
  s.checkForUpdate = SystemBool(kCheckForUpdate, defaults.checkForUpdate);
  // A stored text that is no Boolean raises ConversionError here, unlike SystemBool, which falls
  // back by itself. Other exceptions pass on to the caller.
  try {
    s.autoFill = ReadSettingBool(kAutoFillSection, kAutoFill, defaults.autoFill);
  } catch (const ConversionError &) {
    s.autoFill = defaults.autoFill;
  }
}

bool StoreNewCardSettings() {
  const NewCardSettings &s = NewCardSettingsState();
  auto flag = [](bool on) { return QVariant(on ? 1 : 0); };
  bool ok = WriteSystemVar(kCounterOn, flag(s.counterOn));
  // The write stands before "&& ok" on purpose: the other way round, one failed write would
  // short-circuit and skip all that follow.
  ok = WriteSystemVar(kStatus, s.newCardStatus) && ok;
  ok = WriteSystemVar(kValidFromRule, s.validFromRule) && ok;
  ok = WriteSystemVar(kValidFromLast, s.validFromLast) && ok;
  ok = WriteSystemVar(kValidUntilRule, s.validUntilRule) && ok;
  ok = WriteSystemVar(kValidUntilMonths, s.validUntilMonths) && ok;
  ok = WriteSystemVar(kValidUntilLast, s.validUntilLast) && ok;
  ok = WriteSystemVar(kNumberAtApplication, flag(s.numberAtApplication)) && ok;
  ok = WriteSystemVar(kCheckForUpdate, flag(s.checkForUpdate)) && ok;
  ok = WriteSettingBool(kAutoFillSection, kAutoFill, s.autoFill) && ok;
  return ok;
}

QString &RememberedValidFrom() {
  static QString date;
  return date;
}

QString &RememberedValidUntil() {
  static QString date;
  return date;
}

QString CalcValidFrom() {
  // The rule reads the date remembered in this run, not validFromLast from the settings.
  if (NewCardSettingsState().validFromRule == 1) return RememberedOrToday(RememberedValidFrom());
  return TodayText();
}

QString CalcValidUntil(const QString &fromDate) {
  const NewCardSettings &s = NewCardSettingsState();
  // Under this rule fromDate is not looked at, so even an invalid one gives a date.
  if (s.validUntilRule == 1) return RememberedOrToday(RememberedValidUntil());
  // 0 stands for "no date" here. With 60 months, 2024-01-15 gives 2029-01-15.
  const double from = StrToDateLoose(fromDate);
  if (from == 0) return QString();
  // QDate::addMonths keeps the day, or takes the target month's last day
  // when the day does not exist there (2021-01-31 + 1 gives 2021-02-28).
  const QDate until = DateTimeToQDateTime(from).date().addMonths(s.validUntilMonths);
  return DateToIsoStr(QDateTimeToDateTime(QDateTime(until, QTime(0, 0))));
}

int NewCardStatusCode() { return NewCardSettingsState().newCardStatus == 1 ? 4 : 1; }

// --- Issuer --------------------------------------------------------------------

IssuerSettings &IssuerSettingsState() {
  static IssuerSettings settings;
  return settings;
}

void LoadIssuerSettings() {
  IssuerSettings &s = IssuerSettingsState();
  s.row1 = UnquoteIniValue(SystemText(kIssuerRow1));
  s.row2 = UnquoteIniValue(SystemText(kIssuerRow2));
  const QString logo = SystemText(kIssuerLogo);
  // An empty setting means no logo and stays empty instead of being expanded into a path;
  // StoreIssuerSettings makes the same exception on the way back.
  s.logo = logo.isEmpty() ? QString() : ExpandRelativePath(logo);
}

bool StoreIssuerSettings() {
  const IssuerSettings &s = IssuerSettingsState();
  bool ok = WriteSystemVar(kIssuerRow1, s.row1);
  ok = WriteSystemVar(kIssuerRow2, s.row2) && ok;
  ok = WriteSystemVar(kIssuerLogo, s.logo.isEmpty() ? QString() : MakeRelativePath(s.logo)) && ok;
  return ok;
}

QString TakeOverLogo(const QString &path) {
  // A path that MakeRelativePath shortens lies below the program folder and needs no copy.
  if (path.isEmpty() || MakeRelativePath(path) != path) return path;
  const QFileInfo source(path);
  if (!source.isFile()) return path;
  const QByteArray bytes = FileBytes(path);
  const QString folder = GetProgramFolder();
  // completeBaseName cuts at the last dot only: "logo.v2.png" gives "logo.v2" and ".png", so a
  // number lands before the extension, as in "logo.v2 (2).png".
  const QString base = source.completeBaseName();
  const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
  // Tries the plain name, then "(2)" up to "(999)". If "logo.png" is taken by other bytes but
  // "logo (2).png" has the same ones, the latter is returned and nothing is copied. With every
  // name taken the chosen path is returned.
  for (int n = 1; n < 1000; ++n) {
    const QString name = n == 1 ? base + suffix : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    // The name is appended without a separator, so the folder has to end in one.
    const QString target = ResolvePathNoCase(folder + name);
    if (QFileInfo::exists(target)) {
      if (FileBytes(target) == bytes) return target;
      continue;
    }
    // QFile::copy does not overwrite, so a file that turns up under this name after the check
    // above makes it fail, and the chosen path is kept.
    if (!QFile::copy(path, target)) return path;
    ShareWithOfficeGroup(target);
    return target;
  }
  return path;
}
