// The texts of the statistics panel on the info page: the counts of the
// cards and holders, the current state of the cards (known only for today),
// and the figures of one year.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QAtomicInt>
#include <functional>
#include <memory>

class DbConnection;

// Label name and the text it shows.
using LabelTexts = QList<QPair<QString, QString>>;

// The labels of CountCards' record, each count "#,##0" in the current
// locale (0 for a value that is no whole number). With IsToday false the
// seven labels of the current state show "?".
LabelTexts CardCountTexts(const QString &counts, bool isToday);

// The labels of GetYearStatistics' record, each value as it stands, then the
// captions "laTillLastYearLabel" and "laLastNewYearEveLabel" and, under the
// name "laGiltSparrMakInfo", that label's hint. YearText is the year box's
// text. An empty record gives no texts at all.
LabelTexts YearStatisticsTexts(const QString &record, const QString &yearText);

// Counts of the panel read away from the main thread: each request counts
// on a connection of its own to the register (so the card list is used at
// once while a large register is counted) and hands its record to Shown on
// the main thread, unless a later request came meanwhile: the figures shown
// are always those of the latest request, counted whole. One object per kind
// of figures, since a request replaces the one before it.
class InfoPanelCounts : public QObject {
 public:
  using Count = std::function<QString(DbConnection &connection)>;
  using Shown = std::function<void(const QString &record)>;

  explicit InfoPanelCounts(QObject *parent = nullptr);
  // Waits for the counts still running (their connections end with them).
  ~InfoPanelCounts() override;
  // Runs Count on the register that ConnectionString opens (a connection
  // that does not open gives Count one on which every statement fails).
  void Request(const QString &connectionString, Count count, Shown shown);
  // Whether the latest request's figures are still to come.
  bool Pending() const { return requested_ != answered_; }

 private:
  int requested_ = 0;
  int answered_ = 0;
  std::shared_ptr<QAtomicInt> running_;
};
