// The small dialogs of image objects: the path of a variable picture
// ("Databild - sökväg"), the line screen effect ("Linjeinställningar") and
// the removal of a logo's background ("Avancerat").
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include "layout_engine/images/picture.h"

class ImageControl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QToolButton;
class TColourCombo;

// --- Variable picture path --------------------------------------------------

// A path split as the dialog shows it: the folder, the file name (tokens
// allowed) and the extension chosen from the list (empty: "(Automatisk)").
struct DataImagePathParts {
  QString folder;
  QString name;
  QString extension;
};
DataImagePathParts SplitDataImagePath(const QString &path);

class TdlgDataImageLocation : public QDialog {
 public:
  TdlgDataImageLocation(const QString &fieldList, QWidget *parent = nullptr);
  void btBrowseClick();
  QString Path() const;

  QLineEdit *edDir;
  QTextEdit *rePhotoData;
  QComboBox *cbExt;
  QToolButton *btField;
  QToolButton *btBrowse;
  QMenu *pmFields;
  QString fieldList;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

bool EditDataImageLocation(QString &path, const QString &fieldList);

// --- Line screen ------------------------------------------------------------

class TdlgImFxLines : public QDialog {
 public:
  explicit TdlgImFxLines(QWidget *parent = nullptr);
  // One click of the spin: 0,25 up (direction 1) or down (-1); a step below
  // 0 or on a text that is no number is ignored.
  void StepSpace(int direction);
  // OK: refuses a spacing that is not a number above 0 (the dialog stays).
  void btOKClick();

  QLineEdit *edLineSpace;
  QToolButton *btSpaceUp;
  QToolButton *btSpaceDown;
  QSlider *tpThreshold;
  QLabel *laThreshold;
  TColourCombo *cbColor;
};

bool EditLineEffect(QString &hint);

// --- Background removal -------------------------------------------------------

class TdlgAdvancedImageSettings : public QDialog {
 public:
  explicit TdlgAdvancedImageSettings(const Picture &picture, QWidget *parent = nullptr);

  // Reads and builds the tpx value (entries separated by ";").
  void ReadTpx(const QString &tpx);
  QString BuildTpx() const;
  // The point chosen ("UL" ... "LR"), empty for none.
  QString ChosenPoint() const;
  // Recomputes the preview from the controls.
  void UpdatePreview();
  // The preview as drawn, at the picture's size, on a transparent ground.
  QImage PreviewImage() const;
  const Picture &PreviewPicture() const { return preview_; }
  // Clicking the colour strip below the preview: its background colour.
  void SetPreviewBackground(const QColor &colour);

  QRadioButton *rbAuto;
  QRadioButton *rbFixed;
  QRadioButton *rbRelative;
  TColourCombo *cbFixed;
  QToolButton *pointButtons[8];
  QCheckBox *ckMagic;
  QLabel *laFeather;
  QSpinBox *udFeather;
  QGroupBox *gbTolerance;
  QSlider *tbTolerance;
  QLabel *paPreview;
  QWidget *paColorStrip;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void UpdateEnabling();
  Picture original_;
  Picture preview_;
};

bool EditAdvancedImageSettings(ImageControl &object);
// The pixel of a picture's size for a point name (UL (0, 0) ... LR (W-1, H-1),
// none (0, 0)).
QPoint RelativePointPixel(const QString &point, const QSize &size);
