/*
 * Sorts a database error into one DbFailure kind and turns that kind into a log line and the words
 * of a message box. A kind set when the DbError was made wins; otherwise the first entry reported
 * by the engine decides, through the SQLite or the PostgreSQL mapping. The log line and the box
 * both go through DbFailureOf, so they agree on the kind. An error that is no DbError counts as
 * Own and keeps its own message.
 */
#include "database/db_failure.h"

#include <sqlite3.h>

#include <cerrno>

#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"

namespace {

// Extended codes are reduced to their primary one: 778 (a failed write) is 0x30A, whose low byte
// 0x0A is SQLITE_IOERR. The system error counts only for that code: with ENOSPC it gives DiskFull,
// with 0 DiskError. A code of 0, as stored when the native code is not numeric, ends in Other.
DbFailure SQLiteKind(qint64 code, int systemError) {
  // The extended codes keep the primary one in the low byte.
  switch (int(code & 0xff)) {
    case SQLITE_FULL:
      return DbFailure::DiskFull;
    case SQLITE_READONLY:
      return DbFailure::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DbFailure::Locked;
    case SQLITE_INTERRUPT:
      return DbFailure::Cancelled;
    case SQLITE_TOOBIG:
      return DbFailure::TooLarge;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return DbFailure::Damaged;
    case SQLITE_CANTOPEN:
      return DbFailure::CannotOpen;
    case SQLITE_IOERR:
      // A write refused for want of room (or of quota, or past the largest
      // file the process may write) is a full disk to the user.
      return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG ? DbFailure::DiskFull
                                                                                     : DbFailure::DiskError;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return DbFailure::NoPermission;
    default:
      return DbFailure::Other;
  }
}

// The message text matters only while the state is empty; once there is a state, the text is
// ignored.
DbFailure PostgreSQLKind(const QString &state, const QString &text) {
  if (state.isEmpty()) {
    // libpq reports the failures of the connection itself without a state.
    if (text.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive))
      return DbFailure::LoginRefused;
    // Tested after the login phrases, so a text holding both counts as LoginRefused.
    if (text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive)) return DbFailure::CannotOpen;
    return DbFailure::ServerGone;
  }
  // Whole states, compared exactly. One that is not listed goes on to the prefix test below the
  // loop.
  static const struct {
    const char *state;
    DbFailure kind;
  } exact[] = {
      {"53100", DbFailure::DiskFull},      {"25006", DbFailure::ReadOnly},    {"55P03", DbFailure::Locked},
      {"40P01", DbFailure::Locked},        {"40001", DbFailure::Locked},      {"57014", DbFailure::Cancelled},
      {"54000", DbFailure::TooLarge},      {"54001", DbFailure::TooLarge},    {"22001", DbFailure::TooLarge},
      {"XX001", DbFailure::Damaged},       {"XX002", DbFailure::Damaged},     {"58030", DbFailure::DiskError},
      {"42501", DbFailure::NoPermission},  {"28P01", DbFailure::LoginRefused}, {"28000", DbFailure::LoginRefused},
      {"3D000", DbFailure::CannotOpen},    {"53300", DbFailure::ServerGone},  {"57P01", DbFailure::ServerGone},
      {"57P02", DbFailure::ServerGone},    {"57P03", DbFailure::ServerGone},
  };
  for (const auto &entry : exact)
    if (state == QLatin1String(entry.state)) return entry.kind;
  // Takes in a whole class by its first two characters: "08006" is not in the table but still
  // becomes ServerGone, while "23505" matches neither and becomes Other.
  if (state.startsWith(QLatin1String("08"))) return DbFailure::ServerGone;
  return DbFailure::Other;
}

// Fixed English words for the log, not passed through LangText. A kind added to DbFailure needs a
// case both here and in DbFailureText, or it comes out as an empty string.
QString KindName(DbFailure kind) {
  switch (kind) {
    case DbFailure::Unclassified: return QStringLiteral("unclassified");
    case DbFailure::Own: return QStringLiteral("refused");
    case DbFailure::DiskFull: return QStringLiteral("disk full");
    case DbFailure::ReadOnly: return QStringLiteral("read-only");
    case DbFailure::ServerGone: return QStringLiteral("server gone");
    case DbFailure::Locked: return QStringLiteral("locked");
    case DbFailure::Cancelled: return QStringLiteral("cancelled");
    case DbFailure::TooLarge: return QStringLiteral("too large");
    case DbFailure::Damaged: return QStringLiteral("damaged");
    case DbFailure::CannotOpen: return QStringLiteral("cannot open");
    case DbFailure::DiskError: return QStringLiteral("disk error");
    case DbFailure::LoginRefused: return QStringLiteral("login refused");
    case DbFailure::NoPermission: return QStringLiteral("no permission");
    case DbFailure::Other: return QStringLiteral("other");
    case DbFailure::StillWaiting: return QStringLiteral("still waiting");
  }
  return QString();
}

// Leaves out the program's own entries and blank descriptions, so the result can be empty even
// when the list is not; DbErrorText then falls back on the error's message.
QString EngineText(const QList<DbErrorEntry> &entries) {
  QStringList lines;
  for (const DbErrorEntry &entry : entries)
    if (entry.engine && !entry.description.isEmpty()) lines << entry.description;
  return lines.join(QStringLiteral("\r\n"));
}

// Returns a reference into the error itself, so the error must outlive its use. The empty list is
// static because a local one would be gone when the caller reads it.
const QList<DbErrorEntry> &EntriesOf(const AppError &error) {
  static const QList<DbErrorEntry> none;
  const auto *db = dynamic_cast<const DbError *>(&error);
  return db ? db->entries() : none;
}

}  // namespace

// The first engine entry settles the kind and later ones are not looked at. The program's own
// entries before it are skipped.
DbFailure DbFailureOf(const QList<DbErrorEntry> &entries) {
  for (const DbErrorEntry &entry : entries) {
    if (!entry.engine) continue;
    if (entry.source == QLatin1String("QSQLITE")) return SQLiteKind(entry.number, entry.systemError);
    // The source is the driver name, then the state: "QPSQL 53100" gives "53100" from position 6.
    // A bare "QPSQL" gives an empty state, which is read as a failure of the connection itself.
    if (entry.source.startsWith(QLatin1String("QPSQL")))
      return PostgreSQLKind(entry.source.mid(6).trimmed(), entry.description);
    // An engine entry from another driver ends the search too.
    return DbFailure::Other;
  }
  return DbFailure::Own;
}

// Never returns Unclassified: a given kind of that value is passed over, and sorting the entries
// always yields another one.
DbFailure DbFailureOf(const AppError &error) {
  const auto *db = dynamic_cast<const DbError *>(&error);
  if (!db) return DbFailure::Own;
  if (db->givenKind() != DbFailure::Unclassified) return db->givenKind();
  return DbFailureOf(db->entries());
}

QString DbFailureText(DbFailure kind) {
  switch (kind) {
    case DbFailure::Unclassified:
    case DbFailure::Own:
      return QString();
    case DbFailure::DiskFull:
      return LangText(QStringLiteral("The disk is full: the register cannot be written."),
                      QStringLiteral("Disken är full: registret kan inte skrivas."));
    case DbFailure::ReadOnly:
      return LangText(QStringLiteral("The register is read-only: changes cannot be saved."),
                      QStringLiteral("Registret är skrivskyddat: ändringar kan inte sparas."));
    case DbFailure::ServerGone:
      return LangText(QStringLiteral("The database server does not answer, or the connection with it broke off."),
                      QStringLiteral("Databasservern svarar inte, eller förbindelsen med den bröts."));
    case DbFailure::Locked:
      return LangText(QStringLiteral("The register is busy with another workstation. Try again in a while."),
                      QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en stund."));
    case DbFailure::Cancelled:
      return LangText(QStringLiteral("The wait for the database server was cancelled before it had done the task."),
                      QStringLiteral("Väntan på databasservern avbröts innan den hade utfört åtgärden."));
    case DbFailure::TooLarge:
      return LangText(QStringLiteral("A value is too large for the register."),
                      QStringLiteral("Ett värde är för stort för registret."));
    case DbFailure::Damaged:
      return LangText(QStringLiteral("The register is damaged and needs to be checked and repaired."),
                      QStringLiteral("Registret är skadat och behöver kontrolleras och repareras."));
    case DbFailure::CannotOpen:
      return LangText(QStringLiteral("The register cannot be opened: its file, folder or database cannot be reached."),
                      QStringLiteral("Registret kan inte öppnas: dess fil, mapp eller databas går inte att nå."));
    case DbFailure::DiskError:
      return LangText(QStringLiteral("The register could not be read or written on its disk."),
                      QStringLiteral("Registret kunde inte läsas eller skrivas på disken."));
    case DbFailure::LoginRefused:
      return LangText(QStringLiteral("The database server did not accept the user name or password."),
                      QStringLiteral("Databasservern godtog inte användarnamnet eller lösenordet."));
    case DbFailure::NoPermission:
      return LangText(QStringLiteral("The database user is not allowed to do this in the register."),
                      QStringLiteral("Databasanvändaren har inte behörighet att göra detta i registret."));
    case DbFailure::Other:
      return LangText(QStringLiteral("The database could not carry out the task."),
                      QStringLiteral("Databasen kunde inte utföra åtgärden."));
    case DbFailure::StillWaiting:
      return LangText(QStringLiteral("The program is still waiting for the database server. Try again when it has "
                                     "answered."),
                      QStringLiteral("Programmet väntar fortfarande på databasservern. Försök igen när den har "
                                     "svarat."));
  }
  return QString();
}

// Own has to be handled before DbFailureText is asked, since that has no sentence for it and the
// box would be empty.
QString DbErrorText(const AppError &error) {
  const DbFailure kind = DbFailureOf(error);
  if (kind == DbFailure::Own) return error.message();
  QString text = DbFailureText(kind);
  if (kind == DbFailure::Other) {
    const QString engine = EngineText(EntriesOf(error));
    text += QStringLiteral("\r\n\r\n") + (engine.isEmpty() ? error.message() : engine);
  }
  return text;
}

// DbErrorText reads message(), not userMessage(), which keeps this call from recursing.
QString DbError::userMessage() const { return DbErrorText(*this); }

// Joins the parts with ": ", for example "Save: disk full: QSQLITE database or disk is full: SQL:
// ...". The error's message is written only when there are no entries.
void LogDbError(const QString &context, const AppError &error) {
  QStringList parts{context, KindName(DbFailureOf(error))};
  const QList<DbErrorEntry> &entries = EntriesOf(error);
  if (entries.isEmpty()) parts << error.message();
  for (const DbErrorEntry &entry : entries)
    parts << (entry.source.isEmpty() ? entry.description : entry.source + QStringLiteral(" ") + entry.description);
  if (const auto *db = dynamic_cast<const DbError *>(&error); db && !db->sql().isEmpty())
    parts << QStringLiteral("SQL: ") + db->sql();
  QString line = parts.join(QStringLiteral(": "));
  // Engine texts and statements may span several lines; each break character becomes a space so
  // that one error stays one line.
  line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  WriteLogFile(line, true, QStringLiteral("log.txt"));
}

// Logging comes before the early return, so failures that are not shown still leave a trace.
void ShowDbFailure(const QString &context, const AppError &error, const QString &more) {
  LogDbError(context, error);
  // A statement the end of the program broke off is not told: the program
  // is on its way out. One refused while the program waits for another did
  // not fail: what asked for it was set aside as the input of the wait is.
  if (EndRequested() || DbFailureOf(error) == DbFailure::StillWaiting) return;
  QString text = DbErrorText(error);
  if (!more.isEmpty()) text += QStringLiteral("\r\n\r\n") + more;
  MsgBoxEx(text, QString(), MB_ICONERROR | MB_OK, 0);
}
