// The dialogs "Inställningar vid nytt kort" and "Utfärdare". Both change only
// the unit state of new_card_settings.h; the settings commands store it. The
// one exception: OK with a changed "Nästa nummer" stores the permit counter
// at once.
#pragma once

#include <QDialog>

class DbConnection;
class ImageControl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QFrame;

class TdlgSettingsNew : public QDialog {
 public:
  // The permit counter is read from and stored through the connection.
  explicit TdlgSettingsNew(DbConnection &connection, QWidget *parent = nullptr);

  QGroupBox *gbCounter;
  QCheckBox *ckCounter;
  QLabel *lTillstnr;
  QLineEdit *etillstnr;
  QPushButton *btTillstnr;
  QGroupBox *gbStatus;
  QComboBox *cbNewCardStatus;
  QCheckBox *ckAlwaysCnr;
  QGroupBox *gbGiltFrom;
  QRadioButton *rbGiltFromDagens;
  QRadioButton *rbGiltFromSenast;
  QGroupBox *gbGiltTom;
  QRadioButton *rbGiltTomDagens;
  QSpinBox *eGilt;
  QRadioButton *rbGiltTomSenast;
  QGroupBox *gbAutoFill;
  QCheckBox *ckAutoFill;
  QGroupBox *gbUpdate;
  QCheckBox *ckCheckForUpdate;
  QPushButton *btOK;
  QPushButton *btCancel;

  // The enabling rules of the counter's controls.
  void ckCounterClick();
  // "Hämta": offers the next free permit number.
  void btTillstnrClick();
  // Takes every value over; false (the dialog stays) when the counter could
  // not be stored.
  bool btOKClick();

 private:
  DbConnection &connection_;
  QString shownNumber_;
};

// True on OK, with the values changed; false on Cancel, and without an open
// register (the data module's connection holds the counter).
bool ExecuteSettingsNew();

class TdlgSettingsIssuer : public QDialog {
 public:
  explicit TdlgSettingsIssuer(QWidget *parent = nullptr);

  QLabel *lKLogo;
  QLineEdit *eKLogo;
  QToolButton *btKLogo;
  QLabel *lKRad;
  QLineEdit *eKRad1;
  QLineEdit *eKRad2;
  QFrame *paPreview;
  ImageControl *ImKLogo;
  QLabel *lPreviewRad1;
  QLabel *lPreviewRad2;
  QPushButton *btOK;
  QPushButton *btCancel;

  // The file chooser, starting in the program folder.
  void btKLogoClick();
  // Loads the logo when the path names an existing file other than the one
  // shown, and updates the text rows.
  void UpdatePreview();
  // The logo file the preview shows; empty when none.
  QString ShownLogo() const { return shownLogo_; }

 private:
  QString shownLogo_;
};

// Always true; the values change only on OK.
bool ExecuteSettingsIssuer();
