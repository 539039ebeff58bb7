#include "layout_engine/jobs/page_painting.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

#include "common/text/rounding.h"
#include "common/ui/status_windows.h"
#include "layout_engine/images/effect_keys.h"
#include "layout_engine/jobs/card_batch.h"
#include "layout_engine/painters/object_dispatch.h"
#include "layout_engine/painters/print_log.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

const char kPrintLogLabel[] = "PrintOut.bmCanvas.preprint";

QRectF g_copyBox;
QPoint g_copyOrigin;

// The card copy: the card, its offset and 10 mm more on each axis, at the
// canvas's resolution; for a label, its box and 10 mm more, placed at the
// box's corner (g_copyOrigin). A null image when the size cannot be
// allocated.
QImage MakeCardCopy(double widMm, double heiMm, MmOffset offset) {
  const LayoutEngine &engine = Engine();
  double width = RoundHalfEven((widMm + offset.Left + 10) * engine.PixelsPerMmX);
  double height = RoundHalfEven((heiMm + offset.Top + 10) * engine.PixelsPerMmY);
  g_copyOrigin = QPoint();
  if (g_copyBox.width() > 0 && g_copyBox.height() > 0) {
    width = RoundHalfEven((g_copyBox.width() + 10) * engine.PixelsPerMmX);
    height = RoundHalfEven((g_copyBox.height() + 10) * engine.PixelsPerMmY);
    g_copyOrigin = QPoint(int(RoundHalfEven(g_copyBox.left() * engine.PixelsPerMmX)),
                          int(RoundHalfEven(g_copyBox.top() * engine.PixelsPerMmY)));
  }
  // Anything beyond a 32k-pixel side is no card any device could print.
  const double kMaxSide = 32767;
  if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide)) return QImage();
  QImage copy(int(width), int(height), QImage::Format_RGB32);
  if (copy.isNull()) return copy;
  copy.setDotsPerMeterX(int(RoundHalfEven(engine.PixelsPerMmX * 1000)));
  copy.setDotsPerMeterY(int(RoundHalfEven(engine.PixelsPerMmY * 1000)));
  copy.fill(Qt::white);
  return copy;
}

// The card copy is made only when something reads it: the print log keeps
// it, image objects with effects (transparency, opacity, image effects)
// blend over the picture beneath them from it, and barcodes on a printer
// that needs raster output take theirs. Other pages are painted once,
// straight onto the canvas: a plain photo or logo draws the same without it.
bool NeedsCardCopy(const QStringList &job, PrintAtMode mode) {
  const LayoutEngine &engine = Engine();
  if (engine.CurrentPrintMode == PrintAtMode::Printer && !PrintLogFolder().isEmpty()) return true;
  bool barcodes = false;
  for (const QString &line : job) {
    const QString typ = GetLayValue(QStringLiteral("typ"), line);
    if ((typ == QLatin1String("fim") || typ == QLatin1String("pho")) &&
        HasImageEffectKeys(LayoutLineToTaggedRecord(line)))
      return true;
    barcodes = barcodes || typ == QLatin1String("bam");
  }
  return barcodes && CheckIfPrinter(mode) && CheckRaster(engine.PrintCanvas);
}

// A card of a batch steps no window: the batch counts cards in its own.
void StepJobProgress() {
  if (InCardBatch()) return;
  const TdlgProgress *window = ProgressDlg();
  if (window && window->isVisible()) StepProgress();
}

}  // namespace

void SetCardCopyBox(const QRectF &mm) { g_copyBox = mm; }

QPoint CardCopyOrigin() { return g_copyOrigin; }

void SetCanvasResolution(const QPaintDevice &device) {
  LayoutEngine &engine = Engine();
  if (device.devType() == QInternal::Image) {
    const auto &image = static_cast<const QImage &>(device);
    engine.PixelsPerMmX = image.dotsPerMeterX() / 1000.0;
    engine.PixelsPerMmY = image.dotsPerMeterY() / 1000.0;
    engine.LogPixelsY = image.dotsPerMeterY() * 0.0254;
  } else {
    engine.PixelsPerMmX = device.logicalDpiX() / 25.4;
    engine.PixelsPerMmY = device.logicalDpiY() / 25.4;
    engine.LogPixelsY = device.logicalDpiY();
  }
}

bool PrintOut(const QStringList &lines, PrintAtMode mode, PageRotation angle, MmOffset offset) {
  if (lines.isEmpty()) return false;
  installFontSubstitutions();
  const QStringList job = lines;  // the list may change while messages are pumped
  LayoutEngine &engine = Engine();
  WriteEngineLog(QStringLiteral("PrintOut - Start"));
  const MmSize card{GetLayFloat(QStringLiteral("wid"), job.first()),
                    GetLayFloat(QStringLiteral("hei"), job.first())};
  engine.pumpMessages();
  engine.pumpMessages();

  const bool wanted = NeedsCardCopy(job, mode);
  if (wanted && engine.CardCopyBitmap.isNull()) engine.CardCopyBitmap = MakeCardCopy(card.Width, card.Height, offset);
  if (wanted && engine.CardCopyBitmap.isNull())
    WriteEngineLog(QStringLiteral("PrintOut: no card copy of %s x %s mm"), {card.Width, card.Height});
  // The copy lives for this call only, also when a painter throws.
  struct FreeCopy {
    LayoutEngine &engine;
    ~FreeCopy() {
      engine.DrawingCardCopy = false;
      engine.CardCopyBitmap = QImage();
      g_copyOrigin = QPoint();
    }
  } freeCopy{engine};
  {
    QPainter copy;
    if (!engine.CardCopyBitmap.isNull()) {
      copy.begin(&engine.CardCopyBitmap);
      copy.setBrush(Qt::NoBrush);
      copy.translate(-g_copyOrigin);
    }
    for (int i = 0; i < job.size(); ++i) {
      StepJobProgress();
      if (engine.PrintCanvas) PrintOutRow(i, job, mode, offset, card, angle, *engine.PrintCanvas);
      if (copy.isActive()) {
        engine.DrawingCardCopy = true;
        PrintOutRow(i, job, mode, offset, card, angle, copy);
        engine.DrawingCardCopy = false;
      }
      engine.pumpMessages();
    }
  }
  if (!engine.CardCopyBitmap.isNull()) SavePrintLogCopy(engine.CardCopyBitmap, QLatin1String(kPrintLogLabel));
  engine.pumpMessages();
  engine.pumpMessages();
  WriteEngineLog(QStringLiteral("PrintOut - 12"));
  return true;
}

bool CheckRaster(const QPainter *canvas) {
  const LayoutEngine &engine = Engine();
  if (!canvas) canvas = engine.PrintCanvas;
  if (canvas && canvas == engine.PrintCanvas && engine.PrintCanvasCaps) return CheckRasterDC(*engine.PrintCanvasCaps);
  return canvas && canvas->device() && CheckRasterDC(*canvas->device());
}

DeviceCaps DeviceCapsOf(const QPaintDevice &device) {
  DeviceCaps caps;
  caps.BitsPerPixel = device.depth();
  caps.NumColors = device.colorCount();
  caps.DpiX = device.logicalDpiX();
  caps.DpiY = device.logicalDpiY();
  caps.HorzRes = device.width();
  caps.VertRes = device.height();
  if (device.devType() == QInternal::Printer) {
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(&device)) {
      const QRect full = paged->pageLayout().fullRectPixels(caps.DpiX);
      const QRect paint = paged->pageLayout().paintRectPixels(caps.DpiX);
      caps.PhysicalWidth = full.width();
      caps.PhysicalHeight = full.height();
      caps.PhysicalOffsetX = paint.left();
      caps.PhysicalOffsetY = paint.top();
    }
  }
  return caps;
}

bool CheckRasterDC(const QPaintDevice &device) { return CheckRasterDC(DeviceCapsOf(device)); }

bool CheckRasterDC(const DeviceCaps &caps) {
  if (caps.BitsPerPixel == 1) return true;
  if (caps.DpiX == 600 && caps.DpiY == 600) return true;
  if (caps.DpiX == 96 && caps.DpiY == 96 && caps.PhysicalWidth > 0 && caps.PhysicalHeight > 0) return true;
  const QString printer = Engine().SelectedPrinterName.toLower();
  if (printer.contains(QLatin1String("acrobat pdf"))) return true;
  if (printer.right(3) == QLatin1String("pdf")) return true;
  if (printer.contains(QStringLiteral("Rimage EVEREST II").toLower())) return true;
  return caps.NumColors == 16777216 && caps.BitsPerPixel == 24;
}
