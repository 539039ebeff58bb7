// The engine-wide drawing state (the print context): the loaded layouts and
// their keys, the zoom, the logo cache and the print variables. It outlives
// a print job. Main thread only; reached through Engine().
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Picture;

// The mode of a print job, which the object painters test.
enum class PrintAtMode : int {
  Preview = 1,                 // preview picture
  Printer = 2,                 // printer
  LayoutPicture = 4,           // layout picture, texts shown as written
  LayoutPictureAsPrinted = 5,  // layout picture drawn as it would print
  PdfPage = 6,                 // PDF page
};

// Images of the layouts loaded for the current job: one index line per image
// (name, TAB, offset, TAB, size) and one store holding them back to back.
struct LogoCacheData {
  QStringList Index;
  QByteArray Store;
};

// Which file each of the three line lists was read from: file name followed
// by its file time as text. Empty means "read again".
struct LoadedLayoutKeys {
  QString Front;
  QString Back;
  QString Template;
};

// The largest card height and width, in device pixels, painted since the
// job began.
struct DrawnExtentPx {
  int Height = 0;
  int Width = 0;
};

class QPainter;
class PrintTarget;

// What a device reports of itself, in device pixels: the record the raster
// test and the printer information read.
struct DeviceCaps {
  int BitsPerPixel = 0;
  qint64 NumColors = 0;
  int DpiX = 0;
  int DpiY = 0;
  int PhysicalWidth = 0;    // the whole sheet
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;  // where the printable area starts on the sheet
  int PhysicalOffsetY = 0;
  int HorzRes = 0;          // the printable area
  int VertRes = 0;
};

class LayoutEngine {
 public:
  // The canvas being drawn on and its resolution (see SetCanvasResolution).
  QPainter *PrintCanvas = nullptr;
  double PixelsPerMmX = 0;
  double PixelsPerMmY = 0;
  double LogPixelsY = 0;
  DrawnExtentPx DrawnExtent;
  // The readable second copy of the page that PrintOut paints; null outside
  // a PrintOut call (or when it could not be made).
  QImage CardCopyBitmap;
  // True exactly while a painter paints onto CardCopyBitmap.
  bool DrawingCardCopy = false;
  // Set while a job or a layout picture draws.
  bool PrintBusy = false;
  // The printer the job prints on; empty until a printer is chosen.
  QString SelectedPrinterName;
  // The installed name of the selected printer; empty selects the default.
  QString PrinterInUse;
  // For the next card job (PrintAt), set by its caller and cleared when the
  // job ends: the name the "PDF-fil" printer offers for its file (a card's
  // permit number, a document's template name), and whether the job prints
  // a card whose page takes the card's own size.
  QString PdfFileDefaultName;
  bool CardPageJob = false;
  // While set, RefreshPrinterDevMode keeps the printer's job options.
  bool KeepPrinterDevMode = false;
  // Where printer jobs go; a print-system target is made on first use.
  std::shared_ptr<PrintTarget> Target;
  // The device record of PrintCanvas while it is a target's page.
  std::optional<DeviceCaps> PrintCanvasCaps;
  // How long a job waits for a running one to end.
  int BusyWaitTimeoutMs = 5000;
  // The preview offers Print; the preview was left with Print.
  bool ShowPreviewPrintButton = false;
  bool PreviewPrintRequested = false;
  // Message pumping between objects: counted, and switched off with
  // PumpEnabled so a test can keep the event loop out.
  bool PumpEnabled = true;
  int PumpCount = 0;
  void pumpMessages();

  // Percentage applied to the zoomed keys of a layout line (100 = natural).
  double LayoutZoom = 100;
  // Mode of the running (or last) job; 0 before any job.
  PrintAtMode CurrentPrintMode{};

  QStringList LayoutLines;
  QStringList BackLayoutLines;
  QStringList TemplateLayoutLines;
  LoadedLayoutKeys LoadedLayoutKey;
  QString CurrentLayoutName;

  LogoCacheData LogoCache;
  // Receives an image when GetEmbeddedLogo's caller gives no target.
  QByteArray LastLogoStream;

  // Lines of name, TAB, value. Absent until the first writer creates them;
  // an absent list and an empty one differ in lookups (see LookupListValue).
  std::optional<QStringList> PrintVariableList;
  std::optional<QStringList> FixedTextList;
  // The print variables that hold the card's own register values (as typed
  // by a caseworker); an image path built from one of them may not leave
  // its folder. The program's own variables (the issuer's logo path) are
  // not among them.
  QStringList CardValueNames;

  // The holder's photo and signature for the next print; absent until
  // CreatePrintImages.
  std::shared_ptr<Picture> PrintPhotoImage;
  std::shared_ptr<Picture> PrintSignatureImage;

  // List objects: the report runner's column inputs, one TAB field per
  // column (captions, widths in quarter millimetres, alignments), and the
  // list object's line that the list job found in LayoutLines.
  QString ListColumnCaptions;
  QString ListColumnWidths;
  QString ListColumnAligns;
  QString ListObjectLine;

  // The PDF output's settings (a tagged record: Filename, NameFormat,
  // Author, Creator, Title, Resolution); kept for the program's lifetime.
  QString PdfSettings;
  // The list job between its calls (see jobs/list_job.h).
  std::shared_ptr<struct ListJobState> ListJob;

  // The on-screen view's zoom in percent (0 counts as 100) and its centring
  // offsets in quarter millimetres; set by the view.
  int ViewZoomPercent = 0;
  double ViewOffsetLeft = 0;
  double ViewOffsetTop = 0;

  // Puts every member back to its start value.
  void resetForTests();
};

// The one engine state. Asserts that it is used on the main thread.
LayoutEngine &Engine();

// The name other parts of the program use for the engine zoom.
inline double &EngineZoom() { return Engine().LayoutZoom; }
