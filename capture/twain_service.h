// Scanner acquisition through SANE with an explicit connection state: the
// library loaded, the device list fetched, one device open. One connection
// exists in the process; all calls on the main thread.
//
// Source names are vendor + " " + model; devices that share that name get
// " (" + the library's device name + ")" each. Names compare ignoring case.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// 0 nothing loaded, 1 library loaded, 2 device list fetched, 3 device open.
extern int TwainState;
// The description of the open source after an acquisition (tagged record).
extern QString TwainSourceInfoText;

bool InitTwain();
bool UnloadTwain();
int OpenTwainSourceManager();
int OpenTwainSource(const QString &name);
int CloseTwainSource();
bool SetTwainState(int target);
QString TwainSourceNames();
// The source names for the capture settings; the state is as before.
QStringList TwainSourceList();
bool SelectTwainSourceByName(const QString &name);
void SetTwainShowUI(bool show);
// 0 with the picture (RGB32) in bitmap, -1 on an error, -2 when cancelled.
int AcquireTwainWithSettings(QImage &bitmap);
// The message for an acquisition that gave Code: "Misslyckades att hämta
// bild." with the reason when the scan was stopped by a check or a limit,
// else with the code.
QString TwainAcquireFailureText(int code);
QString GetTwainSourceInfo();
// The name of the selected source; empty when none is selected.
QString SelectedTwainSourceName();
// Scans started since the process began (for checks of how often a source
// was asked).
int TwainScanCount();

// What the options window shows and returns before a scan when the source's
// interface is wanted.
struct TwainScanOptions {
  QString sourceName;
  QList<double> resolutions;  // offered values; a range gives its ends
  bool resolutionIsRange = false;
  double resolution = 0;
  QStringList modes;
  QString mode;
  QStringList sources;  // empty when the device has no source option
  QString source;
  // Scan area in millimetres and its limits.
  double left = 0, top = 0, right = 0, bottom = 0;
  double maxWidth = 0, maxHeight = 0;
};
// The windows of an acquisition, installed by the forms' library.
struct TwainWindows {
  // Shows the options; true to scan with the (changed) options, false when
  // the user cancels. Without it the scan runs with the device's options.
  std::function<bool(TwainScanOptions &options)> options;
  // Shows the wait window with its cancel button; an empty text closes it.
  // Without these the installed progress reporter serves.
  std::function<void(const QString &text)> showWait;
  std::function<bool()> waitCancelled;
};
// Installs windows and returns the ones they replace.
TwainWindows SetTwainWindows(TwainWindows windows);

// Joins the frames of a scan into one RGB32 picture.
class ScanFrameJoiner {
 public:
  enum Format { Gray, Rgb, Red, Green, Blue };
  // Starts a frame; false for a format or depth that cannot be read.
  bool beginFrame(Format format, int pixelsPerLine, int bytesPerLine, int lines, int depth);
  void addBytes(const QByteArray &bytes);
  void endFrame();
  // The picture; null when no line came at all.
  QImage picture() const;

 private:
  void putLine(const uchar *line);
  Format format_ = Gray;
  int width_ = 0, bytesPerLine_ = 0, lines_ = 0, depth_ = 8;
  int row_ = 0;
  int rows_ = 0;  // rows of a frame of unknown height
  QByteArray pending_;
  QImage image_;
  bool fresh_ = true;
};
