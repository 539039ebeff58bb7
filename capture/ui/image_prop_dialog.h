// "Bildstorlek": one target size edited as a ratio, in millimetres at a
// resolution or in pixels, with a preview of its shape.
#pragma once

#include <QDialog>

#include "capture/image_size.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class TdlgImageProp : public QDialog {
 public:
  TdlgImageProp(const QString &Proportion, int KindIndex, QWidget *parent = nullptr);

  QLineEdit *eWidth;
  QLineEdit *eHeight;
  QComboBox *cbUnit;
  QLabel *lRes;
  QSpinBox *eRes;
  QLabel *lDpi;
  QWidget *pnPreview;  // the 101 x 101 box
  QWidget *shPreview;  // the shape inside it
  QPushButton *btOK;
  QPushButton *btCancel;

  // "-1" until OK.
  QString Result() const { return result_; }

 private:
  void cbUnitChange();
  void eSizeChange();
  void btOKClick();
  ImageSizeValues Values() const;

  int kindIndex_;
  SizeUnit unit_ = SizeUnit::Ratio;
  QString result_ = QStringLiteral("-1");
};

// Shows the dialog; Result is the new size on OK and "-1" on cancel. Options
// is passed empty by every caller.
bool ExecuteImageProp(const QString &Proportion, int KindIndex, const QString &Options, QString &Result);
