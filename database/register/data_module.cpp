#include "database/register/data_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "database/access_source.h"
#include "database/connection_string.h"
#include "database/db_failure.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"
#include "database/register/register_schema.h"
#include "database/register/register_unit.h"

namespace {

std::function<void()> &InitGridWidthsHandler() {
  static std::function<void()> handler;
  return handler;
}

QPointer<TfrmDB> &DataModule() {
  static QPointer<TfrmDB> module;
  return module;
}

const int kStatusTabCount = 14;
const int kLogTypeCount = 10;
const int kStatusCount = 8;
const int kLogTypePrinted = 4;

// Creates the default register file with its folder and tables; on failure
// no half-made file is left behind.
void CreateDefaultRegister(DbConnection &connection, const QString &connectionString,
                           const QString &file) {
  ForceFolder(QFileInfo(file).absolutePath());
  connection.open(connectionString, DbConnection::OpenMode::Create);
  try {
    CreateRegister(connection);
  } catch (const DbError &) {
    connection.close();
    QFile::remove(file);
    throw;
  }
}

// A new or converted register has the sort indexes already. One made by an
// earlier version gets them here, once, under the progress window (on a
// large register this takes a while); a register that cannot take them
// (read-only) still lists its cards, more slowly.
void AddCardListIndexes(DbConnection &connection) {
  QString line;
  try {
    const int made = EnsureCardListIndexes(connection);
    if (made > 0)
      line = FormatText(QStringLiteral("Registret fick %s index för kortlistans sortering."), {QString::number(made)});
  } catch (const DbError &error) {
    line = QStringLiteral("Kortlistans sorteringsindex saknas och kunde inte skapas, listan sorteras utan dem: ") +
           error.message();
  }
  if (line.isEmpty()) return;
  try {
    AppendLog(line, true);
  } catch (const AppError &) {
    // A log that cannot be written does not stop the opening.
  }
}

// The word index of the search over every search field, made the same way
// once; a register that cannot take it (a login that may not add it) is
// searched without it.
void AddCardWordIndex(DbConnection &connection) {
  QString line;
  try {
    if (EnsureCardWordIndex(connection)) line = QStringLiteral("Registret fick index för sökning i alla fält.");
  } catch (const DbError &error) {
    line = QStringLiteral("Index för sökning i alla fält saknas och kunde inte skapas, sökningen görs utan det: ") +
           error.message();
  }
  if (line.isEmpty()) return;
  try {
    AppendLog(line, true);
  } catch (const AppError &) {
    // A log that cannot be written does not stop the opening.
  }
}

void EnableCompactCommand(TfrmDB &module) {
  if (module.Packaochreparera1) module.Packaochreparera1->setEnabled(RegisterUnit().CanCompactRegister);
}

}  // namespace

TfrmDB::TfrmDB(QObject *owner) : QObject(owner) {
  setObjectName(QStringLiteral("frmDB"));
  timInitGridWidths.setInterval(100);
  timInitGridWidths.setSingleShot(true);
  connect(&timInitGridWidths, &QTimer::timeout, this, [this] { timInitGridWidthsTimer(); });
  FormCreate();
}

TfrmDB::~TfrmDB() {
  TKort.Close();
  TKortTidigare.Close();
  ADOConnection1.close();
}

void TfrmDB::FormCreate() {
  ilFlikar_8 = ImageList::FromSvgStrip(QStringLiteral(":/database/images/tabs.svg"), 8, kStatusTabCount);
  ilFlikar_16 = ImageList::FromSvgStrip(QStringLiteral(":/database/images/tabs.svg"), 16, kStatusTabCount);
  ilLogType = ImageList::FromSvgStrip(QStringLiteral(":/database/images/logtypes.svg"), 16, kLogTypeCount);
  ilLogTypeNet = ImageList::FromSvgStrip(QStringLiteral(":/database/images/sent.svg"), 16, 1);
  ilStatus = ImageList::FromSvgStrip(QStringLiteral(":/database/images/status.svg"), 16, kStatusCount);
  if (RegisterUnit().OrderMode) ilLogType.Replace(kLogTypePrinted, ilLogTypeNet.Image(0));
}

void TfrmDB::timInitGridWidthsTimer() {
  timInitGridWidths.stop();
  if (InitGridWidthsHandler()) InitGridWidthsHandler()();
}

void SetInitGridWidthsHandler(std::function<void()> handler) { InitGridWidthsHandler() = std::move(handler); }

TfrmDB *frmDB() { return DataModule().data(); }

bool OpenDatabase() {
  if (!DataModule()) DataModule() = new TfrmDB(QCoreApplication::instance());
  TfrmDB &module = *DataModule();
  RegisterUnitState &unit = RegisterUnit();
  DbConnection &connection = module.ADOConnection1;

  CloseDatabase();
  // Why the register could not be opened, for the message.
  QString reason;
  try {
    // Only the default register of a fresh program folder is created, at
    // its own spelling of the path; any other missing file is an error.
    QString defaultFile = DefaultDatabaseDescription();
    defaultFile = ResolveDatabaseFile(defaultFile.replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (IsDefaultDatabaseDescription(unit.DatabaseDescription) && !QFileInfo::exists(defaultFile))
      CreateDefaultRegister(connection, BuildConnectionString(defaultFile, {}, {}, {}), defaultFile);
    else
      connection.open(BuildConnectionString(unit.DatabaseDescription, unit.DatabaseLogin,
                                            unit.DatabasePassword, QString()));
  } catch (const DbError &error) {
    // Reported by the probe below, which tries to connect once more.
    reason = DbErrorText(error);
    LogDbError(QStringLiteral("Registret kunde inte öppnas"), error);
  }
  // A register that can only be read gets nothing added.
  if (!connection.isOpen() || !connection.readOnly()) {
    try {
      AddColumnIfMissing(QStringLiteral("Epost"), QStringLiteral("NVARCHAR(50)"), QStringLiteral("QzData"), true);
    } catch (const DbError &) {
    }
  }
  unit.JetDialect = IsJetConnection(&connection);

  std::unique_ptr<RecordSet> probe;
  const bool answered =
      OpenQuery(QStringLiteral("select * from QzData where 1 = 2"), connection, true, probe);
  unit.CanCompactRegister = answered && !connection.readOnly() &&
                            (connection.backend() == DbBackend::SQLite ||
                             connection.backend() == DbBackend::PostgreSQL);
  EnableCompactCommand(module);
  if (!answered) {
    if (connection.isOpen() && !TableExists(QStringLiteral("QzData"), connection))
      reason = QStringLiteral("Databasen är inget register för programmet: tabellen QzData saknas i den.");
    else if (connection.isOpen() || reason.isEmpty())
      reason = DbErrorText(DbError(LastDbError(), connection.errors(), QString()));
    connection.close();
    QString message = QStringLiteral("Kunde inte öppna databasen");
    if (NamesAccessFile(connection.connectionString()))
      message += QStringLiteral("\r\n\r\nRegistret är en Access-fil, som programmet bara kan läsa. Välj "
                                "Databas... och flytta registret till en SQLite-fil eller en PostgreSQL-databas.");
    else if (!reason.isEmpty())
      message += QStringLiteral("\r\n\r\n") + reason;
    WriteLogFile(message, true, QStringLiteral("log.txt"));
    MsgInfo(message);
    return false;
  }
  if (connection.readOnly()) {
    const QString readOnly = DbFailureText(DbFailure::ReadOnly);
    WriteLogFile(readOnly, true, QStringLiteral("log.txt"));
    MsgInfo(readOnly);
  } else {
    AddCardListIndexes(connection);
    AddCardWordIndex(connection);
  }
  unit.CardTextColumns = GetTextFieldNames(*probe);
  unit.HasEmailColumn = DataSetHasField(QStringLiteral("Epost"), probe.get());
  unit.PrefixRangeSeek = CardListRangeSeek(connection);
  unit.WordIndex = ReadCardWordIndex(connection);
  return true;
}

void CloseDatabase() {
  TfrmDB *module = frmDB();
  if (!module) return;
  module->TKort.Close();
  module->TKortTidigare.Close();
  module->ADOConnection1.close();
}

bool AddColumnIfMissing(const QString &column, const QString &type, const QString &table,
                        bool showMessages) {
  TfrmDB *module = frmDB();
  if (!module) return false;
  DbConnection &connection = module->ADOConnection1;
  if (!connection.isOpen()) {
    if (connection.connectionString().isEmpty()) return false;
    connection.open(connection.connectionString());
  }
  const QList<ColumnInfo> columns = TableColumns(connection, table);
  // No such table: nothing to add a column to (the probe reports it).
  if (columns.isEmpty()) return false;
  for (const ColumnInfo &existing : columns)
    if (existing.name.compare(column, Qt::CaseInsensitive) == 0) return false;

  // The names and the type go into the statement as text: only plain
  // identifiers and a type name with an optional size pass.
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  static const QRegularExpression typeShape(
      QStringLiteral("^[A-Za-z][A-Za-z ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"));
  const QString engineType = EngineColumnType(type, connection.backend());
  if (!identifier.match(column).hasMatch() || !identifier.match(table).hasMatch() ||
      !typeShape.match(engineType.trimmed()).hasMatch())
    throw DbError(QStringLiteral("Ogiltigt kolumnnamn eller kolumntyp: ") + column + QLatin1Char(' ') + type);
  try {
    connection.execute(QStringLiteral("Alter Table %1 Add %2 %3").arg(table, column, engineType.trimmed()));
  } catch (const DbError &error) {
    if (showMessages) {
      const QString text = QStringLiteral("Kunde inte ändra tabell ") + table;
      LogDbError(text, error);
      MsgInfo(text + QStringLiteral("\r\n\r\n") + DbErrorText(error));
    }
    return false;
  }
  return true;
}
