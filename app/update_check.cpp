/*
 * Decides at start whether a newer program exists and asks the user about it. The check gets the
 * update's tagged record from an installed provider, compares it with the running program's
 * version or file date, and shows a question when the update is newer. The question's check box
 * feeds back into the caller's start setting. The provider must be installed before the check
 * runs.
 */
#include "app/update_check.h"

#include "app/dialogs/message_dialog.h"
#include "database/settings/settings_store.h"
#include "common/files/file_utils.h"
#include "common/text/format_text.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"

namespace {

// The static is built at the first call, so a provider can be installed even while other units'
// globals are still being set up.
UpdateInfoProvider &Provider() {
  static UpdateInfoProvider provider;
  return provider;
}

const QString kQuestion = QStringLiteral(
    "Hittade ny version av programmet.\r\n\r\n"
    "Uppdatering - version: %s, datum: %s.\r\n"
    "Nuvarande - version: %s, datum: %s.\r\n\r\n"
    "Vill du uppdatera programmet nu?\r\n"
    "\"Ja\" om du vill uppdatera. \"Nej\" för att gå vidare.");

}  // namespace

void SetUpdateInfoProvider(UpdateInfoProvider provider) { Provider() = std::move(provider); }
bool HasUpdateInfoProvider() { return static_cast<bool>(Provider()); }

bool ParseFourPartVersion(const QString &text, int parts[4]) {
  const QStringList items = text.trimmed().split(QLatin1Char('.'));
  if (items.size() != 4) return false;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const QString &item = items[i];
    // toInt alone would let a sign or blanks through, so "+1" is refused here. An empty item, as
    // in "1..2.3", passes this loop and fails in toInt, as does a number too large for an int.
    for (QChar c : item)
      if (!c.isDigit() || c.unicode() > 127) return false;
    values[i] = item.toInt(&ok);
    if (!ok) return false;
  }
  for (int i = 0; i < 4; ++i) parts[i] = values[i];
  return true;
}

bool IsNewerUpdate(const QString &updateVersion, const QString &updateDate,
                   const QString &currentVersion, const QString &currentDate) {
  if (updateVersion.isEmpty()) return updateDate.left(10) > currentDate.left(10);
  int update[4];
  int current[4];
  if (!ParseFourPartVersion(updateVersion, update) || !ParseFourPartVersion(currentVersion, current))
    return false;
  for (int i = 0; i < 4; ++i)
    if (update[i] != current[i]) return update[i] > current[i];
  return false;
}

bool CheckForUpdate(bool &checkAtStart, bool updateCommandEnabled,
                    const std::function<void(const QString &)> &status) {
  if (!checkAtStart || !updateCommandEnabled) return false;
  QString info;
  // Asked before the first status text, so a check without an answer shows nothing.
  if (!Provider() || !Provider()(QStringLiteral("GetUpdateInfo=1"), info)) return false;
  status(QStringLiteral("Letar efter uppdatering..."));
  const QString currentVersion = GetProgramVersion(true);
  const QString currentDate = GetFileDateText(GetModuleFileNameStr()).left(10);
  const QString updateVersion = GetTagValue(QStringLiteral("Version"), info);
  const QString updateDate = GetTagValue(QStringLiteral("Date"), info).left(10);
  if (!IsNewerUpdate(updateVersion, updateDate, currentVersion, currentDate)) {
    status(QStringLiteral("Ingen uppdatering hittad..."));
    return false;
  }
  status(QStringLiteral("Uppdatering hittad..."));
  QString options;
  options = SetTagValue(QStringLiteral("Caption"), QStringLiteral("Uppdatera"), options);
  options = SetTagValue(QStringLiteral("Icon"), QStringLiteral("Conf"), options);
  options = SetTagValue(QStringLiteral("Buttons"), QStringLiteral("Yes;No"), options);
  options = SetTagValue(QStringLiteral("Check"), QStringLiteral("Leta efter uppdateringar vid uppstart"), options);
  options = SetTagValue(QStringLiteral("Checked"), QStringLiteral("1"), options);
  const int answer = MessageDlgEx(
      FormatText(kQuestion, {updateVersion, updateDate, currentVersion, currentDate}), options);
  // checkAtStart was true to get here and the box starts ticked, so a difference means the user
  // cleared it. It is stored whichever button was pressed.
  if (MessageCheckState != checkAtStart) {
    checkAtStart = MessageCheckState;
    OpenSettingsCache();
    WriteSystemVar(QStringLiteral("Leta efter uppdatering vid uppstart"), checkAtStart ? 1 : 0);
    CloseSettingsCache();
  }
  return answer == 6;
}
