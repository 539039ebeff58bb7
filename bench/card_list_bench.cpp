// bench/card-list-bench: the card list's work as the main window asks for
// it, timed with a monotonic clock on one register: opening it and showing
// the first rows (the list's first window and the tally), a surname search,
// a re-sort by another column and a switch of status tab, after one untimed
// pass of the same work; then the process's peak resident memory. Each line
// of the output is
// "<figure>\t<seconds>\t<CPU seconds>\t<seconds waiting for a CPU>\t<file>"
// (memory: "memory\t<MB>\t\t\t"), where the file holds every reading
// statement the figure ran on the register, its values written in, for
// bench/run.sh to run through the engine's command-line client.
//
//   card-list-bench (--sqlite FILE | --pg DESCRIPTION) --statements FOLDER
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/queries/card_list.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"

namespace {

// A value written into a statement as a literal of the engine.
QString Literal(const QVariant &value, DbBackend backend) {
  if (value.isNull()) return QStringLiteral("NULL");
  const auto quoted = [](QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  };
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return backend == DbBackend::PostgreSQL ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                              : QString::number(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return value.toString();
    case QMetaType::QDate:
      return quoted(value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
      return quoted(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QByteArray: {
      const QString hex = QString::fromLatin1(value.toByteArray().toHex());
      return backend == DbBackend::PostgreSQL ? quoted(QStringLiteral("\\x") + hex)
                                              : QStringLiteral("X'") + hex + QLatin1Char('\'');
    }
    default:
      return quoted(value.toString());
  }
}

// The statement with its "?" parameters (those outside quotes) replaced by
// the values as literals.
QString WithValues(const QString &sql, const QVariantList &values, DbBackend backend) {
  QString result;
  QChar quote;
  int next = 0;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('?') && next < values.size()) {
      result += Literal(values.at(next++), backend);
      continue;
    }
    result += c;
  }
  return result;
}

// The reading statements the register's connection runs, kept for the
// figure being timed.
class StatementLog {
 public:
  explicit StatementLog(DbConnection &connection) : connection_(connection) {
    connection.setStatementObserver([this](const QString &sql, const QVariantList &values) {
      const QString text = sql.trimmed();
      if (text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
          text.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
        statements_ << WithValues(text, values, connection_.backend());
    });
  }
  ~StatementLog() { connection_.setStatementObserver({}); }
  void clear() { statements_.clear(); }
  // Writes the statements kept to folder/<figure>.sql; returns its path.
  QString write(const QString &folder, const char *figure) const {
    const QString name = QString::fromLatin1(figure).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".sql"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw DbError(QStringLiteral("cannot write ") + path);
    for (const QString &statement : statements_) file.write((statement + QStringLiteral(";\n")).toUtf8());
    return path;
  }

 private:
  DbConnection &connection_;
  QStringList statements_;
};

// The CPU time the process has used (user and system), in seconds.
double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The time the main thread (which does the list's work) has waited, ready
// to run, for a CPU: the second figure of Linux's /proc/self/schedstat, in
// seconds; 0 where the kernel does not say.
double WaitingSeconds() {
  double waited = 0;
  if (std::FILE *file = std::fopen("/proc/self/schedstat", "r")) {
    unsigned long long running = 0, waiting = 0;
    if (std::fscanf(file, "%llu %llu", &running, &waiting) == 2) waited = waiting / 1e9;
    std::fclose(file);
  }
  return waited;
}

// A figure's wall-clock time, the CPU time the program used for it and the
// time it waited for a CPU: on a shared machine the wall clock also counts
// that wait.
class Stopwatch {
 public:
  Stopwatch() { restart(); }
  void restart(StatementLog *log = nullptr) {
    if (log) log->clear();
    cpu_ = CpuSeconds();
    waited_ = WaitingSeconds();
    wall_.start();
  }
  // Prints the figure, then writes the statements it ran (not timed).
  void report(const char *figure, const StatementLog &log, const QString &folder) const {
    const double wall = wall_.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu_;
    const double waited = WaitingSeconds() - waited_;
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%s\n", figure, wall, cpu, waited, qPrintable(log.write(folder, figure)));
    std::fflush(stdout);
  }

 private:
  QElapsedTimer wall_;
  double cpu_ = 0;
  double waited_ = 0;
};

// The list for the status tab and the surname box, as a search runs it.
void Search(const QString &tab, const QString &surname) {
  QList<CardListFilter> filters;
  if (!surname.isEmpty()) filters << CardListFilter{QStringLiteral("Enamn"), surname};
  const CardListWhere where = BuildCardListWhere(CardListStatusCondition(tab), filters);
  RunCardListQuery(where.where, nullptr);
  CountCardList();
}

}  // namespace

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv);
  const QStringList args = application.arguments();
  const auto option = [&args](const char *name) {
    const int at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
  };
  const QString sqlite = option("--sqlite");
  const QString pg = option("--pg");
  const QString folder = option("--statements");
  if (sqlite.isEmpty() == pg.isEmpty() || folder.isEmpty()) {
    std::fprintf(stderr, "usage: card-list-bench (--sqlite FILE | --pg DESCRIPTION) --statements FOLDER\n");
    return 2;
  }
  QDir().mkpath(folder);
  RegisterUnitState &unit = RegisterUnit();
  unit.DatabaseDescription = sqlite.isEmpty() ? pg : sqlite;
  if (!pg.isEmpty()) {
    unit.DatabaseLogin = qEnvironmentVariable("MORVIK_TEST_PG_USER");
    unit.DatabasePassword = qEnvironmentVariable("MORVIK_TEST_PG_PASSWORD");
  }
  try {
    // A register made by an earlier version gets its sort indexes replaced
    // at its first opening, once; that opening is not timed.
    if (!OpenDatabase()) {
      std::fprintf(stderr, "card-list-bench: the register cannot be opened\n");
      return 1;
    }
    // The work, once untimed and once timed. The untimed pass reads the
    // register's pages into the system's memory, so the figures are those
    // of a register in use, like the command-line client's that runs after
    // the program.
    for (const bool timed : {false, true}) {
      ResetCardListState();
      CloseDatabase();
      StatementLog log(frmDB()->ADOConnection1);
      Stopwatch timer;
      const auto report = [&](const char *figure) {
        if (timed) timer.report(figure, log, folder);
        timer.restart(&log);
      };
      timer.restart(&log);
      if (!OpenDatabase()) {
        std::fprintf(stderr, "card-list-bench: the register cannot be opened\n");
        return 1;
      }
      SetCardSortField(QStringLiteral("ENAMN"));
      Search(QStringLiteral("Alla"), QString());
      report("first rows");
      Search(QStringLiteral("Alla"), QStringLiteral("Berg"));
      report("surname search");
      SetCardSortField(QStringLiteral("FNAMN"));
      report("re-sort");
      Search(QStringLiteral("Giltiga"), QString());
      report("status tab");
    }

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("memory\t%.0f\t\t\t\n", usage.ru_maxrss / 1024.0);
  } catch (const DbError &error) {
    std::fprintf(stderr, "card-list-bench: %s\n", error.what());
    return 1;
  }
  CloseDatabase();
  return 0;
}
