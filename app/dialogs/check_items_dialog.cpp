/*
 * Lets the user tick entries of a TAB-separated list in a modal form. CheckItemsDialog builds the
 * form, Setup fills the rows and ticks those whose key is in the selection, and TickedKeys joins
 * the keys of the ticked rows again. The rows and the box above them follow each other: a click on
 * the box sets the rows, a changed row recomputes the box, and settingTicks_ keeps the one from
 * setting off the other.
 */
#include "app/dialogs/check_items_dialog.h"

#include "common/ui/dialog_parts.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kTab = QStringLiteral("\t");
constexpr int kDesignWidth = 420;
constexpr int kDesignHeight = 330;
constexpr int kInfoWidth = 137;

}  // namespace

// Only the first "=" splits, so "A=B=C" has the key "A" and the text "B=C"; an item without one
// serves as both.
QString CheckItemKey(const QString &item) {
  const qsizetype eq = item.indexOf(QLatin1Char('='));
  return eq < 0 ? item : item.left(eq);
}

QString CheckItemText(const QString &item) {
  const qsizetype eq = item.indexOf(QLatin1Char('='));
  return eq < 0 ? item : item.mid(eq + 1);
}

Qt::CheckState AllState(const QList<bool> &ticks) {
  bool ticked = false;
  bool unticked = false;
  for (bool tick : ticks) {
    (tick ? ticked : unticked) = true;
    if (ticked && unticked) break;
  }
  if (ticked == unticked) return Qt::PartiallyChecked;  // mixed, or no item at all
  return ticked ? Qt::Checked : Qt::Unchecked;
}

// The button calls this before it emits clicked, so cklbAllClick already reads the new state.
void AllCheckBox::nextCheckState() {
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

TdlgCheckItems::TdlgCheckItems(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgCheckItems"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Välj"));

  paInfo = new QWidget(this);
  paInfo->setObjectName(QStringLiteral("paInfo"));
  laInfo = new QLabel(paInfo);
  laInfo->setObjectName(QStringLiteral("laInfo"));
  laInfo->setAlignment(Qt::AlignCenter);
  laInfo->setWordWrap(true);
  laInfo->setGeometry(8, 8, kInfoWidth - 16, kDesignHeight - 16);

  cklbAll = new AllCheckBox(this);
  cklbAll->setObjectName(QStringLiteral("cklbAll"));
  cklbAll->setTristate(true);
  laLabel = new QLabel(this);
  laLabel->setObjectName(QStringLiteral("laLabel"));
  cklbCheck = new QListWidget(this);
  cklbCheck->setObjectName(QStringLiteral("cklbCheck"));

  AddOkCancelButtons(this, 0, 0, btOK, btCancel);
  connect(cklbAll, &QCheckBox::clicked, this, [this] { GuardUi([this] { cklbAllClick(); }); });
  connect(cklbCheck, &QListWidget::itemChanged, this,
          [this] { GuardUi([this] { cklbCheckClickCheck(); }); });
  LayOut(kDesignWidth);
  TranslateForm(this, QString());
}

void TdlgCheckItems::LayOut(int width) {
  setFixedSize(width, kDesignHeight);
  // The form is not on screen yet when this runs, so isVisible would be false; isVisibleTo tells
  // whether the panel will show with the form.
  const int left = paInfo->isVisibleTo(this) ? kInfoWidth : 0;
  paInfo->setGeometry(0, 0, kInfoWidth, kDesignHeight);
  cklbAll->setGeometry(left + 12, 12, 20, 20);
  laLabel->setGeometry(left + 34, 12, width - left - 46, 20);
  cklbCheck->setGeometry(left + 12, 36, width - left - 24, kDesignHeight - 36 - 48);
  btOK->setGeometry(width - 172, kDesignHeight - 37, 75, 25);
  btCancel->setGeometry(width - 88, kDesignHeight - 37, 75, 25);
}

void TdlgCheckItems::Setup(const QString &selection, const QString &items, const QString &label,
                           const QString &info, const QString &caption) {
  if (!label.isEmpty()) laLabel->setText(label);
  if (!info.isEmpty()) {
    laInfo->setText(info);
  } else {
    paInfo->hide();
    // Without info the form shrinks by the panel's width, from 420 to 283, and LayOut then starts
    // the list near the left edge.
    LayOut(width() - paInfo->width());
  }
  if (!caption.isEmpty()) setWindowTitle(caption);

  // Setting flags and ticks emits itemChanged; this keeps a half-filled list from reaching the
  // box.
  settingTicks_ = true;
  keys_.clear();
  cklbCheck->clear();
  const int count = CountTabFields(items);
  for (int i = 0; i < count; ++i) {
    const QString item = GetTabField(i, items);
    // One key goes in for each row, in row order, since TickedKeys looks a key up by its row
    // number.
    keys_ << CheckItemKey(item);
    auto *row = new QListWidgetItem(CheckItemText(item), cklbCheck);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(ContainsDelimitedItem(keys_.last(), selection, kTab) ? Qt::Checked
                                                                            : Qt::Unchecked);
  }
  settingTicks_ = false;
  // Set once for the finished list; setCheckState emits no clicked, so cklbAllClick does not run.
  cklbAll->setCheckState(AllState(Ticks()));
}

QList<bool> TdlgCheckItems::Ticks() const {
  QList<bool> ticks;
  for (int i = 0; i < cklbCheck->count(); ++i)
    ticks << (cklbCheck->item(i)->checkState() == Qt::Checked);
  return ticks;
}

QString TdlgCheckItems::TickedKeys() const {
  QString selection;
  const QList<bool> ticks = Ticks();
  for (int i = 0; i < ticks.size(); ++i)
    if (ticks[i]) selection = AppendDelimited(keys_.value(i), selection, kTab);
  return selection;
}

void TdlgCheckItems::cklbAllClick() {
  const Qt::CheckState state = cklbAll->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
  // Each changed row emits itemChanged; without the flag the box could turn grey halfway through
  // the loop.
  settingTicks_ = true;
  for (int i = 0; i < cklbCheck->count(); ++i) cklbCheck->item(i)->setCheckState(state);
  settingTicks_ = false;
}

void TdlgCheckItems::cklbCheckClickCheck() {
  if (!settingTicks_) cklbAll->setCheckState(AllState(Ticks()));
}

bool CheckItemsDialog(QString &selection, const QString &items, const QString &label,
                      const QString &info, const QString &caption) {
  TdlgCheckItems dialog;
  dialog.Setup(selection, items, label, info, caption);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // Reached on OK only, so a cancel leaves the caller's selection untouched.
  selection = dialog.TickedKeys();
  return true;
}
