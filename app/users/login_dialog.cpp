#include "app/users/login_dialog.h"

#include "common/users/current_user.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/system_names.h"
#include "database/current_login.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kMaxAttempts = 3;
constexpr int kLogoSize = 112;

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

  auto *logoPanel = new QFrame(this);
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

  laUser = new QLabel(QStringLiteral("Användarnamn:"), this);
  laUser->setObjectName(QStringLiteral("laUser"));
  laUser->setGeometry(152, 16, 240, 18);
  eUser = new QLineEdit(this);
  eUser->setObjectName(QStringLiteral("eUser"));
  eUser->setGeometry(152, 36, 240, 23);
  laUser->setBuddy(eUser);

  laPassword = new QLabel(QStringLiteral("Lösenord:"), this);
  laPassword->setObjectName(QStringLiteral("laPassword"));
  laPassword->setGeometry(152, 68, 240, 18);
  ePassword = new QLineEdit(this);
  ePassword->setObjectName(QStringLiteral("ePassword"));
  ePassword->setGeometry(152, 88, 240, 23);
  ePassword->setEchoMode(QLineEdit::Password);
  laPassword->setBuddy(ePassword);

  auto *bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(0, 130, 408, 3);

  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(236, 141, 75, 25);
  btOK->setDefault(true);

  btCancel = new QPushButton(QStringLiteral("Avsluta"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(317, 141, 75, 25);
  btCancel->setAutoDefault(false);

  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { btOKClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  TranslateForm(this, QString());
}

void TdlgLogIn::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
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
    if (++FPassError < kMaxAttempts) {
      ePassword->setFocus();
      return;
    }
    reject();
    return;
  }
  // A plain password from an older list is replaced by its hash now.
  const int index = users_.FindLogin(login);
  if (users_.ReadFromFile() && users_.HasPlainPassword(index) && !users_.WriteUserFile())
    WriteLogFile(QStringLiteral("Användarfilen kunde inte skrivas om med hashade lösenord."), true,
                 QStringLiteral("log.txt"));
  LogIn(login, details);
  accept();
}

bool LoginDialog(const QPixmap &picture, bool autoLogin, const QString &userName) {
  TdlgLogIn dialog;
  if (!picture.isNull()) SetLogo(dialog.imLogo, picture);
  UserList &users = dialog.Users();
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
  if (users.FirstRun()) {
    dialog.eUser->setText(kFirstRunLogin);
    dialog.ePassword->setText(users.FirstRunPassword());
    MsgInfo(LangFormat(
        QStringLiteral("First run"),
        QStringLiteral("Du har inte lagt in någon användare ännu och kan därför logga in med som användare "
                       "\"SYS\" med lösenord \"%s\". När du lagt in en systemansvarig användare kan du ta "
                       "bort användaren \"SYS\" för att vara säker på att ingen obehörig kan starta "
                       "programmet."),
        {users.FirstRunPassword()}));
  }

  const QString account = GetUserNameStr();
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
