#include "app/users/rights_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/users/rights.h"
#include "app/users/user_list.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/ui/gen_edit_string.h"

namespace {

constexpr int kKeyRole = Qt::UserRole;

std::function<void(const QList<int> &)> &TypesRemovedListener() {
  static std::function<void(const QList<int> &)> listener;
  return listener;
}

// The row of the key in the rows; -1 when none.
int RowOf(const QStringList &rows, const QString &key) {
  for (int i = 0; i < rows.size(); ++i)
    if (SameTextStr(GetTabField(0, rows.at(i)), key)) return i;
  return -1;
}

// A heading of the list ("-" in front of its caption) is drawn as its
// caption centred over a line across the row.
class RightsItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QString caption = index.data(Qt::DisplayRole).toString();
    if (!caption.startsWith(QLatin1Char('-'))) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, option.palette.brush(QPalette::Base));
    painter->setPen(option.palette.color(QPalette::Text));
    const int middle = r.top() + r.height() / 2;
    painter->drawLine(r.left() + 4, middle, r.right() - 4, middle);
    const QString text = QLatin1Char(' ') + caption.mid(1) + QLatin1Char(' ');
    const QRect textRect = painter->fontMetrics().boundingRect(r, Qt::AlignCenter, text);
    painter->fillRect(textRect, option.palette.brush(QPalette::Base));
    painter->drawText(r, Qt::AlignCenter, text);
    painter->restore();
  }
};

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QString &hint = QString()) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setToolTip(hint);
  return button;
}

}  // namespace

QStringList RemoveRightsColumn(const QStringList &rows, int index) {
  QStringList result;
  for (const QString &row : rows) {
    const bool advanced = row.startsWith(QStringLiteral("AdvRight_"), Qt::CaseInsensitive);
    result.append(advanced || row.count(QLatin1Char('\t')) < index + 1 ? row : DeleteTabField(index + 1, row));
  }
  return result;
}

bool UserListHasType(const QStringList &userLines, int userType) {
  for (const QString &line : userLines) {
    int type = -1;
    if (UserEntry(line).UserType(type) && type == userType) return true;
  }
  return false;
}

int TypeAfterRemovals(int userType, const QList<int> &removed) {
  int below = 0;
  for (const int type : removed) below += type < userType;
  return userType - below;
}

void SetRightsTypesRemovedListener(std::function<void(const QList<int> &removed)> listener) {
  TypesRemovedListener() = std::move(listener);
}

TdlgRights::TdlgRights(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgRights"));
  setWindowTitle(QStringLiteral("Behörighet"));
  resize(520, 440);
  auto *left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Behörighet"), this));
  lbBehor = new QListWidget(this);
  lbBehor->setObjectName(QStringLiteral("lbBehor"));
  left->addWidget(lbBehor, 1);
  auto *right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Rättigheter"), this));
  lvU1 = new QTreeWidget(this);
  lvU1->setObjectName(QStringLiteral("lvU1"));
  lvU1->setHeaderLabels({QStringLiteral("Rättighet")});
  lvU1->setHeaderHidden(true);
  lvU1->setRootIsDecorated(false);
  lvU1->setItemDelegate(new RightsItemDelegate(lvU1));
  right->addWidget(lvU1, 1);
  laAdvStat = new QLabel(this);
  laAdvStat->setObjectName(QStringLiteral("laAdvStat"));
  right->addWidget(laAdvStat);
  auto *lists = new QHBoxLayout;
  lists->addLayout(left, 1);
  lists->addLayout(right, 2);

  btNew = Button(this, "btNew", QStringLiteral("Ny"), QStringLiteral("Lägg till behörighet"));
  btEdit = Button(this, "btEdit", QStringLiteral("Ändra"), QStringLiteral("Ändra behörghetens namn"));
  btDelete = Button(this, "btDelete", QStringLiteral("Ta bort"), QStringLiteral("Ta bort behörighet"));
  btAdvRights = Button(this, "btAdvRights", QStringLiteral("Avancerat"));
  btAdvRights->hide();
  btOK = Button(this, "btOK", QStringLiteral("OK"));
  btOK->setDefault(true);
  btCancel = Button(this, "btCancel", QStringLiteral("Avbryt"));
  auto *toolbar = new QHBoxLayout;
  for (QPushButton *button : {btNew, btEdit, btDelete, btAdvRights}) {
    button->setFlat(true);
    toolbar->addWidget(button);
  }
  toolbar->addStretch();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(toolbar);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);

  // 1: the types and one row per registered key.
  const UserRightsState &rights = UserRights();
  int type = 1;
  for (const QString &name : rights.namesLine.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    lbBehor->addItem(name);
    OriginalTypes.append(type++);
  }
  const QStringList keys = rights.registeredKeys.split(QLatin1Char('\t'));
  const QStringList captions = rights.registeredCaptions.split(QLatin1Char('\t'));
  for (int i = 0; i < keys.size() && i < captions.size(); ++i) {
    if (keys.at(i).isEmpty() && captions.at(i).isEmpty()) continue;
    auto *item = new QTreeWidgetItem(lvU1, {captions.at(i)});
    item->setData(0, kKeyRole, keys.at(i));
    if (keys.at(i) == QLatin1String("-")) {
      item->setFlags(Qt::ItemIsEnabled);
    } else {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
    }
  }
  // 2
  strRightsTemp = rights.rows.value_or(QStringList());

  connect(lbBehor, &QListWidget::currentRowChanged, this, [this] { GuardUi([this] { lbBehorClick(); }); });
  const auto wire = [this](QPushButton *button, void (TdlgRights::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { GuardUi([&] { (this->*handler)(); }); });
  };
  wire(btNew, &TdlgRights::btNewClick);
  wire(btEdit, &TdlgRights::btEditClick);
  wire(btDelete, &TdlgRights::btDeleteClick);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgRights::StoreChecks() {
  if (FLastB < 0) return;
  for (int i = 0; i < lvU1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = lvU1->topLevelItem(i);
    const int row = RowOf(strRightsTemp, item->data(0, kKeyRole).toString());
    if (row < 0 || !(item->flags() & Qt::ItemIsUserCheckable)) continue;
    strRightsTemp[row] = SetTabField(FLastB + 1, strRightsTemp.at(row),
                                     item->checkState(0) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

void TdlgRights::lbBehorClick() {
  StoreChecks();
  const int selected = lbBehor->currentRow();
  FLastB = selected;
  for (int i = 0; i < lvU1->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = lvU1->topLevelItem(i);
    if (!(item->flags() & Qt::ItemIsUserCheckable)) continue;
    const int row = RowOf(strRightsTemp, item->data(0, kKeyRole).toString());
    const bool on = selected >= 0 && row >= 0 && GetTabField(selected + 1, strRightsTemp.at(row)) == QLatin1String("1");
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
  QString advanced;
  if (selected >= 0) {
    const QString prefix = QStringLiteral("AdvRight_") + lbBehor->item(selected)->text() + QLatin1Char('=');
    for (const QString &row : strRightsTemp)
      if (row.startsWith(prefix, Qt::CaseInsensitive)) advanced = row.mid(prefix.size());
  }
  QStringList parts;
  if (!GetTagValue(QStringLiteral("dbrules"), advanced).isEmpty()) parts.append(QStringLiteral("Databasregler"));
  if (!GetTagValue(QStringLiteral("variables"), advanced).isEmpty()) parts.append(QStringLiteral("Variabler"));
  laAdvStat->setText(parts.join(QStringLiteral(", ")));
  btEdit->setEnabled(selected >= 0);
  btDelete->setEnabled(selected >= 0);
}

void TdlgRights::btNewClick() {
  const QString name = GenEditString(QStringLiteral("Lägg till behörighet"), QStringLiteral("Behörighet"),
                                     QStringLiteral("Ny behörighet"));
  if (name == kGenEditCancelled) return;
  lbBehor->addItem(name);
  OriginalTypes.append(0);  // no user can have it yet
  lbBehor->setCurrentRow(lbBehor->count() - 1);
}

void TdlgRights::btEditClick() {
  QListWidgetItem *item = lbBehor->currentItem();
  if (!item) return;
  const QString name = GenEditString(QStringLiteral("Ändra namn på behörighet"), QStringLiteral("Nytt namn"),
                                     item->text());
  item->setText(name == kGenEditCancelled ? item->text() : name);
}

void TdlgRights::btDeleteClick() {
  const int index = lbBehor->currentRow();
  if (index < 0) return;
  // A type that a user has cannot go: its users would silently get the
  // rights of the type after it.
  const int original = OriginalTypes.value(index);
  if (original > 0) {
    UserList users;
    bool used = false;
    try {
      used = users.LoadUserFile() == kUserFileLoaded && UserListHasType(users.Lines(), original);
    } catch (const std::exception &) {
      used = true;  // an unreadable list proves nothing
    }
    if (used) {
      MsgInfo(QStringLiteral("Behörigheten används av minst en användare och kan inte tas bort."));
      return;
    }
  }
  if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna behörighet?"), MB_ICONQUESTION | MB_YESNO) !=
      IDYES)
    return;
  FLastB = -1;
  if (original > 0) RemovedTypes.append(original);
  OriginalTypes.removeAt(index);
  strRightsTemp = RemoveRightsColumn(strRightsTemp, index);
  {
    const QSignalBlocker quiet(lbBehor);
    delete lbBehor->takeItem(index);
    lbBehor->setCurrentRow(std::min(index, lbBehor->count() - 1));
  }
  lbBehorClick();
}

QString TdlgRights::NamesLine() const {
  QString line;
  for (int i = 0; i < lbBehor->count(); ++i) line += lbBehor->item(i)->text() + QLatin1Char('\t');
  return line;
}

bool ExecuteRightsDialog(int startType) {
  TdlgRights dialog;
  // 3
  if (startType - 1 >= 0 && startType - 1 < dialog.lbBehor->count())
    dialog.lbBehor->setCurrentRow(startType - 1);
  else if (dialog.lbBehor->currentRow() < 0 && dialog.lbBehor->count() > 0)
    dialog.lbBehor->setCurrentRow(0);
  dialog.lbBehorClick();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // 4
  UserRightsState &rights = UserRights();
  const QString oldNames = rights.namesLine;
  const std::optional<QStringList> oldRows = rights.rows;
  dialog.StoreChecks();
  rights.namesLine = dialog.NamesLine();
  rights.rows = dialog.strRightsTemp;
  if (!SaveUserRights()) {
    rights.namesLine = oldNames;
    rights.rows = oldRows;
    return false;
  }
  if (dialog.RemovedTypes.isEmpty()) return true;
  // The users of the types after a removed one keep their rights: their
  // type numbers move down with the columns.
  UserList users;
  if (users.LoadUserFile() == kUserFileLoaded && !users.WindowsLoginMode()) {
    QVector<UserRow> rows;
    for (const QString &line : users.Lines()) {
      const UserEntry entry(line);
      int type = -1;
      if (!entry.UserType(type)) continue;
      const int lowered = TypeAfterRemovals(type, dialog.RemovedTypes);
      if (lowered != type) rows.append({entry.Login(), entry.Password(), entry.Info(), lowered});
    }
    if (!rows.isEmpty()) users.SaveUserFile({}, rows);
  }
  if (TypesRemovedListener()) TypesRemovedListener()(dialog.RemovedTypes);
  return true;
}
