// One workstation of the stress suite (tests/stress/run.sh), or its check.
//
//   stress_worker create --register R
//   stress_worker save   --register R --worker N --saves M --ack FILE --stats FILE --start FILE [--nack FILE]
//   stress_worker read   --register R --stop FILE --start FILE
//   stress_worker check  --register R ACK-FILE...
//
// R is an SQLite file or a "PgSqlServer=...;PgSqlDatabase=...;" description
// (user and password from MORVIK_TEST_PG_USER and MORVIK_TEST_PG_PASSWORD).
// --rollback-journal keeps SQLite's rollback journal instead of WAL.
//
// save: M card saves through the editor's save functions, a third of them
// new cards for an existing holder and the rest new holders, every one
// drawing a permit number. Each save that reported success is appended to
// the ack file at once ("<card id> <holder id> <N|E> <first name>"; every
// save has a first name of its own), so a save acknowledged before a kill
// can be looked for afterwards; with --nack each save that reported that
// nothing was saved is appended to that file ("<first name>"). A save whose
// outcome could not be found out (its COMMIT's answer lost and the server
// not reached to look) is made again, as a user presses OK again, until it
// is known; it is neither acknowledged nor refused while it is not. After each save
// a second connection of the same process is opened, counts the current
// cards and is closed again, as the program's info panel does beside its
// register connection. The stats file gets "saves failures retries
// longest-ms" at the end.
//
// check: no card id, new holder's id or permit number twice; exactly one
// current card per holder; every acknowledged save present with its holder,
// and once (its first name on one card); no refused save present (files
// named *nack* hold refused saves);
// the counter equal to the highest permit number; on SQLite, the register's
// integrity check (through the program's connection, which has the
// collation of its indexes). Prints what failed; exit code 1 then.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <cstdio>

#include "common/messages/ui_hook.h"
#include "database/card_data/card_numbers.h"
#include "database/connection_string.h"
#include "database/current_login.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "database/sql_helpers.h"
#include "database/sqlite_journal.h"
#include "records/editor/card_saving.h"
#include "records/editor/save_retries.h"
#include "platform/c_numbers.h"
#include "tests/support/time_scale.h"

namespace {

QString ConnectionOf(const QString &registerName) {
  if (registerName.startsWith(QLatin1String("PgSqlServer="), Qt::CaseInsensitive))
    return BuildConnectionString(registerName, qEnvironmentVariable("MORVIK_TEST_PG_USER"),
                                 qEnvironmentVariable("MORVIK_TEST_PG_PASSWORD"), {});
  return BuildConnectionString(registerName, {}, {}, {});
}

void WaitForFile(const QString &file) {
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(file)) {
    if (waited.elapsed() > ScaledMs(120000)) throw AppError(QStringLiteral("no start file: ") + file);
    QThread::msleep(5);
  }
}

int Create(DbConnection &db) {
  CreateRegister(db);
  return 0;
}

// How often a save whose outcome is not known is made again before the
// worker gives up on it (neither acknowledged nor refused).
const int kUnknownTries = 20;

int Save(DbConnection &db, int worker, int saves, const QString &ackFile, const QString &nackFile,
         const QString &statsFile) {
  QRandomGenerator random(quint32(worker) * 7919u + quint32(QCoreApplication::applicationPid()));
  QFile ack(ackFile);
  if (!ack.open(QIODevice::Append | QIODevice::Unbuffered)) throw AppError(QStringLiteral("ack: ") + ackFile);
  QFile nack(nackFile);
  if (!nackFile.isEmpty() && !nack.open(QIODevice::Append | QIODevice::Unbuffered))
    throw AppError(QStringLiteral("nack: ") + nackFile);
  PermitCounterRule rule;
  rule.counterOn = true;
  int failures = 0;
  qint64 longest = 0;
  for (int i = 0; i < saves; ++i) {
    CardEntry entry;
    entry.set(QStringLiteral("ENAMN"), QStringLiteral("Stress"));
    const QString name = QStringLiteral("w%1-%2").arg(worker).arg(i);
    entry.set(QStringLiteral("FNAMN"), name);
    entry.set(QStringLiteral("STATUS"), QStringLiteral("2"));
    entry.set(QStringLiteral("KON"), QString::number(random.bounded(2)));
    entry.set(QStringLiteral("PASSAGE"), QString::number(1 + random.bounded(2)));
    QElapsedTimer timer;
    timer.start();
    bool saved = false;
    bool forHolder = false;
    SaveTrail trail;
    RecordSet cards(&db);
    try {
      // A connection a failure before a save lost is opened again.
      Reconnect(db);
      if (random.bounded(3) == 0) {
        const int holders = db.selectValue(QStringLiteral("SELECT MAX(ID_PERSON) FROM QzData")).toInt();
        if (holders > 0) {
          cards.SetSql(QStringLiteral("select * from QzData where ID_PERSON = ? and PFILTER = 1"),
                       {1 + random.bounded(holders)});
          cards.Open();
          forHolder = !cards.IsEmpty();
        }
      }
      if (!forHolder) {
        cards.SetSql(QStringLiteral("select * from QzData where 1 = 2"));
        cards.Open();
      }
      for (int tries = 0; tries < kUnknownTries; ++tries) {
        if (tries > 0) QThread::msleep(100);
        saved = forHolder ? SaveNewCard(cards, entry, rule, false, CardOpening(), &trail)
                          : SaveNewPersonCard(cards, entry, rule, &trail);
        if (trail.result != SaveTrail::Result::Unknown) break;
      }
    } catch (const AppError &error) {
      std::fprintf(stderr, "worker %d: %s\n", worker, qPrintable(error.message()));
      CloseIfLost(db);
    }
    longest = qMax(longest, timer.elapsed());
    try {
      DbConnection panel;
      panel.open(db.connectionString());
      panel.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE PFILTER = 1"));
    } catch (const AppError &error) {
      std::fprintf(stderr, "worker %d, the second connection: %s\n", worker, qPrintable(error.message()));
    }
    if (!saved) {
      ++failures;
      // Told that nothing was saved (a save never tried is not there either).
      if (nack.isOpen() && trail.result != SaveTrail::Result::Unknown)
        if (nack.write((name + QLatin1Char('\n')).toLatin1()) < 0) throw AppError(QStringLiteral("nack: ") + nackFile);
      continue;
    }
    const QByteArray line = QStringLiteral("%1 %2 %3 %4\n")
                                .arg(trail.cardId)
                                .arg(trail.personId)
                                .arg(forHolder ? QLatin1Char('E') : QLatin1Char('N'))
                                .arg(name)
                                .toLatin1();
    if (ack.write(line) < 0) throw AppError(QStringLiteral("ack: ") + ackFile);
  }
  QFile stats(statsFile);
  if (!stats.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError(QStringLiteral("stats: ") + statsFile);
  stats.write(QStringLiteral("%1 %2 %3 %4\n").arg(saves).arg(failures).arg(CardSaveRetries()).arg(longest).toLatin1());
  return 0;
}

// The card list's work of another workstation: the count and the rows of
// the whole list in its order, again and again.
int Read(DbConnection &db, const QString &stopFile) {
  int rounds = 0;
  while (!QFile::exists(stopFile)) {
    db.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE PFILTER = 1"));
    RecordSet cards(&db);
    cards.SetSql(QStringLiteral("select * from QzData where PFILTER = 1"));
    cards.SetWindow(QStringLiteral("ENAMN, ID_KORT"), 1000);
    cards.Open();
    for (cards.First(); !cards.Eof(); cards.Next()) {
    }
    ++rounds;
  }
  std::printf("%d\n", rounds);
  return 0;
}

int Check(DbConnection &db, const QStringList &ackFiles) {
  QStringList faults;
  QHash<qint64, qint64> holderOf;
  QHash<qint64, int> currentCards;
  QSet<QString> permits;
  int cards = 0;
  for (const QVariantList &row :
       db.select(QStringLiteral("SELECT ID_KORT, ID_PERSON, PFILTER, TILLSTNR FROM QzData")).rows) {
    ++cards;
    const qint64 id = row.at(0).toLongLong();
    if (holderOf.contains(id)) faults << QStringLiteral("card id %1 twice").arg(id);
    holderOf.insert(id, row.at(1).toLongLong());
    currentCards[row.at(1).toLongLong()] += row.at(2).toInt() == 1 ? 1 : 0;
    const QString permit = row.at(3).toString();
    if (!permit.isEmpty() && permits.contains(permit)) faults << QStringLiteral("permit number %1 twice").arg(permit);
    permits.insert(permit);
  }
  for (auto it = currentCards.cbegin(); it != currentCards.cend(); ++it)
    if (it.value() != 1) faults << QStringLiteral("holder %1 has %2 current cards").arg(it.key()).arg(it.value());
  QSet<qint64> newHolders;
  QHash<QString, int> cardsOfName;
  for (const QVariantList &row : db.select(QStringLiteral("SELECT FNAMN, COUNT(*) FROM QzData GROUP BY FNAMN")).rows)
    cardsOfName.insert(row.at(0).toString(), row.at(1).toInt());
  int acknowledged = 0;
  int refused = 0;
  for (const QString &name : ackFiles) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) continue;  // a worker killed before its first save
    const bool refusals = QFileInfo(name).fileName().contains(QLatin1String("nack"));
    for (const QByteArray &line : file.readAll().split('\n')) {
      const QList<QByteArray> parts = line.trimmed().split(' ');
      if (refusals) {
        if (parts.size() != 1 || parts.at(0).isEmpty()) continue;
        ++refused;
        const QString saveName = QString::fromLatin1(parts.at(0));
        if (cardsOfName.value(saveName) != 0)
          faults << QStringLiteral("save %1 told as not saved is in the register").arg(saveName);
        continue;
      }
      // A worker killed while writing its line leaves a torn last line; the
      // save itself may or may not be there.
      if (parts.size() != 4) continue;
      const QString saveName = QString::fromLatin1(parts.at(3));
      if (cardsOfName.value(saveName) != 1)
        faults << QStringLiteral("acknowledged save %1 is in the register %2 times").arg(saveName).arg(cardsOfName.value(saveName));
      ++acknowledged;
      const qint64 card = parts.at(0).toLongLong();
      const qint64 holder = parts.at(1).toLongLong();
      if (holderOf.value(card, -1) != holder)
        faults << QStringLiteral("acknowledged card %1 of holder %2 missing").arg(card).arg(holder);
      if (parts.at(2) == "N") {
        if (newHolders.contains(holder)) faults << QStringLiteral("holder id %1 given twice").arg(holder);
        newHolders.insert(holder);
      }
    }
  }
  const QString counter = ReadLastPermitNumber(db);
  const QString highest = MaxPermitNumber(db);
  if (counter != highest) faults << QStringLiteral("counter %1, highest permit number %2").arg(counter, highest);
  if (db.backend() == DbBackend::SQLite) {
    const QString integrity = db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok")) faults << QStringLiteral("integrity check: ") + integrity;
  }
  std::printf("check: %d cards, %d acknowledged saves, %d told not saved, counter %s%s\n", cards, acknowledged,
              refused, qPrintable(counter), faults.isEmpty() ? ", ok" : "");
  for (const QString &fault : faults.mid(0, 20)) std::printf("FAULT: %s\n", qPrintable(fault));
  return faults.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  platform::UseCNumbers();
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("create, save, read or check"));
  const QCommandLineOption registerOption(QStringLiteral("register"), QStringLiteral("register"), QStringLiteral("R"));
  const QCommandLineOption workerOption(QStringLiteral("worker"), QStringLiteral("worker number"), QStringLiteral("N"));
  const QCommandLineOption savesOption(QStringLiteral("saves"), QStringLiteral("saves"), QStringLiteral("M"));
  const QCommandLineOption ackOption(QStringLiteral("ack"), QStringLiteral("ack file"), QStringLiteral("FILE"));
  const QCommandLineOption nackOption(QStringLiteral("nack"), QStringLiteral("file of refused saves"), QStringLiteral("FILE"));
  const QCommandLineOption statsOption(QStringLiteral("stats"), QStringLiteral("stats file"), QStringLiteral("FILE"));
  const QCommandLineOption startOption(QStringLiteral("start"), QStringLiteral("start file"), QStringLiteral("FILE"));
  const QCommandLineOption stopOption(QStringLiteral("stop"), QStringLiteral("stop file"), QStringLiteral("FILE"));
  const QCommandLineOption rollbackOption(QStringLiteral("rollback-journal"), QStringLiteral("no WAL"));
  parser.addOptions({registerOption, workerOption, savesOption, ackOption, nackOption, statsOption, startOption,
                     stopOption, rollbackOption});
  parser.process(app);
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty() || !parser.isSet(registerOption)) {
    std::fprintf(stderr, "usage: stress_worker create|save|read|check --register R ...\n");
    return 2;
  }
  const QString mode = positional.first();
  // Every box the saves would show is answered and its text kept.
  UiHook hook;
  hook.messageBox = [](const QString &text, const QString &, unsigned, unsigned) {
    std::fprintf(stderr, "box: %s\n", qPrintable(QString(text).replace(QLatin1String("\r\n"), QLatin1String(" | "))));
    return 1;
  };
  SetUiHook(hook);
  SetCurrentLogin(QStringLiteral("stress"));
  ForceSQLiteRollbackJournal(parser.isSet(rollbackOption));
  try {
    DbConnection db;
    const auto openMode =
        mode == QLatin1String("create") ? DbConnection::OpenMode::Create : DbConnection::OpenMode::Existing;
    // Through a relay that breaks connections at random moments, a saver's
    // log-in may be broken too: it logs in again, as a caseworker would.
    for (int tries = 1;; ++tries) {
      try {
        db.open(ConnectionOf(parser.value(registerOption)), openMode);
        break;
      } catch (const AppError &error) {
        if (mode != QLatin1String("save") || tries >= kUnknownTries) throw;
        std::fprintf(stderr, "stress_worker save, log-in %d: %s\n", tries, qPrintable(error.message()));
        QThread::msleep(100);
      }
    }
    if (mode == QLatin1String("create")) return Create(db);
    if (mode == QLatin1String("check")) return Check(db, positional.mid(1));
    WaitForFile(parser.value(startOption));
    if (mode == QLatin1String("read")) return Read(db, parser.value(stopOption));
    if (mode == QLatin1String("save"))
      return Save(db, parser.value(workerOption).toInt(), parser.value(savesOption).toInt(), parser.value(ackOption),
                  parser.value(nackOption), parser.value(statsOption));
  } catch (const AppError &error) {
    std::fprintf(stderr, "stress_worker %s: %s\n", qPrintable(mode), qPrintable(error.message()));
    return 1;
  }
  std::fprintf(stderr, "stress_worker: unknown mode %s\n", qPrintable(mode));
  return 2;
}
