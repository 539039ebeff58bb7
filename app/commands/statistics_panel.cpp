/*
 * Turns tagged records of figures into pairs of label name and text, and reads such records on
 * worker threads. The text functions touch no controls, so the caller puts the pairs into its
 * labels. InfoPanelCounts numbers its requests on the main thread, counts on a separate connection
 * and posts the record back, where the number decides whether it is still wanted.
 */
#include "app/commands/statistics_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QPointer>

#include "common/text/format_text.h"
#include "common/text/tagged_records.h"
#include "common/worker_thread.h"
#include "database/db_connection.h"

namespace {

// Ties a tag in the counts record to a label; currentState marks the figures that hold only for
// today.
struct CountLabel {
  const char *key;
  const char *label;
  bool currentState;
};

const CountLabel kCountLabels[] = {
    {"Personer", "LAPers", false},    {"Kort", "LAKort", false},        {"Kvinnor", "LAKvin", false},
    {"Män", "LAMan", false},          {"Passagerare", "LAPass", false}, {"Förare", "LAFor", false},
    {"Giltiga", "LASt1", true},       {"Klara", "LASt2", true},         {"Spärrade", "LASt3", true},
    {"Makulerade", "LASt4", true},    {"Ansökningar", "LASt5", true},   {"Avslag", "LASt6", true},
    {"Utgångna", "LASt8", true}};

struct YearLabel {
  const char *key;
  const char *label;
};

const YearLabel kYearRows[] = {{"AnsThisYear", "laAnsTot"},
                               {"GodThisYear", "laAnsGod"},
                               {"AvsThisYear", "laAnsAvs"},
                               {"TillThisYear", "laTillLastYear"},
                               {"LastNewYearEve", "laLastNewYearEve"}};

QString GroupedCount(const QString &value) {
  bool ok = false;
  // Text that is no whole number, an empty value included, gives 0, while "1234" is shown with the
  // locale's grouping and no decimals.
  const qint64 count = value.trimmed().toLongLong(&ok);
  return FormatText(QStringLiteral("%.0n"), {double(ok ? count : 0)});
}

}  // namespace

LabelTexts CardCountTexts(const QString &counts, bool isToday) {
  LabelTexts texts;
  for (const CountLabel &item : kCountLabels) {
    const QString label = QString::fromUtf8(item.label);
    if (item.currentState && !isToday)
      texts.append({label, QStringLiteral("?")});
    else
      texts.append({label, GroupedCount(GetTagValue(QString::fromUtf8(item.key), counts))});
  }
  return texts;
}

LabelTexts YearStatisticsTexts(const QString &record, const QString &yearText) {
  LabelTexts texts;
  if (record.isEmpty()) return texts;
  // Row and suffix are joined on both sides: "AnsThisYear" with "F" reads tag "AnsThisYearF" for
  // label "laAnsTotF". Five rows by five suffixes give 25 pairs.
  const char *const suffixes[] = {"", "F", "P", "K", "M"};
  for (const YearLabel &row : kYearRows)
    for (const char *suffix : suffixes)
      texts.append({QString::fromUtf8(row.label) + QString::fromUtf8(suffix),
                    GetTagValue(QString::fromUtf8(row.key) + QString::fromUtf8(suffix), record)});
  const QString blocked = GetTagValue(QStringLiteral("LastNewYearEveSparr"), record);
  const QString cancelled = GetTagValue(QStringLiteral("LastNewYearEveMak"), record);
  texts.append({QStringLiteral("laLastNewYearEveSparr"), blocked});
  texts.append({QStringLiteral("laLastNewYearEveMak"), cancelled});
  texts.append({QStringLiteral("laTillLastYearLabel"), QStringLiteral("Tillverkade")});
  // The year 2020 gives "Giltiga 2020-12-31 *".
  texts.append({QStringLiteral("laLastNewYearEveLabel"),
                QStringLiteral("Giltiga ") + yearText + QStringLiteral("-12-31 *")});
  texts.append({QStringLiteral("laGiltSparrMakInfo"),
                FormatText(QStringLiteral("Idag är %s spärrade och %s makulerade"), {blocked, cancelled})});
  return texts;
}

// The counter is shared with the jobs, so one that outlives this object can still count itself
// down.
InfoPanelCounts::InfoPanelCounts(QObject *parent) : QObject(parent), running_(std::make_shared<QAtomicInt>(0)) {}

InfoPanelCounts::~InfoPanelCounts() {
  QElapsedTimer waited;
  // The wait ends after 60000 ms even if a count still runs; its late record is then dropped
  // because the receiver is gone.
  waited.start();
  while (running_->loadAcquire() > 0 && waited.elapsed() < 60000) QThread::msleep(5);
}

void InfoPanelCounts::Request(const QString &connectionString, Count count, Shown shown) {
  const int request = ++requested_;
  const QPointer<InfoPanelCounts> receiver(this);
  const std::shared_ptr<QAtomicInt> running = running_;
  // Raised before the thread starts, so a destructor running right afterwards already sees the
  // job.
  running->ref();
  DoWithThread(
      [=] {
        // However the count ends.
        const std::unique_ptr<QAtomicInt, void (*)(QAtomicInt *)> done(running.get(),
                                                                       [](QAtomicInt *jobs) { jobs->deref(); });
        QString record;
        {
          // Opened and closed within the worker. The inner block closes it before the record is
          // posted and before the job is counted down.
          DbConnection connection;
          try {
            connection.open(connectionString);
          } catch (const DbError &) {
            // Counted on the closed connection: what a failing count gives.
          }
          record = count(connection);
        }
        // Posted to the application object, which outlives this one, so the closure runs on the
        // main thread and can check the receiver there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, request, record, shown] {
              // When request 1 finishes after request 2 was made, 1 differs from requested_ 2 and
              // its record is dropped.
              if (!receiver || request != receiver->requested_) return;
              // Set before the callback, so Pending() is already false inside it unless the
              // callback makes a new request.
              receiver->answered_ = request;
              shown(record);
            },
            Qt::QueuedConnection);
      },
      false, 0);
}
