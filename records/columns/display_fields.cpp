/*
 * Lets the user tick the card list's visible columns and the extra person fields in use, and
 * rename the latter. Setup copies the shared RegisterUnit settings into two check lists, and the
 * dialog works on those items alone until Apply writes them back, so a cancelled dialog changes
 * nothing. Each item keeps its column name under kColumnRole, because its text is a caption that
 * may be edited. Renaming uses one line edit laid over the clicked item, with FExtraItem and
 * FExtraItem2 tracking the clicks that open it.
 */
#include "records/columns/display_fields.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "common/ui/dialog_parts.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"

namespace {

const QString kTab = QStringLiteral("\t");
const char *const kExtraFields[] = {"Extra1", "Extra2", "Extra3"};

constexpr int kItemHeight = 20;

// A check list whose items run down and wrap into two columns, each half
// the list wide.
void TwoColumns(QListWidget *list) {
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid cell is half the inner width: 329 pixels with a frame of 1 gives (329 - 2) / 2 = 163.
  // The scroll bars are off, so the list must be tall enough by itself.
  list->setGridSize(QSize((list->width() - 2 * list->frameWidth()) / 2, kItemHeight));
}

// The height of a two-column list that shows all its items: half of them,
// rounded up, one below the other (the list starts a new column where an
// item would reach its viewport's last pixel row, so one more).
int TwoColumnHeight(const QListWidget *list) {
  // Seven items give (7 + 1) / 2 = 4 rows, 80 pixels before the frame and the extra one. An empty
  // list still counts one row.
  const int rows = (list->count() + 1) / 2;
  return qMax(1, rows) * list->gridSize().height() + 2 * list->frameWidth() + 1;
}

QListWidgetItem *CheckItem(QListWidget *list, const QString &column, bool checked) {
  auto *item = new QListWidgetItem(GetFieldCaption(column), list);
  item->setData(kColumnRole, column);
  // Without the editable flag Qt opens no editor of its own; names change only through Edit1.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

}  // namespace

TdlgDisplayFields::TdlgDisplayFields(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgDisplayFields"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Synliga datafält"));
  setFixedSize(kDialogWidth, kDialogHeight);
  auto *heading1 = new QLabel(QStringLiteral("<b>Söklista</b>"), this);
  heading1->setGeometry(12, 8, 329, 16);
  laList = new QLabel(QStringLiteral("Välj vilka fält som skall vara synliga i listan."), this);
  laList->setGeometry(12, 26, 329, 16);
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setGeometry(12, 46, 329, kColumnListHeight);
  heading2 = new QLabel(QStringLiteral("<b>Övriga uppgifter</b>"), this);
  heading2->setGeometry(12, 244, 329, 16);
  laOther = new QLabel(QStringLiteral("Välj vilka fält som skall vara tillgängliga i programmet."), this);
  laOther->setGeometry(12, 262, 329, 16);
  CheckListBox2 = new QListWidget(this);
  CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
  CheckListBox2->setGeometry(12, 282, 329, 44);
  TwoColumns(CheckListBox1);
  TwoColumns(CheckListBox2);
  Edit1 = new QLineEdit(CheckListBox2->viewport());
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // ";", "=" and TAB would split the stored caption list.
  Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;=\\t\\r\\n]*")), Edit1));
  Edit1->hide();
  Edit1->installEventFilter(this);
  AddOkCancelButtons(this, 185, 340, btOK, btCancel);
  connect(CheckListBox2, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { GuardUi([=] { CheckListBox2Click(item); }); });
}

void TdlgDisplayFields::Setup() {
  const RegisterUnitState &unit = RegisterUnit();
  CheckListBox1->clear();
  const QString keys = QString::fromUtf8(kKeyColumns);
  // Key columns are left out, so they cannot be hidden here. A column is ticked unless it is
  // listed as hidden, while the extra fields below are ticked only when listed as active.
  for (const QString &column : SplitColumnList(unit.ColumnOrder))
    if (!ColumnListHas(keys, column)) CheckItem(CheckListBox1, column, !ColumnListHas(unit.HiddenColumns, column));
  CheckListBox2->clear();
  for (const char *extra : kExtraFields) {
    const QString column = QString::fromLatin1(extra);
    CheckItem(CheckListBox2, column, ColumnListHas(unit.ActiveExtraFields, column));
  }
  FExtraItem = FExtraItem2 = -1;
  FitColumnList();
}

void TdlgDisplayFields::FitColumnList() {
  // The upper list grows to show every column's check box; what lies below
  // it moves down with it and the dialog grows by as much.
  const int grow = qMax(0, TwoColumnHeight(CheckListBox1) - kColumnListHeight);
  // With 20 columns and a frame of 1 the list needs 10 * 20 + 2 + 1 = 203 pixels, so grow is 13.
  CheckListBox1->resize(CheckListBox1->width(), kColumnListHeight + grow);
  // Only the difference from the last call is moved, so a repeated call with the same columns
  // shifts nothing.
  const int moved = grow - shownGrowth_;
  for (QWidget *below : {static_cast<QWidget *>(heading2), static_cast<QWidget *>(laOther),
                         static_cast<QWidget *>(CheckListBox2), static_cast<QWidget *>(btOK),
                         static_cast<QWidget *>(btCancel)})
    below->move(below->x(), below->y() + moved);
  shownGrowth_ = grow;
  setFixedSize(kDialogWidth, kDialogHeight + grow);
}

void TdlgDisplayFields::TakeEditText(int row) {
  QListWidgetItem *item = CheckListBox2->item(row);
  if (item && item->text() != Edit1->text()) item->setText(Edit1->text());
}

void TdlgDisplayFields::CheckListBox2Click(QListWidgetItem *item) {
  const int row = CheckListBox2->row(item);
  // Opening the editor on a fresh row takes three clicks: the first sets FExtraItem, the second
  // sets FExtraItem2 to the same row, the third shows Edit1. Clicking another row stores the text
  // of an open editor and starts over.
  if (row != FExtraItem) {
    if (FExtraItem >= 0 && FExtraItem == FExtraItem2 && !Edit1->isHidden()) TakeEditText(FExtraItem);
    FExtraItem = row;
    Edit1->hide();
    return;
  }
  if (FExtraItem2 != FExtraItem) {
    FExtraItem2 = FExtraItem;
    return;
  }
  const QRect rect = CheckListBox2->visualItemRect(item);
  Edit1->setGeometry(rect.left() + 15, rect.top(), rect.width() - 15, rect.height());
  Edit1->setText(item->text());
  Edit1->show();
  Edit1->raise();
  Edit1->setFocus();
  Edit1->selectAll();
}

void TdlgDisplayFields::Edit1Exit() {
  // A hidden editor may hold text from an earlier row, so only a visible one on the current row is
  // read.
  if (!Edit1->isHidden() && FExtraItem2 >= 0 && FExtraItem2 == FExtraItem) TakeEditText(FExtraItem2);
  Edit1->hide();
}

bool TdlgDisplayFields::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Edit1 && event->type() == QEvent::FocusOut) GuardUi([this] { Edit1Exit(); });
  return QDialog::eventFilter(watched, event);
}

void TdlgDisplayFields::Apply() {
  // An editor still open has not yet given its text to the item read below.
  if (!Edit1->isHidden()) Edit1Exit();
  RegisterUnitState &unit = RegisterUnit();
  TfrmDB *module = frmDB();
  // Without a data module the settings are still written and just the live fields stay as they
  // are.
  RecordSet *cards = module ? &module->TKort : nullptr;
  const QString keys = QString::fromUtf8(kKeyColumns);
  QString hidden;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const QListWidgetItem *item = CheckListBox1->item(i);
    const QString column = item->data(kColumnRole).toString();
    const bool shown = item->checkState() == Qt::Checked;
    if (!shown) hidden += column + kTab;
    // A listed column need not exist in the card table, so its presence is tested before
    // FindField's result is used.
    if (cards && !ColumnListHas(keys, column) && DataSetHasField(column, cards))
      cards->FindField(column)->SetVisible(shown);
  }
  unit.HiddenColumns = hidden;
  QString active;
  for (int i = 0; i < CheckListBox2->count(); ++i) {
    const QListWidgetItem *item = CheckListBox2->item(i);
    const QString column = item->data(kColumnRole).toString();
    if (item->checkState() == Qt::Checked) active += column + kTab;
    // An empty text removes the entry, so the built-in caption returns.
    if (item->text() != GetFieldCaption(column))
      unit.UserFieldCaptions = SetTagValue(column, item->text(), unit.UserFieldCaptions);
  }
  unit.ActiveExtraFields = active;
}

bool ShowDisplayFields() {
  TdlgDisplayFields dialog;
  dialog.Setup();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  dialog.Apply();
  return true;
}
