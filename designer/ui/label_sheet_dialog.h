// "Etikettlayoutegenskaper": the sheet, its grid of labels, its margins
// and the table of a label layout, on the program's label-sheet settings.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TdlgEtikProp : public QDialog {
 public:
  explicit TdlgEtikProp(QWidget *parent = nullptr);

  // The size buttons follow the two texts ("210" by "297" portrait, "297"
  // by "210" landscape, else "Annan").
  void eWidthChange();
  // A size button: A4 puts its measures in; the measures are typed only
  // with "Annan".
  void rbA4PortraitClick();
  // Checks the values and stores them in the settings; a fault is shown
  // and the dialog stays open.
  void accept() override;

  QRadioButton *rbA4Portrait;
  QRadioButton *rbA4Landscape;
  QRadioButton *rbOther;
  QLineEdit *eWidth;
  QLineEdit *eHeight;
  QLabel *laWidth;
  QLabel *laHeight;
  QLabel *laNote;
  QComboBox *cbOrient;
  QLineEdit *eColumns;
  QLineEdit *eRows;
  QLineEdit *eTop;
  QLineEdit *eLeft;
  QLineEdit *eBottom;
  QLineEdit *eRight;
  QGroupBox *gbOther;
  QComboBox *cbTable;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  bool following_ = false;
};

// Shows the dialog on the label-sheet settings; true when confirmed (the
// settings and their derived values then changed), false and nothing
// changed when cancelled.
bool ShowLabelSheetDialog();
