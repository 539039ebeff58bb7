// "Layoutegenskaper": size, background, template, back side, magnetic
// tracks, chip layout and table of a card, template or interface layout.
// The dialog holds no layout of its own: the layout properties command
// fills it, shows it and reads it back.
#pragma once

#include <QDialog>
#include <QImage>

class Picture;
struct DesignLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

class TdlgCardSize : public QDialog {
 public:
  explicit TdlgCardSize(QWidget *parent = nullptr);

  // Chooses the preset and orientation of the two millimetre texts ("," or
  // "."), or "Egen" with the texts as "0,00".
  void SetLaySize(const QString &Width, const QString &Height);
  // The preview shows the picture reduced, keeping its aspect ratio.
  void SetBgImage(const Picture &Image);
  // Which pages are offered: the template, the back side, and the page
  // "Kodning" with its two groups.
  void OfferPages(bool printType, bool backside, bool magnetic, bool chipLayout);

  // Handlers.
  void cbSizeChange();  // also the orientation buttons
  void eBGChange();
  void SpeedButton3Click();
  // The template and back-side pickers by thumbnail, and the magnetic
  // track editor of trackLayout.
  void SpeedButton1Click();
  void SpeedButton2Click();
  void btMagEditClick();
  void UpdateLayoutPreviews();
  void FormShow();
  // Checks the measures first; a fault is shown and the dialog stays.
  void accept() override;

  QTabWidget *PageControl1;
  QWidget *tsSize;
  QWidget *tsBackground;
  QWidget *tsPrintType;
  QWidget *tsBackside;
  QWidget *tsEncoding;
  QComboBox *cbSize;
  QRadioButton *rbPort;
  QRadioButton *rbLand;
  QLineEdit *eWidth;
  QLineEdit *eHeight;
  QLineEdit *eBG;
  QToolButton *SpeedButton3;
  QCheckBox *ckBGInLay;
  QLabel *ImBG;
  QComboBox *cbMould;
  QToolButton *SpeedButton1;
  QLabel *imMall;
  QComboBox *cbBack;
  QToolButton *SpeedButton2;
  QLabel *imBak;
  QGroupBox *gbMag;
  QLineEdit *edMag1;
  QLineEdit *edMag2;
  QLineEdit *edMag3;
  QPushButton *btMagEdit;
  QGroupBox *gbChipLayout;
  QComboBox *cbChipLayout;
  QGroupBox *gbOther;
  QComboBox *cbTable;
  QPushButton *btOK;
  QPushButton *btCancel;

  // The texts the user does not see: the folder the picture chooser starts
  // in, the background picture's full path, the folder of templates and
  // back sides, and the names last drawn in the two previews.
  QString eBGHint;
  QString ImBGHint;
  QString cbMouldHint;
  QString imMallHint;
  QString imBakHint;

  // The layout whose track texts btMagEdit edits (none: the button does
  // nothing).
  DesignLayout *trackLayout = nullptr;

  // The preview frames' size.
  static QSize PreviewSize();

 private:
  void UpdateSizeFields();
  void UpdatePreview(QComboBox *box, QLabel *preview, QString &drawnName, const QString &extension);
};
