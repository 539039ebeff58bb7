// new_card_worker <connection string> <counter file or ""> <cards> <start file>
// Waits until the start file exists, then posts the given number of new
// cards, each for a new holder with a drawn permit number. Exit code 0 when
// every card was posted; the first error goes to standard error.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "database/card_data/card_numbers.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "platform/c_numbers.h"
#include "tests/support/time_scale.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  platform::UseCNumbers();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: new_card_worker <connection> <counter file> <cards> <start file>\n");
    return 2;
  }
  try {
    DbConnection connection;
    connection.open(args.at(1));
    SetPermitCounterFile(args.at(2));
    const int count = args.at(3).toInt();
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(args.at(4))) {
      if (waited.elapsed() > ScaledMs(60000)) throw AppError(QStringLiteral("no start"));
      QThread::msleep(5);
    }
    for (int i = 0; i < count; ++i) {
      RecordSet cards(&connection);
      cards.SetSql(QStringLiteral("select * from QzData where 1 = 2"));
      cards.Open();
      cards.Append();
      cards.FieldByName(QStringLiteral("ENAMN"))->SetValue(QStringLiteral("Worker %1").arg(i));
      cards.FieldByName(QStringLiteral("STATUS"))->SetValue(0);
      cards.FieldByName(QStringLiteral("PFILTER"))->SetValue(1);
      NewCardNumbers numbers;
      numbers.newHolder = true;
      numbers.drawPermitNumber = true;
      PostNewCard(cards, numbers);
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
