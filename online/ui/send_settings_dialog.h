// The order-sending settings dialog: how card order files travel to the card
// producer (FTP, e-mail by SMTP or the desktop's mail program, a folder, or
// HTTP with an optional proxy) and what that method needs.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TdlgSendSettings : public QDialog {
 public:
  explicit TdlgSendSettings(QWidget *parent = nullptr);

  QGroupBox *gbMethod;  // "Metod"
  QRadioButton *rbFtp, *rbMail, *rbCopy, *rbHttp;
  QStackedWidget *nbSendMethod;  // pages Ftp, Mail, File, Http
  QGroupBox *rgMailMethod;       // "Epostmetod"
  QRadioButton *rbSmtp, *rbMapi;
  QStackedWidget *nbMailMethod;  // pages SMTP, MAPI
  QLineEdit *eMailHost;
  // The explicit settings that let a password go in the clear to a server
  // without TLS (FTP, SMTP); choosing one shows a warning.
  QCheckBox *ckFtpPlain, *ckSmtpPlain;
  QLineEdit *eKopiera;
  QPushButton *pKopiera;
  QCheckBox *ckUseProxy;
  QLabel *laProxyAdr, *laProxyPort;
  QLineEdit *edProxyAdr, *edProxyPort;
  QPushButton *btOK, *btCancel;

  // 0 SMTP, 1 MAPI.
  int MailMethodIndex() const;
  void UpdateControls();
  void pKopieraClick();
  void PlainPasswordClick(QCheckBox *box);

  // The address the proxy edit started from (deciphered); the edit shows it
  // with the password masked.
  QString proxyAddress;
  bool filling_ = false;  // the check boxes are set from the ini: no warning
};

// Runs the dialog on OrderSettings(): true on OK with the new method, proxy
// values, copy folder (a trailing separator added when set) and SMTP server
// taken into it, and the two allowances of a password in the clear written
// to the program ini (FtpTlsKey, SmtpTlsKey); false on cancel with nothing
// changed.
bool ShowSendSettings();
