#include "layout_engine/jobs/layout_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

LayoutPictureFit lastFit;

int Round(double value) { return int(RoundHalfEven(value)); }

// Loads the header's tbl + ".dat" beside the layout into PrintVariableList.
void LoadLayoutData(const QString &layoutFile, const QString &header) {
  const QString table = GetLayValue(QStringLiteral("tbl"), header);
  if (table.isEmpty()) return;
  const QString dataFile = ResolvePathNoCase(QFileInfo(layoutFile).absolutePath() + QLatin1Char('/') + table +
                                             QStringLiteral(".dat"));
  QFile file(dataFile);
  if (!file.open(QIODevice::ReadOnly)) return;
  Engine().PrintVariableList = LayoutTextLines(file.readAll());
}

// Sets the picture's drawing state on canvas; false (after the message) when
// the file is missing.
bool Begin(const QString &layoutFile, QPainter &canvas) {
  LayoutEngine &engine = Engine();
  if (!QFileInfo::exists(layoutFile)) {
    MsgBox(QStringLiteral("Failed to open ") + layoutFile, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  engine.PrintBusy = true;
  engine.PrintCanvas = &canvas;
  SetCanvasResolution(*canvas.device());
  engine.LayoutZoom = 100;
  engine.DrawnExtent = {};
  engine.LayoutLines.clear();
  engine.LogoCache = {};
  return true;
}

void Finish() {
  LayoutEngine &engine = Engine();
  engine.PrintBusy = false;
  engine.PrintCanvas = nullptr;
  engine.CurrentLayoutName.clear();
  engine.LoadedLayoutKey.Front.clear();
}

// The header of the loaded lines, or empty after the message that says why
// there is none. Sizes of 0 or less cannot be fitted.
QString CheckedHeader(const QString &first) {
  if (Engine().LayoutLines.isEmpty()) {
    MsgBox(QStringLiteral("fel på lay"), MB_OK);
    return QString();
  }
  const QString &header = first;
  if (GetLayValue(QStringLiteral("typ"), header) != QLatin1String("csz") ||
      !(GetLayFloat(QStringLiteral("wid"), header) > 0) || !(GetLayFloat(QStringLiteral("hei"), header) > 0)) {
    MsgBox(QStringLiteral("fel på csz ") + Engine().LayoutLines.first(), MB_OK);
    return QString();
  }
  return header;
}

// Fits w × h (target units) into r × b: portrait to the height, else to the
// width; the offsets are in quarter millimetres turned to mm.
void Fit(double w, double h, double r, double b) {
  lastFit = {};
  if (w / h < 1) {
    Engine().LayoutZoom = Round(b / h * 100);
    lastFit.LeftMm = (r - w * b / h) / 2 / 4;
  } else {
    Engine().LayoutZoom = Round(r / w * 100);
    lastFit.TopMm = (b - h * r / w) / 2 / 4;
  }
}

// Runs body; the picture's state is cleared whatever happens, and a layout
// that cannot be read is reported through the message hook.
template <typename Body>
void Guarded(Body body) {
  if (Engine().PrintBusy) {
    WriteEngineLog(QStringLiteral("Layout picture skipped: a print job is running"));
    return;
  }
  try {
    body();
  } catch (const AppError &error) {
    Finish();
    MsgBox(error.message(), MB_OK | MB_ICONERROR);
    return;
  }
  Finish();
}

}  // namespace

int MmToQuarterMm(double mm) { return Round(mm * 4); }

const LayoutPictureFit &LastLayoutPictureFit() { return lastFit; }

void PrintLayoutFile(const QString &layoutFile, QPainter &canvas, int mode) {
  Guarded([&] {
    LayoutEngine &engine = Engine();
    engine.CurrentPrintMode = PrintAtMode::LayoutPictureAsPrinted;
    if (!Begin(layoutFile, canvas)) return;
    OpenLayoutFile(layoutFile, engine.LayoutLines);
    const QString header = CheckedHeader(engine.LayoutLines.value(0));
    if (header.isEmpty()) return;
    const double w = Round(GetLayFloat(QStringLiteral("wid"), header) * engine.PixelsPerMmX);
    const double h = Round(GetLayFloat(QStringLiteral("hei"), header) * engine.PixelsPerMmY);
    const QRect target = canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect()
                                              : QRect(0, 0, canvas.device()->width(), canvas.device()->height());
    Fit(w, h, target.x() + target.width(), target.y() + target.height());
    LoadLayoutData(layoutFile, header);
    PrintOut(engine.LayoutLines, mode == -1 ? PrintAtMode::Printer : PrintAtMode(mode), PageRotation(0),
             MmOffset{lastFit.TopMm, lastFit.LeftMm});
  });
}

void RenderLayoutToBitmap(const QString &layoutFile, QImage &bitmap) {
  Guarded([&] {
    LayoutEngine &engine = Engine();
    QPainter canvas(&bitmap);
    // A design picture is never a print: no print-log copy, texts as written.
    const PrintAtMode savedMode = engine.CurrentPrintMode;
    engine.CurrentPrintMode = PrintAtMode::LayoutPicture;
    struct RestoreMode {
      PrintAtMode mode;
      ~RestoreMode() { Engine().CurrentPrintMode = mode; }
    } restoreMode{savedMode};
    if (!Begin(layoutFile, canvas)) return;
    engine.PrintVariableList.emplace();
    engine.FixedTextList.emplace();
    OpenLayoutFile(layoutFile, engine.LayoutLines);
    QString first = engine.LayoutLines.value(0);
    const qsizetype mark = first.indexOf(QChar(0xFE));
    if (mark >= 0) first = first.mid(mark + 1);
    const QString header = CheckedHeader(first);
    if (header.isEmpty()) return;
    Fit(MmToQuarterMm(GetLayFloat(QStringLiteral("wid"), header)),
        MmToQuarterMm(GetLayFloat(QStringLiteral("hei"), header)), bitmap.width(), bitmap.height());
    LoadLayoutData(layoutFile, header);
    PrintOut(engine.LayoutLines, PrintAtMode::LayoutPicture, PageRotation(0),
             MmOffset{lastFit.TopMm, lastFit.LeftMm});
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setPen(QPen(Qt::black, 0, Qt::SolidLine));
    canvas.setBrush(Qt::NoBrush);
    const int left = Round(lastFit.LeftMm * 4);
    const int top = Round(lastFit.TopMm * 4);
    gdiRect(canvas, left, top, left + engine.DrawnExtent.Width - 1, top + engine.DrawnExtent.Height - 1);
  });
}
