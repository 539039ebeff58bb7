/*
 * Builds the order-sending dialog and carries values between it and the shared settings.
 * ShowSendSettings copies OrderSettings() into the widgets, runs the dialog and copies them back
 * after OK. The constructor ties the toggled signals to UpdateControls, which derives the visible
 * pages and the proxy fields from the buttons, so a click and a setChecked from code take the same
 * path. Pages are chosen by number, so the order in which they are added must agree with
 * UpdateControls and MailMethodIndex.
 */
#include "online/ui/send_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/ui/control_helpers.h"
#include "common/ui/dialog_parts.h"
#include "online/card_orders.h"
#include "online/online_transport.h"

namespace {

QLabel *WrappedLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The parent decides which buttons exclude one another, as Qt makes radio buttons under the same
// parent exclusive. The four methods under gbMethod and the SMTP/MAPI pair under rgMailMethod are
// thus two separate choices.
QRadioButton *Radio(const char *name, const QString &text, QWidget *parent) {
  auto *button = new QRadioButton(text, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

QLineEdit *Edit(const char *name, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

}  // namespace

TdlgSendSettings::TdlgSendSettings(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSendSettings"));
  setWindowTitle(QStringLiteral("Inställningar för beställning"));
  SetFixedDialogFrame(this);
  // The parts are placed by hand within this size: the pages reach 317 across (120 + 197), leaving
  // a margin of 6, and end at 198 (4 + 194), above the 205 given for the OK and Cancel buttons.
  setFixedSize(323, 238);
  // The small dialog holds its texts at the size it was drawn for.
  QFont small = font();
  small.setPointSizeF(8);
  setFont(small);

  gbMethod = new QGroupBox(QStringLiteral("Metod"), this);
  gbMethod->setObjectName(QStringLiteral("gbMethod"));
  gbMethod->setGeometry(6, 4, 108, 190);
  auto *methods = new QVBoxLayout(gbMethod);
  rbFtp = Radio("rbFtp", QStringLiteral("FTP"), gbMethod);
  rbMail = Radio("rbMail", QStringLiteral("E-post"), gbMethod);
  rbCopy = Radio("rbCopy", QStringLiteral("Kopiera filer"), gbMethod);
  rbHttp = Radio("rbHttp", QStringLiteral("HTTP"), gbMethod);
  for (QRadioButton *button : {rbFtp, rbMail, rbCopy, rbHttp}) methods->addWidget(button);
  methods->addStretch(1);

  nbSendMethod = new QStackedWidget(this);
  nbSendMethod->setObjectName(QStringLiteral("nbSendMethod"));
  nbSendMethod->setGeometry(120, 4, 197, 194);

  auto *ftpPage = new QWidget(nbSendMethod);
  ftpPage->setObjectName(QStringLiteral("Ftp"));
  auto *ftpLayout = new QVBoxLayout(ftpPage);
  ftpLayout->setContentsMargins(0, 0, 0, 0);
  ftpLayout->addWidget(
      WrappedLabel(QStringLiteral("Korten kommer att skickas via FTP. Detta innebär att port 21 används."), ftpPage));
  ckFtpPlain = new QCheckBox(QStringLiteral("Tillåt okrypterat lösenord"), ftpPage);
  ckFtpPlain->setObjectName(QStringLiteral("ckFtpPlain"));
  ftpLayout->addWidget(ckFtpPlain);
  ftpLayout->addStretch(1);

  auto *mailPage = new QWidget(nbSendMethod);
  mailPage->setObjectName(QStringLiteral("Mail"));
  auto *mailLayout = new QVBoxLayout(mailPage);
  mailLayout->setContentsMargins(0, 0, 0, 0);
  mailLayout->addWidget(WrappedLabel(QStringLiteral("Korten kommer att skickas via e-post Detta alternativ är användbart "
                                                    "om ni har en brandvägg som inte tillåter att port 21 används."),
                                     mailPage));
  rgMailMethod = new QGroupBox(QStringLiteral("Epostmetod"), mailPage);
  rgMailMethod->setObjectName(QStringLiteral("rgMailMethod"));
  auto *mailMethods = new QHBoxLayout(rgMailMethod);
  rbSmtp = Radio("rbSmtp", QStringLiteral("SMTP"), rgMailMethod);
  rbMapi = Radio("rbMapi", QStringLiteral("MAPI"), rgMailMethod);
  mailMethods->addWidget(rbSmtp);
  mailMethods->addWidget(rbMapi);
  mailLayout->addWidget(rgMailMethod);
  nbMailMethod = new QStackedWidget(mailPage);
  nbMailMethod->setObjectName(QStringLiteral("nbMailMethod"));
  auto *smtpPage = new QWidget(nbMailMethod);
  smtpPage->setObjectName(QStringLiteral("SMTP"));
  auto *smtpLayout = new QVBoxLayout(smtpPage);
  smtpLayout->setContentsMargins(0, 0, 0, 0);
  smtpLayout->addWidget(WrappedLabel(QStringLiteral("Server för utgående e-post (SMTP)"), smtpPage));
  eMailHost = Edit("eMailHost", smtpPage);
  smtpLayout->addWidget(eMailHost);
  ckSmtpPlain = new QCheckBox(QStringLiteral("Tillåt okrypterat lösenord"), smtpPage);
  ckSmtpPlain->setObjectName(QStringLiteral("ckSmtpPlain"));
  smtpLayout->addWidget(ckSmtpPlain);
  smtpLayout->addStretch(1);
  auto *mapiPage = new QWidget(nbMailMethod);
  mapiPage->setObjectName(QStringLiteral("MAPI"));
  auto *mapiLayout = new QVBoxLayout(mapiPage);
  mapiLayout->setContentsMargins(0, 0, 0, 0);
  mapiLayout->addWidget(WrappedLabel(QStringLiteral("Korten kommer att skickas / läggas i utkorgen på systemets egna "
                                                    "e-posthanterare beroende på hur systemet är inställt."),
                                     mapiPage));
  mapiLayout->addStretch(1);
  nbMailMethod->addWidget(smtpPage);
  nbMailMethod->addWidget(mapiPage);
  mailLayout->addWidget(nbMailMethod, 1);

  auto *filePage = new QWidget(nbSendMethod);
  filePage->setObjectName(QStringLiteral("File"));
  auto *fileLayout = new QVBoxLayout(filePage);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(WrappedLabel(QStringLiteral("Korten kommer att kopieras till valfri katalog och kan därefter på "
                                                    "lämpligt sätt vidarebefodras till rätt plats."),
                                     filePage));
  fileLayout->addWidget(new QLabel(QStringLiteral("Kopiera filer till"), filePage));
  auto *folderRow = new QHBoxLayout;
  eKopiera = Edit("eKopiera", filePage);
  pKopiera = new QPushButton(QStringLiteral("..."), filePage);
  pKopiera->setObjectName(QStringLiteral("pKopiera"));
  pKopiera->setFixedWidth(24);
  folderRow->addWidget(eKopiera, 1);
  folderRow->addWidget(pKopiera);
  fileLayout->addLayout(folderRow);
  fileLayout->addStretch(1);

  auto *httpPage = new QWidget(nbSendMethod);
  httpPage->setObjectName(QStringLiteral("Http"));
  auto *httpLayout = new QVBoxLayout(httpPage);
  httpLayout->setContentsMargins(0, 0, 0, 0);
  httpLayout->addWidget(WrappedLabel(QStringLiteral("Korten kommer att skickas via HTTP."), httpPage));
  ckUseProxy = new QCheckBox(QStringLiteral("Använd proxyserver"), httpPage);
  ckUseProxy->setObjectName(QStringLiteral("ckUseProxy"));
  httpLayout->addWidget(ckUseProxy);
  auto *proxyGrid = new QGridLayout;
  laProxyAdr = new QLabel(QStringLiteral("Adress"), httpPage);
  laProxyPort = new QLabel(QStringLiteral("Port"), httpPage);
  edProxyAdr = Edit("edProxyAdr", httpPage);
  edProxyPort = Edit("edProxyPort", httpPage);
  edProxyPort->setFixedWidth(50);
  proxyGrid->addWidget(laProxyAdr, 0, 0);
  proxyGrid->addWidget(laProxyPort, 0, 1);
  proxyGrid->addWidget(edProxyAdr, 1, 0);
  proxyGrid->addWidget(edProxyPort, 1, 1);
  httpLayout->addLayout(proxyGrid);
  httpLayout->addStretch(1);

  // The list order sets the page numbers used in UpdateControls: FTP 0, mail 1, folder 2, HTTP 3.
  // A page put in between would shift the later ones and show the wrong page for a method.
  for (QWidget *page : {ftpPage, mailPage, filePage, httpPage}) nbSendMethod->addWidget(page);

  AddOkCancelButtons(this, 160, 205, btOK, btCancel);

  // The pages follow the buttons' state, however it changes (a click, the
  // keyboard, a screen reader's toggle).
  for (QRadioButton *button : {rbFtp, rbMail, rbCopy, rbHttp, rbSmtp, rbMapi})
    connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      // Switching between two radio buttons toggles both; reacting to the one turned on gives a
      // single update per change.
      if (checked) GuardUi([this] { UpdateControls(); });
    });
  connect(ckUseProxy, &QCheckBox::toggled, this, [this] { GuardUi([this] { UpdateControls(); }); });
  connect(pKopiera, &QPushButton::clicked, this, [this] { GuardUi([this] { pKopieraClick(); }); });
  for (QCheckBox *box : {ckFtpPlain, ckSmtpPlain})
    connect(box, &QCheckBox::toggled, this, [this, box] { GuardUi([this, box] { PlainPasswordClick(box); }); });
  TranslateForm(this, QString());
}

// With neither button checked the answer is 0. The number is both the page index in nbMailMethod
// and the choice between Smtp and Mapi when ShowSendSettings stores the method.
int TdlgSendSettings::MailMethodIndex() const { return rbMapi->isChecked() ? 1 : 0; }

// Works from the buttons' present state alone, so repeated calls give the same result. With no
// method button checked yet, nbSendMethod stays on the page it has.
void TdlgSendSettings::UpdateControls() {
  if (rbHttp->isChecked())
    nbSendMethod->setCurrentIndex(3);
  else if (rbFtp->isChecked())
    nbSendMethod->setCurrentIndex(0);
  else if (rbMail->isChecked())
    nbSendMethod->setCurrentIndex(1);
  else if (rbCopy->isChecked())
    nbSendMethod->setCurrentIndex(2);
  nbMailMethod->setCurrentIndex(MailMethodIndex());
  // The proxy fields are left alone under the other methods. A change to ckUseProxy made meanwhile
  // still takes effect, because checking rbHttp runs this method again.
  if (rbHttp->isChecked()) {
    const bool enabled = ckUseProxy->isChecked();
    SetEditEnabledColored(edProxyAdr, enabled);
    SetEditEnabledColored(edProxyPort, enabled);
    laProxyAdr->setEnabled(enabled);
    laProxyPort->setEnabled(enabled);
  }
}

void TdlgSendSettings::pKopieraClick() { eKopiera->setText(BrowseForFolder(eKopiera->text())); }

// Informs but does not ask: the message has just an OK button, and the box stays checked
// afterwards. Clearing a box gives no message.
void TdlgSendSettings::PlainPasswordClick(QCheckBox *box) {
  if (box->isChecked() && !filling_) MsgBox(PlainPasswordWarning(), MB_OK | MB_ICONWARNING);
}

bool ShowSendSettings() {
  // A reference, so an assignment through it changes the shared settings at once; that is why the
  // assignments stand after the check for OK.
  OrderSendSettings &settings = OrderSettings();
  TdlgSendSettings dialog;
  dialog.rbHttp->setEnabled(settings.HttpAllowed);
  dialog.rbMail->setEnabled(settings.MailAllowed);
  dialog.rbFtp->setEnabled(settings.FtpAllowed);
  // FTP is the starting value, which the Ftp case leaves as it is. Smtp and Mapi share rbMail and
  // are told apart by the second pair of buttons, where a method other than Smtp, HTTP for
  // example, preselects MAPI.
  QRadioButton *checked = dialog.rbFtp;
  switch (settings.SendMethod) {
    case SendMethodCode::Http: checked = dialog.rbHttp; break;
    case SendMethodCode::Smtp:
    case SendMethodCode::Mapi: checked = dialog.rbMail; break;
    case SendMethodCode::Copy: checked = dialog.rbCopy; break;
    case SendMethodCode::Ftp: break;
  }
  (settings.SendMethod == SendMethodCode::Smtp ? dialog.rbSmtp : dialog.rbMapi)->setChecked(true);
  // A stored method that is not allowed gives way to copying, the one method without a permission
  // flag. With SendMethod Ftp and FtpAllowed false, rbFtp is disabled, rbCopy gets checked and OK
  // then stores Copy. The setEnabled calls must therefore come first.
  if (!checked->isEnabled()) checked = dialog.rbCopy;
  checked->setChecked(true);
  dialog.ckUseProxy->setChecked(settings.UseProxy);
  // The unmasked address is kept beside the edit because the edit shows the password masked; on OK
  // ApplyEditedProxyAddress is given both.
  dialog.proxyAddress = settings.ProxyAddress;
  dialog.edProxyAdr->setText(MaskProxyAddress(settings.ProxyAddress));
  dialog.edProxyPort->setText(settings.ProxyPort);
  dialog.eKopiera->setText(settings.CopyFolder);
  dialog.eMailHost->setText(settings.SmtpServer);
  // setChecked emits toggled at once when it changes a box, so without the flag a stored allowance
  // would bring up the warning on opening. It has to be cleared before the dialog runs, or the
  // user's own click would go unwarned.
  dialog.filling_ = true;
  dialog.ckFtpPlain->setChecked(ReadTlsUse(FtpTlsKey) == TlsUse::PlainPasswordAllowed);
  dialog.ckSmtpPlain->setChecked(ReadTlsUse(SmtpTlsKey) == TlsUse::PlainPasswordAllowed);
  dialog.filling_ = false;
  // setChecked emits nothing when the state stays the same, as for ckUseProxy with no proxy in
  // use; this call brings pages and fields in line whichever signals came.
  dialog.UpdateControls();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;

  if (dialog.rbHttp->isChecked())
    settings.SendMethod = SendMethodCode::Http;
  else if (dialog.rbMail->isChecked())
    settings.SendMethod = dialog.MailMethodIndex() == 1 ? SendMethodCode::Mapi : SendMethodCode::Smtp;
  else if (dialog.rbCopy->isChecked())
    settings.SendMethod = SendMethodCode::Copy;
  else
    settings.SendMethod = SendMethodCode::Ftp;
  // Stored whatever the method, so proxy, folder and server values entered for one method are kept
  // while another is in use.
  settings.UseProxy = dialog.ckUseProxy->isChecked();
  settings.ProxyAddress = ApplyEditedProxyAddress(dialog.edProxyAdr->text(), dialog.proxyAddress);
  settings.ProxyPort = dialog.edProxyPort->text();
  settings.CopyFolder = IncludeTrailingBackslashIfAny(dialog.eKopiera->text());
  settings.SmtpServer = dialog.eMailHost->text();
  WritePlainPasswordAllowed(FtpTlsKey, dialog.ckFtpPlain->isChecked());
  WritePlainPasswordAllowed(SmtpTlsKey, dialog.ckSmtpPlain->isChecked());
  return true;
}
