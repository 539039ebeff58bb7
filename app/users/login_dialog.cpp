/*
 * Shows the login page and the user page, two pages of one dialog class, and makes a person who
 * logs in the current user. LoginDialog loads the user list, tries the ways in that need no
 * typing, and otherwise lets OK check name and password. ManageUsersDialog turns the list into
 * rows; edits change the rows and a record of deleted logins, and are saved to the user file after
 * the page is accepted. Each row carries its whole line and type beside the visible columns. The
 * rights dialog can renumber the user types of the open page through a listener.
 */
#include "app/users/login_dialog.h"

#include "common/users/current_user.h"
#include "app/users/rights.h"
#include "app/users/rights_dialog.h"
#include "app/users/user_dialogs.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/system_names.h"
#include "database/current_login.h"

#include <QCollator>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kMaxAttempts = 3;
constexpr int kLogoSize = 112;

// The ratio is kept, so a picture of 224 by 112 becomes 112 by 56, and the label centres it.
void SetLogo(QLabel *label, const QPixmap &picture) {
  label->setPixmap(picture.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Replaces the current user by the details found under login.
void LogIn(const QString &login, const UserDetails &details) {
  CurrentUserRecord &user = CurrentUser();
  user.login = login;
  user.fullName = details.fullName;
  user.phone = details.phone;
  user.email = details.email;
  user.userType = details.userType;
  SetCurrentLogin(login);
}

// The row's picture by user type: a disc in the type's colour with its number.
QIcon UserTypeIcon(int type) {
  static const QColor colours[] = {QColor(0xc0, 0x30, 0x30), QColor(0x2a, 0x6a, 0xc8), QColor(0x3a, 0x9a, 0x4a),
                                   QColor(0x9a, 0x7a, 0x2a)};
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The negative case is tested first, since -1 % 4 is -1 in C++ and would read outside the array.
  // Colours repeat after four types: type 5 gets colours[1], the same as type 1, and the number
  // drawn on top tells them apart.
  painter.setBrush(type < 0 ? QColor(Qt::gray) : colours[type % 4]);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, type < 0 ? QStringLiteral("?") : QString::number(type));
  return QIcon(picture);
}

constexpr int kLineRole = Qt::UserRole;      // the row's whole line (password hash included)
constexpr int kTypeRole = Qt::UserRole + 1;  // the user type, -1 for none

QPushButton *PageButton(QWidget *parent, const char *name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFlat(true);
  // Push buttons in a QDialog are auto-default unless told otherwise; turned off so that Enter
  // does not press a toolbar button.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The program's mark shown when the caller gives no picture: a permit card.
QPixmap DefaultLogo() {
  QPixmap logo(kLogoSize, kLogoSize);
  logo.fill(Qt::white);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card(8, 24, 96, 64);
  QLinearGradient fill(card.topLeft(), card.bottomRight());
  fill.setColorAt(0, QColor(0x1f, 0x4e, 0x9a));
  fill.setColorAt(1, QColor(0x3c, 0x7d, 0xd9));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(card, 8, 8);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(18, 36, 26, 32), 3, 3);
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(52, 42), QPointF(94, 42));
  painter.drawLine(QPointF(52, 54), QPointF(86, 54));
  painter.drawLine(QPointF(52, 66), QPointF(90, 66));
  return logo;
}

TdlgLogIn::TdlgLogIn(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgLogIn"));
  setWindowTitle(ApplicationTitle());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(408, 176);

  tsLogin = new QWidget(this);
  tsLogin->setObjectName(QStringLiteral("tsLogin"));
  tsLogin->setGeometry(0, 0, 408, 176);
  auto *logoPanel = new QFrame(tsLogin);
  logoPanel->setObjectName(QStringLiteral("pnLogo"));
  logoPanel->setGeometry(0, 0, 136, 130);
  logoPanel->setAutoFillBackground(true);
  QPalette panelColours = logoPanel->palette();
  panelColours.setColor(QPalette::Window, Qt::white);
  logoPanel->setPalette(panelColours);

  imLogo = new QLabel(logoPanel);
  imLogo->setObjectName(QStringLiteral("imLogo"));
  imLogo->setGeometry(12, 9, kLogoSize, kLogoSize);
  imLogo->setAlignment(Qt::AlignCenter);
  SetLogo(imLogo, DefaultLogo());

  laUser = new QLabel(QStringLiteral("Användarnamn:"), tsLogin);
  laUser->setObjectName(QStringLiteral("laUser"));
  laUser->setGeometry(152, 16, 240, 18);
  eUser = new QLineEdit(tsLogin);
  eUser->setObjectName(QStringLiteral("eUser"));
  eUser->setGeometry(152, 36, 240, 23);
  laUser->setBuddy(eUser);

  laPassword = new QLabel(QStringLiteral("Lösenord:"), tsLogin);
  laPassword->setObjectName(QStringLiteral("laPassword"));
  laPassword->setGeometry(152, 68, 240, 18);
  ePassword = new QLineEdit(tsLogin);
  ePassword->setObjectName(QStringLiteral("ePassword"));
  ePassword->setGeometry(152, 88, 240, 23);
  ePassword->setEchoMode(QLineEdit::Password);
  laPassword->setBuddy(ePassword);

  auto *bevel = new QFrame(tsLogin);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(0, 130, 408, 3);

  btOK = new QPushButton(QStringLiteral("OK"), tsLogin);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(236, 141, 75, 25);
  btOK->setDefault(true);

  btCancel = new QPushButton(QStringLiteral("Avsluta"), tsLogin);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(317, 141, 75, 25);
  btCancel->setAutoDefault(false);

  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { btOKClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  // The translation comes before the user page is built, because BuildChangePage copies the
  // captions of btOK and btCancel for its own buttons.
  TranslateForm(this, QString());
  BuildChangePage();
}

void TdlgLogIn::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Focus is set at showing rather than in the constructor, because LoginDialog fills in the user
  // name after the dialog is built.
  FormShow();
}

void TdlgLogIn::FormShow() {
  if (!eUser->text().isEmpty())
    ePassword->setFocus();
  else
    eUser->setFocus();
}

void TdlgLogIn::btOKClick() {
  const QString login = eUser->text();
  if (login.isEmpty()) {
    MsgInfo(LangText(QStringLiteral("You must enter a user."), QStringLiteral("Du måste ange en användare.")));
    eUser->setFocus();
    return;
  }
  UserDetails details;
  if (users_.VerifyUser(login, ePassword->text(), &details) != kUserOk) {
    MsgInfo(LangText(QStringLiteral("Wrong user or password."), QStringLiteral("Fel användare eller lösenord.")));
    // The counter is raised before the test: after failures one and two the user returns to the
    // password field, while the third gives 3 < 3, which is false, and closes the dialog. An empty
    // user name is not counted.
    if (++FPassError < kMaxAttempts) {
      ePassword->setFocus();
      return;
    }
    reject();
    return;
  }
  // A plain password from an older list is replaced by its hash now.
  const int index = users_.FindLogin(login);
  // The tests run left to right, so the file is written just when the list came from it and this
  // entry still holds a plain password. A failed write is logged and the login goes on.
  if (users_.ReadFromFile() && users_.HasPlainPassword(index) && !users_.WriteUserFile())
    WriteLogFile(QStringLiteral("Användarfilen kunde inte skrivas om med hashade lösenord."), true,
                 QStringLiteral("log.txt"));
  LogIn(login, details);
  accept();
}

// Tries the ways in by order: the Windows login mode, automatic login by the given name, automatic
// login by the system account, and last the dialog. When it returns true, CurrentUser has been
// filled in by LogIn.
bool LoginDialog(const QPixmap &picture, bool autoLogin, const QString &userName) {
  TdlgLogIn dialog;
  if (!picture.isNull()) SetLogo(dialog.imLogo, picture);
  UserList &users = dialog.Users();
  // Cleared before loading, so an earlier value does not survive when the file is missing or
  // cannot be read.
  CurrentUser().windowsLoginMode = false;
  int loaded = kUserFileMissing;
  try {
    loaded = users.LoadUserFile();
  } catch (const AppError &error) {
    MsgBox(error.message(), MB_ICONERROR | MB_OK);
    return false;
  }
  if (loaded == kUserFileMissing) {
    MsgBox(LangFormat(QStringLiteral("Userfile \"%s\" missing."), QStringLiteral("Userfile \"%s\" missing."),
                      {kUserFileName}),
           MB_ICONERROR | MB_OK);
    return false;
  }
  CurrentUser().windowsLoginMode = users.WindowsLoginMode();
  // Filling the fields logs nobody in; if the dialog is shown, OK still runs the usual check on
  // them.
  if (users.FirstRun()) {
    dialog.eUser->setText(kFirstRunLogin);
    dialog.ePassword->setText(users.FirstRunPassword());
    MsgInfo(LangFormat(
        QStringLiteral("First run"),
        QStringLiteral("Du har inte lagt in någon användare ännu och kan därför logga in som användare "
                       "\"SYS\" med lösenord \"%s\". När du lagt in en systemansvarig användare kan du ta "
                       "bort användaren \"SYS\" för att vara säker på att ingen obehörig kan starta "
                       "programmet."),
        {users.FirstRunPassword()}));
  }

  const QString account = GetUserNameStr();
  // In this mode the system account is logged in with the type kSystemUserType, without looking it
  // up in the user list. Its full name is set to the account itself, which the directory
  // completion treats as a name still to be found. An empty account falls through to the other
  // ways in.
  if (users.WindowsLoginMode() && !account.isEmpty()) {
    UserDetails details;
    details.fullName = account;
    details.userType = kSystemUserType;
    LogIn(account, details);
    return true;
  }
  if (autoLogin) {
    UserDetails details;
    if (!userName.isEmpty() && users.CheckUser(userName, false, details)) {
      LogIn(userName, details);
      return true;
    }
    if (!account.isEmpty() && users.CheckUser(account, false, details)) {
      LogIn(account, details);
      return true;
    }
  }
  if (!userName.isEmpty()) dialog.eUser->setText(userName);
  return HookModalDialog(&dialog) == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// The user page.

void TdlgLogIn::BuildChangePage() {
  tsChange = new QWidget(this);
  tsChange->setObjectName(QStringLiteral("tsChange"));
  tsChange->hide();
  auto *toolbar = new QHBoxLayout;
  btNew = PageButton(tsChange, "btNew", QStringLiteral("Ny"));
  btEdit = PageButton(tsChange, "btEdit", QStringLiteral("Ändra"));
  btDelete = PageButton(tsChange, "btDelete", QStringLiteral("Ta bort"));
  btBehorSeparator = new QFrame(tsChange);
  static_cast<QFrame *>(btBehorSeparator)->setFrameShape(QFrame::VLine);
  btBehor = PageButton(tsChange, "btBehor", QStringLiteral("Behörighet"));
  for (QWidget *control : {static_cast<QWidget *>(btNew), static_cast<QWidget *>(btEdit),
                           static_cast<QWidget *>(btDelete), btBehorSeparator, static_cast<QWidget *>(btBehor)})
    toolbar->addWidget(control);
  toolbar->addStretch();
  lvUserList = new QTreeWidget(tsChange);
  lvUserList->setObjectName(QStringLiteral("lvUserList"));
  lvUserList->setHeaderLabels({QStringLiteral("Signatur"), QStringLiteral("Namn"), QStringLiteral("Behörighet")});
  lvUserList->setRootIsDecorated(false);
  lvUserList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvUserList->setSelectionMode(QAbstractItemView::SingleSelection);
  lvUserList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvUserList->header()->resizeSection(0, 110);
  lvUserList->header()->resizeSection(1, 200);
  btOK2 = new QPushButton(btOK->text(), tsChange);
  btOK2->setObjectName(QStringLiteral("btOK2"));
  btOK2->setAutoDefault(false);
  btCancel2 = new QPushButton(btCancel->text(), tsChange);
  btCancel2->setObjectName(QStringLiteral("btCancel2"));
  btCancel2->setAutoDefault(false);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK2);
  buttons->addWidget(btCancel2);
  auto *layout = new QVBoxLayout(tsChange);
  layout->addLayout(toolbar);
  layout->addWidget(lvUserList, 1);
  layout->addLayout(buttons);

  // Connects a button to a member function run inside GuardUi. The slot captures the handler by
  // value, because wire's parameter is gone by the time of the click.
  const auto wire = [this](QPushButton *button, void (TdlgLogIn::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { GuardUi([&] { (this->*handler)(); }); });
  };
  wire(btNew, &TdlgLogIn::btNewClick);
  wire(btEdit, &TdlgLogIn::btEditClick);
  wire(btDelete, &TdlgLogIn::btDeleteClick);
  wire(btBehor, &TdlgLogIn::btBehorClick);
  // These end the dialog without saving; ManageUsersDialog writes the file after an accept.
  connect(btOK2, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel2, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvUserList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateUserButtons(); });
  connect(lvUserList, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) GuardUi([this] { btEditClick(); });
  });
}

// Turns the dialog into the user page. The new size is set before the page's geometry, because the
// page takes over the dialog's rect().
void TdlgLogIn::ShowChangePage() {
  tsLogin->hide();
  setWindowTitle(QStringLiteral("Användare"));
  setFixedSize(520, 360);
  tsChange->setGeometry(rect());
  tsChange->show();
}

// Fills a row from its line, for new rows and renumbered types alike. The line is stored whole,
// because the columns lack the password, telephone and clients that a later edit or save needs.
void TdlgLogIn::SetUserRow(QTreeWidgetItem *item, const QString &line) {
  const UserEntry entry(line);
  int type = -1;
  if (!entry.UserType(type)) type = -1;
  item->setText(0, entry.Login());
  item->setText(1, DetailsFromInfo(entry.Info()).fullName);
  item->setText(2, type >= 0 ? UserTypeCaption(type) : QString());
  item->setIcon(0, UserTypeIcon(type));
  item->setData(0, kLineRole, line);
  item->setData(0, kTypeRole, type);
}

QTreeWidgetItem *TdlgLogIn::AddUserRow(const QString &line) {
  // Rows stay in Swedish order of their logins, ignoring case.
  QCollator collator(QLocale(QLocale::Swedish, QLocale::Sweden));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const QString login = UserEntry(line).Login();
  int at = 0;
  // Stops at the first login that sorts after the new one. Because of the <=, a login that
  // compares equal goes below the one already there.
  while (at < lvUserList->topLevelItemCount() && collator.compare(lvUserList->topLevelItem(at)->text(0), login) <= 0)
    ++at;
  auto *item = new QTreeWidgetItem;
  lvUserList->insertTopLevelItem(at, item);
  SetUserRow(item, line);
  return item;
}

void TdlgLogIn::FillUserList() {
  lvUserList->clear();
  for (const QString &line : users_.Lines()) AddUserRow(line);
}

void TdlgLogIn::UpdateUserButtons() {
  // A tree can have a current item that is not selected, so both are asked.
  const QTreeWidgetItem *selected = lvUserList->currentItem();
  const bool chosen = selected && selected->isSelected();
  // The logged-in user's own row cannot be deleted while other rows remain, but it can as the last
  // one. With a single row the button is enabled even without a selection, so btDeleteClick checks
  // for itself that there is a current item.
  btDelete->setEnabled((chosen && !SameTextStr(selected->text(0), CurrentUser().login)) ||
                       lvUserList->topLevelItemCount() == 1);
  btEdit->setEnabled(chosen);
}

void TdlgLogIn::btNewClick() {
  const QString line = NewUserDialog(lvUserList->topLevelItemCount() == 0, UserDetailsSwitch(), QString(), QString());
  if (line.isEmpty()) return;
  QTreeWidgetItem *item = AddUserRow(line);
  lvUserList->setCurrentItem(item);
  // Remembered so that ManageUsersDialog can bring the running session up to date after the save.
  if (SameTextStr(item->text(0), CurrentUser().login)) FCurrentUserChange = line;
  UpdateUserButtons();
}

// Replaces the edited row by a new one instead of changing it in place, so that a renamed login
// moves to its sorted position.
void TdlgLogIn::btEditClick() {
  QTreeWidgetItem *item = lvUserList->currentItem();
  if (!item) return;
  const QString old = item->data(0, kLineRole).toString();
  const UserEntry entry(old);
  const int type = item->data(0, kTypeRole).toInt();
  const QString line = EditUserDialog(entry.Login(), entry.Password(), entry.Info(), QString(), QString(),
                                      entry.Clients(), UserDetailsSwitch(), type);
  if (line.isEmpty()) return;
  const QString login = UserEntry(line).Login();
  QString stored = line;
  if (!SameTextStr(login, entry.Login())) {
    // A renamed login: the old line goes, its client list comes along.
    FDeleted += entry.Login() + QLatin1Char('\t');
    // Field 4 is the client list. A renamed login takes over the old list just when the new line
    // brings none of its own; with the login unchanged, an old list that is not empty replaces
    // whatever the new line holds.
    if (!entry.Clients().isEmpty() && UserEntry(line).Clients().isEmpty())
      stored = SetTabField(4, line, entry.Clients());
  } else if (!entry.Clients().isEmpty()) {
    stored = SetTabField(4, line, entry.Clients());
  }
  delete item;
  QTreeWidgetItem *row = AddUserRow(stored);
  lvUserList->setCurrentItem(row);
  if (SameTextStr(login, CurrentUser().login)) FCurrentUserChange = stored;
  UpdateUserButtons();
}

void TdlgLogIn::btDeleteClick() {
  QTreeWidgetItem *item = lvUserList->currentItem();
  if (!item) return;
  if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna användare?"), MB_ICONQUESTION | MB_YESNO) !=
      IDYES)
    return;
  // The login has to be read before the row is deleted. It is noted for the save, and the TAB
  // keeps the names apart.
  FDeleted += item->text(0) + QLatin1Char('\t');
  delete item;
  // After the deletion another row may be current without being selected; UpdateUserButtons needs
  // both before it enables editing.
  if (QTreeWidgetItem *next = lvUserList->currentItem()) next->setSelected(true);
  UpdateUserButtons();
}

void TdlgLogIn::btBehorClick() {
  const QTreeWidgetItem *item = lvUserList->currentItem();
  // Type 1 is used when no row is selected. A selected row without a number type hands over -1.
  const int type = item && item->isSelected() ? item->data(0, kTypeRole).toInt() : 1;
  ExecuteRightsDialog(type);
}

// Runs while the page is open, when types are removed from the rights, so that the rows follow the
// new numbering. Rows are changed in place: the logins stay the same, so the sorted order holds.
void TdlgLogIn::RenumberTypes(const QList<int> &removed) {
  for (int i = 0; i < lvUserList->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = lvUserList->topLevelItem(i);
    const int type = item->data(0, kTypeRole).toInt();
    if (type < 0) continue;
    const int lowered = TypeAfterRemovals(type, removed);
    // Field 3 of the line is the user type. Going through SetUserRow renews the stored line, type,
    // caption and icon together, so they cannot drift apart.
    if (lowered != type) SetUserRow(item, SetTabField(3, item->data(0, kLineRole).toString(), QString::number(lowered)));
  }
}

QVector<UserRow> TdlgLogIn::PageRows() const {
  QVector<UserRow> rows;
  for (int i = 0; i < lvUserList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = lvUserList->topLevelItem(i);
    const UserEntry entry(item->data(0, kLineRole).toString());
    const int type = item->data(0, kTypeRole).toInt();
    if (type < 0) continue;  // a line without a number type stays as it is
    rows.append({entry.Login(), entry.Password(), entry.Info(), type, entry.Clients()});
  }
  return rows;
}

bool ManageUsersDialog() {
  TdlgLogIn dialog;
  dialog.ShowChangePage();
  dialog.FDeleted.clear();
  // 1: "Behörighet" only with the rights loaded, usable by Systemansvarig.
  const bool rightsLoaded = UserRights().rows.has_value();
  dialog.btBehor->setVisible(rightsLoaded);
  dialog.btBehorSeparator->setVisible(rightsLoaded);
  dialog.btBehor->setEnabled(rightsLoaded && HasRight(kSystemRight));
  // 2
  UserList &users = dialog.Users();
  try {
    users.LoadUserFile();
  } catch (const AppError &error) {
    MsgBox(error.message(), MB_ICONERROR | MB_OK);
    return false;
  }
  dialog.FillUserList();
  dialog.UpdateUserButtons();
  dialog.FCurrentUserChange.clear();
  // The listener refers to the local dialog, so it has to be removed before the dialog goes out of
  // scope; that is done as soon as the modal loop ends, ahead of the returns below.
  SetRightsTypesRemovedListener([&dialog](const QList<int> &removed) { dialog.RenumberTypes(removed); });
  const int result = HookModalDialog(&dialog);
  SetRightsTypesRemovedListener({});
  if (result != QDialog::Accepted) return false;
  // 3
  const QStringList deleted = dialog.FDeleted.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  // A renamed login is present twice: its old name among the deleted, its new one among the rows.
  // Deleted names end in TAB, so the split leaves an empty last part, which is skipped.
  if (!users.SaveUserFile(deleted, dialog.PageRows())) {
    MsgBox(QStringLiteral("Användarfilen kunde inte sparas."), MB_ICONERROR | MB_OK);
    return false;
  }
  // Done after the save, so the session does not take on details that failed to reach the file.
  // The session's login and user type are left as they are.
  if (!dialog.FCurrentUserChange.isEmpty()) {
    const UserDetails details = DetailsFromInfo(UserEntry(dialog.FCurrentUserChange).Info());
    CurrentUserRecord &user = CurrentUser();
    // An empty full name falls back to the login, so the session keeps a name to show.
    user.fullName = details.fullName.isEmpty() ? user.login : details.fullName;
    user.phone = details.phone;
    user.email = details.email;
  }
  return true;
}
