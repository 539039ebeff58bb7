/*
 * Runs the modal dialog for changing a report: its rules, marked fields, sorting, output, layout
 * and column widths, with a live preview. EditReport fills the widgets from the stored definition,
 * opens the first preview query and shows the dialog; SaveReport reads the widgets back into a
 * definition on OK. Between the two, the widgets themselves hold the report's state, and changes
 * to rules, sorting or record choice go through OpenReportQuery. FieldOrder ties the field views
 * together: row i of the check list stands for FieldOrder[i], and the grid columns are set in that
 * order. The flag syncing_ keeps the code's own updates of list and grid from being taken for the
 * user's.
 */
#include "reports/ui/edit_report.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/record_set.h"
#include "database/ui/db_grid.h"
#include "designer/core/layout_kinds.h"
#include "designer/ui/layout_manager.h"
#include "designer/ui/linjalx.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/reader/layout_files.h"
#include "reports/report_definition.h"
#include "reports/report_query.h"
#include "reports/report_run.h"
#include "reports/report_unit.h"
#include "reports/ui/edit_rule.h"
#include "reports/ui/report_icons.h"

namespace {

// Text of item 0 in the layout list. It is a caption and not a file name, so code that needs the
// file tests for index 0 and uses "Rapport.vxl" instead.
const char kStandardLayout[] = "Standard - (Rapport.vxl)";
// Item 0 of both sort lists. SortEntries skips index 0, so this text never reaches the query or
// the saved definition.
const char kNoSorting[] = "{Ingenting}";

// Cells of coded fields show the caption of their code.
class PreviewDelegate : public QStyledItemDelegate {
 public:
  PreviewDelegate(DbGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    RecordSet *set = grid_->DataSet();
    // The model column is used directly as the field index of the record set. Without a set, or
    // for a column outside it, the cell keeps the text the base class gave it.
    if (!set || index.column() < 0 || index.column() >= set->FieldCount()) return;
    option->text = ValueListText(set->Field(index.column())->FieldName(), option->text);
  }

 private:
  DbGrid *grid_;
};

QLabel *Caption(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

// The report folder's "*.vxl" and "*.vxe" files, sorted, the standard
// "Rapport.vxl" left out when SkipStandard.
QStringList FolderLayouts(bool skipStandard) {
  QStringList names;
  const QFileInfoList files = QDir(ReportFolder()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &file : files) {
    const int kind = LayoutKindFromExt(file.fileName());
    if (kind != 3 && kind != 4) continue;
    if (skipStandard && file.fileName().compare(QStringLiteral("Rapport.vxl"), Qt::CaseInsensitive) == 0) continue;
    names.append(file.fileName());
  }
  return names;
}

}  // namespace

// Builds the widgets and connects them but loads no data. The printer, sort and layout lists stay
// empty and no query runs until EditReport has filled the dialog.
TdlgEditReport::TdlgEditReport(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEditReport"));
  setWindowTitle(QStringLiteral("Ändra rapport"));
  auto *main = new QGridLayout(this);

  gbRules = new QGroupBox(QStringLiteral("Vilka poster skall komma med i rapporten"), this);
  gbRules->setObjectName(QStringLiteral("gbRules"));
  auto *rules = new QVBoxLayout(gbRules);
  auto *choice = new QHBoxLayout;
  rbRules = new QRadioButton(QStringLiteral("Enligt regler"), gbRules);
  rbRules->setObjectName(QStringLiteral("rbRules"));
  rbRules->setChecked(true);
  rbCurrentDS = new QRadioButton(QStringLiteral("Lista"), gbRules);
  rbCurrentDS->setObjectName(QStringLiteral("rbCurrentDS"));
  choice->addWidget(rbRules);
  choice->addWidget(rbCurrentDS);
  choice->addStretch(1);
  laRulesInfo = new QLabel(QStringLiteral("Ange med regelverktyget vad som skall komma med i rapporten."), gbRules);
  laRulesInfo->setObjectName(QStringLiteral("laRulesInfo"));
  laRulesInfo->setWordWrap(true);
  ToolBar1 = new QToolBar(gbRules);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  // Adds a button to ToolBar1, so the tool bar must exist before the first call.
  auto tool = [this](const char *name, const QString &hint) {
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(QLatin1String(name));
    button->setText(hint);
    button->setToolTip(hint);
    ToolBar1->addWidget(button);
    return button;
  };
  btNew = tool("btNew", QStringLiteral("Ny"));
  btEdit = tool("btEdit", QStringLiteral("Ändra"));
  btDelete = tool("btDelete", QStringLiteral("Ta bort"));
  btEdit->setEnabled(false);
  btDelete->setEnabled(false);
  lvRules = new QTreeWidget(gbRules);
  lvRules->setObjectName(QStringLiteral("lvRules"));
  lvRules->setHeaderLabels({QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde")});
  lvRules->header()->resizeSection(0, 80);
  lvRules->header()->resizeSection(1, 130);
  lvRules->header()->resizeSection(2, 98);
  lvRules->setRootIsDecorated(false);
  lvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvRules->setAutoFillBackground(true);
  rules->addLayout(choice);
  rules->addWidget(laRulesInfo);
  rules->addWidget(ToolBar1);
  rules->addWidget(lvRules, 1);

  gbDatafields = new QGroupBox(QStringLiteral("Uppgifter"), this);
  gbDatafields->setObjectName(QStringLiteral("gbDatafields"));
  auto *fields = new QGridLayout(gbDatafields);
  cklFields = new QListWidget(gbDatafields);
  cklFields->setObjectName(QStringLiteral("cklFields"));
  btUp = new QPushButton(QStringLiteral("Flytta upp"), gbDatafields);
  btUp->setObjectName(QStringLiteral("btUp"));
  btDown = new QPushButton(QStringLiteral("Flytta ned"), gbDatafields);
  btDown->setObjectName(QStringLiteral("btDown"));
  laDatafieldsInfo = new QLabel(QStringLiteral("Ange vilka uppgifter som skall visas i rapporten."), gbDatafields);
  laDatafieldsInfo->setObjectName(QStringLiteral("laDatafieldsInfo"));
  laDatafieldsInfo->setWordWrap(true);
  fields->addWidget(laDatafieldsInfo, 0, 0, 1, 2);
  fields->addWidget(cklFields, 1, 0, 3, 1);
  fields->addWidget(btUp, 1, 1);
  fields->addWidget(btDown, 2, 1);

  gbSort = new QGroupBox(QStringLiteral("Sortering"), this);
  gbSort->setObjectName(QStringLiteral("gbSort"));
  auto *sort = new QGridLayout(gbSort);
  cbSort1 = new QComboBox(gbSort);
  cbSort1->setObjectName(QStringLiteral("cbSort1"));
  cbSort2 = new QComboBox(gbSort);
  cbSort2->setObjectName(QStringLiteral("cbSort2"));
  sort->addWidget(Caption(QStringLiteral("Sortera efter"), gbSort), 0, 0);
  sort->addWidget(cbSort1, 0, 1);
  sort->addWidget(Caption(QStringLiteral("Sedan efter"), gbSort), 1, 0);
  sort->addWidget(cbSort2, 1, 1);

  gbPrintout = new QGroupBox(QStringLiteral("Utskrift"), this);
  gbPrintout->setObjectName(QStringLiteral("gbPrintout"));
  auto *printout = new QGridLayout(gbPrintout);
  cbPrinter = new QComboBox(gbPrintout);
  cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
  cbLayout = new QComboBox(gbPrintout);
  cbLayout->setObjectName(QStringLiteral("cbLayout"));
  btEditLayout = new QPushButton(QStringLiteral("Editor"), gbPrintout);
  btEditLayout->setObjectName(QStringLiteral("btEditLayout"));
  printout->addWidget(Caption(QStringLiteral("Skrivare"), gbPrintout), 0, 0);
  printout->addWidget(cbPrinter, 0, 1, 1, 2);
  printout->addWidget(Caption(QStringLiteral("Layout"), gbPrintout), 1, 0);
  printout->addWidget(cbLayout, 1, 1);
  printout->addWidget(btEditLayout, 1, 2);

  gbColumns = new QGroupBox(QStringLiteral("Kollumner"), this);
  gbColumns->setObjectName(QStringLiteral("gbColumns"));
  auto *columns = new QVBoxLayout(gbColumns);
  laColumnsInfo = new QLabel(QStringLiteral("Justera bredden genom att dra kollumnerna till rätt storlek med musen. "
                                            "Kollumner som inte ryms till vänster om den röda linjen kommer inte med "
                                            "på utskriften."),
                             gbColumns);
  laColumnsInfo->setObjectName(QStringLiteral("laColumnsInfo"));
  laColumnsInfo->setWordWrap(true);
  paPreview = new QWidget(gbColumns);
  paPreview->setObjectName(QStringLiteral("paPreview"));
  paPreview->setMinimumSize(600, 220);
  Linjalx1 = new TLinjalx(paPreview);
  Linjalx1->setObjectName(QStringLiteral("Linjalx1"));
  Linjalx1->setSida(lsTop);
  Linjalx1->SetProp(4, 10, 1, 5);
  DBGrid1 = new DbGrid(paPreview);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setItemDelegate(new PreviewDelegate(DBGrid1));
  // The grid, its viewport and the surrounding panel are all watched, because the ruler, the grid
  // and the red line are placed by hand in UpdatePrintLine; no layout manager covers paPreview.
  DBGrid1->installEventFilter(this);
  paPreview->installEventFilter(this);
  DBGrid1->viewport()->installEventFilter(this);
  laQueryRefusal = new QLabel(paPreview);
  laQueryRefusal->setObjectName(QStringLiteral("laQueryRefusal"));
  laQueryRefusal->setWordWrap(true);
  laQueryRefusal->setAlignment(Qt::AlignCenter);
  laQueryRefusal->hide();
  paColPrintLine = new QFrame(paPreview);
  paColPrintLine->setObjectName(QStringLiteral("paColPrintLine"));
  paColPrintLine->setAutoFillBackground(true);
  QPalette red = paColPrintLine->palette();
  red.setColor(QPalette::Window, Qt::red);
  paColPrintLine->setPalette(red);
  laStat = new QLabel(gbColumns);
  laStat->setObjectName(QStringLiteral("laStat"));
  columns->addWidget(laColumnsInfo);
  columns->addWidget(paPreview, 1);
  columns->addWidget(laStat);

  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);

  main->addWidget(gbRules, 0, 0);
  main->addWidget(gbDatafields, 0, 1, 2, 1);
  main->addWidget(gbSort, 1, 0);
  main->addWidget(gbPrintout, 2, 0, 1, 2);
  main->addWidget(gbColumns, 3, 0, 1, 2);
  main->addLayout(buttons, 4, 0, 1, 2);
  main->setRowStretch(3, 1);

  // The clicked signal comes from the user and not from setChecked, so EditReport can preset the
  // choice without starting a query. The same holds for activated on the two sort lists below.
  connect(rbRules, &QRadioButton::clicked, this, [this] { RecordChoiceChange(true); });
  connect(rbCurrentDS, &QRadioButton::clicked, this, [this] { RecordChoiceChange(true); });
  connect(btNew, &QToolButton::clicked, this, [this] { btNewRuleClick(); });
  connect(btEdit, &QToolButton::clicked, this, [this] { btEditRuleClick(); });
  connect(btDelete, &QToolButton::clicked, this, [this] { btDeleteRuleClick(); });
  connect(lvRules, &QTreeWidget::itemDoubleClicked, this, [this] { btEditRuleClick(); });
  connect(lvRules, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateRuleButtons(); });
  connect(cbSort1, &QComboBox::activated, this, [this] { OpenReportQuery(); });
  connect(cbSort2, &QComboBox::activated, this, [this] { OpenReportQuery(); });
  // Unlike activated, currentIndexChanged also fires when code changes the index. FillLayoutList
  // and EditReport therefore block the signals of cbLayout while they work on it.
  connect(cbLayout, &QComboBox::currentIndexChanged, this, [this] { cbLayoutChange(); });
  connect(btEditLayout, &QPushButton::clicked, this, [this] { btEditLayoutClick(); });
  connect(btUp, &QPushButton::clicked, this, [this] { MoveFieldClick(-1); });
  connect(btDown, &QPushButton::clicked, this, [this] { MoveFieldClick(1); });
  connect(cklFields, &QListWidget::currentRowChanged, this, [this] { cklFieldsSelect(); });
  // Ticking a field opens no new query: it shows or hides the matching grid column and then
  // recolours the columns against the red line. The syncing_ test skips the signals FillFieldList
  // causes while it sets the check marks.
  connect(cklFields, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
    if (syncing_) return;
    const int row = cklFields->row(item);
    const int column = DBGrid1->FindColumn(FieldOrder.value(row));
    if (column >= 0) {
      DbGridColumn changed = DBGrid1->Columns().at(column);
      changed.Visible = item->checkState() == Qt::Checked;
      changed.Title = ReportFieldCaption(FieldOrder.value(row));
      syncing_ = true;
      DBGrid1->SetColumn(column, changed);
      syncing_ = false;
    }
    UpdatePrintLine();
  });
  QHeaderView *header = DBGrid1->horizontalHeader();
  // Dragging a column header changes the field order. Moves made by the code itself under syncing_
  // are ignored in TakeGridOrder.
  connect(header, &QHeaderView::sectionMoved, this, [this] { TakeGridOrder(); });
  connect(header, &QHeaderView::sectionResized, this, [this] { UpdatePrintLine(); });
  connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdatePrintLine(); });
  connect(btOK, &QPushButton::clicked, this, [this] {
    // A failed save leaves the dialog open with everything the user has entered.
    if (SaveReport()) accept();
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(760, 720);
}

// The grid must let go of the record set here: reportSet_ is a member and is destroyed after this
// body, while the grid, a child widget, lives until the QDialog base is destroyed and would
// otherwise point to a deleted set.
TdlgEditReport::~TdlgEditReport() { DBGrid1->SetDataSet(nullptr); }

// Reads the rules back from the three text columns in list order. The tree is the dialog's store
// of rules; there is no separate list to keep in step with it.
QList<RuleRow> TdlgEditReport::RuleRows() const {
  QList<RuleRow> rows;
  for (int i = 0; i < lvRules->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = lvRules->topLevelItem(i);
    rows.append({item->text(0), item->text(1), item->text(2)});
  }
  return rows;
}

// Overwrites the rule at the row, or appends one when the row is at or past the end. With two
// rules, row 1 changes the second, while row 2 or row 5 both add a third at index 2.
void TdlgEditReport::SetRuleRow(int row, const RuleRow &rule) {
  QTreeWidgetItem *item = row < lvRules->topLevelItemCount() ? lvRules->topLevelItem(row) : new QTreeWidgetItem(lvRules);
  item->setText(0, rule.caption);
  item->setText(1, rule.operatorText);
  item->setText(2, rule.value);
}

// The marks are by position, mark i belonging to FieldOrder[i]. They must be read before
// FieldOrder or the list is changed, or they would be paired with the wrong fields.
QList<bool> TdlgEditReport::FieldMarks() const {
  QList<bool> marks;
  for (int i = 0; i < cklFields->count(); ++i) marks.append(cklFields->item(i)->checkState() == Qt::Checked);
  return marks;
}

// Gives zero to two field names in brackets, first sort key first. A list left at item 0 adds
// nothing, so a choice in cbSort2 alone becomes the first and sole key.
QStringList TdlgEditReport::SortEntries() const {
  QStringList entries;
  for (const QComboBox *combo : {cbSort1, cbSort2})
    if (combo->currentIndex() > 0)
      entries.append(QLatin1Char('[') + FindReportField(combo->currentText()) + QLatin1Char(']'));
  return entries;
}

// Rebuilds the check list from FieldOrder and ticks the fields named in marked, ignoring case.
// Clearing the list loses both the marks and the current row, so callers collect the marks
// beforehand and set the row again afterwards.
void TdlgEditReport::FillFieldList(const QStringList &marked) {
  // Each setCheckState on an item already in the list can emit itemChanged, whose handler would
  // change grid columns while the list is half filled.
  syncing_ = true;
  cklFields->clear();
  for (const QString &field : FieldOrder) {
    auto *item = new QListWidgetItem(ReportFieldCaption(field), cklFields);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(marked.contains(field, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
  syncing_ = false;
}

// Gives the grid one column for each entry in FieldOrder, in that order; unmarked fields are
// included but invisible, so that ticking them later finds a column to show.
void TdlgEditReport::SetGridColumns() {
  const QList<bool> marks = FieldMarks();
  QList<DbGridColumn> columns;
  for (int i = 0; i < FieldOrder.size(); ++i) {
    DbGridColumn column;
    column.FieldName = FieldOrder.at(i);
    column.Title = ReportFieldCaption(FieldOrder.at(i));
    const int existing = DBGrid1->FindColumn(column.FieldName);
    // A column the grid already has keeps its present width, so a width the user has dragged
    // survives a field move. The widths loaded with the report are used for fields the grid has no
    // column for.
    column.Width = existing >= 0 ? DBGrid1->Columns().at(existing).Width : ColumnWidthOf(column.FieldName, FTempColWidths);
    column.Visible = marks.value(i);
    columns.append(column);
  }
  syncing_ = true;
  DBGrid1->SetColumns(columns);
  syncing_ = false;
}

void TdlgEditReport::TakeGridOrder() {
  if (syncing_) return;
  // The grid has taken the dragged column's new place into its column list;
  // the check list and FieldOrder follow it field by field.
  const QStringList marked = CheckedReportFields(FieldOrder, FieldMarks());
  // The current field is remembered by name because its row may change. With no current row the
  // name is empty, indexOf below gives -1 and the list is left without a current row.
  const QString current = FieldOrder.value(cklFields->currentRow());
  QStringList order;
  for (const DbGridColumn &column : DBGrid1->Columns()) order.append(column.FieldName);
  // A grid whose column count differs from FieldOrder does not show the full field list, and
  // taking its order would lose or add fields.
  if (order.size() != FieldOrder.size()) return;
  FieldOrder = order;
  FillFieldList(marked);
  cklFields->setCurrentRow(FieldOrder.indexOf(current));
  UpdatePrintLine();
}

// Reopens the preview from the present state of the widgets: marked fields, rules, sort keys and
// record choice. It ends in one of three states: the grid filled, the refusal text in the grid's
// place, or an empty grid after an error or without a connection.
void TdlgEditReport::OpenReportQuery() {
  ++QueryCount;
  // The grid is detached before the set is released, so that it never holds a pointer to a deleted
  // set.
  DBGrid1->SetDataSet(nullptr);
  reportSet_.reset();
  laQueryRefusal->hide();
  DBGrid1->show();
  const QStringList fields = CheckedReportFields(FieldOrder, FieldMarks());
  const RuleCondition condition = BuildRuleFilter(RulesFromList(RuleRows()), ReportRuleFields());
  const ReportQuery query = BuildRuleSql(fields, FieldOrder, condition, SortEntries(), rbCurrentDS->isChecked());
  int count = 0;
  // A refused query never reaches the database. Its text covers the grid's area, and the count
  // stays 0.
  if (!query.refusal.isEmpty()) {
    DBGrid1->hide();
    laQueryRefusal->setText(query.refusal);
    laQueryRefusal->show();
  } else if (DbConnection *connection = ReportUnit().Connection) {
    try {
      reportSet_ = OpenReportRecordSet(*connection, query);
      count = connection->selectValue(query.countSql, query.values).toInt();
    } catch (const DbError &) {
      // The set may already be open when the count query fails. It is dropped as well, so the
      // preview does not show rows beside a count of 0.
      reportSet_.reset();
      count = 0;
      MsgBox(QStringLiteral("Error in report."), MB_ICONERROR);
    }
  }
  if (reportSet_) {
    // Attaching a set can make the grid rebuild its columns. The flag stops those header moves
    // from overwriting FieldOrder; SetGridColumns then applies the dialog's own order, captions,
    // widths and visibility.
    syncing_ = true;
    DBGrid1->SetDataSet(reportSet_.get());
    syncing_ = false;
    SetGridColumns();
  }
  // One row gives the singular, "1 post"; other counts take the plural, such as "0 poster" or "12
  // poster".
  laStat->setText(FormatText(count == 1 ? QStringLiteral("%d post") : QStringLiteral("%d poster"), {count}));
  UpdatePrintLine();
}

// Places the ruler, grid, refusal text and red line inside paPreview and colours the columns that
// do not fit. It has to run after whatever changes the size, scroll position, column widths or red
// line position.
void TdlgEditReport::UpdatePrintLine() {
  // Setting the grid's geometry below sends a resize event through eventFilter, which calls this
  // method again; the flag ends that recursion.
  if (updatingLine_) return;
  updatingLine_ = true;
  QHeaderView *header = DBGrid1->horizontalHeader();
  const int gridLeft = DBGrid1->geometry().left() + DBGrid1->frameWidth();
  // Where the left edge of the first column lies in the panel, scrolling included. With the grid
  // at 0, a frame of 1 and a scroll offset of 120, left is -119, and a red line at 500 is drawn at
  // x 381. Ruler and line thus follow the columns when the grid scrolls.
  const int left = gridLeft - header->offset();
  const int rulerHeight = 20;
  // The ruler is at least 4000 wide and reaches 400 past the red line: a position of 500 gives
  // 4000, one of 3800 gives 4200.
  Linjalx1->setGeometry(left, 0, qMax(4000, FRedLinePos + 400), rulerHeight);
  const int top = rulerHeight;
  DBGrid1->setGeometry(0, top, paPreview->width(), qMax(40, paPreview->height() - top));
  laQueryRefusal->setGeometry(DBGrid1->geometry());
  paColPrintLine->setVisible(FRedLinePos != kNoRedLine);
  paColPrintLine->setGeometry(left + FRedLinePos, 0, 3, paPreview->height());
  // The line and the grid are siblings that overlap, so the line has to be raised to stay visible
  // above the cells.
  paColPrintLine->raise();
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor face = palette().color(QPalette::Button);
  const QColor window = palette().color(QPalette::Base);
  const QList<DbGridColumn> columns = DBGrid1->Columns();
  for (int i = 0; i < columns.size(); ++i) {
    const RecordField *field = DBGrid1->DataSet() ? DBGrid1->DataSet()->FindField(columns.at(i).FieldName) : nullptr;
    if (!field) continue;
    // Columns are listed in display order while the header calls below take logical sections,
    // which are the field indexes of the set. After a column has been dragged the two numbers
    // differ, so i cannot be used here.
    const int logical = field->Index();
    // A column counts as outside as soon as its right edge reaches the line. With the line at 500,
    // a column starting at 400 is still inside at width 99, but outside at width 100. Section
    // positions do not include scrolling, so they compare directly with FRedLinePos.
    const bool beyond = !header->isSectionHidden(logical) &&
                        header->sectionPosition(logical) + header->sectionSize(logical) >= FRedLinePos;
    DBGrid1->SetColumnColors(i, beyond ? shadow : face, beyond ? shadow : window);
  }
  updatingLine_ = false;
}

void TdlgEditReport::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  UpdatePrintLine();
}

// The events are only observed: after the line has been updated they go on to the base class, so
// the grid still handles them itself.
bool TdlgEditReport::eventFilter(QObject *watched, QEvent *event) {
  if ((watched == DBGrid1 || watched == DBGrid1->viewport()) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::MouseButtonRelease))
    UpdatePrintLine();
  if (watched == paPreview && event->type() == QEvent::Resize) UpdatePrintLine();
  return QDialog::eventFilter(watched, event);
}

// Finds the file behind the chosen layout and derives the red line from the width of its list
// object. The index must be set before the call, since the method reads it from the list.
void TdlgEditReport::cbLayoutChange() {
  const int index = cbLayout->currentIndex();
  QString name = index <= 0 ? QStringLiteral("Rapport.vxl") : cbLayout->currentText();
  if (name.compare(QStringLiteral("Standard"), Qt::CaseInsensitive) == 0) name = QStringLiteral("Rapport.vxl");
  const QString file = FindReportLayoutFile(name);
  // Starts from no line, so a layout that is not found, or one of another kind than 3, does not
  // keep the line of the layout chosen before.
  FRedLinePos = kNoRedLine;
  if (!file.isEmpty() && LayoutKindFromExt(file) == 3) FRedLinePos = RedLinePosOfWidth(GetListObjectWidth(file));
  UpdatePrintLine();
}

// Turns the rule tools on or off with the record choice. The rules stay in the list while it is
// disabled, and SaveReport stores them for either choice. EditReport passes false because it opens
// the query itself right afterwards.
void TdlgEditReport::RecordChoiceChange(bool refresh) {
  const bool rules = rbRules->isChecked();
  laRulesInfo->setEnabled(rules);
  btNew->setEnabled(rules);
  lvRules->setEnabled(rules);
  QPalette colours = lvRules->palette();
  colours.setColor(QPalette::Base, palette().color(rules ? QPalette::Base : QPalette::Button));
  lvRules->setPalette(colours);
  UpdateRuleButtons();
  if (refresh) OpenReportQuery();
}

// Both conditions are needed: a rule can remain selected in the list after the user has switched
// to the other record choice.
void TdlgEditReport::UpdateRuleButtons() {
  const bool selected = rbRules->isChecked() && !lvRules->selectedItems().isEmpty();
  btEdit->setEnabled(selected);
  btDelete->setEnabled(selected);
}

// Refreshes the files after item 0, which is kept. Removing items can move the current index, and
// with signals blocked nobody hears of it, so the caller must set the index and have the red line
// updated afterwards.
void TdlgEditReport::FillLayoutList() {
  cbLayout->blockSignals(true);
  while (cbLayout->count() > 1) cbLayout->removeItem(1);
  if (cbLayout->count() == 0) cbLayout->addItem(LayoutKindIcon(3), QString::fromUtf8(kStandardLayout));
  for (const QString &name : FolderLayouts(true)) cbLayout->addItem(LayoutKindIcon(LayoutKindFromExt(name)), name);
  cbLayout->blockSignals(false);
}

void TdlgEditReport::btNewRuleClick() {
  const QString edited = ExecuteEditRule(QString(), QString(), QString());
  // An empty answer means there is no rule to take over; list and preview stay as they are.
  if (edited.isEmpty()) return;
  // The row equals the present count, which makes SetRuleRow append.
  SetRuleRow(lvRules->topLevelItemCount(), RuleRowFromEdit(edited));
  QTreeWidgetItem *item = lvRules->topLevelItem(lvRules->topLevelItemCount() - 1);
  lvRules->setCurrentItem(item);
  lvRules->setFocus();
  OpenReportQuery();
}

void TdlgEditReport::btEditRuleClick() {
  QTreeWidgetItem *item = lvRules->selectedItems().value(0);
  if (!item) return;
  // The list holds the operator as display text, so it is turned back into the operator the rule
  // editor takes. The answer replaces the same row, and the order of the rules is kept.
  const QString edited = ExecuteEditRule(item->text(0), OperatorFromText(item->text(1)), item->text(2));
  if (edited.isEmpty()) return;
  SetRuleRow(lvRules->indexOfTopLevelItem(item), RuleRowFromEdit(edited));
  OpenReportQuery();
}

void TdlgEditReport::btDeleteRuleClick() {
  QTreeWidgetItem *item = lvRules->selectedItems().value(0);
  if (!item) return;
  if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna regel?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Deleting a QTreeWidgetItem also takes it out of its tree. The item that is current afterwards
  // is then selected, so several rules can be deleted in a row; after the last one there is none,
  // and the buttons are disabled.
  delete item;
  if (QTreeWidgetItem *focused = lvRules->currentItem()) focused->setSelected(true);
  lvRules->setFocus();
  UpdateRuleButtons();
  OpenReportQuery();
}

// In a list of five, row 0 can move only down and row 4 only up; with no current row (-1) both
// buttons are off.
void TdlgEditReport::cklFieldsSelect() {
  const int row = cklFields->currentRow();
  btUp->setEnabled(row > 0);
  btDown->setEnabled(row >= 0 && row < cklFields->count() - 1);
}

// Moves the current field one step, -1 up or 1 down, without a new query. With A, B, C and C
// current, a step of -1 gives A, C, B and leaves row 1 current.
void TdlgEditReport::MoveFieldClick(int step) {
  const int row = cklFields->currentRow();
  const int to = row + step;
  if (row < 0 || to < 0 || to >= cklFields->count()) return;
  // Taken as names before the move, because the marks are by position and would otherwise stay on
  // the rows instead of following the fields.
  const QStringList marked = CheckedReportFields(FieldOrder, FieldMarks());
  FieldOrder.move(row, to);
  FillFieldList(marked);
  SetGridColumns();
  cklFields->setCurrentRow(to);
  cklFieldsSelect();
  UpdatePrintLine();
}

void TdlgEditReport::btEditLayoutClick() {
  const QString folder = ReportFolder();
  // With no layout at all in the report folder, the standard one is copied in first, so that there
  // is something to open. The tests run in order: the folder is created before the copy, and an
  // existing target is left alone.
  if (FolderLayouts(false).isEmpty()) {
    const QString standard = StandardReportLayoutFile();
    const QString target = folder + QStringLiteral("Rapport.vxl");
    if (!standard.isEmpty() && ForceFolder(folder) && !QFileInfo::exists(target) &&
        QFile::copy(standard, target))
      ShareWithOfficeGroup(target);
  }
  const QString chosen = cbLayout->currentIndex() <= 0 ? QStringLiteral("Rapport.vxl") : cbLayout->currentText();
  if (!ManageLayouts(folder, chosen, DesignerFieldList(), QStringLiteral("vxl;vxe"))) return;
  // The choice is kept as text because the list is rebuilt next and indexes may shift. The layout
  // created last is preferred, then the earlier choice, and item 0 if neither is in the list.
  const QString remembered = cbLayout->currentText();
  FillLayoutList();
  int index = LastCreatedLayout().isEmpty() ? -1 : cbLayout->findText(LastCreatedLayout(), Qt::MatchFixedString);
  if (index < 0) index = cbLayout->findText(remembered, Qt::MatchFixedString);
  cbLayout->setCurrentIndex(index < 0 ? 0 : index);
  // Called directly because setCurrentIndex emits nothing when the index stays the same, although
  // the layout at that index may have been edited and have a new width.
  cbLayoutChange();
}

// Collects the definition from the widgets and writes it under ReportName. False means that
// nothing was accepted and the dialog must stay open; SavedKind is set only after a successful
// write.
bool TdlgEditReport::SaveReport() {
  ReportDefinition definition;
  definition.Fields = CheckedReportFields(FieldOrder, FieldMarks());
  definition.Sorting = SortEntries();
  definition.Rules = RulesFromList(RuleRows());
  QList<ColumnWidth> widths;
  // Widths are read from the visible columns of an open preview; without a data set the list
  // handed on is empty.
  if (DBGrid1->DataSet())
    for (const DbGridColumn &column : DBGrid1->Columns())
      if (column.Visible) widths.append({column.FieldName, column.Width});
  definition.ColumnWidths = ChangedColumnWidths(widths);
  int kind = 0;
  // The choice is told by position: 0 is the default printer, 1 is output to file, and from 2 on
  // the item text is the printer's name. EditReport must add the items in that order.
  if (cbPrinter->currentIndex() == 1) {
    definition.PrintOut = QStringLiteral("Method=File");
    kind = 1;
  } else if (cbPrinter->currentIndex() <= 0) {
    definition.PrintOut = QStringLiteral("Method=Printer");
  } else {
    definition.PrintOut = QStringLiteral("Method=Printer;Printer=") + cbPrinter->currentText();
  }
  // The standard layout is stored as the word "Standard" and not as the caption of item 0;
  // EditReport leaves the index at 0 when it reads that word.
  definition.Layout = cbLayout->currentIndex() <= 0 ? QStringLiteral("Standard") : cbLayout->currentText();
  definition.CurrentDataset = rbCurrentDS->isChecked();
  const QString folder = ReportFolder();
  if (!ForceFolder(folder)) return false;
  try {
    SaveReportDefinition(ReportFilePath(folder, ReportName), definition);
  } catch (const FileError &error) {
    MsgInfo(FormatText(QStringLiteral("Rapporten kunde inte sparas: %s"), {error.message()}));
    return false;
  }
  SavedKind = kind;
  return true;
}

// Loads the report called name and saves it as newName when one is given, so the file of the first
// name is then left unchanged. Returns 0 when saved for a printer, 1 when saved for file output,
// and -1 when the dialog was cancelled or the definition could not be read.
int EditReport(const QString &name, const QString &newName) {
  TdlgEditReport dialog;
  const QStringList names = ReportFieldNames();
  QStringList captions;
  for (const QString &field : names) captions.append(ReportFieldCaption(field));
  for (QComboBox *combo : {dialog.cbSort1, dialog.cbSort2}) {
    combo->addItem(QString::fromUtf8(kNoSorting));
    combo->addItems(captions);
  }
  QStringList printers;
  FillPrinterList(printers);
  dialog.cbPrinter->addItem(ReportPrinterIcon(), QStringLiteral("(Standardskrivare)"));
  dialog.cbPrinter->addItem(ReportFileIcon(), QStringLiteral("(Skapa fil)"));
  for (const QString &printer : printers) dialog.cbPrinter->addItem(ReportPrinterIcon(), printer);
  dialog.cbPrinter->setCurrentIndex(0);
  dialog.ReportName = newName.isEmpty() ? name : newName;

  const QString file = ReportFilePath(ReportFolder(), name);
  QStringList marked;
  QString layout;
  bool hasLayout = false;
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    ReportDefinition definition;
    try {
      definition = LoadReportDefinition(file);
    } catch (const FileError &) {
      MsgInfo(FormatText(QStringLiteral("Rapporten %s kan inte läsas."), {name}));
      return -1;
    }
    dialog.setWindowTitle(newName.isEmpty() ? dialog.windowTitle() + QStringLiteral(" - ") + name
                                            : QStringLiteral("Ny rapport - ") + name);
    QComboBox *sorts[] = {dialog.cbSort1, dialog.cbSort2};
    for (int i = 0; i < 2; ++i) {
      QString entry = definition.Sorting.value(i);
      // Sort entries are stored in brackets, as SortEntries writes them: "[UTFARDAT]" becomes
      // UTFARDAT, whose caption is then looked up. A missing entry or an unknown caption selects
      // item 0, no sorting.
      if (entry.startsWith(QLatin1Char('['))) entry.remove(0, 1);
      if (entry.endsWith(QLatin1Char(']'))) entry.chop(1);
      const int at = entry.isEmpty() ? -1 : sorts[i]->findText(ReportFieldCaption(entry), Qt::MatchFixedString);
      sorts[i]->setCurrentIndex(at < 1 ? 0 : at);
    }
    // Must be set before OpenReportQuery, where SetGridColumns looks up the widths.
    dialog.FTempColWidths = definition.ColumnWidths;
    marked = AvailableReportFields(definition.Fields);
    // The rule list is empty at this point, so row i equals the count at each step and every rule
    // is appended in stored order.
    for (int i = 0; i < definition.Rules.size(); ++i) dialog.SetRuleRow(i, RuleRowFromRule(definition.Rules.at(i)));
    if (definition.CurrentDataset) dialog.rbCurrentDS->setChecked(true);
    // The tags are stored with semicolons, while the text handed to GetTagValue has tabs:
    // "Method=Printer;Printer=X" becomes two fields parted by a tab.
    const QString printOut = QString(definition.PrintOut).replace(QLatin1Char(';'), QLatin1Char('\t'));
    if (GetTagValue(QStringLiteral("Method"), printOut).compare(QStringLiteral("File"), Qt::CaseInsensitive) == 0) {
      dialog.cbPrinter->setCurrentIndex(1);
    } else {
      const QString printer = GetTagValue(QStringLiteral("Printer"), printOut);
      int at = -1;
      // The search starts at 2 to pass over the two fixed items. A printer that is not in the list
      // on this computer falls back to the default printer.
      for (int i = 2; i < dialog.cbPrinter->count() && at < 0 && !printer.isEmpty(); ++i)
        if (dialog.cbPrinter->itemText(i).compare(printer, Qt::CaseInsensitive) == 0) at = i;
      dialog.cbPrinter->setCurrentIndex(at < 0 ? 0 : at);
    }
    layout = definition.Layout;
    hasLayout = !layout.isEmpty();
  } else {
    dialog.setWindowTitle(QStringLiteral("Ny rapport - ") + (newName.isEmpty() ? name : newName));
    // A report without a file starts with the default fields, parted by tab or semicolon; names
    // not among the report fields are dropped.
    for (const QString &field : ReportUnit().DefaultFields.split(QRegularExpression(QStringLiteral("[\t;]")),
                                                                Qt::SkipEmptyParts))
      if (names.contains(field, Qt::CaseInsensitive)) marked.append(field);
    dialog.cbSort1->setCurrentIndex(0);
    dialog.cbSort2->setCurrentIndex(0);
  }

  // The marked fields first, then every other field of the caption list.
  dialog.FieldOrder = marked;
  for (const QString &field : names)
    if (!marked.contains(field, Qt::CaseInsensitive)) dialog.FieldOrder.append(field);
  // With nothing marked, all fields are ticked instead of showing an empty report.
  dialog.FillFieldList(marked.isEmpty() ? dialog.FieldOrder : marked);

  dialog.FillLayoutList();
  int layoutIndex = 0;
  if (hasLayout) {
    if (layout.compare(QStringLiteral("Standard"), Qt::CaseInsensitive) != 0) {
      const int at = dialog.cbLayout->findText(layout, Qt::MatchFixedString);
      layoutIndex = at < 0 ? 0 : at;
    }
  } else {
    // Without a stored layout, one named after the report is looked for. For a report "Kort",
    // "Kort.vxl" is tried first, and "Kort.vxe" counts only if the first is not found.
    for (const char *ext : {".vxl", ".vxe"}) {
      const int at = dialog.cbLayout->findText(name + QLatin1String(ext), Qt::MatchFixedString);
      if (layoutIndex == 0 && at > 0) layoutIndex = at;
    }
  }
  // Signals are blocked so that the layout is measured once, by the direct call below, whether or
  // not the index changes.
  dialog.cbLayout->blockSignals(true);
  dialog.cbLayout->setCurrentIndex(layoutIndex);
  dialog.cbLayout->blockSignals(false);

  // The red line position is found first and the rule tools are set without a query, so the single
  // OpenReportQuery that follows draws the preview with everything in place.
  dialog.cbLayoutChange();
  dialog.RecordChoiceChange(false);
  dialog.OpenReportQuery();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return -1;
  return dialog.SavedKind;
}
