// The main window's card list on a generated register of 200,000 cards: the
// first rows come from one window, a card far down stays selected across a
// search and a re-sort, the tally line counts the whole list, and after a
// status change on a far card the windows still reach the list's end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "app/main_settings.h"
#include "commands_fixture.h"
#include "database/queries/card_list.h"
#include "database/table_catalogue.h"
#include "tests/support/register_generator.h"
#include "tests/support/test_support.h"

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

  // Scrolls the grid down window after window until the list has no more.
  void scrollDown(int rows) {
    for (int guard = 0; guard < 1000 && model()->rowCount() < rows && model()->canFetchMore({}); ++guard) {
      const int before = model()->rowCount();
      form_->DBGrid1->scrollToBottom();
      QApplication::processEvents();
      if (model()->rowCount() == before) model()->fetchMore({});
    }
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
  // The first rows from one window; the tally over the whole list.
  EXPECT_GT(model()->rowCount(), 0);
  EXPECT_LE(model()->rowCount(), 2000);
  EXPECT_LE(cards().RecordCount(), 2000);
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

  // A card beyond the first window, selected as a click does.
  scrollDown(1600);
  ASSERT_GT(model()->rowCount(), 1500);
  form_->DBGrid1->setCurrentIndex(model()->index(1500, cards().FieldByName(QStringLiteral("Enamn"))->Index()));
  const qint64 card = selected();
  EXPECT_EQ(cards().CellValue(1500, idColumn()).toLongLong(), card);
  const QString surname = cards().FieldByName(QStringLiteral("Enamn"))->AsString();
  ASSERT_FALSE(surname.isEmpty());

  // A search that keeps it, a re-sort, and the whole list again in the new
  // order: the card stays selected, in the set and in the grid.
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
  // The windows up to the card (and one the grid may read ahead), not more.
  EXPECT_LE(cards().RecordCount(), order.indexOf(card) + 1 + 2 * kCardListWindowRows);

  // "Ändra kortstatus" on a card far down a list read afresh from its first
  // row changes that card.
  form_->DBGrid1->setCurrentIndex(model()->index(0, idColumn()));
  list().btSokClick();
  ASSERT_LE(cards().RecordCount(), 2 * kCardListWindowRows);
  qint64 far = -1;
  for (qsizetype at = cards().RecordCount() + 1000; far < 0 && at < order.size(); ++at)
    if (count(QStringLiteral("select STATUS from QzData where ID_KORT = ?"), {order.at(at)}) != 4) far = order.at(at);
  ASSERT_GT(far, 0);
  ASSERT_TRUE(cards().LocateRow(QStringLiteral("Id_Kort"), far));
  list().CardSetMoved();
  EXPECT_EQ(gridCard(), far);
  QAction *cancel = statusItem("pmList", "Makulerat");
  ASSERT_TRUE(cancel);
  cancel->trigger();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = ?"), {far}), 4);
  EXPECT_EQ(selected(), far);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), 4);

  // Scrolling on from there reaches the list's last row, every row once.
  scrollDown(order.size() + 1);
  EXPECT_FALSE(model()->canFetchMore({}));
  ASSERT_EQ(model()->rowCount(), order.size());
  EXPECT_EQ(cards().CellValue(model()->rowCount() - 1, idColumn()).toLongLong(), order.last());
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());
}
