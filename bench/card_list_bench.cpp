// bench/card-list-bench: the card list's work as the main window asks for
// it, timed with a monotonic clock on one register: opening it and showing
// the first rows (the list's first window and the tally), a surname search,
// a re-sort by another column and a switch of status tab; then the process's peak resident memory. Each line of the
// output is "<figure>\t<seconds>\t<the SQL the engine ran>" (memory: "memory
// \t<MB>\t"), for bench/run.sh to run the same SQL through the engine's
// command-line client.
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

void Report(const char *figure, const QElapsedTimer &timer, const QString &sql) {
  std::printf("%s\t%.3f\t%s\n", figure, timer.nsecsElapsed() / 1e9, qPrintable(sql));
  std::fflush(stdout);
}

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
    QElapsedTimer timer;
    timer.start();
    if (!OpenDatabase()) {
      std::fprintf(stderr, "card-list-bench: the register cannot be opened\n");
      return 1;
    }
    SetCardSortField(QStringLiteral("ENAMN"));
    QString where = Search(QStringLiteral("Alla"), QString());
    Report("first rows", timer, ListSql(where));

    timer.restart();
    where = Search(QStringLiteral("Alla"), QStringLiteral("Berg"));
    Report("surname search", timer, ListSql(where));

    timer.restart();
    SetCardSortField(QStringLiteral("FNAMN"));
    Report("re-sort", timer, ListSql(where));

    timer.restart();
    where = Search(QStringLiteral("Giltiga"), QString());
    Report("status tab", timer, ListSql(where));

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("memory\t%.0f\t\n", usage.ru_maxrss / 1024.0);
  } catch (const DbError &error) {
    std::fprintf(stderr, "card-list-bench: %s\n", error.what());
    return 1;
  }
  CloseDatabase();
  return 0;
}
