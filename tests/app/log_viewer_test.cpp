// The log viewer on the test card register's log (rebuilt from the cards,
// plus a removal, a block-service event and an event of a card row that is
// gone), on both engines.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/admin/log_dialog.h"
#include "app/cardlist/filter_box.h"
#include "app/cardlist/grid_cells.h"
#include "database/card_data/card_log.h"
#include "database/ui/db_grid.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Compares what the log dialog lists with counts taken by SQL straight from the Log table, so most
// expected figures follow the register instead of being fixed. SetUp rebuilds the log and then
// adds three events whose order and contents the cases rely on. Each case builds its own TdlgLog
// on the register's connection, fills in filters where it needs them and reads the result through
// Query().
class LogCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DbConnection &connection = frmDB()->ADOConnection1;
    // The rebuild comes first, so that the three events added below are the newest in the log.
    RebuildCardLog(connection);
    ASSERT_TRUE(InsertLogRecord(connection, kLogRemoved, 3, 2, nullptr, QStringLiteral("2018-06-12 10:00:00"),
                                QStringLiteral("lisa"), QStringLiteral("Borttaget 00002"), -1));
    ASSERT_TRUE(InsertLogRecord(connection, kLogBlockService, 2, 1, nullptr, QStringLiteral("2018-06-12 11:00:00"),
                                QStringLiteral("kalle"), QString(), 1));
    // The card of this event is deleted afterwards.
    ASSERT_TRUE(InsertLogRecord(connection, kLogChanged, 5, 3, nullptr, QStringLiteral("2018-06-12 12:00:00"),
                                QStringLiteral("lisa"), QString(), 5));
    // Deleted after its event was added, so the event stays in the log without a card to take
    // names from.
    connection.execute(QStringLiteral("delete from QzData where ID_KORT = 5"));
  }

  // The condition is joined into the SQL as it stands, so pass fixed text that both engines
  // understand. Without one, the whole table is counted.
  qint64 count(const QString &where = QString()) {
    return db_->selectValue(QStringLiteral("select count(*) from Log") +
                            (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toLongLong();
  }

  // Reads the set's current record, so move to the wanted row first.
  static QString text(RecordSet &set, const char *field) {
    return set.FieldByName(QString::fromLatin1(field))->AsString();
  }

  // Answers the period picker with an interval.
  static void answerPeriod(UiRecorder &ui, const QString &from, const QString &to) {
    // Captured by value, because the function runs when the picker opens, after answerPeriod has
    // returned.
    ui.answerDialog([from, to](QDialog *dialog) {
      dialog->findChild<QTabWidget *>(QStringLiteral("pcPeriodType"))->setCurrentIndex(0);
      dialog->findChild<QLineEdit *>(QStringLiteral("edFrom"))->setText(from);
      dialog->findChild<QLineEdit *>(QStringLiteral("edTom"))->setText(to);
      dialog->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
      return int(QDialog::Accepted);
    });
  }
};

#define LOG_CASE(Name) CARD_REGISTER_CASE_WITH(logviewer, Name, LogCase, CaseEngines::Both)

LOG_CASE(everyEventNewestFirst) {
  TdlgLog dialog(frmDB()->ADOConnection1);
  dialog.resize(1000, 460);
  dialog.RefreshLog();
  RecordSet &log = dialog.Query();
  const qint64 all = count();
  // More than the three events added by SetUp, so the rebuild must have written some too.
  ASSERT_GT(all, 10);
  EXPECT_EQ(log.RecordCount(), all);
  EXPECT_EQ(dialog.laStat->text(), QStringLiteral("Visar %1 poster").arg(all));
  // The highest possible value lets the first LogID pass. After that each must be strictly lower
  // than the one before, so 40, 39, 39 would fail at the third.
  qint64 previous = std::numeric_limits<qint64>::max();
  // The two flags show that the loop really met these rows; without them, their checks could pass
  // by never running.
  bool sawRemoval = false;
  bool sawGone = false;
  for (log.First(); !log.Eof(); log.Next()) {
    const qint64 id = log.FieldByName(QStringLiteral("LogID"))->AsInteger();
    EXPECT_LT(id, previous);
    previous = id;
    // RecNo counts from 1 and the rows from 0, so the first record is row 0.
    const int row = log.RecNo() - 1;
    if (log.FieldByName(QStringLiteral("LogType"))->AsInteger() == kLogRemoved) {
      sawRemoval = true;
      EXPECT_EQ(LogRemovedDataText(log, row), QStringLiteral("Borttaget 00002"));
    } else {
      EXPECT_TRUE(LogRemovedDataText(log, row).isEmpty());
    }
    if (log.FieldByName(QStringLiteral("id"))->AsInteger() == 5) {
      sawGone = true;
      EXPECT_TRUE(text(log, "Fnamn").isEmpty());
      EXPECT_TRUE(text(log, "Enamn").isEmpty());
    }
  }
  EXPECT_TRUE(sawRemoval);
  EXPECT_TRUE(sawGone);
  // The first (newest) event of a card that still exists has its names.
  log.First();
  // The newest event belongs to the deleted card 5 and has no names, so the check moves on to the
  // block-service event before it.
  log.Next();
  EXPECT_EQ(text(log, "Fnamn"), QStringLiteral("Anna"));
  EXPECT_EQ(dialog.dgLog->model()->headerData(log.FieldByName(QStringLiteral("LogType"))->Index(), Qt::Horizontal)
                .toString(),
            QStringLiteral("Händelse"));
  dialog.show();
  SaveTestShot(&dialog);
}

LOG_CASE(filtersAndClear) {
  UiRecorder ui;
  TdlgLog dialog(frmDB()->ADOConnection1);
  dialog.RefreshLog();
  const qint64 all = count();

  // The event list shows captions; a choice runs the query with its code.
  EXPECT_TRUE(dialog.FilterDropDown(dialog.cbLogType));
  const int blockService = dialog.cbLogType->findText(QStringLiteral("Spärrtjänst"));
  // findText gives -1 when the caption is absent, so the case stops before using it as an index.
  ASSERT_GE(blockService, 0);
  EXPECT_EQ(dialog.cbLogType->itemText(0), QString());
  dialog.cbLogType->setCurrentIndex(blockService);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
  // signal is sent by hand.
  emit dialog.cbLogType->activated(blockService);
  ASSERT_EQ(dialog.Query().RecordCount(), 1);
  EXPECT_EQ(dialog.Query().FieldByName(QStringLiteral("LogType"))->AsInteger(), kLogBlockService);

  // The user box, then Enter in the search box: both filters hold.
  dialog.cbLogType->setCurrentIndex(0);
  dialog.cbLogUser->setEditText(QStringLiteral("lisa"));
  dialog.edSearch->setText(QStringLiteral("Erik"));
  QTest::keyClick(dialog.edSearch, Qt::Key_Return);
  EXPECT_EQ(dialog.Query().RecordCount(),
            db_->selectValue(QStringLiteral("select count(*) from Log left join QzData on QzData.ID_KORT = Log.id "
                                            "where LogUser = 'lisa' and FNAMN = 'Erik'"))
                .toLongLong());
  // Without this, the comparison above would also pass with no rows on either side.
  EXPECT_GT(dialog.Query().RecordCount(), 0);

  // One day alone; an interval as "from - to".
  QTest::mouseClick(dialog.btClear, Qt::LeftButton);
  // The answer must be waiting before FilterDropDown is called, as the picker opens inside that
  // call. The date box then returns false, where the event list returned true.
  answerPeriod(ui, QStringLiteral("2018-06-12"), QStringLiteral("2018-06-12"));
  EXPECT_FALSE(dialog.FilterDropDown(dialog.cbLogDate));
  EXPECT_EQ(dialog.cbLogDate->currentText(), QStringLiteral("2018-06-12"));
  EXPECT_EQ(dialog.Query().RecordCount(), count(QStringLiteral("LogDate like '2018-06-12%'")));
  answerPeriod(ui, QStringLiteral("2018-06-01"), QStringLiteral("2018-06-12"));
  EXPECT_FALSE(dialog.FilterDropDown(dialog.cbLogDate));
  EXPECT_EQ(dialog.cbLogDate->currentText(), QStringLiteral("2018-06-01 - 2018-06-12"));
  // The upper bound is the day after, left out itself, so the whole last day counts. Compared as
  // text, "2018-06-12 12:00:00" sorts after "2018-06-12", and an upper limit of that date would
  // lose it.
  EXPECT_EQ(dialog.Query().RecordCount(),
            count(QStringLiteral("LogDate >= '2018-06-01' and LogDate < '2018-06-13'")));
  EXPECT_LT(dialog.Query().RecordCount(), all);

  // "Rensa": every box empty, every row again.
  QTest::mouseClick(dialog.btClear, Qt::LeftButton);
  EXPECT_TRUE(dialog.cbLogDate->currentText().isEmpty());
  EXPECT_TRUE(dialog.edSearch->text().isEmpty());
  EXPECT_EQ(dialog.Query().RecordCount(), all);
}

LOG_CASE(quotesAreValues) {
  TdlgLog dialog(frmDB()->ADOConnection1);
  // Pasted into the SQL, the first quote would end the text and '1'='1' would hold for every row.
  // As a value it is a user name that no event has, so the list is empty.
  dialog.cbLogUser->setEditText(QStringLiteral("x' or '1'='1"));
  // The single quote would leave an unclosed text in the SQL if it were not passed as a value.
  dialog.edSearch->setText(QStringLiteral("%'"));
  dialog.RefreshLog();
  EXPECT_EQ(dialog.Query().RecordCount(), 0);
}

}  // namespace
