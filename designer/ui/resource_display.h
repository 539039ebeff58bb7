// Free memory (and, where the system reports them, free resources) as small
// gauges at the right end of a status bar, the detail window a press on a
// gauge opens, and the designer's about box.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRgb>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;

// Free system resources in percent by kind (0 system, 1 graphics, 2 user).
// No system this program runs on reports them: always -1.
int GetFreeResources(int kind);
// False: there is no resource figure to show.
bool ResourcesAvailable();

// The four memory figures in bytes.
struct MemoryFigures {
  qint64 totalPhysical = 0;
  qint64 availablePhysical = 0;
  qint64 totalVirtual = 0;
  qint64 availableVirtual = 0;
};
// The machine's figures (platform::GetMemoryStatus kinds 0 to 3).
MemoryFigures CurrentMemoryFigures();

// What the memory displays show for given figures.
struct MemoryDisplay {
  int gaugePercent = 0;  // free physical and virtual together, of both totals
  QString gaugeHint;     // "<free> MB ledigt (<physical> + <virtual>)"
  QRgb gaugeColour = 0;  // red below 10 MB free, yellow below 20 MB, else green
  int physicalPercent = 0;
  QString physicalText;  // "<free> MB / <total> MB (<percent>%) ledigt"
  int virtualPercent = 0;
  QString virtualText;
};
MemoryDisplay MemoryDisplayOf(const MemoryFigures &figures);

// The detail window "Systemresurser" / "Minne"; one instance also keeps the
// status bar's gauges up to date while they are attached.
class TdlgSysresourcesDisp : public QDialog {
 public:
  explicit TdlgSysresourcesDisp(QWidget *parent = nullptr);

  void UpdateResourceDisplay(bool details);
  void UpdateMemoryDisplay(bool details);

  QStackedWidget *nbResMem;  // page 0 "Res", page 1 "Mem"
  QProgressBar *pbS;
  QProgressBar *pbU;
  QProgressBar *pbG;
  QLabel *laS;
  QLabel *laU;
  QLabel *laG;
  QProgressBar *pbF;
  QProgressBar *pbV;
  QLabel *laF;
  QLabel *laV;
  QPushButton *btOK;
  QTimer *timRes;

  QPointer<QProgressBar> FpbRes;
  QPointer<QProgressBar> FpbMem;
  QPointer<QStatusBar> FsbResMem;
  QRgb FpbResCol = 0;
  QRgb FpbMemCol = 0;
};

// The gauges at the right end of a status bar: the memory gauge, and the
// resource gauge before it when resources are available. Positioned again
// by PositionStatusGauges when the bar is resized; freed by
// DetachStatusGauges.
void AttachStatusGauges(QStatusBar *statusBar);
void PositionStatusGauges();
void DetachStatusGauges();
// The shared window's status bar gauges; null when none is attached.
QProgressBar *MemoryGauge();
QProgressBar *ResourceGauge();

// The detail window on its resource or memory page, modal.
void ShowResourceWindow();
void ShowMemoryWindow();

// The designer's about box "Om".
class TdlgAbout : public QDialog {
 public:
  explicit TdlgAbout(QWidget *parent = nullptr);

  QLabel *ProgIcon;
  QLabel *ProgLabel;
  QLabel *Version;
  QLabel *laWeb;
  QLabel *VogLabel1;
  QLabel *laEmail;
  QLabel *VogLabel2;
  QLabel *laMemCaption;
  QLabel *laMem;
  QLabel *laResCaption;
  QLabel *laRes;
  QPushButton *btOK;
};

// Shows "Om" with the version text after "Version ".
void ShowDesignerAbout(const QString &versionText);
