#include "capture/pdf_import.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "common/messages/progress_reporter.h"
#include "common/text/format_text.h"
#include "common/text/tagged_records.h"

namespace {

// A document's page count as a read that succeeded gave it, with what
// tells the file: its name, size and time of change. A read that failed
// leaves nothing, so the next call reads the file again (a scanner's file
// chosen while it was still being written).
struct KnownCount {
  QString file;
  qint64 size = -1;
  QDateTime changed;
  int count = 0;
};

struct PdfState {
  bool checked = false;
  bool loaded = false;
  QString last;
  QString refusal;
  bool cancelled = false;
  KnownCount known;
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

// The progress window comes only when a read takes longer than this.
constexpr int kProgressAfterMs = 300;

// One read of the helper on a thread of its own: the window's thread keeps
// answering meanwhile (without taking the user's input until the progress
// window, modal for the program, is there), and the progress window's
// "Avbryt" kills the helper at once.
platform::PdfPageResult ReadPage(const QString &file, int page, double dpi) {
  QCoreApplication *application = QCoreApplication::instance();
  if (!application || QThread::currentThread() != application->thread())
    return platform::RenderPdfPageInHelper(file, page, dpi);
  struct Job {
    platform::PdfPageRun run;
    platform::PdfPageResult result;
    std::atomic<bool> done{false};
  };
  const auto job = std::make_shared<Job>();
  std::thread([job, file, page, dpi] {
    job->result = job->run.render(file, page, dpi);
    job->done = true;
  }).detach();

  QEventLoop loop;
  QTimer poll;
  poll.setInterval(20);
  QElapsedTimer since;
  since.start();
  bool showing = false;
  bool cancelled = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (job->done) {
      loop.quit();
    } else if (!showing && since.elapsed() >= kProgressAfterMs) {
      loop.quit();
    } else if (showing && !cancelled && Progress().CancelRequested()) {
      cancelled = true;
      job->run.cancel();
    }
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!job->done) {
    showing = true;
    Progress().BeginCancellableSteps(
        FormatText(QStringLiteral("Läser sidan ur PDF-filen %s..."), {QFileInfo(file).fileName()}), 0,
        QStringLiteral("Avbryt"));
    loop.exec();
    Progress().EndSteps();
  }
  // A loop ended from outside (the program ends) takes the helper with it.
  if (!job->done) job->run.cancel();
  while (!job->done) QThread::msleep(5);
  return job->result;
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
  s.known = KnownCount();
  s.loaded = false;
}

QString LastPdfParams() { return State().last; }

QString LastPdfRefusal() { return State().refusal; }

bool LastPdfReadCancelled() { return State().cancelled; }

bool RenderPdfPage(QImage &Bitmap, QString &Params) {
  PdfState &s = State();
  s.refusal.clear();
  s.cancelled = false;
  if (!s.checked && !InitPdfPlugin(QString())) return false;
  if (!s.loaded && !LoadPdfPlugin()) return false;
  const qint64 requested = GetTagInt(QStringLiteral("Page"), Params, -1);
  const QString file = GetTagValue(QStringLiteral("Fil"), Params);
  const qint64 page = requested == -1 ? 1 : requested;
  const QFileInfo info(file);
  const qint64 size = info.size();
  const QDateTime changed = info.lastModified();
  qint64 count = -1;
  if (!file.isEmpty() && file == s.known.file && size == s.known.size && changed == s.known.changed)
    count = s.known.count;
  // A page beyond a count already known needs no run of the helper.
  const bool render = count < 0 || (page >= 1 && page <= count);
  platform::PdfPageResult result;
  if (render) {
    result = ReadPage(file, page >= 1 ? int(page) : 0, Resolution(Params));
    s.refusal = result.refusal;
    s.cancelled = result.cancelled;
    if (result.refusal.isEmpty() && !result.cancelled) count = result.pageCount;
    if (result.pageCount >= 1 && result.refusal.isEmpty() && !result.cancelled)
      s.known = KnownCount{file, size, changed, result.pageCount};
  }
  Params = SetTagInt(QStringLiteral("PageCount"), Params, qMax<qint64>(count, 0));
  s.last = Params;
  if (count < 1 || page < 1 || page > count || result.image.isNull()) return false;
  Bitmap = result.image;
  return true;
}
