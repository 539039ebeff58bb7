// "Hämta bild": the capture dialog. A caller asks for a photo or a
// signature; the still lies behind a fixed crop frame shaped like the target
// size, where the user moves, zooms, turns and erases it; OK hands back the
// framed part at full resolution (cut down to the target pixel size when it
// is larger). The geometry is CropGeometry's; the form forwards to it.
//
// One instance may serve several calls: the photo call of a split scan keeps
// the scan, and the signature call (split 100) cuts from it without asking
// again.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

#include "capture/adjust_tools.h"
#include "capture/capture_settings.h"
#include "capture/crop_geometry.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;
class QFrame;
class QMenu;
class CaptureFrameView;
class CaptureImageArea;
class AdjustSliderBar;
class AdjustValueLabel;
class PickerCellWidget;
class CaptureVideoPanel;

// The arguments of GetImageTw.
struct CaptureRequest {
  CaptureMethodCode method = CaptureMethodCode::File;  // aMetod
  int kind = 1;                                        // aCapTyp
  int split = 0;                                       // aSplit
  QString caption;                                     // aCaption
  bool vertical = false;                               // Vert
  bool keep = false;                                   // Keep
  bool showScannerUi = true;                           // twUI
  QString driver;                                      // twDriver
  int fileMethod = 1;                                  // FileMet
  QString proportion;                                  // aProp
  int angle = 0;                                       // ang
  QString dsFormat;                                    // DsFormat
  QString fileSource;                                  // FilSource
};

// The file mode: the result is written to fileName on OK.
struct ImportImageRequest {
  CaptureMethodCode method = CaptureMethodCode::File;
  int kind = 1;
  int quality = 90;
  int split = 0;
  bool vertical = false;
  QString fileName;
  QString caption;
  bool keep = false;
};

class TdlgCapture : public QDialog {
 public:
  explicit TdlgCapture(QWidget *parent = nullptr);
  ~TdlgCapture() override;

  // True when the user closed with OK; GetIm then holds the framed picture.
  // Otherwise GetIm stays as it was.
  bool GetImageTw(const CaptureRequest &request, QImage &GetIm);
  // Frames a picture the caller holds again; on OK the result replaces it.
  // An empty picture gives false without showing the dialog.
  bool ReCrop(int aCapTyp, QImage &xreIm, const QString &params);
  bool ReCrop(int aCapTyp, QImage &xreIm, double imlaysize, const QString &aCaption, const QString &params);
  // The file mode: acquires as GetImageTw and writes the result on OK (after
  // the replace question for an existing photo or signature). False on
  // cancel and when the file could not be written.
  bool ImportImage(const ImportImageRequest &request);

  // Asks for an image or PDF file and loads it; false on cancel or failure.
  bool OpenDialog();
  // Loads a file (a PDF through the page import) turned by angle, with the
  // frame reset; false when nothing could be read (logged).
  bool LoadImageFromFile(const QString &file, int angle);
  // Sizes the window for the source and counts the colours.
  bool OpenCaptureSource();

  // Controls, by their names.
  CaptureImageArea *paImage = nullptr;
  QFrame *pImRam = nullptr;
  QWidget *pIm = nullptr;
  QWidget *paRight = nullptr;
  QPushButton *spCap = nullptr;
  QWidget *paTools = nullptr;  // mode, erase, rotation and zoom bars
  QToolButton *btZoomMode = nullptr;
  QToolButton *btCutMode = nullptr;
  QWidget *paCutBar = nullptr;
  QToolButton *spMarkCut = nullptr;
  QToolButton *spMarkUndo = nullptr;
  QToolButton *spMarkCutNot = nullptr;
  QToolButton *btRotLeft90 = nullptr;
  QToolButton *btRotLeft1 = nullptr;
  QLabel *laAng = nullptr;
  QToolButton *btRotRight1 = nullptr;
  QToolButton *btRotRight90 = nullptr;
  QToolButton *btRotReset = nullptr;
  QToolButton *btZoomUndo = nullptr;
  QToolButton *spZoomIn = nullptr;
  QToolButton *spZoomOut = nullptr;
  // The adjustment tools: the standard column (sliders in the order
  // contrast, brightness, saturation, cyan-red, magenta-green, yellow-blue)
  // and the classic column with its picker.
  QWidget *paStandard = nullptr;
  QWidget *paClassic = nullptr;
  AdjustSliderBar *sliders[6] = {};
  AdjustValueLabel *valueLabels[6] = {};  // laLM, laDL, laSat, laCR, laMG, laYB
  QToolButton *stepLess[6] = {};
  QToolButton *stepMore[6] = {};
  QToolButton *btToolGray = nullptr;
  QToolButton *btToolOrg = nullptr;
  QToolButton *btToolHisto = nullptr;
  QToolButton *btClZoomIn = nullptr;
  QToolButton *btClZoomOut = nullptr;
  QToolButton *btClGray = nullptr;
  QToolButton *btClHisto = nullptr;
  QToolButton *btClOrg = nullptr;
  QToolButton *btClZoomReset = nullptr;
  QToolButton *btClRotLeft = nullptr;
  QToolButton *btClRotRight = nullptr;
  PickerCellWidget *picker[kPickerCells] = {};
  QPushButton *btSettings = nullptr;
  QStatusBar *StatusBar1 = nullptr;
  QLabel *laOrgSize = nullptr;
  QLabel *laSize = nullptr;
  QLabel *laZoom = nullptr;
  QLabel *laColours = nullptr;
  QPushButton *btOK = nullptr;
  QPushButton *btCancel = nullptr;
  // The live picture of a camera, in place of the frame while video runs.
  CaptureVideoPanel *paVideo = nullptr;

  // Live video: freezing takes the newest frame as the still; live again
  // restarts the camera.
  bool liveVideo() const { return live_; }
  void Freeze();
  void GoLive();
  // A click on the video: freezes, and accepts at once when the whole
  // right-hand column is hidden.
  void VideoClicked();
  // The video's menu (cameras as drivers, the driver dialogs, the connection
  // mode); the caller owns it.
  QMenu *BuildVideoMenu();

  const CropGeometry &geometry() const { return geom_; }
  // The displayed picture (turned, adjusted, erased), the turned still, the
  // still as it arrived and the scan kept for a split.
  const QImage &displayedPicture() const { return Im; }
  const QImage &turnedStill() const { return ImCopy; }
  const QImage &arrivedStill() const { return ImOrgRot; }
  const QImage &keptScan() const { return ImKeep; }
  int angle() const { return MAngle; }
  bool acquiring() const { return acquiring_; }
  // A colour count that takes longer than this switches counting off for
  // the rest of the dialog.
  qint64 colourCountBudgetMs = 300;

  // The adjustment tools (the controls call these).
  const StandardAdjustValues &standardValues() const { return standard_; }
  const ClassicAdjustValues &classicValues() const { return classic_; }
  // index as in sliders; dragging previews in the region only.
  void SetStandardValue(int index, int value, bool dragging);
  void StepStandard(int index, int sign);
  void GreyScale();
  void HistoContrast();
  void RestoreColours();
  void PickerEnter(int cell);
  void PickerLeave(int cell);
  void PickerClick(int cell);
  // The column's popup menu (Shift held as it opens adds "Justera som
  // Hedenhös"); the caller owns it.
  QMenu *BuildColumnMenu(bool shiftHeld);
  int controlSet() const { return controlSet_; }
  void SetControlSet(int set);
  // "Left", "Right", "Top", "Bottom", "Center" or empty for the whole frame.
  void SetPreviewHalf(const QString &half);
  void SetShowPreviewOutline(bool on);
  QRect previewRegion() const { return previewRegion_; }
  bool previewShown() const { return previewShown_; }
  const QImage &previewImage() const { return previewImage_; }
  bool outlineVisible() const;
  // The older adjustment dialogs on the framed part ("Justera som Hedenhös").
  void OldAdjust();

  // Zoom and erase modes and their actions (the buttons call these).
  void ZoomBy(bool in);
  void ZoomReset();
  void SetAngle(int angle);
  void CutMarked(bool inside);
  void UndoCut();

  // The frame's mouse, in frame coordinates.
  void FrameMousePress(Qt::MouseButton button, QPoint pos);
  void FrameMouseMove(QPoint pos);
  void FrameMouseRelease(Qt::MouseButton button, QPoint pos);
  bool markShown() const { return markShown_; }
  QRect mark() const { return mark_; }

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 public:
  void reject() override;

 private:
  friend class CaptureFrameView;
  // Shift held now, or with the click that is being handled.
  bool ShiftHeld() const;
  bool Acquire();
  bool OpenSource();
  // The camera plug-in's picture, turned by the camera angle rule; false
  // when the plug-in gives no existing file (the picture then stays).
  bool TakeCameraPluginPicture();
  QRect ImageAreaRect() const;
  bool OpenVideoSource();
  bool ScanIntoDialog();
  void EndSource();
  bool RunAcquisition(const std::function<bool()> &work);
  bool LoadStill(QImage still);
  void ApplyProportion(const QString &proportion);
  void SizeFrame();
  void SizeWindow();
  void ApplyZoom(const CropGeometry::ZoomResult &result);
  void UpdateButtons();
  void UpdateStatus();
  void CountColours();
  void SetMode(bool erase);
  void spCapClick();
  void btOkClick();
  bool SaveCapturedImage();
  bool ShowModal();
  void BuildAdjustTools(QWidget *column);
  void ShowControlSet(int set);
  void AddPreviewMenu(QMenu *menu);
  void PlacePreviewRegion();
  void RebuildPreviewSource();
  void ShowPreview(const QImage &adjusted);
  void ApplyStandard();
  void ApplyClassic();
  void ReapplyAdjustments();
  void ShowStandardValues();
  void KeepColours();
  void ConvertColours(void (*convert)(QImage &));
  void TakeSource(CaptureMethodCode method, int kind, int split, bool vertical, bool keep);
  bool OutlineHit(QPoint pos, bool &handle) const;

  CropGeometry geom_;
  CaptureMethodCode FCapMethod = CaptureMethodCode::File;
  int FCapTyp = 1;
  int FCapOpenAng = 0;
  int FSplit = 0;
  bool FVert = false;
  bool FKeepImage = false;
  bool fShowUI = true;
  QString FtwDriver;
  QString FDsFormat;
  int FFileMethod = 1;
  QImage *FGetIm = nullptr;
  bool ThisIsGetIm = false;
  QImage *FReIm = nullptr;
  QString FSaveName;
  int FSaveQuality = 90;
  bool saveFailed_ = false;
  double FImLaySize = 30;
  bool FSys256 = false;
  int FColCount = 0;
  bool FNoColCheck = false;
  QString fileName_;
  double photoRatio_ = 0;
  double signatureRatio_ = 0;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
  int MAngle = 0;

  QImage ImOrgRot;
  QImage ImCopy;
  QImage Im;
  QImage ImKeep;
  QImage undoCut_;

  bool acquiring_ = false;
  bool live_ = false;
  bool eraseMode_ = false;
  bool markShown_ = false;
  QRect mark_;
  QPoint markStart_;
  QPoint lastPos_;
  Qt::MouseButton pressed_ = Qt::NoButton;
  bool moved_ = false;
  Qt::KeyboardModifiers clickModifiers_;
  QCursor *zoomCursor_ = nullptr;

  StandardAdjustValues standard_;
  ClassicAdjustValues classic_;
  ClassicAdjustValues beforeHover_;
  int hoverCell_ = -1;
  int controlSet_ = 0;
  QImage ImColOrg;
  bool colOrgHeld_ = false;
  QRect previewRegion_;
  QImage previewSource_;
  QImage previewImage_;
  bool previewShown_ = false;
  bool previewStale_ = true;
  bool ctrlHeld_ = false;
  enum class OutlineDrag { None, Move, Resize } outlineDrag_ = OutlineDrag::None;
};

// Takes an image without showing the dialog; a kind above 0 cuts the middle
// to the target proportion ("Proportion" of params, else 3:4 for a photo and
// 4:1 for a signature). Serves files, cameras (61: the dialog with only the
// live picture, "ds-source", "ds-format") and scanners (2: "TwainDriver",
// "TwainUI"; "Driver" and "ScanUI" when only they are present); another
// method gives false. On false bitmap stays as it was.
bool AcquireImage(CaptureMethodCode method, const QString &params, QImage &bitmap, int kind);

// The scanner source the last scan without the dialog used.
QString LastAcquiredTwainSource();
