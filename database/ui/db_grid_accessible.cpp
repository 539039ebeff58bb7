/*
 * Presents a DbGrid to screen readers as a table of titles, row headers and cells. Qt calls the
 * installed factory, which wraps a grid in a GridTable; that makes a GridCell or GridHeader for a
 * child number on demand and keeps its id. Parts store just the grid pointer and their row and
 * column, and read text, place and state from the live grid and model at each call, so changed
 * values need no new parts. Numbering ties it together: the table's lookups and the cells' header
 * lookups go through ChildNumber, and child() reverses it.
 */
#include "database/ui/db_grid_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>
#include <utility>

#include "database/ui/db_grid.h"

namespace {

QAbstractItemModel *ModelOf(const DbGrid *grid) { return grid ? grid->model() : nullptr; }

// Zero for a missing grid or model, which makes the validity checks of the cells fail without a
// separate null test.
int RowsOf(const DbGrid *grid) {
  QAbstractItemModel *model = ModelOf(grid);
  return model ? model->rowCount(grid->rootIndex()) : 0;
}

int ColumnsOf(const DbGrid *grid) {
  QAbstractItemModel *model = ModelOf(grid);
  return model ? model->columnCount(grid->rootIndex()) : 0;
}

// The table's children are numbered row by row over a grid one wider and one
// higher than the model's: the corner, the titles, then per row its header
// and its cells. The table view numbers its focus and selection events so.
int ChildNumber(int row, int column, int columns) { return (row + 1) * (columns + 1) + column + 1; }

// A child of the grid's table. Row or column -1 is the header line or column.
class GridPart : public QAccessibleInterface {
 public:
  GridPart(DbGrid *grid, int row, int column) : grid_(grid), row_(row), column_(column) {}

  int Row() const { return row_; }
  int Column() const { return column_; }

  QObject *object() const override { return nullptr; }
  QWindow *window() const override {
    return grid_ && grid_->window() ? grid_->window()->windowHandle() : nullptr;
  }
  // Qt hands back the interface it keeps for the grid, so this is the GridTable that made the
  // part; it is null once the grid is gone.
  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}

 protected:
  // A client may hold a part longer than the grid lives; this pointer then reads as null.
  QPointer<DbGrid> grid_;
  const int row_;
  const int column_;
};

// A cell: what it shows in words, where it is, whether it is selected and
// current; its action selects it or takes it out of the selection.
class GridCell : public GridPart, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
 public:
  using GridPart::GridPart;

  // Compared with the size of the model now: a cell in row 9 stops being valid when the set
  // shrinks to 9 rows.
  bool isValid() const override { return row_ < RowsOf(grid_) && column_ < ColumnsOf(grid_); }

  QRect rect() const override {
    if (!isValid()) return QRect();
    // The view answers in viewport coordinates and clients expect screen coordinates, hence the
    // shift by the viewport's origin. A cell with no rectangle stays null.
    QRect shown = grid_->visualRect(index());
    if (shown.isNull()) return shown;
    return shown.translated(grid_->viewport()->mapToGlobal(QPoint(0, 0)));
  }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return QString();
    QAbstractItemModel *model = grid_->model();
    if (kind == QAccessible::Name) {
      // DbGrid's model answers this role with the delegate's words where the cell is drawn as
      // something other than its text; an empty answer falls back to the display text.
      const QString words = model->data(index(), Qt::AccessibleTextRole).toString();
      return words.isEmpty() ? model->data(index(), Qt::DisplayRole).toString() : words;
    }
    if (kind == QAccessible::Description) return model->data(index(), Qt::AccessibleDescriptionRole).toString();
    return QString();
  }

  QAccessible::Role role() const override { return QAccessible::Cell; }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const QRect onScreen(grid_->mapToGlobal(QPoint(0, 0)), grid_->size());
    // A cell scrolled out of the grid's area, or without a rectangle, counts as invisible although
    // it exists and can be read.
    if (!grid_->isVisible() || !onScreen.intersects(rect())) state.invisible = true;
    const QModelIndex at = index();
    if (QItemSelectionModel *selection = grid_->selectionModel()) {
      state.selected = selection->isSelected(at);
      // Focused means the current cell, whether or not the grid itself has the keyboard focus.
      state.focused = selection->currentIndex() == at;
    }
    const Qt::ItemFlags flags = at.flags();
    if (flags & Qt::ItemIsSelectable) {
      state.selectable = true;
      state.focusable = true;
      state.multiSelectable = grid_->selectionMode() == QAbstractItemView::MultiSelection;
      state.extSelectable = grid_->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    if (flags & Qt::ItemIsEditable) state.editable = true;
    if (!grid_->isEnabled()) state.disabled = true;
    return state;
  }

  void *interface_cast(QAccessible::InterfaceType type) override {
    // Each cast moves the pointer to the right base; a bare this as a void pointer would lead the
    // caller into the wrong function table.
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
  }

  bool isSelected() const override {
    return isValid() && grid_->selectionModel() && grid_->selectionModel()->isSelected(index());
  }
  QList<QAccessibleInterface *> columnHeaderCells() const override { return header(-1, column_); }
  QList<QAccessibleInterface *> rowHeaderCells() const override { return header(row_, -1); }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface *table() const override { return parent(); }

  QStringList actionNames() const override { return {toggleAction()}; }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
  void doAction(const QString &action) override {
    if (action != toggleAction() || !isValid() || !grid_->selectionModel()) return;
    if (grid_->selectionMode() == QAbstractItemView::NoSelection) return;
    // The action is a toggle: the present state decides between taking out and putting in, and the
    // selection behavior widens one cell to its row or column.
    QItemSelectionModel::SelectionFlags how = isSelected() ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
    if (grid_->selectionBehavior() == QAbstractItemView::SelectRows) how |= QItemSelectionModel::Rows;
    if (grid_->selectionBehavior() == QAbstractItemView::SelectColumns) how |= QItemSelectionModel::Columns;
    // The selection model does not know the view's single mode, so the old selection has to be
    // cleared by hand. With the grid's own settings, toggling a cell in row 3 while row 1 is
    // selected clears row 1 and selects all of row 3.
    if ((how & QItemSelectionModel::Select) && grid_->selectionMode() == QAbstractItemView::SingleSelection)
      grid_->clearSelection();
    grid_->selectionModel()->select(index(), how);
  }

 private:
  QModelIndex index() const { return grid_->model()->index(row_, column_, grid_->rootIndex()); }

  QList<QAccessibleInterface *> header(int row, int column) const {
    QAccessibleInterface *table = parent();
    QAccessibleInterface *found = table ? table->child(ChildNumber(row, column, ColumnsOf(grid_))) : nullptr;
    return found ? QList<QAccessibleInterface *>{found} : QList<QAccessibleInterface *>{};
  }
};

// A column title, a row header or the corner (both -1). A title's action is
// its click.
class GridHeader : public GridPart, public QAccessibleActionInterface {
 public:
  using GridPart::GridPart;

  bool isValid() const override {
    if (!grid_ || !grid_->model()) return false;
    if (row_ < 0 && column_ >= 0) return column_ < ColumnsOf(grid_);
    if (column_ < 0 && row_ >= 0) return row_ < RowsOf(grid_);
    // Only the corner gets here; it has no section to check and is valid as long as there is a
    // model.
    return true;
  }

  QRect rect() const override {
    const QHeaderView *header = headerView();
    if (!header || !isValid()) return QRect();
    const int section = title() ? column_ : row_;
    const QPoint zero = header->mapToGlobal(QPoint(0, 0));
    // The position is within the header and allows for scrolling. With the header at screen x 100
    // and a title at 40 with width 64, the rectangle starts at x 140 and is 64 wide.
    const int from = header->sectionViewportPosition(section);
    const int size = header->sectionSize(section);
    return title() ? QRect(zero.x() + from, zero.y(), size, header->height())
                   : QRect(zero.x(), zero.y() + from, header->width(), size);
  }

  QString text(QAccessible::Text kind) const override {
    if (!headerView() || !isValid()) return QString();
    const Qt::Orientation orientation = title() ? Qt::Horizontal : Qt::Vertical;
    const int section = title() ? column_ : row_;
    QAbstractItemModel *model = grid_->model();
    if (kind == QAccessible::Name) {
      const QString words = model->headerData(section, orientation, Qt::AccessibleTextRole).toString();
      return words.isEmpty() ? model->headerData(section, orientation, Qt::DisplayRole).toString() : words;
    }
    if (kind == QAccessible::Description)
      return model->headerData(section, orientation, Qt::AccessibleDescriptionRole).toString();
    return QString();
  }

  QAccessible::Role role() const override {
    if (title()) return QAccessible::ColumnHeader;
    return column_ < 0 && row_ >= 0 ? QAccessible::RowHeader : QAccessible::Button;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    const QHeaderView *header = headerView();
    if (!header || !isValid()) return state;
    // Row headers are reported invisible while the vertical header is hidden, as the DbGrid
    // constructor leaves it.
    if (!header->isVisible() || header->isSectionHidden(title() ? column_ : row_)) state.invisible = true;
    if (!grid_->isEnabled()) state.disabled = true;
    return state;
  }

  void *interface_cast(QAccessible::InterfaceType type) override {
    // Row headers and the corner offer no action interface, so clients do not see the press action
    // on them.
    if (type == QAccessible::ActionInterface && title()) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
  void doAction(const QString &action) override {
    // ClickTitle takes the model's column, which is what column_ holds, so a title dragged
    // elsewhere still reports its own field.
    if (action == pressAction() && title() && isValid() && grid_->isEnabled()) grid_->ClickTitle(column_);
  }

 private:
  bool title() const { return row_ < 0 && column_ >= 0; }
  QHeaderView *headerView() const {
    // The corner belongs to neither header; null here gives it an empty rectangle, no text and a
    // default state.
    if (!grid_ || (row_ < 0 && column_ < 0)) return nullptr;
    return title() ? grid_->horizontalHeader() : grid_->verticalHeader();
  }
};

// The grid as a table. Its children are made when a client asks for them and
// kept, by number, until the model's shape changes.
class GridTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridTable(DbGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  ~GridTable() override { forgetChildren(); }

  DbGrid *grid() const { return static_cast<DbGrid *>(widget()); }

  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override {
    // The extra row and column are the titles and row headers: 10 rows of 6 columns give 11 * 7 =
    // 77 children.
    return grid()->model() ? (rowCount() + 1) * (columnCount() + 1) : 0;
  }

  QAccessibleInterface *child(int number) const override {
    if (number < 0 || number >= childCount()) return nullptr;
    const auto known = children_.constFind(number);
    if (known != children_.constEnd()) return QAccessible::accessibleInterface(known.value());
    const int width = columnCount() + 1;
    // The inverse of ChildNumber. With 6 columns the width is 7: number 15 gives row 15 / 7 - 1 =
    // 1 and column 15 % 7 - 1 = 0, and number 0 gives the corner, -1 and -1.
    const int row = number / width - 1;
    const int column = number % width - 1;
    QAccessibleInterface *part = row >= 0 && column >= 0 ? static_cast<QAccessibleInterface *>(new GridCell(grid(), row, column))
                                                         : new GridHeader(grid(), row, column);
    // Registering gives the object to Qt's cache, which owns it from then on; the id is kept so
    // that forgetChildren can have it deleted.
    children_.insert(number, QAccessible::registerAccessibleInterface(part));
    return part;
  }

  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *part = dynamic_cast<const GridPart *>(child);
    if (!part || part->parent() != this) return -1;
    // A part kept by a client from a larger model has no number now.
    if (part->Row() >= rowCount() || part->Column() >= columnCount()) return -1;
    return ChildNumber(part->Row(), part->Column(), columnCount());
  }

  QAccessibleInterface *childAt(int x, int y) const override {
    const QPoint point(x, y);
    QHeaderView *titles = grid()->horizontalHeader();
    // The titles lie outside the viewport and are tried first. The logical section is the model's
    // column, so the right title is found also after the user has moved columns.
    if (titles->isVisible()) {
      const QPoint inTitles = titles->mapFromGlobal(point);
      if (titles->rect().contains(inTitles)) {
        const int section = titles->logicalIndexAt(inTitles.x());
        return section < 0 ? nullptr : child(ChildNumber(-1, section, columnCount()));
      }
    }
    const QPoint inCells = grid()->viewport()->mapFromGlobal(point);
    if (!grid()->viewport()->rect().contains(inCells)) return nullptr;
    const QModelIndex at = grid()->indexAt(inCells);
    return at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
  }

  QAccessibleInterface *focusChild() const override {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
  }

  QAccessibleInterface *caption() const override { return nullptr; }
  QAccessibleInterface *summary() const override { return nullptr; }

  QAccessibleInterface *cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    return child(ChildNumber(row, column, columnCount()));
  }

  int selectedCellCount() const override { return static_cast<int>(selectedIndexes().size()); }
  QList<QAccessibleInterface *> selectedCells() const override {
    QList<QAccessibleInterface *> cells;
    for (const QModelIndex &index : selectedIndexes())
      if (QAccessibleInterface *cell = cellAt(index.row(), index.column())) cells.append(cell);
    return cells;
  }

  QString columnDescription(int column) const override {
    QAbstractItemModel *model = grid()->model();
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
  }
  QString rowDescription(int row) const override {
    QAbstractItemModel *model = grid()->model();
    return model ? model->headerData(row, Qt::Vertical).toString() : QString();
  }

  int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  int columnCount() const override { return ColumnsOf(grid()); }
  int rowCount() const override { return RowsOf(grid()); }

  QList<int> selectedColumns() const override {
    QList<int> columns;
    // The selection model lists a column only if all its rows are selected, so selecting one row
    // of several yields no columns here.
    if (QItemSelectionModel *selection = grid()->model() ? grid()->selectionModel() : nullptr)
      for (const QModelIndex &index : selection->selectedColumns()) columns.append(index.column());
    return columns;
  }
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (QItemSelectionModel *selection = grid()->model() ? grid()->selectionModel() : nullptr)
      for (const QModelIndex &index : selection->selectedRows()) rows.append(index.row());
    return rows;
  }
  bool isColumnSelected(int column) const override {
    return grid()->model() && grid()->selectionModel()->isColumnSelected(column, grid()->rootIndex());
  }
  bool isRowSelected(int row) const override {
    return grid()->model() && grid()->selectionModel()->isRowSelected(row, grid()->rootIndex());
  }

  bool selectRow(int row) override { return selectLine(row, -1, true); }
  bool selectColumn(int column) override { return selectLine(-1, column, true); }
  bool unselectRow(int row) override { return selectLine(row, -1, false); }
  bool unselectColumn(int column) override { return selectLine(-1, column, false); }

  // A reset, or rows or columns put in or taken out, renumber the cells:
  // the children made so far go. Changed values leave them as they are.
  void modelChange(QAccessibleTableModelChangeEvent *event) override {
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) forgetChildren();
  }

 private:
  QModelIndexList selectedIndexes() const {
    return grid()->model() && grid()->selectionModel() ? grid()->selectionModel()->selectedIndexes() : QModelIndexList();
  }

  // Row or column is -1 to say which kind of line is meant. A negative row passed to selectRow
  // leaves both negative, so the index is invalid and the answer is false.
  bool selectLine(int row, int column, bool select) {
    DbGrid *view = grid();
    QAbstractItemModel *model = view->model();
    if (!model || !view->selectionModel()) return false;
    const bool rows = row >= 0;
    const QModelIndex first = model->index(rows ? row : 0, rows ? 0 : column, view->rootIndex());
    if (!first.isValid() || view->selectionMode() == QAbstractItemView::NoSelection) return false;
    // A grid that selects whole rows refuses columns, and the other way round. The DbGrid
    // constructor chooses rows, so with that setting selectColumn and unselectColumn return false.
    if (view->selectionBehavior() == (rows ? QAbstractItemView::SelectColumns : QAbstractItemView::SelectRows))
      return false;
    if (select && view->selectionMode() == QAbstractItemView::SingleSelection) view->clearSelection();
    view->selectionModel()->select(first, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                              (rows ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    return true;
  }

  void forgetChildren() {
    // The hash is emptied before the objects are deleted, so a lookup during a deletion cannot
    // find an id that is about to go.
    const QHash<int, QAccessible::Id> children = std::exchange(children_, {});
    for (const QAccessible::Id id : children) QAccessible::deleteAccessibleInterface(id);
  }

  mutable QHash<int, QAccessible::Id> children_;
};

QAccessibleInterface *GridFactory(const QString &className, QObject *object) {
  // Qt asks with the object's class name and then with its base classes' names; null lets it go on
  // to other factories, and a class derived from DbGrid is still caught by the DbGrid name.
  if (className != QLatin1String("DbGrid")) return nullptr;
  auto *grid = qobject_cast<DbGrid *>(object);
  return grid ? new GridTable(grid) : nullptr;
}

}  // namespace

void InstallDbGridAccessible() {
  // The static's initializer runs once per process, so the call in each DbGrid constructor
  // installs the factory a single time.
  static const bool installed = [] {
    QAccessible::installFactory(GridFactory);
    return true;
  }();
  Q_UNUSED(installed);
}
