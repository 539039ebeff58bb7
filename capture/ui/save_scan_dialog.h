// "Spara bilaga": the name and quality of a scanned document stored as a
// one-page PDF, with the file's size estimated on the worker thread while
// the user chooses.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTimer;

class TdlgSaveScan : public QDialog {
 public:
  TdlgSaveScan(const QImage &Bitmap, const QString &Settings, const QString &Names, QWidget *parent = nullptr);
  ~TdlgSaveScan() override;

  QComboBox *cbName = nullptr;  // with a list of names
  QLineEdit *eName = nullptr;   // without one
  QLabel *lSize;
  QPushButton *btOK;
  QPushButton *btCancel;
  QPushButton *btAdvanced;
  QWidget *pnAdvanced;
  QComboBox *cbResolution;
  QComboBox *cbFormat;
  QSlider *tbBrightness;
  QLabel *lBrightness;
  QSlider *tbContrast;
  QLabel *lContrast;
  QStackedWidget *pcFormat;
  QCheckBox *ckJpeg;
  QSlider *tbJpegQuality;
  QLabel *lJpegQuality;
  QSlider *tbThreshold;
  QWidget *pnPreview;
  QLabel *imPreview;

  QString NameText() const;
  bool Advanced() const { return advanced_; }
  void SetAdvanced(bool on);
  // The options of the current choice, as OK stores them (without the
  // dialog's size).
  QString ChoiceOptions() const;
  // The settings handed back: on OK every choice, on cancel only the mode.
  QString ResultSettings(bool accepted) const;
  // The last estimate in bytes.
  int LastSize() const { return lastSize_; }
  // Counts the estimates started.
  int EstimateRequests() const { return request_; }

  void btOKClick();

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void done(int result) override;

 private:
  void OptionChange();
  void RefreshPreview();
  void PreviewSizeChange();
  void StartEstimate();
  void EstimateDone(int request, int size);
  void ShowSize();
  void UpdateFormatPage();

  QImage fbm_;
  QImage previewSource_;
  QString settings_;
  bool advanced_ = false;
  QSize advancedSize_;
  int lastSize_ = 0;
  int request_ = 0;
  int answered_ = 0;
  bool closed_ = false;
  QTimer *refreshTimer_;
  QTimer *previewTimer_;
};

// Shows the dialog for the scanned Bitmap with Name in its name field. Names (one per line) are offered
// in the name field. On OK true, Name a plain file name ("/", "\" and control
// characters made "_", leading dots dropped) and Settings the choice; on
// cancel only "SaveScanSettingsAdvanced" in Settings changes.
bool ExecuteSaveScan(const QImage &Bitmap, QString &Name, QString &Settings, const QString &Names);

// The name as a plain file name.
QString PlainScanName(const QString &name);

// Called by every estimate job on the worker thread before it starts: tests
// hold a job back with it. Empty by default.
void SetSaveScanEstimateGate(std::function<void()> gate);
