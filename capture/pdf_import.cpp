#include "capture/pdf_import.h"

#include <cmath>
#include <memory>

#include "common/text/tagged_records.h"
#include "platform/pdf_renderer.h"

namespace {

struct PdfState {
  bool checked = false;
  std::unique_ptr<PdfRenderer> renderer;
  QString last;
};

PdfState &State() {
  static PdfState state;
  return state;
}

double Resolution(const QString &params) {
  bool ok = false;
  const double dpi = GetTagValue(QStringLiteral("Resolution"), params).trimmed().toDouble(&ok);
  return ok && dpi > 0 ? dpi : 300.0;
}

// The resolution lowered so that the page stays within the pixel limit.
double LimitedResolution(const QSizeF &points, double dpi) {
  const double pixels = points.width() * dpi / 72.0 * points.height() * dpi / 72.0;
  if (pixels <= double(kMaxPdfPagePixels)) return dpi;
  // Rendering rounds sizes up: keep one pixel of room on each side.
  double limited = dpi * std::sqrt(double(kMaxPdfPagePixels) / pixels);
  while (limited > 1 && std::ceil(points.width() * limited / 72.0) * std::ceil(points.height() * limited / 72.0) >
                            double(kMaxPdfPagePixels))
    limited *= 0.999;
  return limited;
}

}  // namespace

bool InitPdfPlugin(const QString &Folder) {
  Q_UNUSED(Folder);
  PdfState &s = State();
  s.last.clear();
  s.checked = true;
  return true;
}

bool PdfPluginChecked() { return State().checked; }

bool LoadPdfPlugin() {
  PdfState &s = State();
  if (s.renderer) return false;
  s.last.clear();
  s.renderer = std::make_unique<PdfRenderer>();
  return true;
}

void UnloadPdfPlugin() {
  PdfState &s = State();
  s.last.clear();
  s.renderer.reset();
}

QString LastPdfParams() { return State().last; }

bool RenderPdfPage(QImage &Bitmap, QString &Params) {
  PdfState &s = State();
  if (!s.checked && !InitPdfPlugin(QString())) return false;
  if (!s.renderer && !LoadPdfPlugin()) return false;
  PdfRenderer &renderer = *s.renderer;
  const qint64 requested = GetTagInt(QStringLiteral("Page"), Params, -1);
  const QString file = GetTagValue(QStringLiteral("Fil"), Params);
  qint64 count = -1;
  if (file == GetTagValue(QStringLiteral("Fil"), s.last) && renderer.isOpen() && renderer.fileName() == file)
    count = GetTagInt(QStringLiteral("PageCount"), s.last, -1);
  if (count >= 0) {
    Params = SetTagInt(QStringLiteral("PageCount"), Params, count);
  } else {
    count = !file.isEmpty() && renderer.open(file) ? renderer.pageCount() : 0;
    Params = SetTagInt(QStringLiteral("PageCount"), Params, count);
  }
  s.last = Params;
  if (count < 1) return false;
  const qint64 page = requested == -1 ? 1 : requested;
  if (page < 1 || page > count) return false;
  const int index = int(page - 1);
  const double dpi = LimitedResolution(renderer.pageSize(index), Resolution(Params));
  QImage image = renderer.renderPage(index, dpi);
  s.last = Params;
  if (image.isNull()) return false;
  Bitmap = image.convertToFormat(QImage::Format_RGB32);
  return true;
}
