/*
 * Lets the user tick names and put them in order, taking and returning TAB-separated lists.
 * SelectFromMultiItems merges the full list and the earlier choice into rows, setItems shows them,
 * the two buttons swap neighbouring rows, and checkedNames reads the ticked rows from top to
 * bottom. The order of the rows is thus the order of the result, and the caller's string changes
 * only on OK.
 */
#include "records/printing/select_from_multi.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/ui/dialog_parts.h"

namespace {

bool ContainsName(const QStringList &names, const QString &name) {
  for (const QString &each : names)
    if (each.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QList<MultiChoiceItem> SelectFromMultiItems(const QString &all, const QString &selected) {
  const QStringList allNames = all.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  const QStringList chosen = selected.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  QList<MultiChoiceItem> items;
  // With all A, B, C and selected c, X, A the items are c and A checked, then B unchecked: X is
  // not in all and is dropped, and c keeps the spelling of selected.
  for (const QString &name : chosen)
    if (ContainsName(allNames, name)) items.append({name, true});
  for (const QString &name : allNames)
    if (!ContainsName(chosen, name)) items.append({name, false});
  return items;
}

TdlgSelectFromMultiCKLB::TdlgSelectFromMultiCKLB(QWidget *parent) : QDialog(parent) {
  SetFixedDialogFrame(this);
  Label1 = new QLabel(QStringLiteral("Val"), this);
  Label1->setGeometry(8, 8, 240, 16);
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setGeometry(8, 26, 240, 190);
  btUp = new QPushButton(QStringLiteral("Upp"), this);
  btUp->setGeometry(256, 26, 75, 25);
  btDown = new QPushButton(QStringLiteral("Ner"), this);
  btDown->setGeometry(256, 57, 75, 25);
  AddOkCancelButtons(this, 94, 226, btOK, btCancel);
  setFixedSize(340, 260);
  connect(btUp, &QPushButton::clicked, this, [this] { GuardUi([this] { btUpClick(); }); });
  connect(btDown, &QPushButton::clicked, this, [this] { GuardUi([this] { btDownClick(); }); });
  connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this] { CheckListBox1Click(); });
  // The list is still empty, so this disables both buttons.
  CheckListBox1Click();
}

void TdlgSelectFromMultiCKLB::setItems(const QList<MultiChoiceItem> &items) {
  CheckListBox1->clear();
  for (const MultiChoiceItem &entry : items) {
    auto *item = new QListWidgetItem(entry.name, CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
  }
  CheckListBox1Click();
}

QString TdlgSelectFromMultiCKLB::checkedNames() const {
  QStringList names;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked) names.append(CheckListBox1->item(i)->text());
  return names.join(QLatin1Char('\t'));
}

void TdlgSelectFromMultiCKLB::moveSelected(int step) {
  const int row = CheckListBox1->currentRow();
  const int other = row + step;
  // Without a selection row is -1 and a step down would give other = 0, a valid row, so row needs
  // its own test.
  if (row < 0 || other < 0 || other >= CheckListBox1->count()) return;
  QListWidgetItem *a = CheckListBox1->item(row);
  QListWidgetItem *b = CheckListBox1->item(other);
  // The items stay in place and only text and check mark are exchanged; anything more stored on an
  // item would have to be swapped here too.
  const QString text = a->text();
  const Qt::CheckState check = a->checkState();
  a->setText(b->text());
  a->setCheckState(b->checkState());
  b->setText(text);
  b->setCheckState(check);
  CheckListBox1->setCurrentRow(other);
  CheckListBox1Click();
}

void TdlgSelectFromMultiCKLB::btUpClick() { moveSelected(-1); }
void TdlgSelectFromMultiCKLB::btDownClick() { moveSelected(1); }

void TdlgSelectFromMultiCKLB::CheckListBox1Click() {
  const int row = CheckListBox1->currentRow();
  btUp->setEnabled(row > 0);
  btDown->setEnabled(row >= 0 && row < CheckListBox1->count() - 1);
}

bool ExecuteSelectFromMulti(const QString &labelText, const QString &caption, const QString &all,
                            QString &selected) {
  TdlgSelectFromMultiCKLB dialog;
  dialog.Label1->setText(labelText);
  dialog.setWindowTitle(caption);
  dialog.setItems(SelectFromMultiItems(all, selected));
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // Names of the old selection that are not in all never became rows, so they are gone from
  // selected after OK.
  selected = dialog.checkedNames();
  return true;
}
