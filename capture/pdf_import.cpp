#include "capture/pdf_import.h"

#include "common/text/tagged_records.h"

namespace {

struct PdfState {
  bool checked = false;
  bool loaded = false;
  QString last;
  QString refusal;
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
  if (s.loaded) return false;
  s.last.clear();
  s.loaded = true;
  return true;
}

void UnloadPdfPlugin() {
  PdfState &s = State();
  s.last.clear();
  s.loaded = false;
}

QString LastPdfParams() { return State().last; }

QString LastPdfRefusal() { return State().refusal; }

bool RenderPdfPage(QImage &Bitmap, QString &Params) {
  PdfState &s = State();
  s.refusal.clear();
  if (!s.checked && !InitPdfPlugin(QString())) return false;
  if (!s.loaded && !LoadPdfPlugin()) return false;
  const qint64 requested = GetTagInt(QStringLiteral("Page"), Params, -1);
  const QString file = GetTagValue(QStringLiteral("Fil"), Params);
  const qint64 page = requested == -1 ? 1 : requested;
  qint64 count = -1;
  if (!file.isEmpty() && file == GetTagValue(QStringLiteral("Fil"), s.last))
    count = GetTagInt(QStringLiteral("PageCount"), s.last, -1);
  // A page beyond a count already known needs no run of the helper.
  const bool render = count < 0 || (page >= 1 && page <= count);
  platform::PdfPageResult result;
  if (render) {
    result = platform::RenderPdfPageInHelper(file, page >= 1 ? int(page) : 0, Resolution(Params));
    s.refusal = result.refusal;
    if (result.refusal.isEmpty()) count = result.pageCount;
  }
  Params = SetTagInt(QStringLiteral("PageCount"), Params, qMax<qint64>(count, 0));
  s.last = Params;
  if (count < 1 || page < 1 || page > count || result.image.isNull()) return false;
  Bitmap = result.image;
  return true;
}
