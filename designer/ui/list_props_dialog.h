// "Listlayoutegenskaper": page, margins, ruling lines, fonts and columns of
// a list layout, on the program's list settings; and the column dialog
// with its millimetre ruler.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QTreeWidget;
class TLinjalx;

// A colour box of the list dialog: the sixteen standard colours and
// "Annan färg...", whose colour (picked in the colour dialog, or a stored
// colour outside the sixteen) is kept with the box.
class TListColourBox : public QComboBox {
 public:
  explicit TListColourBox(QWidget *parent = nullptr);
  // Selects the colour's entry; a colour outside the sixteen becomes the
  // kept colour of the last entry.
  void SelectColour(qint64 colour);
  // The chosen colour: the standard one, the kept one, black for none.
  qint64 ChosenColour() const;
  qint64 KeptColour() const { return kept_; }
  // The last entry was chosen: the colour dialog opens on the kept colour.
  void ChooseOtherColour();

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  qint64 kept_ = 0;
};

class TdlgListProp : public QDialog {
 public:
  explicit TdlgListProp(QWidget *parent = nullptr);

  void rbA4PortraitClick();
  void cbTableChange();
  void rbColVariableClick();
  void lvColSelect();
  void btNewClick();
  void btEditClick();
  void btDeleteClick();
  void UpdateSamples();
  // Checks the values and stores them in the list settings; a fault is
  // shown and the dialog stays open.
  void accept() override;

  QRadioButton *rbA4Portrait;
  QRadioButton *rbA4Landscape;
  QRadioButton *rbOther;
  QLabel *laWidth;
  QLabel *laHeight;
  QLineEdit *eWidth;
  QLineEdit *eHeight;
  QComboBox *cbOrient;
  QGroupBox *gbOther;
  QComboBox *cbTable;
  QLineEdit *eTop;
  QLineEdit *eLeft;
  QLineEdit *eBottom;
  QLineEdit *eRight;
  QCheckBox *ckLinesCol;
  QCheckBox *ckLinesRow;
  TListColourBox *cbLinesColor;
  QComboBox *cbLinesSize;
  QComboBox *cbColFontName;
  QComboBox *cbColFontSize;
  TListColourBox *cbColFontColor;
  QToolButton *btColFontBold;
  QToolButton *btColFontItalic;
  QRadioButton *rbColVariable;
  QRadioButton *rbColFixed;
  QTreeWidget *lvCol;
  QPushButton *btNew;
  QPushButton *btEdit;
  QPushButton *btDelete;
  QLabel *mFontCol;
  QComboBox *cbRowFontName;
  QComboBox *cbRowFontSize;
  TListColourBox *cbRowFontColor;
  QToolButton *btRowFontBold;
  QToolButton *btRowFontItalic;
  QComboBox *cbRowHeight;
  QLabel *mFontRow;
  QPushButton *btOK;
  QPushButton *btCancel;

  QStringList FListDataFields;
};

// Shows a page size ("," or ".") and checks its size button.
void SetListPaperSize(TdlgListProp &dialog, const QString &Width, const QString &Height);

// Shows the list dialog on the list settings with the TAB-separated data
// fields; true and the settings changed on OK.
bool ShowListPropDialog(const QString &DataFields);

class TdlgEditCol : public QDialog {
 public:
  explicit TdlgEditCol(QWidget *parent = nullptr);

  // The marker follows a typed width (not while it is dragged).
  void Edit1Change();
  // Dragging the marker: x in the marker's own pixels.
  void Image1MouseDown(int x);
  void Image1MouseMove(int x);
  void Image1MouseUp();
  // Every 500 ms: a marker held at an edge scrolls the strip 40 pixels.
  void Timer1Timer();
  void accept() override;

  // The marker's point on the ruler in pixels (4 per millimetre), the
  // strip's scroll position and the marker's left edge in the visible strip.
  int MarkerPosition() const { return position_; }
  int ScrollPosition() const;
  int MarkerLeft() const;

  QComboBox *ComboBox1;
  QLineEdit *edDisplay;
  QLineEdit *Edit1;
  QScrollArea *ScrollBox1;
  TLinjalx *Linjalx1;
  QWidget *Image1;
  QTimer *Timer1;
  QPushButton *btOK;
  QPushButton *btCancel;
  int Fx = 0;
  bool FDown = false;

 private:
  void PlaceMarker(int visibleLeft);
  void ShowPosition();
  void CentrePosition();
  int RightLimit() const;
  int position_ = 0;
  bool showing_ = false;
};

// The column dialogs; Result is "field[=heading]" TAB width, empty on
// cancel. Fields are the list dialog's data fields.
void ShowEditColumnDialog(const QStringList &Fields, const QString &Column, const QString &Width, QString &Result);
void ShowNewColumnDialog(const QStringList &Fields, const QString &PreviousField, const QString &Width, QString &Result);
