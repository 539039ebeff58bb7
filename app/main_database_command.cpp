// "Databas...": the register carried to the database the user names (or,
// for the same register, only another login), switched to and recorded in
// the program's ini file for the next start; and "Importera från Morvik
// version 2.xx", the import of the previous generation's installation.
#include <QFileInfo>

#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/rights.h"
#include "common/config/program_ini.h"
#include "common/messages/message_boxes.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "database/access_source.h"
#include "database/connection_string.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/register_conversion.h"
#include "database/ui/konvert_data.h"
#include "database/ui/select_database.h"
#include "records/settings/new_card_settings.h"

namespace {

const QString kCannotChange = QStringLiteral("Det går inte att ändra till denna databas.");

// The description names an SQLite file that does not exist yet.
bool IsNewSQLiteFile(const QString &description, const QString &login, const QString &password) {
  const QString connection = BuildConnectionString(description, login, password, QString());
  if (ConnectionStringValue(connection, QStringLiteral("Provider")).compare(QLatin1String("SQLite"),
                                                                            Qt::CaseInsensitive) != 0)
    return false;
  return !QFileInfo::exists(ResolveDatabaseFile(ConnectionStringValue(connection, QStringLiteral("Data Source"))));
}

}  // namespace

void TForm1::Databas1Click() {
  if (!HasRight(QStringLiteral("Databas"))) return;
  RegisterUnitState &unit = RegisterUnit();
  const QString answer = ShowSelectDatabase(unit.DatabaseDescription, unit.DatabaseLogin, unit.DatabasePassword);
  if (answer.isEmpty()) return;
  const QString description = GetTabField(0, answer);
  const QString login = GetTabField(1, answer);
  const QString password = GetTabField(2, answer);

  TfrmDB *module = frmDB();
  // A register kept in an Access file is not open (it can only be read) but
  // is carried all the same.
  const bool accessRegister = module && !module->ADOConnection1.isOpen() &&
                              NamesAccessFile(module->ADOConnection1.connectionString());
  if ((module && module->ADOConnection1.isOpen()) || accessRegister) {
    if (!ConvertDatabase(description, login, password)) {
      MsgInfo(kCannotChange);
      return;
    }
  } else if (IsNewSQLiteFile(description, login, password)) {
    // With no register open there is nothing to carry into a new file.
    MsgInfo(kCannotChange);
    return;
  }

  CloseDatabase();
  if (description.compare(unit.DatabaseDescription, Qt::CaseInsensitive) != 0) unit.DatabaseDescription = description;
  if (login.compare(unit.DatabaseLogin, Qt::CaseInsensitive) != 0) unit.DatabaseLogin = login;
  // A password differing only in case is another password.
  if (password != unit.DatabasePassword) unit.DatabasePassword = password;
  OpenDatabase();
  btUpdateInfoClick();

  OpenProgramIni();
  const QString section = QStringLiteral("Databas");
  WriteIniString(section, QStringLiteral("Namn"), MakeRelativePath(unit.DatabaseDescription));
  WriteIniString(section, QStringLiteral("Login"), unit.DatabaseLogin);
  WriteIniValueEncrypted(section, QStringLiteral("Lösenord"), unit.DatabasePassword);
  CloseIniFile();
  CardList->btSokClick();
}

void TForm1::KonverterafrnMorvikEUversion1xx1Click() {
  if (!HasRight(kSystemRight)) return;
  TfrmDB *module = frmDB();
  if (!module || !module->ADOConnection1.isOpen()) return;
  MainSettings &settings = CurrentMainSettings();
  ImportedSettings imported;
  if (!ShowKonvertData(module->ADOConnection1, settings.Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter")),
                       imported))
    return;
  for (const ImportedSetting &value : imported.values) settings.Set(value.section, value.key, value.value);
  // The old logo is kept in the program folder; without one the current
  // logo stays.
  if (!imported.logoFile.isEmpty())
    settings.Set(QString(), QStringLiteral("Kommunuppgifter - KommunLogo"), TakeOverLogo(imported.logoFile));
  settings.Set(QString(), QStringLiteral("Nytt kort - Senaste Löpnummer"), imported.lastPermitNumber);
  SaveImportedSettings();
  // Every owner takes its settings afresh, as at start.
  ApplyMainSettings(*this, settings);
  CardList->btSokClick();
  btUpdateInfoClick();
}
