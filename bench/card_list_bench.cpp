// bench/card-list-bench: the card list's work as the main window asks for
// it, timed with a monotonic clock on one register: opening it and showing
// the first rows (the list's first window and the tally), a surname search,
// a re-sort by another column and a switch of status tab; then the process's peak resident memory. Each line of the
// output is "<figure>\t<seconds>\t<CPU seconds>\t<seconds waiting for a
// CPU>\t<the SQL the engine ran>" (memory: "memory\t<MB>\t\t\t"), for
// bench/run.sh to run the same SQL through the engine's command-line client.
//
//   card-list-bench (--sqlite FILE | --pg "PgSqlServer=...;PgSqlDatabase=...;")
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

#include "database/db_error.h"
#include "database/queries/card_list.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/sql_dialect.h"
#include "database/table_catalogue.h"

namespace {

QString ListSql(const QString &where) {
  QStringList columns;
  for (const ColumnInfo &column : TableColumns(frmDB()->ADOConnection1, QStringLiteral("QzData")))
    columns << column.name;
  QString sql = QStringLiteral("Select * From QzData");
  if (!where.isEmpty()) sql += QStringLiteral(" Where ") + where;
  sql += QStringLiteral(" Order By ") + CardListOrderBy(GetCardSortField(), columns, RegisterUnit().CardTextColumns,
                                                       frmDB()->ADOConnection1.backend());
  // The list reads its first window.
  sql += QStringLiteral(" LIMIT ") + QString::number(kCardListWindowRows);
  return SqlDialect::rewrite(sql, frmDB()->ADOConnection1.backend());
}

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
  void restart() {
    cpu_ = CpuSeconds();
    waited_ = WaitingSeconds();
    wall_.start();
  }
  void report(const char *figure, const QString &sql) const {
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%s\n", figure, wall_.nsecsElapsed() / 1e9, CpuSeconds() - cpu_,
                WaitingSeconds() - waited_, qPrintable(sql));
    std::fflush(stdout);
  }

 private:
  QElapsedTimer wall_;
  double cpu_ = 0;
  double waited_ = 0;
};

// The list for the status tab and the surname box, as a search runs it.
QString Search(const QString &tab, const QString &surname) {
  QList<CardListFilter> filters;
  if (!surname.isEmpty()) filters << CardListFilter{QStringLiteral("Enamn"), surname};
  const CardListWhere where = BuildCardListWhere(CardListStatusCondition(tab), filters);
  RunCardListQuery(where.where, nullptr);
  CountCardList();
  return where.where;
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
  if (sqlite.isEmpty() == pg.isEmpty()) {
    std::fprintf(stderr, "usage: card-list-bench (--sqlite FILE | --pg DESCRIPTION)\n");
    return 2;
  }
  RegisterUnitState &unit = RegisterUnit();
  unit.DatabaseDescription = sqlite.isEmpty() ? pg : sqlite;
  if (!pg.isEmpty()) {
    unit.DatabaseLogin = qEnvironmentVariable("MORVIK_TEST_PG_USER");
    unit.DatabasePassword = qEnvironmentVariable("MORVIK_TEST_PG_PASSWORD");
  }
  try {
    Stopwatch timer;
    if (!OpenDatabase()) {
      std::fprintf(stderr, "card-list-bench: the register cannot be opened\n");
      return 1;
    }
    SetCardSortField(QStringLiteral("ENAMN"));
    QString where = Search(QStringLiteral("Alla"), QString());
    timer.report("first rows", ListSql(where));

    timer.restart();
    where = Search(QStringLiteral("Alla"), QStringLiteral("Berg"));
    timer.report("surname search", ListSql(where));

    timer.restart();
    SetCardSortField(QStringLiteral("FNAMN"));
    timer.report("re-sort", ListSql(where));

    timer.restart();
    where = Search(QStringLiteral("Giltiga"), QString());
    timer.report("status tab", ListSql(where));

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
