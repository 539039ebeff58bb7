// "Importera bild": the workstation's capture settings, per picture kind
// (method with its camera, scanner or plug-in, rotation, target size) and
// the split of one scan into photo and signature.
#pragma once

#include <QDialog>

#include "capture/capture_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class SplitSample;

class TdlgImportImageSettingsEx : public QDialog {
 public:
  // The pages of a kind's source notebook.
  enum SourcePage { PageEmpty = 0, PageTwain = 1, PageDs = 2, PagePlugin = 3 };

  struct KindControls {
    QComboBox *method = nullptr;     // cbFotoMetod, cbSignMetod
    QStackedWidget *sources = nullptr;
    QCheckBox *hideScannerUI = nullptr;
    QComboBox *dsFormat = nullptr;
    QPushButton *dsSettings = nullptr;
    QPushButton *pluginSettings = nullptr;
    QLabel *rotationLabel = nullptr;
    QComboBox *rotation = nullptr;   // cbFotoAng, cbSignAng
    QLineEdit *size = nullptr;
    QToolButton *sizeButton = nullptr;
    QString proportion;
  };

  TdlgImportImageSettingsEx(bool CanSplit, QWidget *parent = nullptr);

  QTabWidget *pcPages;
  QWidget *tsFoto;
  QWidget *tsSign;
  QWidget *tsSplit;
  KindControls foto;
  KindControls sign;
  QRadioButton *rbNoSplit;
  QRadioButton *rbSplitH;
  QRadioButton *rbSplitV;
  QLabel *lSplit;
  QLabel *lSplitHint;
  SplitSample *imSplit;
  QPushButton *btOK;
  QPushButton *btCancel;

  // Shared by both method lists.
  void cbFotoMetodChange(CaptureKind kind);
  // True while the page "Dela" is offered.
  bool SplitPageVisible() const;
  // The settings written back on OK.
  void WriteBack() const;

 private:
  KindControls &Controls(CaptureKind kind) { return kind == CaptureKind::Photo ? foto : sign; }
  void BuildKindPage(QWidget *page, CaptureKind kind);
  void BuildSplitPage();
  void Fill();
  void UpdateSplitPage();
  void SplitDirectionChange();
  void UpdateSplitLabel();
  void UpdateRotationEnabled(CaptureKind kind, CaptureMethodCode method);
  void SizeButtonClick(CaptureKind kind);

  bool canSplit_;
  bool wasVertical_ = false;
};

// The method of a list entry (the photo list when Combo is null).
CaptureMethodCode GetMethodFromCombo(const TdlgImportImageSettingsEx &Dialog, const QComboBox *Combo = nullptr);

// Shows the dialog on the current capture settings; on OK writes them back
// and returns true, Cancel changes nothing.
bool ExecuteImportImageSettings(bool CanSplit);
