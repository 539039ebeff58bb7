/*
 * Sets up the columns of a database grid from text lists and sorts grids and list views by a
 * clicked title. The grid's columns are built as a fresh list from the record set's fields and
 * handed over whole, while field order, visibility and labels are also written to the set itself.
 * Grid sorting lives in the set's sort text, which MarkGridSortColumn reads back to colour the
 * titles. List views have no such set, so their sort state is kept in the header item.
 */
#include "database/ui/grid_utils.h"

#include <QCollator>
#include <QTreeWidget>
#include <algorithm>

#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/record_set.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"

namespace {

// The entries of a list as TAB-separated text (";" turned into TAB).
QString AsTabList(const QString &list) {
  QString text = list;
  text.replace(QLatin1Char(';'), QLatin1Char('\t'));
  return text;
}

// The first entry with the name wins and entries without "=" are passed over; with
// "LogType=72;Status" the name LogType gives "72" and Status gives an empty text, the same as a
// missing name.
QString EntryValue(const QString &name, const QString &list) {
  for (const QString &item : AsTabList(list).split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq >= 0 && SameTextStr(item.left(eq).trimmed(), name)) return item.mid(eq + 1).trimmed();
  }
  return QString();
}

Qt::Alignment AlignmentOf(const QString &code) {
  if (SameTextStr(code, QStringLiteral("C"))) return Qt::AlignHCenter;
  if (SameTextStr(code, QStringLiteral("R"))) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// The 5 characters removed are the length of " DESC", so "LogDate DESC" gives "LogDate". This lets
// a title be matched whichever way the set is sorted.
QString SortField(const QString &sort) {
  QString field = sort.trimmed();
  if (field.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) field.chop(5);
  return field.trimmed();
}

}  // namespace

bool ConfigureGridColumns(const QString &widthList, const QString &captionList,
                          const QString &hiddenList, int defaultWidth, RecordSet *dataSet,
                          DbGrid *grid, bool centredTitles, const QString &alignmentList) {
  if (!grid) return false;
  if (!dataSet) dataSet = grid->DataSet();
  if (!dataSet) return false;
  if (grid->DataSet() != dataSet) grid->SetDataSet(dataSet);

  // Entries name=width (or a bare name) in their order; the position is the
  // entry's place in the list.
  const QStringList widthEntries = AsTabList(widthList).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  QStringList widthNames;
  for (const QString &entry : widthEntries) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    widthNames.append((eq < 0 ? entry : entry.left(eq)).trimmed());
  }
  // Runs from the first place upwards, so a field is put in after those before it. A name the set
  // doesn't know moves nothing but still uses up its number.
  for (int i = 0; i < widthNames.size(); ++i)
    if (RecordField *field = dataSet->FindField(widthNames.at(i))) field->SetIndex(i);

  const bool onlyListed = hiddenList.trimmed() == QLatin1String("*");
  QList<DbGridColumn> columns;
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    RecordField *field = dataSet->Field(i);
    const QString name = field->FieldName();
    bool inWidthList = false;
    for (const QString &listed : widthNames) inWidthList = inWidthList || SameTextStr(listed, name);
    field->SetVisible(onlyListed ? inWidthList : !ColumnListHas(hiddenList, name));
    const QString caption = EntryValue(name, captionList);
    // A field without a caption entry keeps the label it already has.
    if (!caption.isEmpty()) field->SetDisplayLabel(caption);

    DbGridColumn column;
    column.FieldName = name;
    column.Visible = field->Visible();
    const int width = ColumnWidthFromList(name, widthList);
    column.Width = width < 0 ? defaultWidth : width;
    const QString alignment = EntryValue(name, alignmentList);
    if (!alignment.isEmpty()) column.Alignment = column.TitleAlignment = AlignmentOf(alignment);
    // Comes after the alignment list so that it overrides the title only; with "R" the cells stay
    // right-aligned under a centred title.
    if (centredTitles) column.TitleAlignment = Qt::AlignHCenter;
    columns.append(column);
  }
  grid->SetColumns(columns);
  return true;
}

void SortGridByColumn(const QString &fieldName, DbGrid *grid) {
  if (!grid || !grid->DataSet() || !grid->DataSet()->Active()) return;
  RecordSet *set = grid->DataSet();
  // The whole sort text is compared, not just its field. Clicking Name therefore goes from "Name"
  // to "Name DESC", and then back to "Name" because the two texts differ.
  if (SameTextStr(set->Sort().trimmed(), fieldName))
    set->SetSort(fieldName + QStringLiteral(" DESC"));
  else
    set->SetSort(fieldName);
  MarkGridSortColumn(grid);
}

void MarkGridSortColumn(DbGrid *grid) {
  if (!grid || !grid->DataSet()) return;
  const QString sortField = SortField(grid->DataSet()->Sort());
  QList<DbGridColumn> columns = grid->Columns();
  for (DbGridColumn &column : columns)
    column.TitleColor = !sortField.isEmpty() && SameTextStr(column.FieldName, sortField)
                            ? QColor(Qt::blue)
                            : grid->WindowTextColor();
  grid->SetColumns(columns);
}

void SortListViewByColumn(int column, QTreeWidget *listView, int direction, bool numeric) {
  if (!listView || column < 0 || column >= listView->columnCount()) return;
  QTreeWidgetItem *header = listView->headerItem();
  bool descending = direction == -1;
  // A header without a mark reads as 0, so the first sort with direction 0 is ascending; the mark
  // 1 it leaves makes the next one descending.
  if (direction == 0) descending = header->data(column, Qt::UserRole).toInt() == 1;
  for (int c = 0; c < listView->columnCount(); ++c)
    header->setData(c, Qt::UserRole, c == column ? (descending ? -1 : 1) : 0);

  struct Row {
    QTreeWidgetItem *item;
    QString text;
    double amount;
  };
  std::vector<Row> rows;
  for (int i = 0; i < listView->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = listView->topLevelItem(i);
    Row row{item, item->text(column), 0};
    if (numeric) {
      try {
        row.amount = StrToAmount(row.text);
      } catch (const ConversionError &) {
        row.amount = 0;  // a text that is no amount sorts with zero
      }
    }
    rows.push_back(row);
  }
  const QCollator &collator = SwedishCollator();
  // -1, 0 or 1 as A sorts before, with or after B ascending.
  const auto order = [&](const Row &a, const Row &b) {
    if (numeric) return a.amount < b.amount ? -1 : a.amount > b.amount ? 1 : 0;
    bool aInt = false;
    bool bInt = false;
    const qint64 x = a.text.toLongLong(&aInt);
    const qint64 y = b.text.toLongLong(&bInt);
    if (aInt && bInt && IsIntegerStr(a.text) && IsIntegerStr(b.text)) return x < y ? -1 : x > y ? 1 : 0;
    const int compared = collator.compare(a.text, b.text);
    return compared < 0 ? -1 : compared > 0 ? 1 : 0;
  };
  // Descending asks for order above 0 instead of reversing a sorted list, so that equal rows keep
  // their order in both directions.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
    return descending ? order(a, b) > 0 : order(a, b) < 0;
  });

  // Read before the items are taken out, since removing them changes the current item.
  // takeTopLevelItem hands the items over without deleting them, so the pointers in rows stay
  // valid until they are added again.
  QTreeWidgetItem *current = listView->currentItem();
  while (listView->topLevelItemCount() > 0) listView->takeTopLevelItem(0);
  for (const Row &row : rows) listView->addTopLevelItem(row.item);
  if (current) listView->setCurrentItem(current);
}
