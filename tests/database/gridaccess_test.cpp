// A data grid as the accessibility layer shows it, on the test card register
// (SQLite): reading its cells leaves nothing in the model that has to be
// taken down when the grid lets go of it; the children are numbered as the
// table view numbers its focus events; a column title's action is its click.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/ui/db_grid.h"
#include "tests/support/card_register.h"

namespace {

// The persistent indexes a model holds (a protected list of the model's).
struct PersistentIndexes : QAbstractItemModel {
  static qsizetype Of(const QAbstractItemModel *model) {
    const auto list = &PersistentIndexes::persistentIndexList;
    return (model->*list)().size();
  }
};

class gridaccess : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.open(BuildConnectionString(dir_.filePath(QStringLiteral("Kort.sqlite")), {}, {}, {}),
             DbConnection::OpenMode::Create);
    LoadCardRegister(db_);
    cards_.SetSql(QStringLiteral("select * from QzData order by ID_KORT"));
    cards_.Open();
    grid_.SetDataSet(&cards_);
    grid_.resize(600, 300);
    grid_.show();
  }

  QAccessibleTableInterface *table() {
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&grid_);
    return grid ? grid->tableInterface() : nullptr;
  }

  QTemporaryDir dir_;
  DbConnection db_;
  RecordSet cards_{&db_};
  DbGrid grid_;
};

}  // namespace

// Every cell read, as a screen reader reads a list, several times over: the
// model holds no persistent index for them, so a grid that lets go of its
// set (a window closing) has none to take down one by one.
TEST_F(gridaccess, ReadCellsLeaveNoPersistentIndexes) {
  QAccessibleTableInterface *cells = table();
  ASSERT_NE(cells, nullptr);
  ASSERT_GT(cells->rowCount(), 10);
  ASSERT_GT(cells->columnCount(), 20);
  const qsizetype before = PersistentIndexes::Of(grid_.model());
  const int surname = cards_.FieldByName(QStringLiteral("ENAMN"))->Index();
  QStringList surnames;
  for (int pass = 0; pass < 3; ++pass) {
    for (int row = 0; row < cells->rowCount(); ++row) {
      grid_.setCurrentIndex(grid_.model()->index(row, 0));
      for (int column = 0; column < cells->columnCount(); ++column) {
        QAccessibleInterface *cell = cells->cellAt(row, column);
        ASSERT_NE(cell, nullptr) << row << "," << column;
        if (pass == 0 && column == surname) surnames.append(cell->text(QAccessible::Name));
      }
    }
  }
  EXPECT_EQ(surnames.size(), cards_.RecordCount());
  EXPECT_EQ(surnames.first(), grid_.model()->index(0, surname).data().toString());
  EXPECT_LE(PersistentIndexes::Of(grid_.model()), before + 2);

  // Letting go of the set takes the cells with it.
  QAccessibleInterface *last = cells->cellAt(cells->rowCount() - 1, surname);
  const QAccessible::Id lastId = QAccessible::uniqueId(last);
  grid_.SetDataSet(nullptr);
  EXPECT_EQ(table()->rowCount(), 0);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&grid_)->childCount(), 0);
  EXPECT_FALSE(QAccessible::accessibleInterface(lastId) && QAccessible::accessibleInterface(lastId)->isValid());
}

// The table view tells of the current cell by its number among the table's
// children: the corner, the titles, then per row its header and its cells.
// That number, the cell and its title must agree.
TEST_F(gridaccess, ChildrenNumberedAsTheViewTellsOfThem) {
  QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&grid_);
  const int columns = table()->columnCount();
  const int surname = cards_.FieldByName(QStringLiteral("ENAMN"))->Index();
  struct Case {
    int row;
    int column;
  };
  for (const Case &at : {Case{0, 0}, Case{0, surname}, Case{cards_.RecordCount() - 1, columns - 1}, Case{3, surname}}) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(at.row).arg(at.column).toStdString());
    grid_.setCurrentIndex(grid_.model()->index(at.row, at.column));
    const int number = (at.row + 1) * (columns + 1) + at.column + 1;
    QAccessibleInterface *cell = grid->child(number);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid->focusChild(), cell);
    EXPECT_EQ(grid->indexOfChild(cell), number);
    EXPECT_EQ(cell->parent(), grid);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_TRUE(cell->state().focused);
    EXPECT_EQ(cell->text(QAccessible::Name), grid_.model()->index(at.row, at.column).data().toString());
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), at.row);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), at.column);
    const QList<QAccessibleInterface *> titles = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles.first()->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(titles.first()->text(QAccessible::Name),
              grid_.model()->headerData(at.column, Qt::Horizontal).toString());
    EXPECT_EQ(grid->indexOfChild(titles.first()), at.column + 1);
    // A cell's place on the screen leads back to it.
    const QRect place = cell->rect();
    if (grid_.viewport()->rect().contains(grid_.viewport()->mapFromGlobal(place.center())))
      EXPECT_EQ(grid->childAt(place.center().x(), place.center().y()), cell);
  }
}

// A title's "Press" is its click: the grid says which field's title it was.
// Cells and the corner offer no such action.
TEST_F(gridaccess, TitlePressIsItsClick) {
  QSignalSpy clicks(&grid_, &DbGrid::TitleClick);
  const int firstName = cards_.FieldByName(QStringLiteral("FNAMN"))->Index();
  QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&grid_);
  QAccessibleInterface *title = grid->child(firstName + 1);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->actionInterface(), nullptr);
  EXPECT_EQ(title->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  title->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks.first().first().toString().toUpper(), QStringLiteral("FNAMN"));
  // The title's own click says the same.
  emit grid_.horizontalHeader()->sectionClicked(firstName);
  ASSERT_EQ(clicks.size(), 2);
  EXPECT_EQ(clicks.last().first().toString().toUpper(), QStringLiteral("FNAMN"));

  QAccessibleInterface *cell = table()->cellAt(0, firstName);
  ASSERT_NE(cell->actionInterface(), nullptr);
  EXPECT_FALSE(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_EQ(grid->child(0)->actionInterface(), nullptr);
}
