// The older adjustment dialogs "Justera": the large one with a 3 x 3 choice
// of variants, a colour count and a detail window (TdlgAdjust), and the
// reduced one with the sliders only (TdlgSmallAdjust). Both only preview;
// after OK the caller applies the choice with MakeAdjustment.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// A vertical knob on a 112-pixel track: its top is 0..100 and shows the
// value 50 - top. A click on the track above the knob adds 10, below it
// subtracts 10.
class AdjustKnob : public QWidget {
 public:
  explicit AdjustKnob(QWidget *parent = nullptr);
  int top() const { return top_; }
  void setTop(int top);
  // The knob's new top, while dragging (true) and on release (false).
  std::function<void(int top, bool dragging)> onChange;

 protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  int top_ = 50;
  bool FAdjDown = false;
  int FAdjY = 0;
  int startTop_ = 50;
};

class TdlgAdjustBase : public QDialog {
 public:
  // The area of the picture from (iLeft, iTop), iWidth x iHeight picture
  // pixels, clipped to the picture; an empty area leaves the dialog's
  // pictures empty.
  virtual void ImageToAdjust(const QImage &ImToAdj, int iTop, int iLeft, int iWidth, int iHeight);
  // Grey scale or histogram contrast by FImMode, then the five values (an
  // empty or invalid field counts 0). Nothing without an area to adjust.
  void MakeAdjustment(QImage &ImToAdj) const;
  // The five values of the fields applied to src into dst.
  void AdjustFromSliders(const QImage &src, QImage &dst) const;

  int FImMode = 0;
  // Contrast, brightness, red, green, blue, left to right.
  QLineEdit *fields[5] = {};
  AdjustKnob *knobs[5] = {};
  QLineEdit *&MCon = fields[0];
  QLineEdit *&MBri = fields[1];
  QLineEdit *&MBriR = fields[2];
  QLineEdit *&MBriG = fields[3];
  QLineEdit *&MBriB = fields[4];
  QLabel *imPreview = nullptr;
  QPushButton *btOK = nullptr;
  QPushButton *btCancel = nullptr;
  QPushButton *btGray = nullptr;
  QPushButton *btHisto = nullptr;
  QPushButton *btOriginal = nullptr;

  const QImage &preview() const { return ImAdj; }
  const QImage &detail() const { return ImBriCon; }
  bool detailShown() const { return detailShown_; }
  QRect detailFrame() const { return detailFrame_; }
  QSize previewSize() const { return previewSize_; }

 protected:
  TdlgAdjustBase(QWidget *parent, QSize previewSize, const QString &originalText);
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  // The pictures built again from ImRealOrg ("as on show").
  virtual void Rebuild();
  // The preview and the detail from the fields (and what depends on them).
  virtual void PreviewChanged();
  void UpdateDetail();
  void FieldEdited(int index);
  void KnobChanged(int index, int top, bool dragging);
  void Convert(int mode);
  void ShowOriginal();
  void PaintPreview();
  QWidget *BuildSliders();

  QImage ImRealOrg;
  QImage ImColOrg;
  QImage ImOrg;
  QImage ImAdj;
  QImage ImOrgBriCon;
  QImage ImBriCon;
  QImage previewBase_;  // the working copy at the preview's size
  QSize previewSize_;
  QRect detailFrame_;
  bool detailShown_ = false;
  bool detailDrag_ = false;
  QPoint detailPos_;
  bool DoBriCon = true;
  bool MemosReseted = false;
  bool dragging_ = false;
};

class TdlgAdjust : public TdlgAdjustBase {
 public:
  explicit TdlgAdjust(QWidget *parent = nullptr);
  // Clicking a variant or pressing its keypad digit while OK has the focus.
  void ChooseVariant(int index);

  QLabel *variants[9] = {};
  QLabel *laColors = nullptr;
  QLabel *laSignCon = nullptr;
  QLabel *laSignBri = nullptr;

 protected:
  void Rebuild() override;
  void PreviewChanged() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};

class TdlgSmallAdjust : public TdlgAdjustBase {
 public:
  explicit TdlgSmallAdjust(QWidget *parent = nullptr);
  void ImageToAdjust(const QImage &ImToAdj, int iTop, int iLeft, int iWidth, int iHeight) override;

 protected:
  void Rebuild() override;
};

// The large dialog's values after OK, kept as its defaults for its next use
// in the process (only the fields that hold a number). Its mode needs no
// keeping: every showing starts with FImMode 0.
void RememberAdjustDefaults(const TdlgAdjustBase &dialog);
// Drops the kept values: the next large dialog starts as in a new process.
void ForgetAdjustDefaults();
