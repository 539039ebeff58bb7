/*
 * Turns a short database description into a provider connection string, and reads, edits and
 * translates such strings. ConnectionKind sorts the description by the marker words in it, and
 * BuildConnectionString picks provider, data source and password key by that kind. ParseSpans is
 * the one parser behind reading and setting entries, and an edit is spliced in by character
 * positions so that the text around it stays as written. The path functions turn a stored file
 * path into one that can be opened or shown. No state is kept between calls.
 */
#include "database/connection_string.h"

#include <QDir>
#include <QFileInfo>

#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "database/sqlite_file.h"

namespace {

// An entry with its place in the text it was read from, so that SetConnectionStringEntry can cut
// out exactly that piece. Blanks and ";" before start belong to no entry.
struct EntrySpan {
  ConnectionStringEntry entry;
  int start = 0;  // first character of the entry
  int end = 0;    // one past its ";" (or the end of the text)
};

// Reads the text once: i stands at the start of an entry and j runs ahead to its end. "A=1;
// B='x;y'" gives A with 1 at 0 to 4 and B with x;y at 5 to 12. Each turn moves at least one
// character on, since an entry cannot begin with ";".
QList<EntrySpan> ParseSpans(const QString &s) {
  QList<EntrySpan> spans;
  const int n = s.size();
  int i = 0;
  while (i < n) {
    while (i < n && (s[i].isSpace() || s[i] == QLatin1Char(';'))) ++i;
    // Blanks or ";" after the last entry make no empty entry.
    if (i >= n) break;
    EntrySpan span;
    span.start = i;
    int j = i;
    while (j < n && s[j] != QLatin1Char('=') && s[j] != QLatin1Char(';')) ++j;
    span.entry.key = s.mid(i, j - i).trimmed();
    if (j < n && s[j] == QLatin1Char('=')) {
      ++j;
      while (j < n && s[j] == QLatin1Char(' ')) ++j;
      // A quote counts only as the first character of the value; one further in is plain text.
      if (j < n && (s[j] == QLatin1Char('"') || s[j] == QLatin1Char('\''))) {
        const QChar quote = s[j];
        QString value;
        ++j;
        while (j < n) {
          if (s[j] == quote) {
            // Must be tested before the closing quote: "a""b" between its quotes reads as a"b,
            // where a single quote would end the value.
            if (j + 1 < n && s[j + 1] == quote) {
              value += quote;
              j += 2;
              continue;
            }
            ++j;
            break;
          }
          value += s[j++];
        }
        // A quoted value keeps its outer blanks, which the unquoted one below loses. What stands
        // between the closing quote and the next ";" is skipped, and a quote never closed takes
        // the rest of the text.
        span.entry.value = value;
        while (j < n && s[j] != QLatin1Char(';')) ++j;
      } else {
        const int v = j;
        while (j < n && s[j] != QLatin1Char(';')) ++j;
        span.entry.value = s.mid(v, j - v).trimmed();
      }
    }
    if (j < n) ++j;  // the ";"
    span.end = j;
    spans.append(span);
    i = j;
  }
  return spans;
}

// Quotes only a value that ParseSpans would otherwise cut, unquote or trim. Double quotes are used
// throughout, so only those are doubled inside: a;"b becomes "a;""b".
QString QuoteValue(const QString &value) {
  const bool needs = value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('"')) ||
                     value.startsWith(QLatin1Char('\'')) || value.trimmed() != value;
  if (!needs) return value;
  QString quoted = value;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Lower(const QString &s) { return s.toLower(); }

// A value of a description of entries separated by ";": the entries are read
// as a tagged record.
QString DescriptionValue(const QString &description, const QString &key) {
  // Each ";" ends a value here, between quotes too, unlike in ParseSpans.
  QString record = description;
  record.replace(QLatin1Char(';'), QLatin1Char('\t'));
  return GetTagValue(key, record);
}

// The folder of a file for the Jet text, Paradox and dBASE sources: without a
// trailing separator, except that a drive keeps its "\".
QString DataFolderOf(const QString &path, bool driveKeepsBackslash) {
  QString folder = ExtractFolderOf(path, false);
  // A file directly below the root leaves no folder text; its separator is kept, so that the data
  // source does not become empty.
  if (folder.isEmpty() && !path.isEmpty() && IsPathSeparator(path[0])) folder = path.left(1);
  // On Windows "C:" alone means the current folder of that drive; "C:\" is its root.
  if (driveKeepsBackslash && folder.endsWith(QLatin1Char(':'))) folder += QLatin1Char('\\');
  return folder;
}

// The three extensions decide without a look at the disk, so a file not yet created passes too.
// Other names are decided by the header of the file.
bool IsSQLiteFile(const QString &path) {
  const QString ext = ExtractFileExtNoDot(path).toLower();
  if (ext == QLatin1String("sqlite") || ext == QLatin1String("sqlite3") ||
      ext == QLatin1String("db3"))
    return true;
  return HasSQLiteHeader(ResolveDatabaseFile(path));
}

}  // namespace

QList<ConnectionStringEntry> ParseConnectionString(const QString &connectionString) {
  QList<ConnectionStringEntry> entries;
  for (const EntrySpan &span : ParseSpans(connectionString)) entries.append(span.entry);
  return entries;
}

// A missing entry and one with an empty value look the same here; ParseConnectionString tells them
// apart.
QString ConnectionStringValue(const QString &connectionString, const QString &key) {
  for (const EntrySpan &span : ParseSpans(connectionString))
    if (span.entry.key.compare(key, Qt::CaseInsensitive) == 0) return span.entry.value;
  return QString();
}

QString SetConnectionStringEntry(const QString &connectionString, const QString &key,
                                 const QString &value) {
  const QString entry = key + QLatin1Char('=') + QuoteValue(value) + QLatin1Char(';');
  for (const EntrySpan &span : ParseSpans(connectionString)) {
    // Only the first entry of the key is replaced. Later ones stay in the text, but
    // ConnectionStringValue also stops at the first and so reads the new value.
    if (span.entry.key.compare(key, Qt::CaseInsensitive) != 0) continue;
    QString result = connectionString;
    QString replacement = entry;
    // An entry that ended the text without its ";" is replaced by one with it.
    if (span.end == connectionString.size() && !connectionString.endsWith(QLatin1Char(';')))
      replacement.chop(1);
    // "A=1;B=2" with B set to 3 gives "A=1;B=3", still without a closing ";".
    return result.replace(span.start, span.end - span.start, replacement);
  }
  QString result = connectionString;
  // Without this ";" the new key would be read as part of the last value: "A=1" must become "A=1;"
  // before "B=2;" is added.
  if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(QLatin1Char(';')))
    result += QLatin1Char(';');
  return result + entry;
}

// Looks for the markers anywhere in the lower-cased text, and the first hit decides, so the order
// of the tests is part of the rule: a text with "provider=" is kind 4 whatever else it holds.
int ConnectionKind(const QString &description) {
  if (description.trimmed().isEmpty()) return 0;
  const QString d = Lower(description);
  if (d.contains(QLatin1String("provider="))) return 4;
  if (d.contains(QLatin1String("mssqlserver="))) return 3;
  if (d.contains(QLatin1String("pgsqlserver="))) return 6;
  if (d.contains(QLatin1String("ad="))) return 5;
  if (d.contains(QLatin1String(".asp")) && d.contains(QLatin1String("http://"))) return 9;
  // Without a marker only the extension separates the two kinds left: "Kort" is a data source
  // name, "Kort.mdb" a file.
  if (ExtractFileExtNoDot(description).isEmpty()) return 2;
  return 1;
}

PgSqlServerEntries ParsePgSqlDescription(const QString &description) {
  PgSqlServerEntries pg;
  const QString server = DescriptionValue(description, QStringLiteral("PgSqlServer"));
  // "db1:5433" gives host db1 and port 5433. "db1:" sets hasPort with an empty port.
  const int colon = server.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) {
    pg.host = server;
  } else {
    pg.host = server.left(colon);
    pg.port = server.mid(colon + 1);
    pg.hasPort = true;
  }
  pg.database = DescriptionValue(description, QStringLiteral("PgSqlDatabase"));
  return pg;
}

// Each case writes the entries special to its kind; kinds 1, 2 and 3 also leave a data source that
// is added after the switch. User and password come last and replace entries of the same key, so
// for kind 4 they win over those in the description, while empty ones leave its own standing.
QString BuildConnectionString(const QString &description, const QString &userId,
                              const QString &password, const QString &options) {
  const int kind = ConnectionKind(description);
  QString cs;
  QString dataSource;
  QString failover;
  QString passwordKey = QStringLiteral("Password");
  switch (kind) {
    case 4:
      cs = description;
      break;
    case 3: {
      cs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=") +
           DescriptionValue(description, QStringLiteral("MsSqlDatabase")) +
           QLatin1Char(';');
      // SSPI logs in as the Windows user, for when no user name is given.
      cs += userId.isEmpty()
                ? QStringLiteral("Persist Security Info=False;Integrated Security=SSPI;")
                : QStringLiteral("Persist Security Info=True;");
      const QString server = DescriptionValue(description, QStringLiteral("MsSqlServer"));
      // "A|B" names a server and its mirror: Data Source=A and Failover Partner=B.
      const int bar = server.indexOf(QLatin1Char('|'));
      dataSource = bar < 0 ? server : server.left(bar);
      if (bar >= 0) failover = server.mid(bar + 1);
      break;
    }
    case 6: {
      const PgSqlServerEntries pg = ParsePgSqlDescription(description);
      cs = QStringLiteral("Provider=PostgreSQL;");
      cs = SetConnectionStringEntry(cs, QStringLiteral("Initial Catalog"), pg.database);
      cs = SetConnectionStringEntry(cs, QStringLiteral("Data Source"), pg.host);
      if (pg.hasPort) cs = SetConnectionStringEntry(cs, QStringLiteral("Port"), pg.port);
      break;
    }
    case 5:
      cs = QStringLiteral("Provider=ADsDSOObject;");
      break;
    case 2:
      cs = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;");
      dataSource = description;
      break;
    case 1: {
      // Tested before the extensions below, so that an SQLite file named .db is not taken for
      // Paradox. The return also passes by the user and password entries.
      if (IsSQLiteFile(description))
        return SetConnectionStringEntry(QStringLiteral("Provider=SQLite;"),
                                        QStringLiteral("Data Source"), description);
      const QString ext = Lower(ExtractFileExtNoDot(description));
      const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;");
      const QString ace = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Mode=Share Deny None;");
      // Jet 4.0 cannot read the .accdb and .xlsx formats; ACE can. Any other extension goes to
      // Jet.
      cs = ext == QLatin1String("accdb") || ext == QLatin1String("xlsx") ? ace : jet;
      dataSource = description;
      // Jet and ACE keep the password of the database file under a key of its own, apart from the
      // user's.
      passwordKey = QStringLiteral("Jet OLEDB:Database Password");
      const QString hdr = GetTagBool(QStringLiteral("FieldNamesIncluded"), options)
                              ? QStringLiteral("YES")
                              : QStringLiteral("NO");
      if (ext == QLatin1String("txt") || ext == QLatin1String("csv") ||
          ext == QLatin1String("prn") || ext == QLatin1String("dat")) {
        cs += QStringLiteral("Extended Properties=\"Text;\";");
        // The text driver takes the folder as the database and the files in it as tables, so the
        // file name is left out here: "C:\kort.csv" gives "C:\".
        dataSource = DataFolderOf(description, true);
      } else if (ext == QLatin1String("xls")) {
        cs += QStringLiteral("Extended Properties=\"Excel 8.0;HDR=%1;IMEX=1;\";").arg(hdr);
      } else if (ext == QLatin1String("xlsx")) {
        cs += QStringLiteral("Extended Properties=\"Excel 12.0;HDR=%1;IMEX=1;\";").arg(hdr);
      } else if (ext == QLatin1String("db")) {
        cs += QStringLiteral("Extended Properties=Paradox 5.x;");
        dataSource = DataFolderOf(description, false);
      } else if (ext == QLatin1String("dbf")) {
        cs += QStringLiteral("Extended Properties=dBASE IV;");
        dataSource = DataFolderOf(description, false);
      }
      break;
    }
    default:  // 0 and 9
      return QString();
  }
  if (kind == 1 || kind == 2 || kind == 3) {
    // In these three kinds cs already ends with ";", so the entries can be joined straight on.
    cs += QStringLiteral("Data Source=") + dataSource + QLatin1Char(';');
    if (!failover.isEmpty()) cs += QStringLiteral("Failover Partner=") + failover + QLatin1Char(';');
  }
  if (!userId.isEmpty()) cs = SetConnectionStringEntry(cs, QStringLiteral("User ID"), userId);
  if (!password.isEmpty()) cs = SetConnectionStringEntry(cs, passwordKey, password);
  return cs;
}

// The dots fit any version of the provider, yet not the key "Jet OLEDB:Database Password", which
// has a blank and a colon there.
bool IsJetConnectionString(const QString &connectionString) {
  const QString s = Lower(connectionString);
  return s.contains(QLatin1String(".jet.oledb.")) || s.contains(QLatin1String(".ace.oledb."));
}

bool IsActiveDirectoryConnectionString(const QString &connectionString) {
  return connectionString.contains(QLatin1String("Provider=ADsDSOObject"), Qt::CaseInsensitive);
}

QString ResolveDatabaseFile(const QString &path) {
  // An empty path stays empty; it would otherwise come out as the program folder.
  if (path.isEmpty()) return path;
  QString full = ExpandRelativePath(path);
  QString native = full;
  native.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Outside Windows Qt takes "C:/x" for a relative path, so a drive is looked for first and kept
  // from being put below the program folder.
  const bool drive = native.size() >= 2 && native[1] == QLatin1Char(':');
  // The two are joined without a separator, so the program folder must end with one.
  if (!drive && QDir::isRelativePath(native)) full = GetProgramFolder() + native;
  return ResolvePathNoCase(full);
}

QString ShownDatabaseFile(const QString &path) {
  if (path.isEmpty()) return path;
  // A path with a drive letter is another system's: shown as it is stored.
  if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) return path;
  return QDir::toNativeSeparators(QFileInfo(ResolveDatabaseFile(path)).absoluteFilePath());
}

bool HasSQLiteHeader(const QString &filePath) { return SQLiteFileHasHeader(filePath); }

// Carries over server, port, database, user and password, and leaves out those that are empty,
// save the server. Other entries, such as Failover Partner, are not passed on.
QString FreeTdsConnectionString(const QString &connectionString) {
  // ODBC protects special characters with braces, not quotes, and a "}" inside is doubled: a}b
  // becomes {a}}b}.
  auto braced = [](const QString &value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
      return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
  };
  QString server = ConnectionStringValue(connectionString, QStringLiteral("Data Source"));
  QString port;
  // SQLOLEDB writes the port after a comma, FreeTDS takes it as an entry: "db1,1433" gives
  // SERVER=db1 and PORT=1433.
  const int comma = server.lastIndexOf(QLatin1Char(','));
  if (comma >= 0) {
    port = server.mid(comma + 1).trimmed();
    server = server.left(comma).trimmed();
  }
  QString odbc = QStringLiteral("DRIVER={FreeTDS};SERVER=") + braced(server) + QLatin1Char(';');
  if (!port.isEmpty()) odbc += QStringLiteral("PORT=") + braced(port) + QLatin1Char(';');
  const QString database = ConnectionStringValue(connectionString, QStringLiteral("Initial Catalog"));
  if (!database.isEmpty()) odbc += QStringLiteral("DATABASE=") + braced(database) + QLatin1Char(';');
  const QString user = ConnectionStringValue(connectionString, QStringLiteral("User ID"));
  if (!user.isEmpty()) odbc += QStringLiteral("UID=") + braced(user) + QLatin1Char(';');
  const QString password = ConnectionStringValue(connectionString, QStringLiteral("Password"));
  if (!password.isEmpty()) odbc += QStringLiteral("PWD=") + braced(password) + QLatin1Char(';');
  return odbc;
}
