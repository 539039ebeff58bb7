// The three small non-modal windows that tell the user what a long piece of
// work on the busy main thread is doing: the status window, the counted
// progress window with its Cancel flag, and the start-up status window.
// Each is a single window, created on first use and freed by its close
// routine. The status windows repaint at every change; the progress window,
// stepped in tight loops, shows every step's values but paints at most ten
// times a second, from the event loop.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TdlgDispStatus : public QWidget {
 public:
  TdlgDispStatus();
  ~TdlgDispStatus() override;
  QFrame *pStatus;
  QLabel *lStat;
  QProgressBar *pbStat2;
  QFrame *Bevel1;
  QPushButton *btAbort;

 private:
  void btAbortClick();
};

class TdlgProgress : public QWidget {
 public:
  TdlgProgress();
  ~TdlgProgress() override;
  QLabel *lStat;
  QProgressBar *ProgressBar1;
  QLabel *laEstimated;
  QPushButton *btAbort;

 private:
  void btAbortClick();
};

class TdlgImStatus : public QWidget {
 public:
  TdlgImStatus();
  QFrame *paImage;
  QLabel *Image1;
  QLabel *paSecondLine;
  QFrame *paStatus;
  QLabel *laStatusText;
  QLabel *laVer;

  static constexpr int kPanelHeight = 32;
  static constexpr int kBorder = 4;  // on each side of the picture
};

// Status window.
void SetDispStatusCaption(const QString &caption);
void SetDispStatusCancelText(const QString &text);
void ShowDispStatus(const QString &text, bool stayOnTop);
void ShowDispStatusAbortable(const QString &text, bool stayOnTop);
void SetDispStatusText(const QString &text, bool setCaption);
// 0 to 100 shows the gauge at that value, a negative value hides it.
void SetDispStatusProgress(int percent);
void CloseDispStatus();
// True once Cancel was pressed, or the end of the program asked for
// (end_request.h): the work stops as Cancel stops it.
bool DispStatusAborted();
TdlgDispStatus *DispStatusDlg();

// Progress window: shown modal for the whole program but without blocking,
// so that Cancel works while other windows take no input.
void SetProgressCancelText(const QString &text);
void ShowProgressDlg(const QString &caption, int max);
void ShowProgressDlgAbortable(const QString &caption, int max, const QString &cancelText);
void StepProgressDlg(const QString &text);
void StepProgress();
// Steps Steps times at once, with one repaint (for long loops that repaint
// only now and then).
void StepProgressBy(int steps, const QString &text = QString());
void CloseProgressDlg();
// True once Cancel was pressed, or the end of the program asked for.
bool ProgressAborted();
TdlgProgress *ProgressDlg();

// Start-up status window. Options: "NoBorder" "1" shows it without a
// border; "Color" RRGGBB sets its background (a value that is no colour
// leaves the default).
void SetStatusVersionText(const QString &text);
void ShowStatus(const QString &caption, const QString &text, const QString &secondLine,
                const QImage &picture, const QString &options);
void UpdateStatus(const QString &text);
void CloseStatus();
TdlgImStatus *StatusDlg();
