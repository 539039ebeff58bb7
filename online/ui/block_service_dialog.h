// The block service's settings dialog: the cards waiting, a synchronisation
// at once, automatic synchronisation on or off, and the service's proxy.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgVudarUvav : public QDialog {
 public:
  explicit TdlgVudarUvav(QWidget *parent = nullptr);

  QLabel *Label2;
  QLabel *Label3, *Label4, *Label5;
  QLabel *laGilt, *laSparr, *laMak;
  QPushButton *Button1;  // "Uppdatera nu"
  QCheckBox *ckActive;
  QPushButton *btProxy;
  QPushButton *BitBtn1, *BitBtn2;
  QLabel *Label1;  // hidden, with edDovaRer: never shown or read
  QLineEdit *edDovaRer;

  // Working copies of the service's proxy values.
  QString lFVudarUvavProxyAdress;
  QString lFVudarUvavProxyPort;
  bool lFVudarUvavUseProxy = false;

  void Button1Click();
  void btProxyClick();
};

// Runs the dialog on BlockService(): true on OK, with Active and the proxy
// values taken from it; false on cancel with nothing changed (a
// synchronisation started with "Uppdatera nu" stands either way).
bool ShowVudarUvav();
// "Uppdatera nu" ran during the last ShowVudarUvav.
bool VudarUvavSynchronisedInDialog();

// Installs the progress window as the bulk run's progress reporter.
void InstallSyncProgressWindow();
