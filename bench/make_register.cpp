// bench/make-register: writes a seeded card register through the program's
// own database layer (the SWEDISH sort indexes need the program's
// connection).
//
//   make-register --cards N [--seed S] [--first-year-largest] [--own-town] (--sqlite FILE | --pg "PgSqlServer=...;PgSqlDatabase=...;")
//
// --first-year-largest dates half of the holders' first cards in the
// register's first year (GeneratedYears::FirstLargest); --own-town lets nine
// holders in ten live in Växjö (GeneratedTowns::OwnTownMostly).
//
// With --pg the user and password come from MORVIK_TEST_PG_USER and
// MORVIK_TEST_PG_PASSWORD. The register must not exist yet.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/register/register_schema.h"
#include "tests/support/register_generator.h"
#include "platform/c_numbers.h"

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  platform::UseCNumbers();
  const QStringList args = application.arguments();
  const auto option = [&args](const char *name) {
    const int at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
  };
  bool ok = false;
  const int cards = option("--cards").toInt(&ok);
  const QString seed = option("--seed");
  const QString sqlite = option("--sqlite");
  const QString pg = option("--pg");
  if (!ok || cards < 0 || sqlite.isEmpty() == pg.isEmpty()) {
    std::fprintf(stderr,
                 "usage: make-register --cards N [--seed S] [--first-year-largest] [--own-town] (--sqlite FILE | --pg DESCRIPTION)\n");
    return 2;
  }
  try {
    DbConnection db;
    if (!sqlite.isEmpty()) {
      if (QFile::exists(sqlite)) {
        std::fprintf(stderr, "make-register: %s exists already\n", qPrintable(sqlite));
        return 1;
      }
      db.open(BuildConnectionString(sqlite, {}, {}, {}), DbConnection::OpenMode::Create);
    } else {
      db.open(BuildConnectionString(pg, qEnvironmentVariable("MORVIK_TEST_PG_USER"),
                                    qEnvironmentVariable("MORVIK_TEST_PG_PASSWORD"), {}));
    }
    QElapsedTimer timer;
    timer.start();
    CreateRegister(db);
    const GeneratedYears years =
        args.contains(QStringLiteral("--first-year-largest")) ? GeneratedYears::FirstLargest : GeneratedYears::Spread;
    const GeneratedTowns towns =
        args.contains(QStringLiteral("--own-town")) ? GeneratedTowns::OwnTownMostly : GeneratedTowns::Spread;
    const GeneratedRegister made = GenerateRegister(db, cards, seed.isEmpty() ? kGeneratedRegisterSeed : seed.toUInt(),
                                                    GeneratedContent::CardList, years, towns);
    std::printf("make-register: %d cards of %d holders (%d notes, %d photos) in %.1f s\n", made.cards, made.holders,
                made.notes, made.photos, timer.elapsed() / 1000.0);
  } catch (const DbError &error) {
    std::fprintf(stderr, "make-register: %s\n", error.what());
    return 1;
  }
  return 0;
}
