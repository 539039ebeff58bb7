// The proxy dialog of the online services: use a proxy or not, its address
// and port. The address edit never shows a password (online_transport.h).
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgProxy : public QDialog {
 public:
  explicit TdlgProxy(QWidget *parent = nullptr);

  QCheckBox *ckUseProxy;
  QLabel *laAdr;
  QLineEdit *edProxyAdr;
  QLabel *laPort;
  QLineEdit *edProxyPort;
  QPushButton *btOK;
  QPushButton *btCancel;

  // Fills the controls; the address is shown masked.
  void Load(bool useProxy, const QString &address, const QString &port);
  // The address the edit stands for: the loaded one while left as shown.
  QString Address() const;
  // Enables the edits with the check box; checked with both edits empty,
  // offers the system's proxy.
  void UpdateControls();

 private:
  void EnableEdits();
  QString address_;
};

// True on OK, with the three values replaced; false (unchanged) on cancel.
bool ShowProxySettings(bool &useProxy, QString &address, QString &port);
// The system's proxy setting: the environment's https or http proxy.
void ReadSystemProxy(QString &value);
