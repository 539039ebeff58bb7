#include "database/db_connection.h"

#include <sqlite3.h>

#include <unistd.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <QMutex>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>
#include <QUrl>

#include "common/messages/progress_reporter.h"
#include "common/messages/wait_reporter.h"
#include "common/files/file_utils.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "database/access_source.h"
#include "database/connection_string.h"
#include "database/sql_dialect.h"
#include "database/sqlite_file.h"
#include "database/sqlite_functions.h"
#include "database/sqlite_journal.h"
#include "platform/file_system_kind.h"
#include "platform/postgres/pg_session.h"

namespace {

const int kBusyTimeoutMs = DbConnection::kBusyWaitMs;
const int kConnectTimeoutSeconds = 10;

// TCP keepalives and the user time-out of a PostgreSQL connection: a
// server that went away without a word (its machine off, the network cut)
// is noticed within about half a minute, also during a long command.
const char *const kPostgreSQLKeepalives =
    "keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3;tcp_user_timeout=30000";


QString NewConnectionName() {
  static QAtomicInt counter;
  return QStringLiteral("morvik-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString Refused(const QString &what) {
  return FormatText(QStringLiteral("Databasen kan inte öppnas här: %s. Registret ska vara en "
                                   "SQLite-fil eller en PostgreSQL-databas."),
                    {what});
}

bool StartsWith(const QString &text, const char *prefix) {
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The SQLite URI of an existing file: the path percent-encoded, so that "#",
// "?" and "%" in folder names stay part of the path.
QString SQLiteUri(const QString &absolutePath, DbConnection::OpenMode mode, bool create) {
  const QByteArray encoded = QUrl::toPercentEncoding(absolutePath, "/");
  return QStringLiteral("file://") + QString::fromLatin1(encoded) +
         (mode == DbConnection::OpenMode::ReadOnly ? QStringLiteral("?mode=ro")
          : create                                 ? QStringLiteral("?mode=rwc")
                                                   : QStringLiteral("?mode=rw"));
}

sqlite3 *SQLiteHandle(const QSqlDatabase &db) {
  const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
  return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
             ? *static_cast<sqlite3 *const *>(handle.data())
             : nullptr;
}

QAtomicInt forceRollbackJournal;

// Says once per register and process why it keeps the rollback journal.
void LogRollbackJournalOnce(const QString &path, const QString &fileSystem) {
  static QMutex mutex;
  static QSet<QString> told;
  {
    const QMutexLocker lock(&mutex);
    if (told.contains(path)) return;
    told.insert(path);
  }
  try {
    AppendLog(FormatText(QStringLiteral("Registret %s ligger på en nätverksenhet (%s) och skrivs med SQLites "
                                        "återställningsjournal, inte WAL. Ett register som flera datorer delar "
                                        "hör hemma på PostgreSQL."),
                         {path, fileSystem}),
              true);
  } catch (const AppError &) {
    // A log that cannot be written does not stop the opening.
  }
}

// WAL on a local file system, the rollback journal on a shared one (or when
// asked for). The switch needs the file to itself: it is tried once, without
// the busy wait, and a journal that cannot be changed now (another
// connection holds the file) stays as it is: the register works in either.
// SQLite's default synchronous FULL is what the rollback journal needs;
// NORMAL, which is safe only in WAL mode, is set when the register answers
// that it is in WAL mode.
void ChooseSQLiteJournal(const QSqlDatabase &db, const QString &path) {
  const QString network = NetworkFileSystemOf(path);
  const bool rollback = !network.isEmpty() || forceRollbackJournal.loadRelaxed() != 0;
  sqlite3 *sqlite = SQLiteHandle(db);
  QSqlQuery query(db);
  const auto answer = [&query](const QString &pragma) {
    const QString mode = query.exec(pragma) && query.next() ? query.value(0).toString().toLower() : QString();
    query.finish();
    return mode;
  };
  const QString current = answer(QStringLiteral("PRAGMA journal_mode"));
  if (sqlite) sqlite3_busy_timeout(sqlite, 0);
  if (rollback) {
    if (current == QLatin1String("wal")) answer(QStringLiteral("PRAGMA journal_mode = DELETE"));
  } else if (answer(QStringLiteral("PRAGMA journal_mode = WAL")) == QLatin1String("wal")) {
    // A failure leaves FULL, which is safe in WAL mode too.
    query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    query.finish();
  }
  if (sqlite) sqlite3_busy_timeout(sqlite, kBusyTimeoutMs);
  if (!network.isEmpty()) LogRollbackJournalOnce(path, network);
}

}  // namespace

void ForceSQLiteRollbackJournal(bool force) { forceRollbackJournal.storeRelaxed(force ? 1 : 0); }

QString SQLiteJournalMode(DbConnection &connection) {
  if (connection.backend() != DbBackend::SQLite) return QString();
  return connection.selectValue(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

namespace {

QMutex newConnectionObserverLock;

DbConnection::StatementObserver &NewConnectionObserver() {
  static DbConnection::StatementObserver observer;
  return observer;
}

}  // namespace

void DbConnection::setNewConnectionObserver(StatementObserver observer) {
  const QMutexLocker lock(&newConnectionObserverLock);
  NewConnectionObserver() = std::move(observer);
}

DbConnection::DbConnection() : name_(NewConnectionName()) {
  const QMutexLocker lock(&newConnectionObserverLock);
  observer_ = NewConnectionObserver();
}

DbConnection::~DbConnection() {
  close();
  QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase DbConnection::database() const {
  // Work waited for as one runs on a thread that Qt's registry of
  // connections does not answer: it uses the handle taken for it.
  if (spanThread_.load() != std::thread::id() && spanThread_.load() == std::this_thread::get_id())
    return spanDatabase_;
  return QSqlDatabase::database(name_, false);
}

bool DbConnection::isOpen() const { return backend_ != DbBackend::None && database().isOpen(); }

void DbConnection::close() {
  // The statement's thread works on the handle until the wait has ended:
  // closing it under that thread would pull it away mid-statement. What
  // asked (an event handler during the wait) finds it open.
  if (waiting_) return;
  if (cursor_) cursor_->close();
  if (QSqlDatabase::contains(name_)) {
    QSqlDatabase db = database();
    // What the WAL file holds goes into the register now, as far as no
    // reader needs it (no waiting); the last connection to close empties
    // and removes the WAL file.
    if (backend_ == DbBackend::SQLite && !readOnly_)
      if (sqlite3 *sqlite = SQLiteHandle(db))
        sqlite3_wal_checkpoint_v2(sqlite, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    db.close();
  }
  backend_ = DbBackend::None;
  transactionDepth_ = 0;
  rollbackOnly_ = false;
}

QString DbConnection::scrub(QString text) const {
  if (!password_.isEmpty()) text.replace(password_, QStringLiteral("***"));
  return text;
}

DbErrorEntry DbConnection::entryOf(const QSqlError &error) const {
  DbErrorEntry entry;
  const QString code = error.nativeErrorCode();
  const QSqlDatabase db = database();
  const QString driver = db.isValid() ? db.driverName() : QString();
  if (driver == QLatin1String("QPSQL")) {
    // The native code of PostgreSQL is its SQLSTATE, which names the class of
    // the error rather than being a number.
    entry.source = code.isEmpty() ? driver : driver + QLatin1Char(' ') + code;
  } else {
    bool numeric = false;
    const qint64 number = code.toLongLong(&numeric);
    entry.number = numeric ? number : 0;
    entry.source = driver;
    // What the file system said (a full disk shows as a write error too).
    if (sqlite3 *sqlite = SQLiteHandle(db)) entry.systemError = sqlite3_system_errno(sqlite);
  }
  QString text = error.databaseText().trimmed();
  if (text.isEmpty()) text = error.driverText().trimmed();
  // A statement the user (or the end) cancelled whose server did not give
  // it up: its connection was shut down, yet the cancel is what happened.
  if (cancelled_ && driver == QLatin1String("QPSQL") && code != QLatin1String("57014")) {
    entry.source = driver + QStringLiteral(" 57014");
    text = QStringLiteral("Väntan avbröts, förbindelsen stängdes: ") + text;
  }
  entry.description = scrub(text);
  entry.engine = true;
  return entry;
}

void DbConnection::fail(const QString &message) {
  const QSqlDatabase db = database();
  errors_ = {DbErrorEntry{0, scrub(message), db.isValid() ? db.driverName() : QString()}};
  throw DbError(scrub(message));
}

void DbConnection::failNotOpen() {
  const QString message = QStringLiteral("Databasen är inte öppen");
  errors_ = {DbErrorEntry{0, message, QString()}};
  // A server register closed after its server went away; a file that could
  // not be opened.
  const QString provider = ConnectionStringValue(connectionString_, QStringLiteral("Provider"));
  const bool server = !provider.isEmpty() && provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0 &&
                      !IsJetConnectionString(provider);
  throw DbError(message, server ? DbFailure::ServerGone : DbFailure::CannotOpen);
}

void DbConnection::failWith(const QSqlError &error, const QString &prefix) {
  const DbErrorEntry entry = entryOf(error);
  errors_ = {entry};
  throw DbError(prefix.isEmpty() ? entry.description : prefix + entry.description, errors_, QString());
}

void DbConnection::refuseWhileWaiting() const {
  // The work waited for as one (waitAsOne) is the wait itself.
  if (waiting_ && spanThread_.load() != std::this_thread::get_id())
    throw DbError(QStringLiteral("Programmet väntar fortfarande på databasservern. Försök igen när den har svarat."),
                  DbFailure::StillWaiting);
}

void DbConnection::open(const QString &connectionString, OpenMode mode) {
  refuseWhileWaiting();
  close();
  errors_.clear();
  commitAnswerLost_ = false;
  commitCancelled_ = false;
  commitServerSilent_ = false;
  readOnly_ = mode == OpenMode::ReadOnly;
  if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
  connectionString_ = connectionString;
  mode_ = mode;
  password_ = ConnectionStringValue(connectionString, QStringLiteral("Password"));
  if (password_.isEmpty())
    password_ = ConnectionStringValue(connectionString, QStringLiteral("Jet OLEDB:Database Password"));

  const QString provider = ConnectionStringValue(connectionString, QStringLiteral("Provider"));
  const QString dataSource = ConnectionStringValue(connectionString, QStringLiteral("Data Source"));
  if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
    openSQLite(dataSource, mode);
  } else if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
    openPostgreSQL();
    if (mode == OpenMode::ReadOnly) {
      try {
        runPlain(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
      } catch (const DbError &) {
        const QList<DbErrorEntry> kept = errors_;
        close();
        errors_ = kept;
        throw;
      }
    }
  } else if (StartsWith(provider, "SQLOLEDB")) {
    openOdbc(true);
  } else if (StartsWith(provider, "MSDASQL")) {
    openOdbc(false);
  } else if (IsJetConnectionString(provider) && !dataSource.isEmpty()) {
    // An Access file is only ever read: as a source, never as the register.
    if (mode != OpenMode::ReadOnly || !NamesAccessFile(connectionString))
      fail(Refused(ShownDatabaseFile(dataSource)));
    openAccess(dataSource);
  } else {
    fail(Refused(provider.isEmpty() ? QStringLiteral("(ingen Provider)") : provider));
  }
}

namespace {

// True when the file holds the program's card table: only then does the
// connection change anything in it (its journal), so that a file that is
// not a register stays as it was.
bool HoldsCardTable(const QSqlDatabase &db) {
  QSqlQuery query(db);
  return query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'qzdata'")) &&
         query.next();
}

bool FolderWritable(const QString &path) {
  return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

}  // namespace

void DbConnection::openSQLite(const QString &dataSource, OpenMode mode) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  const QString path = QFileInfo(ResolveDatabaseFile(dataSource)).absoluteFilePath();
  // Messages name the file as the system writes its path.
  const QString shown = ShownDatabaseFile(dataSource);
  const QFileInfo info(path);
  const bool create = mode == OpenMode::Create && !info.exists();
  if (dataSource.isEmpty() || (!info.isFile() && !create))
    fail(FormatText(QStringLiteral("Databasfilen finns inte: %s"), {shown}));

  // In a folder this process may not write, nothing can be written beside
  // the register either (its journal, its WAL index): it is opened for
  // reading. A register in WAL mode cannot even be read that way; it is then
  // read as it stands in its file (immutable), which is whole only while no
  // journal of either kind lies beside it: a "-wal" file may hold saves that
  // are not yet in the file, a "-journal" file the parts of a save that the
  // file holds half-written.
  const bool folderWritable = create || FolderWritable(path);
  const OpenMode fileMode = folderWritable ? mode : OpenMode::ReadOnly;
  const QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
  db.setDatabaseName(SQLiteUri(path, fileMode, create));
  db.setConnectOptions(options);
  if (!db.open()) failWith(db.lastError(), shown + QStringLiteral(": "));
  // SQLite makes a new file 0644 less the umask, and its journal, WAL and
  // WAL index files with the register's own mode: in a folder an office
  // shares, the group must write all of them.
  if (create && !ShareNewFileWithGroup(path)) {
    db.close();
    QFile::remove(path);
    fail(FormatText(QStringLiteral("Gruppens behörighet till databasfilen kan inte sättas: %s"), {shown}));
  }

  sqlite3 *sqlite = SQLiteHandle(db);
  // SQLite takes an empty file for an empty database and would write to it:
  // only a file that begins with its header is used. The header is read
  // through the connection's own handle (sqlite_file.h says why).
  if (!create && !SQLiteHandleHasHeader(sqlite)) {
    db.close();
    fail(FormatText(QStringLiteral("Filen är ingen SQLite-databas: %s"), {shown}));
  }
  if (!folderWritable && !QSqlQuery(db).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
    const bool wal = SQLiteHandleInWalMode(sqlite);
    db.close();
    if (!wal || QFileInfo::exists(path + QStringLiteral("-wal")) ||
        QFileInfo::exists(path + QStringLiteral("-journal")))
      fail(FormatText(QStringLiteral("Registret %s kan inte läsas här: mappen det ligger i är skrivskyddad, och "
                                     "registret används av ett annat program eller stängdes inte ordentligt. Det "
                                     "kan läsas först när en arbetsstation som får skriva i mappen har öppnat det."),
                      {shown}));
    db.setDatabaseName(SQLiteUri(path, fileMode, false) + QStringLiteral("&immutable=1"));
    if (!db.open()) failWith(db.lastError(), shown + QStringLiteral(": "));
    sqlite = SQLiteHandle(db);
  }
  if (!sqlite || !RegisterUnicodeFunctions(sqlite)) {
    db.close();
    fail(FormatText(QStringLiteral("Databasen kan inte öppnas: %s"), {shown}));
  }
  backend_ = DbBackend::SQLite;
  try {
    runPlain(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Reads the schema, which fails for a file that is not a database.
    runPlain(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  } catch (const DbError &) {
    const QList<DbErrorEntry> kept = errors_;
    close();
    errors_ = kept;
    throw DbError(shown + QStringLiteral(": ") +
                      (kept.isEmpty() ? QString() : kept.first().description),
                  kept, QString());
  }
  // A read-only file opened for writing is opened for reading by SQLite.
  readOnly_ = fileMode == OpenMode::ReadOnly || sqlite3_db_readonly(sqlite, "main") == 1;
  if (!readOnly_ && (create || HoldsCardTable(database()))) ChooseSQLiteJournal(database(), path);
}

void DbConnection::openAccess(const QString &dataSource) {
  QSqlDatabase db = QSqlDatabase::addDatabase(NewAccessSourceDriver(), name_);
  db.setDatabaseName(QFileInfo(ResolveDatabaseFile(dataSource)).absoluteFilePath());
  if (!db.open()) failWith(db.lastError(), ShownDatabaseFile(dataSource) + QStringLiteral(": "));
  backend_ = DbBackend::AccessReadOnly;
}

void DbConnection::openPostgreSQL() {
  const QString host = ConnectionStringValue(connectionString_, QStringLiteral("Data Source"));
  const QString port = ConnectionStringValue(connectionString_, QStringLiteral("Port"));
  const QString database = ConnectionStringValue(connectionString_, QStringLiteral("Initial Catalog"));
  bool hasPort = false;
  for (const ConnectionStringEntry &entry : ParseConnectionString(connectionString_))
    if (entry.key.compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0) hasPort = true;
  // The description the string was made from, without user and password.
  const QString description = QStringLiteral("PgSqlServer=") + host +
                              (hasPort ? QLatin1Char(':') + port : QString()) +
                              QStringLiteral(";PgSqlDatabase=") + database + QLatin1Char(';');
  bool portOk = true;
  int portNumber = 0;
  if (hasPort) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    portOk = digits.match(port).hasMatch();
    portNumber = portOk ? port.toInt() : 0;
    portOk = portOk && portNumber >= 1 && portNumber <= 65535;
  }
  if (database.isEmpty() || !portOk)
    fail(FormatText(QStringLiteral("Ogiltig PostgreSQL-anslutning: %s"), {description}));

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
  db.setHostName(host);
  if (hasPort) db.setPort(portNumber);
  db.setDatabaseName(database);
  db.setUserName(ConnectionStringValue(connectionString_, QStringLiteral("User ID")));
  db.setPassword(password_);
  db.setConnectOptions(QStringLiteral("connect_timeout=%1;").arg(kConnectTimeoutSeconds) +
                       QLatin1String(kPostgreSQLKeepalives));
  if (!db.open()) failWith(db.lastError(), description + QStringLiteral(": "));
  backend_ = DbBackend::PostgreSQL;
  try {
    startPostgreSQLSession();
  } catch (const DbError &) {
    const QList<DbErrorEntry> kept = errors_;
    close();
    errors_ = kept;
    throw;
  }
}

// ISO dates, UTF-8, standard strings and the client's time zone, so that a
// local time written reads back the same whatever the server's zone.
void DbConnection::startPostgreSQLSession() {
  runPlain(QStringLiteral("SET standard_conforming_strings = on"));
  // A lock that another session holds is waited for as long as SQLite's
  // busy time-out, never without end (a save would otherwise freeze the
  // window until that session ends).
  runPlain(QStringLiteral("SET lock_timeout = %1").arg(kBusyTimeoutMs));
  runPlain(QStringLiteral("SET client_encoding = 'UTF8'"));
  runPlain(QStringLiteral("SET datestyle = 'ISO, YMD'"));
  const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
  static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_+\\-]+(/[A-Za-z0-9_+\\-]+)*$"));
  if (zoneName.match(zone).hasMatch()) {
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("SET TIME ZONE '%1'").arg(zone))) return;
  }
  const int offset = QDateTime::currentDateTime().offsetFromUtc();
  const int minutes = std::abs(offset) / 60;
  runPlain(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0')));
}

void DbConnection::openOdbc(bool sqlServer) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
  QString what;
  if (sqlServer) {
    // Failover partner and Windows authentication have no FreeTDS counterpart.
    db.setDatabaseName(FreeTdsConnectionString(connectionString_));
    what = ConnectionStringValue(connectionString_, QStringLiteral("Data Source"));
  } else {
    what = ConnectionStringValue(connectionString_, QStringLiteral("Data Source"));
    db.setDatabaseName(what);
    db.setUserName(ConnectionStringValue(connectionString_, QStringLiteral("User ID")));
    db.setPassword(password_);
  }
  db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds));
  if (!db.open()) failWith(db.lastError(), what + QStringLiteral(": "));
  switch (db.driver()->dbmsType()) {
    case QSqlDriver::MSSqlServer:
      backend_ = DbBackend::SqlServer;
      break;
    case QSqlDriver::PostgreSQL:
      backend_ = DbBackend::PostgreSQL;
      break;
    default:
      backend_ = DbBackend::OdbcGeneric;
      break;
  }
}

namespace {

thread_local QString waitCaption;

// How long a statement runs before the main thread hands the wait to the
// progress reporter: most take far less, and never see an event loop.
constexpr int kQuietWaitMs = 40;

bool OnMainThread() {
  const QCoreApplication *application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

}  // namespace

DbWaitCaption::DbWaitCaption(const QString &text) : before_(waitCaption) { waitCaption = text; }
DbWaitCaption::~DbWaitCaption() { waitCaption = before_; }
QString DbWaitCaption::Current() {
  return waitCaption.isEmpty() ? QStringLiteral("Väntar på databasservern...") : waitCaption;
}

namespace {

// Stops a statement that runs on another thread: PostgreSQL's cancel
// request and, when the server does not give the statement up, the socket
// shut down; SQLite's interrupt, which the engine heeds between the steps of
// its program (a statement interrupted inside a transaction takes the
// transaction back with it).
class StatementStop {
 public:
  explicit StatementStop(const QSqlDatabase &db) {
    if (db.driverName() == QLatin1String("QPSQL"))
      pg_.emplace(db.driver()->handle());
    else
      sqlite_ = SQLiteHandle(db);
  }
  void Cancel() {
    if (pg_)
      pg_->Cancel();
    else if (sqlite_)
      sqlite3_interrupt(sqlite_);
  }
  void ShutDown() {
    if (pg_) pg_->ShutDown();
  }
  // A request to cancel that the server has not yet answered.
  bool Pending() const { return pg_ && pg_->Pending(); }

 private:
  std::optional<PgStatementCancel> pg_;
  sqlite3 *sqlite_ = nullptr;
};

}  // namespace

void DbConnection::waitAsOne(const std::function<void()> &work) {
  if (spanThread_.load() != std::thread::id() || waiting_ || !OnMainThread() || LongWorkWindowShown() ||
      (backend_ != DbBackend::PostgreSQL && backend_ != DbBackend::SQLite)) {
    work();
    return;
  }
  std::exception_ptr failure;
  spanStopped_ = false;
  spanDatabase_ = database();
  watched([&] {
    spanThread_ = std::this_thread::get_id();
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    spanThread_ = std::thread::id();
    return true;
  });
  spanStopped_ = false;
  spanDatabase_ = QSqlDatabase();
  if (failure) std::rethrow_exception(failure);
}

void DbConnection::runBeside(const std::function<void()> &work, const std::function<void()> &meanwhile) {
  if (spanThread_.load() != std::thread::id() || waiting_ || !OnMainThread() ||
      (backend_ != DbBackend::PostgreSQL && backend_ != DbBackend::SQLite)) {
    work();
    return;
  }
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr failure;
  } outcome;
  spanStopped_ = false;
  spanDatabase_ = database();
  waiting_ = true;
  std::thread worker([this, &outcome, &work] {
    spanThread_ = std::this_thread::get_id();
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    spanThread_ = std::thread::id();
    const std::lock_guard<std::mutex> lock(outcome.mutex);
    outcome.failure = failure;
    outcome.finished = true;
    outcome.done.notify_all();
  });
  std::exception_ptr meanwhileFailure;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(outcome.mutex);
      if (outcome.done.wait_for(lock, std::chrono::milliseconds(20), [&outcome] { return outcome.finished; })) break;
    }
    if (meanwhileFailure) continue;
    try {
      meanwhile();
    } catch (...) {
      // Kept until the work has ended: the thread works on this connection.
      meanwhileFailure = std::current_exception();
    }
  }
  worker.join();
  waiting_ = false;
  spanDatabase_ = QSqlDatabase();
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  if (meanwhileFailure) std::rethrow_exception(meanwhileFailure);
}

bool DbConnection::watched(const std::function<bool()> &exec) {
  // A statement of work waited for as one (waitAsOne), on its thread: the
  // wait is that work's; once it was cancelled no statement of it begins.
  if (spanThread_.load() == std::this_thread::get_id()) {
    if (spanStopped_.load()) {
      cancelled_ = true;
      // As the engine says a statement it gave up on being asked to.
      const bool sqlite = backend_ == DbBackend::SQLite;
      errors_ = {DbErrorEntry{sqlite ? SQLITE_INTERRUPT : 0, QStringLiteral("Väntan avbröts."),
                              sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL 57014"), true, 0}};
      throw DbError(errors_.first().description, errors_, QString());
    }
    return exec();
  }
  // An event handled while this connection waits must not send a statement
  // of its own into the one under way; the refusal leaves the connection's
  // errors and the wait's outcome to the statement under way.
  refuseWhileWaiting();
  cancelled_ = false;
  if ((backend_ != DbBackend::PostgreSQL && backend_ != DbBackend::SQLite) || LongWorkWindowShown() ||
      !OnMainThread())
    return exec();
  const QSqlDatabase db = database();
  if (!db.isValid() || !db.driver() ||
      (db.driverName() != QLatin1String("QPSQL") && db.driverName() != QLatin1String("QSQLITE")))
    return exec();

  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
  };
  const auto outcome = std::make_shared<Outcome>();
  // Taken before the statement goes out: the worker owns the session then.
  StatementStop cancel(db);
  waiting_ = true;
  std::thread worker([outcome, &exec] {
    const bool ok = exec();
    const std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->ok = ok;
    outcome->finished = true;
    outcome->done.notify_all();
  });
  // However the wait ends, the statement has ended before this returns.
  struct Joined {
    std::thread &worker;
    StatementStop &cancel;
    bool &waiting;
    ~Joined() {
      if (worker.joinable()) {
        cancel.Cancel();
        worker.join();
      }
      waiting = false;
    }
  } joined{worker, cancel, waiting_};
  const auto finished = [&outcome] {
    const std::lock_guard<std::mutex> lock(outcome->mutex);
    return outcome->finished;
  };
  {
    std::unique_lock<std::mutex> lock(outcome->mutex);
    outcome->done.wait_for(lock, std::chrono::milliseconds(kQuietWaitMs), [&] { return outcome->finished; });
  }
  if (!finished()) {
    QElapsedTimer sinceCancel;
    bool shutDown = false;
    Waiting().WaitFor(
        DbWaitCaption::Current(),
        [&] {
          // A server that does not give the statement up, or answers not
          // even the request to cancel it, is left.
          if (sinceCancel.isValid() && !shutDown && sinceCancel.elapsed() >= kCancelGraceMs &&
              (!finished() || cancel.Pending())) {
            shutDown = true;
            cancel.ShutDown();
          }
          // A cancel still on its way could reach the session's next
          // statement: nothing more is sent until the server has answered
          // it, or the session is shut down.
          return finished() && (shutDown || !cancel.Pending());
        },
        [&] {
          if (sinceCancel.isValid()) return;
          sinceCancel.start();
          spanStopped_ = true;
          cancel.Cancel();
        });
    cancelled_ = sinceCancel.isValid();
    cancelUnanswered_ = cancel.Pending();
  }
  worker.join();
  const std::lock_guard<std::mutex> lock(outcome->mutex);
  return outcome->ok;
}

void DbConnection::runPlain(const QString &sql) {
  QSqlQuery query(database());
  if (!watched([&] { return query.exec(sql); })) failWith(query.lastError());
}

void DbConnection::refuseWhileCursorOpen() {
  if (cursor_)
    fail(QStringLiteral("Anslutningen läser fortfarande rader av en annan fråga"));
}

QSqlQuery DbConnection::run(const QString &sql, const QVariantList &values) { return run(sql, values, nullptr); }

QSqlQuery DbConnection::run(const QString &sql, const QVariantList &values,
                            const std::function<void(QSqlQuery &)> &andThen) {
  if (!isOpen()) failNotOpen();
  refuseWhileCursorOpen();
  QString rewritten;
  try {
    rewritten = SqlDialect::rewrite(sql, backend_);
    if (SqlDialect::parameterCount(sql) != values.size())
      throw DbError(FormatText(QStringLiteral("SQL-texten kan inte tolkas: %s"), {sql}));
  } catch (const DbError &refused) {
    errors_ = {DbErrorEntry{0, refused.message(), QString()}};
    throw;
  }
  if (observer_) observer_(rewritten, values);
  QSqlQuery query(database());
  query.setForwardOnly(true);
  try {
    // One wait for the statement and what the caller reads of it: a wait
    // split in parts, each under the second after which the wait says what
    // it waits for, would show nothing however long it took.
    const bool ran = watched([&] {
      if (values.isEmpty()) {
        // Unprepared, so that statements PostgreSQL cannot prepare (DDL, SET,
        // SHOW) run too.
        if (!query.exec(rewritten)) return false;
      } else {
        if (!query.prepare(rewritten)) return false;
        for (const QVariant &value : values) query.addBindValue(value);
        if (!query.exec()) return false;
      }
      if (andThen) andThen(query);
      return true;
    });
    if (!ran) failWith(query.lastError());
  } catch (const DbError &failed) {
    // A refusal of a kind of its own (a wait under way) stays as it was.
    if (failed.givenKind() != DbFailure::Unclassified) throw;
    // The statement and the engine's report go with the error, for the
    // message that says what failed and the log that keeps the details.
    throw DbError(failed.message(), errors_, sql);
  }
  errors_.clear();
  return query;
}

std::unique_ptr<DbStatement> DbConnection::prepare(const QString &sql) {
  if (!isOpen()) failNotOpen();
  refuseWhileCursorOpen();
  QString rewritten;
  try {
    rewritten = SqlDialect::rewrite(sql, backend_);
  } catch (const DbError &refused) {
    errors_ = {DbErrorEntry{0, refused.message(), QString()}};
    throw;
  }
  QSqlQuery query(database());
  query.setForwardOnly(true);
  if (!watched([&] { return query.prepare(rewritten); })) failWith(query.lastError());
  errors_.clear();
  return std::unique_ptr<DbStatement>(
      new DbStatement(this, std::move(query), SqlDialect::parameterCount(sql)));
}

qint64 DbStatement::execute(const QVariantList &values) {
  connection_->refuseWhileCursorOpen();
  if (values.size() != parameters_)
    connection_->fail(QStringLiteral("Fel antal värden till en förberedd SQL-sats"));
  for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values.at(i));
  if (!connection_->watched([&] { return query_.exec(); })) connection_->failWith(query_.lastError());
  connection_->errors_.clear();
  return query_.numRowsAffected();
}

std::unique_ptr<DbCursor> DbConnection::openCursor(const QString &sql, const QVariantList &values) {
  QSqlQuery query = run(sql, values);
  std::unique_ptr<DbCursor> cursor(new DbCursor(this, std::move(query)));
  cursor_ = cursor.get();
  return cursor;
}

DbCursor::DbCursor(DbConnection *connection, QSqlQuery query)
    : connection_(connection), query_(std::move(query)) {
  const QSqlRecord record = query_.record();
  for (int i = 0; i < record.count(); ++i) {
    columns_.append(record.fieldName(i));
    types_.append(record.field(i).metaType());
  }
}

DbCursor::~DbCursor() { close(); }

void DbCursor::close() {
  if (!connection_) return;
  query_.finish();
  query_ = QSqlQuery();
  if (connection_->cursor_ == this) connection_->cursor_ = nullptr;
  connection_ = nullptr;
}

bool DbCursor::next() {
  if (!connection_) return false;
  if (connection_->watched([&] { return query_.next(); })) return true;
  if (query_.lastError().isValid()) {
    DbConnection *connection = connection_;
    const QSqlError error = query_.lastError();
    close();
    connection->failWith(error);
  }
  return false;
}

QVariant DbCursor::value(int column) const { return connection_ ? query_.value(column) : QVariant(); }

DbRows DbConnection::select(const QString &sql, const QVariantList &values) {
  DbRows result;
  // The rows come from the engine as they are read (SQLite steps to each,
  // PostgreSQL sends them one by one): read in the statement's own wait.
  QSqlQuery query = run(sql, values, [&result](QSqlQuery &ran) {
    const QSqlRecord record = ran.record();
    for (int i = 0; i < record.count(); ++i) {
      result.columns.append(record.fieldName(i));
      result.types.append(record.field(i).metaType());
    }
    while (ran.next()) {
      QVariantList row;
      row.reserve(record.count());
      for (int i = 0; i < record.count(); ++i) row.append(ran.value(i));
      result.rows.append(row);
    }
  });
  if (query.lastError().isValid()) failWith(query.lastError());
  return result;
}

QVariant DbConnection::selectValue(const QString &sql, const QVariantList &values) {
  const DbRows rows = select(sql, values);
  return rows.rows.isEmpty() || rows.rows.first().isEmpty() ? QVariant() : rows.rows.first().first();
}

qint64 DbConnection::execute(const QString &sql, const QVariantList &values) {
  return run(sql, values).numRowsAffected();
}

bool IsBusyDbError(const DbConnection &connection, const AppError &error) {
  QList<DbErrorEntry> entries = connection.errors();
  if (const auto *db = dynamic_cast<const DbError *>(&error)) entries += db->entries();
  for (const DbErrorEntry &entry : entries) {
    if (entry.source.startsWith(QLatin1String("QPSQL"))) {
      if (entry.source.endsWith(QLatin1String(" 40P01")) || entry.source.endsWith(QLatin1String(" 40001")) ||
          entry.source.endsWith(QLatin1String(" 55P03")))
        return true;
    } else if (entry.source == QLatin1String("QSQLITE")) {
      // The extended codes keep the primary one in the low byte.
      const qint64 primary = entry.number & 0xff;
      if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return true;
    }
  }
  return false;
}

void DbConnection::beginWrite() {
  // Joining the transaction of the statement under way would leave it to a
  // rollback of whatever asked.
  refuseWhileWaiting();
  if (transactionDepth_ == 0) {
    if (!isOpen()) failNotOpen();
    refuseWhileCursorOpen();
    runPlain(backend_ == DbBackend::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                           : QStringLiteral("BEGIN"));
    rollbackOnly_ = false;
  }
  ++transactionDepth_;
}

namespace {

// After a failed COMMIT: whether a ROLLBACK is (still) due. SQLite says so
// itself; other engines get one.
bool StillInTransaction(const DbConnection &connection, int attempt) {
  if (connection.backend() != DbBackend::SQLite) return attempt == 0;
  sqlite3 *sqlite = SQLiteHandle(connection.database());
  return sqlite && sqlite3_get_autocommit(sqlite) == 0;
}

}  // namespace

void DbConnection::commit() {
  if (transactionDepth_ == 0) fail(QStringLiteral("Ingen transaktion är öppen"));
  if (transactionDepth_ > 1) {
    --transactionDepth_;
    return;
  }
  transactionDepth_ = 0;
  commitAnswerLost_ = false;
  commitCancelled_ = false;
  commitServerSilent_ = false;
  const bool libpq = backend_ == DbBackend::PostgreSQL && database().driverName() == QLatin1String("QPSQL");
  // A failed statement leaves a PostgreSQL transaction failed, whether its
  // caller took note or not: it can only be rolled back.
  if (libpq && !rollbackOnly_ && PgTransactionFailed(database().driver()->handle())) rollbackOnly_ = true;
  if (rollbackOnly_) {
    rollbackOnly_ = false;
    const QList<DbErrorEntry> kept = errors_;
    try {
      runPlain(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
      // The server ends a transaction whose connection broke.
    }
    // The failure that made it roll back, when the connection still knows it.
    for (const DbErrorEntry &entry : kept)
      if (entry.engine) {
        errors_ = kept;
        throw DbError(QStringLiteral("Transaktionen rullades tillbaka"), kept, QString());
      }
    fail(QStringLiteral("Transaktionen rullades tillbaka"));
  }
  try {
    QSqlQuery query(database());
    if (!watched([&] { return query.exec(QStringLiteral("COMMIT")); })) {
      // The connection broke with the COMMIT on its way or its answer:
      // the server may have committed.
      commitAnswerLost_ = libpq && (!database().isOpen() || PgConnectionLost(database().driver()->handle()));
      // The user's cancel that the server did not take in time shut the
      // connection down: the COMMIT may have gone through all the same.
      commitCancelled_ = commitAnswerLost_ && cancelled_;
      commitServerSilent_ = commitCancelled_ && cancelUnanswered_;
      failWith(query.lastError());
    }
    if (libpq && PgCommandTag(query.result()->handle()).compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0)
      fail(QStringLiteral("Transaktionen rullades tillbaka"));
  } catch (const DbError &) {
    // A COMMIT that failed (on SQLite: another connection still reads past
    // the busy time-out) may leave the transaction open with its write lock.
    // It is rolled back, so the connection is outside any transaction and
    // the next save can start. PostgreSQL has ended it already.
    const QList<DbErrorEntry> kept = errors_;
    for (int attempt = 0; attempt < 3 && StillInTransaction(*this, attempt); ++attempt) {
      try {
        runPlain(QStringLiteral("ROLLBACK"));
      } catch (const DbError &) {
        // Checked again by the loop.
      }
    }
    errors_ = kept;
    throw;
  }
}


void DbConnection::rollback() {
  if (transactionDepth_ == 0) return;
  if (--transactionDepth_ > 0) {
    rollbackOnly_ = true;
    return;
  }
  rollbackOnly_ = false;
  // An interrupted SQLite write has taken its transaction back already.
  if (backend_ == DbBackend::SQLite && !StillInTransaction(*this, 0)) return;
  runPlain(QStringLiteral("ROLLBACK"));
}

void DbConnection::setBusyWait(bool wait) {
  if (!isOpen()) return;
  if (backend_ == DbBackend::SQLite)
    runPlain(QStringLiteral("PRAGMA busy_timeout = %1").arg(wait ? kBusyTimeoutMs : 0));
  else if (backend_ == DbBackend::PostgreSQL && database().driverName() == QLatin1String("QPSQL"))
    // 0 would mean no limit: a millisecond is "at once".
    runPlain(QStringLiteral("SET lock_timeout = %1").arg(wait ? kBusyTimeoutMs : 1));
}

bool IsJetConnection(const DbConnection *connection) {
  return connection && connection->isOpen() &&
         IsJetConnectionString(
             ConnectionStringValue(connection->connectionString(), QStringLiteral("Provider")));
}

bool IsActiveDirectoryConnection(const DbConnection *connection) {
  return connection && IsActiveDirectoryConnectionString(connection->connectionString());
}

WriteTransaction::~WriteTransaction() {
  if (done_) return;
  try {
    connection_.rollback();
  } catch (const DbError &) {
    // The connection keeps the error; a destructor throws nothing.
  }
}

void WriteTransaction::commit() {
  done_ = true;
  connection_.commit();
}
