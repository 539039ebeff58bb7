#include "app/users/user_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/users/current_user.h"
#include "app/users/directory_lookup.h"
#include "app/users/rights.h"
#include "app/users/rights_dialog.h"
#include "app/users/user_list.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

namespace {

QLineEdit *Edit(QWidget *parent, const char *name, bool masked = false) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (masked) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  // A "..." button beside a field is as narrow as its text, so the rows'
  // captions keep their room in the fixed-size forms.
  if (text == QLatin1String("..."))
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 16);
  return button;
}

QLabel *Label(QWidget *parent, const QString &text) { return new QLabel(text, parent); }

// "OK" (the default button) and "Avbryt" at the right of a row.
QHBoxLayout *OkCancelRow(QWidget *form, QPushButton *&ok, QPushButton *&cancel) {
  ok = Button(form, "btOK", QStringLiteral("OK"));
  ok->setDefault(true);
  cancel = Button(form, "btCancel", QStringLiteral("Avbryt"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  return buttons;
}

// Connects a button's click to a handler inside the UI guard.
template <typename Form>
void Wire(QPushButton *button, Form *form, void (Form::*handler)()) {
  QObject::connect(button, &QPushButton::clicked, form, [form, handler] { GuardUi([&] { (form->*handler)(); }); });
}

QStringList UserTypeNames() {
  QStringList names{QStringLiteral("Systemansvarig")};
  const UserRightsState &rights = UserRights();
  if (rights.rows || !rights.namesLine.isEmpty())
    for (const QString &name : rights.namesLine.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) names.append(name);
  return names;
}

}  // namespace

QString BuildUserInfo(const QString &name, const QString &phone, const QString &mail, bool details) {
  if (!details || (phone.isEmpty() && mail.isEmpty())) return name;
  QString info = QStringLiteral("Name=") + name + QLatin1Char(';');
  if (!phone.isEmpty()) info += QStringLiteral("Phone=") + phone + QLatin1Char(';');
  if (!mail.isEmpty()) info += QStringLiteral("Mail=") + mail + QLatin1Char(';');
  return info;
}

bool &UserDetailsSwitch() {
  static bool on = false;
  return on;
}

// ---------------------------------------------------------------------------

TdlgLoginEdit::TdlgLoginEdit(bool details, const QString &allClients, const QString &clientRestriction,
                             QWidget *parent)
    : QDialog(parent), details_(details) {
  setObjectName(QStringLiteral("dlgLoginEdit"));
  setWindowTitle(QStringLiteral("Ändra användare"));
  auto *grid = new QGridLayout;
  int row = 0;
  const auto place = [&](QLabel *label, QWidget *field, QWidget *button) {
    label->setBuddy(field);  // the field's accessible name
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (button) grid->addWidget(button, row, 2);
    ++row;
  };
  laSign = Label(this, QStringLiteral("Användare (signatur)"));
  eSign = Edit(this, "eSign");
  eSign->setReadOnly(true);
  eSign->setFocusPolicy(Qt::NoFocus);
  btSign = Button(this, "btSign", QStringLiteral("..."));
  place(laSign, eSign, btSign);
  laName = Label(this, QStringLiteral("Namn"));
  eName = Edit(this, "eName");
  place(laName, eName, nullptr);
  laPhone = Label(this, QStringLiteral("Telefon"));
  ePhone = Edit(this, "ePhone");
  place(laPhone, ePhone, nullptr);
  laMail = Label(this, QStringLiteral("E-post"));
  eMail = Edit(this, "eMail");
  place(laMail, eMail, nullptr);
  laRights = Label(this, QStringLiteral("Behörighet"));
  cbRights = new QComboBox(this);
  cbRights->setObjectName(QStringLiteral("cbRights"));
  btBehor = Button(this, "btBehor", QStringLiteral("..."));
  place(laRights, cbRights, btBehor);
  laPass = Label(this, QStringLiteral("Lösenord"));
  ePass = Edit(this, "ePass", true);
  ePass->setReadOnly(true);
  SpeedButton1 = Button(this, "SpeedButton1", QStringLiteral("..."));
  place(laPass, ePass, SpeedButton1);
  paClient = new QWidget(this);
  paClient->setObjectName(QStringLiteral("paClient"));
  auto *client = new QHBoxLayout(paClient);
  client->setContentsMargins(0, 0, 0, 0);
  edClient = Edit(paClient, "edClient");
  edClient->setReadOnly(true);
  btClient = Button(paClient, "btClient", QStringLiteral("..."));
  client->addWidget(edClient, 1);
  client->addWidget(btClient);
  grid->addWidget(Label(paClient, QStringLiteral("Klient")), row, 0);
  grid->addWidget(paClient, row++, 1, 1, 2);
  QHBoxLayout *buttons = OkCancelRow(this, btOK, btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  // 1: telephone and e-mail with the details switch.
  for (QWidget *control : {static_cast<QWidget *>(laPhone), static_cast<QWidget *>(ePhone),
                           static_cast<QWidget *>(laMail), static_cast<QWidget *>(eMail)})
    control->setVisible(details);
  setFixedSize(360, details ? 316 : 228);
  // 2: the user types; "..." only with the rights loaded.
  cbRights->addItems(UserTypeNames());
  const bool rightsLoaded = UserRights().rows.has_value();
  btBehor->setVisible(rightsLoaded);
  if (!rightsLoaded) cbRights->setFixedWidth(129);
  // 3: the client row only with a list of all clients.
  paClient->setVisible(!allClients.isEmpty());
  edClient->setToolTip(allClients);
  btClient->setEnabled(clientRestriction.isEmpty());

  Wire(btSign, this, &TdlgLoginEdit::btSignClick);
  Wire(SpeedButton1, this, &TdlgLoginEdit::SpeedButton1Click);
  Wire(btBehor, this, &TdlgLoginEdit::btBehorClick);
  Wire(btClient, this, &TdlgLoginEdit::btClientClick);
  Wire(btOK, this, &TdlgLoginEdit::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgLoginEdit::SetPassword(const QString &stored) {
  password_ = stored;
  ePass->setText(stored.isEmpty() ? QString() : kPasswordMask);
}

void TdlgLoginEdit::btSignClick() {
  QString login = eSign->text();
  if (!SelectWindowsUser(login, GetAnyDCName())) return;
  eSign->setText(login);
  if (!SelectedWindowsUserFullName().isEmpty()) eName->setText(SelectedWindowsUserFullName());
}

void TdlgLoginEdit::SpeedButton1Click() {
  QString password;
  if (NewPasswordDialog(password, false)) SetPassword(password);
}

void TdlgLoginEdit::btBehorClick() { ExecuteRightsDialog(cbRights->currentIndex()); }

void TdlgLoginEdit::btClientClick() {
  QString selection = edClient->text();
  selection.replace(QLatin1Char(','), QLatin1Char('\t'));
  QStringList items;
  for (const QString &item : selection.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) items.append(item.trimmed());
  selection = items.join(QLatin1Char('\t'));
  if (!SelectClientsDialog(selection, edClient->toolTip(), QString())) return;
  edClient->setText(selection.split(QLatin1Char('\t'), Qt::SkipEmptyParts).join(QLatin1Char(',')));
}

void TdlgLoginEdit::btOKClick() {
  if (eSign->text().trimmed().isEmpty()) {
    MsgInfo(QStringLiteral("Du måste ange en användare."));
    return;
  }
  accept();
}

QString TdlgLoginEdit::ResultLine() const {
  QString line = eSign->text().trimmed() + QLatin1Char('\t') + password_ + QLatin1Char('\t') +
                 BuildUserInfo(eName->text(), ePhone->text(), eMail->text(), details_) + QLatin1Char('\t') +
                 QString::number(std::max(0, cbRights->currentIndex()));
  if (!paClient->isHidden() && !edClient->text().isEmpty()) line += QLatin1Char('\t') + edClient->text();
  return line;
}

QString NewUserDialog(bool firstUser, bool details, const QString &allClients, const QString &clientRestriction) {
  TdlgLoginEdit dialog(details, allClients, clientRestriction);
  dialog.setWindowTitle(QStringLiteral("Ny användare"));
  dialog.eSign->setReadOnly(false);
  dialog.eSign->setFocusPolicy(Qt::StrongFocus);
  dialog.cbRights->setCurrentIndex(dialog.cbRights->count() >= 2 ? 1 : 0);
  if (firstUser) {
    dialog.cbRights->setCurrentIndex(0);
    dialog.cbRights->setEnabled(false);
  }
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.ResultLine();
}

QString EditUserDialog(const QString &login, const QString &password, const QString &info,
                       const QString &clientRestriction, const QString &allClients, const QString &userClients,
                       bool details, int userType) {
  TdlgLoginEdit dialog(details, allClients, clientRestriction);
  dialog.eSign->setText(login);
  dialog.SetPassword(password);
  if (details && info.contains(QLatin1Char('='))) {
    QString tagged = info;
    tagged.replace(QLatin1Char(';'), QLatin1Char('\t'));
    dialog.eName->setText(GetTagValue(QStringLiteral("Name"), tagged));
    dialog.ePhone->setText(GetTagValue(QStringLiteral("Phone"), tagged));
    dialog.eMail->setText(GetTagValue(QStringLiteral("Mail"), tagged));
  } else {
    dialog.eName->setText(info);
  }
  dialog.edClient->setText(userClients);
  dialog.cbRights->setCurrentIndex(userType >= 0 && userType < dialog.cbRights->count() ? userType : 0);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.ResultLine();
}

// ---------------------------------------------------------------------------

TdlgChangePassword::TdlgChangePassword(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgChangePassword"));
  setWindowTitle(QStringLiteral("Byt lösenord"));
  auto *grid = new QGridLayout;
  laOldPassword = Label(this, QStringLiteral("Gamalt lösenord:"));
  edOldPassword = Edit(this, "edOldPassword", true);
  laNewPassword = Label(this, QStringLiteral("Nytt lösenord:"));
  edNewPassword = Edit(this, "edNewPassword", true);
  btCreate = Button(this, "btCreate", QStringLiteral("Skapa"));
  btCreate->hide();
  laNewPassword2 = Label(this, QStringLiteral("Bekräfta nytt lösenord:"));
  edNewPassword2 = Edit(this, "edNewPassword2", true);
  laOldPassword->setBuddy(edOldPassword);
  laNewPassword->setBuddy(edNewPassword);
  laNewPassword2->setBuddy(edNewPassword2);
  grid->addWidget(laOldPassword, 0, 0);
  grid->addWidget(edOldPassword, 0, 1);
  grid->addWidget(laNewPassword, 1, 0);
  grid->addWidget(edNewPassword, 1, 1);
  grid->addWidget(btCreate, 1, 2);
  grid->addWidget(laNewPassword2, 2, 0);
  grid->addWidget(edNewPassword2, 2, 1);
  QHBoxLayout *buttons = OkCancelRow(this, btOK, btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  Wire(btOK, this, &TdlgChangePassword::btOKClick);
  Wire(btCreate, this, &TdlgChangePassword::btCreateClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgChangePassword::btOKClick() {
  if (!edNewPassword2->isHidden() && edNewPassword->text() != edNewPassword2->text()) {
    MsgInfo(QStringLiteral("\"Nytt lösenord\" och \"Bekräfta nytt lösenord\" är olika."));
    return;
  }
  accept();
}

QString GeneratePasswordDigits() {
  QString digits;
  for (int i = 0; i < 8; ++i)
    digits += QChar(u'0' + static_cast<char16_t>(QRandomGenerator::system()->bounded(10)));
  return digits;
}

void TdlgChangePassword::btCreateClick() { edNewPassword->setText(GeneratePasswordDigits()); }

bool ChangeOwnPasswordDialog(QString &password) {
  TdlgChangePassword dialog;
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // The logged-in user's password is checked in the user list, which keeps
  // only its hash.
  UserList users;
  bool correct = false;
  try {
    correct = users.LoadUserFile() == kUserFileLoaded &&
              users.VerifyUser(CurrentUser().login, dialog.edOldPassword->text(), nullptr) == kUserOk;
  } catch (const std::exception &) {
    correct = false;
  }
  if (!correct) {
    MsgInfo(QStringLiteral("Det gamla lösenordet som du angav var inte korrekt"));
    return false;
  }
  password = dialog.edNewPassword->text();
  return true;
}

bool NewPasswordDialog(QString &password, bool plainAndGenerate) {
  TdlgChangePassword dialog;
  dialog.setWindowTitle(QStringLiteral("Nytt lösenord"));
  dialog.laOldPassword->hide();
  dialog.edOldPassword->hide();
  if (plainAndGenerate) {
    dialog.laNewPassword2->hide();
    dialog.edNewPassword2->hide();
    dialog.edNewPassword->setEchoMode(QLineEdit::Normal);
    dialog.btCreate->show();
  }
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  password = dialog.edNewPassword->text();
  return true;
}

// ---------------------------------------------------------------------------

namespace {

// Each client item keeps its number and name.
constexpr int kNumberRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

}  // namespace

TdlgGenSelectClients::TdlgGenSelectClients(const QString &clients, const QString &options, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dlgGenSelectClients"));
  const QString caption = GetTagValue(QStringLiteral("caption"), options);
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Välj kunder") : caption);
  resize(static_cast<int>(GetTagInt(QStringLiteral("width"), options, 560)),
         static_cast<int>(GetTagInt(QStringLiteral("height"), options, 400)));
  single_ = GetTagBool(QStringLiteral("single"), options);
  sortByName_ = GetTagInt(QStringLiteral("sort"), options, 0) == 1;

  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setViewMode(QListView::ListMode);
  CheckListBox1->setFlow(QListView::TopToBottom);
  CheckListBox1->setWrapping(true);
  CheckListBox1->setResizeMode(QListView::Adjust);
  const int columns = static_cast<int>(GetTagInt(QStringLiteral("columns"), options, 4));
  CheckListBox1->setGridSize(QSize(std::max(60, (width() - 40) / std::max(1, columns)), 20));
  QSet<QChar> digits;
  QSet<QChar> letters;
  for (const QString &line : clients.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
    const QString number = line.section(QLatin1Char('\t'), 0, 0).trimmed();
    const QString name = line.section(QLatin1Char('\t'), 1).trimmed();
    auto *item = new QListWidgetItem(number + QStringLiteral(" - ") + name, CheckListBox1);
    item->setData(kNumberRole, number);
    item->setData(kNameRole, name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    if (!number.isEmpty()) digits.insert(number.at(0));
    if (!name.isEmpty()) letters.insert(name.at(0).toUpper());
  }
  auto *digitBar = new QHBoxLayout;
  auto *letterBar = new QHBoxLayout;
  const auto jump = [this](const QString &text, bool enabled, QHBoxLayout *bar, QList<QToolButton *> &list) {
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setCheckable(true);
    button->setEnabled(enabled);
    bar->addWidget(button);
    list.append(button);
    connect(button, &QToolButton::clicked, this, [this, button] { GuardUi([&] { JumpClick(button); }); });
  };
  for (char16_t c = u'0'; c <= u'9'; ++c) jump(QString(QChar(c)), digits.contains(QChar(c)), digitBar, digitButtons);
  for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÅÄÖ")) jump(QString(c), letters.contains(c), letterBar, letterButtons);
  digitBar->addStretch();
  letterBar->addStretch();
  btAll = Button(this, "btAll", QStringLiteral("Markera alla"));
  btNone = Button(this, "btNone", QStringLiteral("Markera ingen"));
  btInvert = Button(this, "btInvert", QStringLiteral("Invertera"));
  btInvert->setVisible(GetTagBool(QStringLiteral("CanInvert"), options));
  btAll->setEnabled(!single_);
  btNone->setEnabled(!single_);
  laStatus = new QLabel(this);
  laStatus->setObjectName(QStringLiteral("laStatus"));
  btOK = Button(this, "btOK", QStringLiteral("OK"));
  btOK->setDefault(true);
  btCancel = Button(this, "btCancel", QStringLiteral("Avbryt"));
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(btAll);
  bottom->addWidget(btNone);
  bottom->addWidget(btInvert);
  bottom->addWidget(laStatus, 1);
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(digitBar);
  layout->addLayout(letterBar);
  layout->addWidget(CheckListBox1, 1);
  layout->addLayout(bottom);

  const auto tickAll = [this](int mode) {
    ticking_ = true;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
      QListWidgetItem *item = CheckListBox1->item(i);
      const bool on = mode == 2 ? item->checkState() != Qt::Checked : mode == 1;
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    ticking_ = false;
    UpdateStatus();
  };
  connect(btAll, &QPushButton::clicked, this, [tickAll] { tickAll(1); });
  connect(btNone, &QPushButton::clicked, this, [tickAll] { tickAll(0); });
  connect(btInvert, &QPushButton::clicked, this, [tickAll] { tickAll(2); });
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { itemTicked(item); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  sortBy(sortByName_);
  UpdateStatus();
}

void TdlgGenSelectClients::sortBy(bool byName) {
  QList<QListWidgetItem *> items;
  while (CheckListBox1->count() > 0) items.append(CheckListBox1->takeItem(0));
  QCollator collator(QLocale(QLocale::Swedish, QLocale::Sweden));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  std::stable_sort(items.begin(), items.end(), [&](QListWidgetItem *a, QListWidgetItem *b) {
    const int role = byName ? kNameRole : kNumberRole;
    return collator.compare(a->data(role).toString(), b->data(role).toString()) < 0;
  });
  ticking_ = true;
  for (QListWidgetItem *item : items) CheckListBox1->addItem(item);
  ticking_ = false;
}

QListWidgetItem *TdlgGenSelectClients::findClient(const QString &entry) const {
  if (entry.isEmpty()) return nullptr;
  bool digitsOnly = true;
  for (const QChar c : entry) digitsOnly = digitsOnly && c.isDigit();
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    QListWidgetItem *item = CheckListBox1->item(i);
    if (digitsOnly ? item->data(kNumberRole).toString().startsWith(entry)
                   : item->data(kNameRole).toString().startsWith(entry.at(0), Qt::CaseInsensitive))
      return item;
  }
  return nullptr;
}

void TdlgGenSelectClients::SetSelection(const QString &selection) {
  QListWidgetItem *first = nullptr;
  for (const QString &entry : selection.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    QListWidgetItem *item = findClient(entry.trimmed());
    if (!item) continue;
    item->setCheckState(Qt::Checked);
    if (!first) first = item;
  }
  if (first) {
    CheckListBox1->setCurrentItem(first);
    CheckListBox1->scrollToItem(first, QAbstractItemView::PositionAtTop);
  }
  UpdateStatus();
}

QString TdlgGenSelectClients::Selection() const {
  QStringList numbers;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked)
      numbers.append(CheckListBox1->item(i)->text().section(QStringLiteral(" - "), 0, 0));
  return numbers.join(QLatin1Char('\t'));
}

void TdlgGenSelectClients::itemTicked(QListWidgetItem *item) {
  if (ticking_) return;
  if (single_ && item->checkState() == Qt::Checked) {
    ticking_ = true;
    for (int i = 0; i < CheckListBox1->count(); ++i)
      if (CheckListBox1->item(i) != item) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    ticking_ = false;
  }
  UpdateStatus();
}

void TdlgGenSelectClients::JumpClick(QToolButton *button) {
  for (QToolButton *other : digitButtons + letterButtons)
    if (other != button) other->setChecked(false);
  if (!button->isChecked()) {
    sortBy(sortByName_);
    return;
  }
  const bool digit = digitButtons.contains(button);
  sortBy(!digit);
  if (QListWidgetItem *item = findClient(button->text())) {
    CheckListBox1->setCurrentItem(item);
    CheckListBox1->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
}

void TdlgGenSelectClients::UpdateStatus() {
  int ticked = 0;
  for (int i = 0; i < CheckListBox1->count(); ++i) ticked += CheckListBox1->item(i)->checkState() == Qt::Checked;
  laStatus->setText(FormatText(QStringLiteral("%d / %d "), {ticked, CheckListBox1->count()}) +
                    QStringLiteral("markerade"));
}

bool SelectClientsDialog(QString &selection, const QString &clients, const QString &options) {
  TdlgGenSelectClients dialog(clients, options);
  dialog.SetSelection(selection);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  selection = dialog.Selection();
  return true;
}
