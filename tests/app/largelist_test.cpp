// The main window's card list on a generated register of 200,000 cards: the
// grid has a row for every card while the list holds a few windows, the
// tally line counts the whole list, a card far down stays selected across a
// search and a re-sort (shown at once, its place counted meanwhile), Ctrl+End
// and the scroll bar show the rows of their places at once, and a status
// change on a far card changes that card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "app/main_settings.h"
#include "commands_fixture.h"
#include "database/queries/card_list.h"
#include "database/record_set.h"
#include "database/table_catalogue.h"
#include "tests/support/register_generator.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

class LargeListCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  bool withCards() const override { return false; }

  void SetUp() override {
    CommandsCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A register of a large region: two hundred windows.
    made_ = GenerateRegister(*db_, 200000, 35);
    // As the start-up does: the grids follow the card list's cursor.
    list().ApplySettings(MainSettings());
    form_->show();
    list().btSokClick();
    QApplication::processEvents();
    ASSERT_TRUE(waitForCardCount());
  }

  MainCardList &list() { return *form_->CardList; }
  QAbstractItemModel *model() { return form_->DBGrid1->model(); }
  int idColumn() { return cards().FieldByName(QStringLiteral("Id_Kort"))->Index(); }
  qint64 selected() { return cards().FieldByName(QStringLiteral("Id_Kort"))->AsInteger(); }
  // The card of the grid's current row.
  qint64 gridCard() {
    const QModelIndex at = form_->DBGrid1->currentIndex();
    return at.isValid() ? cards().CellValue(at.row(), idColumn()).toLongLong() : -1;
  }

  // The cards the grid shows, top to bottom, after it painted.
  QList<qint64> shown() {
    QTableView *grid = form_->DBGrid1;
    grid->viewport()->repaint();
    QList<qint64> ids;
    const int top = grid->rowAt(0);
    const int bottom = grid->rowAt(grid->viewport()->height() - 1);
    for (int row = top; row >= 0 && row <= (bottom < 0 ? model()->rowCount() - 1 : bottom); ++row)
      ids << model()->data(model()->index(row, idColumn())).toLongLong();
    return ids;
  }

  // The cards of the list (not removed) in the order of the sort text.
  QList<qint64> listOrder(const QString &sort) {
    QStringList columns;
    for (const ColumnInfo &column : TableColumns(*db_, QStringLiteral("QzData"))) columns << column.name;
    QList<qint64> ids;
    for (const QVariantList &row :
         db_->select(QStringLiteral("SELECT ID_KORT FROM QzData WHERE STATUS > -1 ORDER BY ") +
                     CardListOrderBy(sort, columns, RegisterUnit().CardTextColumns, db_->backend()))
             .rows)
      ids << row.at(0).toLongLong();
    return ids;
  }

  GeneratedRegister made_;
};

}  // namespace

CARD_REGISTER_CASE_WITH(largelist, windowsSelectionAndCommands, LargeListCase, CaseEngines::Both) {
  // A row for every card, a window of them held; the tally over the whole
  // list.
  const QList<qint64> byId = listOrder(QString());
  EXPECT_EQ(model()->rowCount(), byId.size());
  EXPECT_LE(cards().HeldRows(), kCardListWindowRows);
  const QVariantList figures =
      db_->select(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN KON = 0 THEN 1 ELSE 0 END), "
                                 "SUM(CASE WHEN KON = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN PASSAGE = 1 THEN 1 ELSE 0 "
                                 "END), SUM(CASE WHEN PASSAGE = 2 THEN 1 ELSE 0 END) FROM QzData WHERE STATUS > -1"))
          .rows.first();
  EXPECT_EQ(figures.at(0).toLongLong(), made_.cards - made_.removed);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: %1 · kvinnor: %2, män: %3, passagerare: %4, förare: %5")
                         .arg(figures.at(0).toLongLong())
                         .arg(figures.at(1).toLongLong())
                         .arg(figures.at(2).toLongLong())
                         .arg(figures.at(3).toLongLong())
                         .arg(figures.at(4).toLongLong()));

  // Ctrl+End goes to the last card at once and Ctrl+Home back; the scroll
  // bar dragged anywhere shows the rows of that place.
  QTest::keyClick(form_->DBGrid1, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(selected(), byId.last());
  EXPECT_EQ(shown().last(), byId.last());
  QTest::keyClick(form_->DBGrid1, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(selected(), byId.first());
  QScrollBar *bar = form_->DBGrid1->verticalScrollBar();
  for (const double fraction : {0.7, 0.2, 0.95}) {
    bar->setValue(static_cast<int>(bar->maximum() * fraction));
    const QList<qint64> rows = shown();
    ASSERT_FALSE(rows.isEmpty());
    const int top = form_->DBGrid1->rowAt(0);
    EXPECT_EQ(rows, byId.mid(top, rows.size())) << fraction;
  }
  EXPECT_LE(cards().HeldRows(), RecordSet::kHeldWindows * kCardListWindowRows);

  // A card far down, selected as a click does.
  const int far = static_cast<int>(byId.size()) - 1500;
  form_->DBGrid1->setCurrentIndex(model()->index(far, cards().FieldByName(QStringLiteral("Enamn"))->Index()));
  const qint64 card = selected();
  EXPECT_EQ(card, byId.at(far));
  const QString surname = cards().FieldByName(QStringLiteral("Enamn"))->AsString();
  ASSERT_FALSE(surname.isEmpty());

  // A search that keeps it, a re-sort, and the whole list again in the new
  // order: the card stays selected, in the set and in the grid, at its place.
  list().SetFilterField(QStringLiteral("Enamn"), form_->btFilter[0], false);
  form_->cbFilter[0]->setEditText(surname);
  list().btSokClick();
  EXPECT_EQ(selected(), card);
  EXPECT_EQ(gridCard(), card);
  list().DBGrid1TitleClick(QStringLiteral("Fnamn"));
  EXPECT_EQ(GetCardSortField(), QStringLiteral("Fnamn"));
  EXPECT_EQ(selected(), card);
  EXPECT_EQ(gridCard(), card);
  form_->cbFilter[0]->setEditText(QString());
  list().btSokClick();
  EXPECT_EQ(selected(), card);
  EXPECT_EQ(gridCard(), card);
  const QList<qint64> order = listOrder(QStringLiteral("Fnamn"));
  EXPECT_EQ(cards().RecNo(), order.indexOf(card) + 1);
  EXPECT_TRUE(shown().contains(card));
  EXPECT_LE(cards().HeldRows(), RecordSet::kHeldWindows * kCardListWindowRows);

  // Reversed, the card keeps its place counted from the other end.
  list().DBGrid1TitleClick(QStringLiteral("Fnamn"));
  EXPECT_EQ(selected(), card);
  EXPECT_EQ(cards().RecNo(), order.size() - order.indexOf(card));

  // Sorted by another column: the card is shown selected at once, with the
  // rows around it, while its place is counted; then the grid shows it at
  // that place, among the rows that one query has around it.
  list().DBGrid1TitleClick(QStringLiteral("Enamn"));
  EXPECT_EQ(selected(), card);
  EXPECT_EQ(gridCard(), card);
  EXPECT_TRUE(shown().contains(card));
  QElapsedTimer counting;
  counting.start();
  // The count comes back through the event loop.
  while (!cards().PlaceKnown() && counting.elapsed() < ScaledMs(120000)) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_TRUE(cards().PlaceKnown());
  QApplication::processEvents();
  const QList<qint64> bySurname = listOrder(QStringLiteral("Enamn"));
  const int place = static_cast<int>(bySurname.indexOf(card));
  EXPECT_EQ(cards().RecNo(), place + 1);
  EXPECT_EQ(selected(), card);
  EXPECT_EQ(gridCard(), card);
  EXPECT_EQ(form_->DBGrid1->currentIndex().row(), place);
  const QList<qint64> rows = shown();
  ASSERT_TRUE(rows.contains(card));
  EXPECT_EQ(rows, bySurname.mid(form_->DBGrid1->rowAt(0), rows.size()));

  // "Ändra kortstatus" on a card far down a list read afresh from its first
  // row changes that card.
  form_->DBGrid1->setCurrentIndex(model()->index(0, idColumn()));
  list().btSokClick();
  qint64 changed = -1;
  for (qsizetype at = order.size() / 2; changed < 0 && at < order.size(); ++at)
    if (count(QStringLiteral("select STATUS from QzData where ID_KORT = ?"), {order.at(at)}) != 4)
      changed = order.at(at);
  ASSERT_GT(changed, 0);
  ASSERT_TRUE(cards().LocateRow(QStringLiteral("Id_Kort"), changed));
  list().CardSetMoved();
  EXPECT_EQ(gridCard(), changed);
  QAction *cancel = statusItem("pmList", "Makulerat");
  ASSERT_TRUE(cancel);
  cancel->trigger();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = ?"), {changed}), 4);
  EXPECT_EQ(selected(), changed);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), 4);
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());
}
