/*
 * Both ends of a PDF rendering that takes place in a helper process. RenderPdfPageInHelper goes
 * through PdfPageRun::render, which starts the helper with the file, page and resolution as
 * arguments; in the helper, RunPdfPageHelper opens the file with PdfRenderer and writes one header
 * line followed by raw pixels. The calling end checks the header before it allocates the picture,
 * reads the pixels into it, and lets the way the helper ended decide what the result holds.
 * process_ and cancelled_, both under mutex_, are what render shares with cancel.
 */
#include "platform/pdf_page_helper.h"

#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <sys/mman.h>

#include "platform/helper_program.h"
#include "platform/pdf_renderer.h"

namespace platform {

namespace {

std::atomic<int> g_runs{0};

// The resolution lowered so that the page stays within the pixel limit.
double LimitedResolution(const QSizeF &points, double dpi) {
  const double pixels = points.width() * dpi / 72.0 * points.height() * dpi / 72.0;
  if (pixels <= double(kMaxPdfPagePixels)) return dpi;
  // Rendering rounds sizes up: keep one pixel of room on each side.
  double limited = dpi * std::sqrt(double(kMaxPdfPagePixels) / pixels);
  // The square root scales both sides alike: 7200 x 7200 points at 144 dpi would be 14400 x 14400
  // pixels, so the resolution falls to about 100 dpi. Rounding each side up can still pass the
  // limit, so it shrinks by a thousandth at a time; the floor of 1 dpi bounds the loop.
  while (limited > 1 && std::ceil(points.width() * limited / 72.0) * std::ceil(points.height() * limited / 72.0) >
                            double(kMaxPdfPagePixels))
    limited *= 0.999;
  return limited;
}

QString HelperPath() {
#ifdef MORVIK_PDFPAGE_HELPER_BUILT
  const QString built = QStringLiteral(MORVIK_PDFPAGE_HELPER_BUILT);
#else
  const QString built;
#endif
  return HelperProgramPath("MORVIK_PDFPAGE_HELPER", QStringLiteral("morvik-pdfpage"), built);
}

// "(gränsen är 30 sekunder)" and the like for the limit an end met.
QString LimitOf(const HelperProcess &process, const PdfPageHelperLimits &limits) {
  // The limits are turned into the units of the text: 30000 ms becomes 30 seconds, 2 GiB shifted
  // by 20 bits becomes 2048 MB. Ends without a limit of their own add nothing to the sentence.
  switch (process.end()) {
    case HelperEnd::TimedOut:
      if (process.cpuTimeUsedUp())
        return QStringLiteral(" (gränsen är %1 sekunders processortid)").arg(limits.CpuSeconds);
      return QStringLiteral(" (gränsen är %1 sekunder)").arg(limits.WallMilliseconds / 1000);
    case HelperEnd::OutOfMemory:
      return QStringLiteral(" (gränsen är %1 MB minne)").arg(limits.AddressSpaceBytes >> 20);
    case HelperEnd::TooMuchOutput:
      return QStringLiteral(" (gränsen är %1 miljoner bildpunkter)").arg(kMaxPdfPagePixels / 1'000'000);
    default:
      return QString();
  }
}

// A picture of hundreds of megabytes filled on huge pages where the system
// has them: a few hundred page faults instead of a hundred thousand.
void HugePagesFor(uchar *bits, qsizetype size) {
  constexpr quintptr kHuge = 2 << 20;
  // The start is rounded up and the end down to 2 MiB, so the advice stays inside the buffer: 10
  // MiB starting at address 5 MiB gives the range 6 to 14 MiB. A buffer without one whole huge
  // page gives no range. It is only a hint, so the result is ignored.
  const quintptr from = (quintptr(bits) + kHuge - 1) & ~(kHuge - 1);
  const quintptr to = (quintptr(bits) + quintptr(size)) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

PdfPageResult RenderPdfPageInHelper(const QString &fileName, int page, double dpi, const PdfPageHelperLimits &limits) {
  return PdfPageRun().render(fileName, page, dpi, limits);
}

void PdfPageRun::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The flag is kept even when a process is there to kill, and nothing resets it: a PdfPageRun
  // once cancelled also kills the helper of any later render.
  cancelled_ = true;
  if (process_) process_->kill();
}

PdfPageResult PdfPageRun::render(const QString &fileName, int page, double dpi, const PdfPageHelperLimits &limits) {
  PdfPageResult result;
  // A missing file gives the empty result without starting a process or counting a run.
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return result;
  ++g_runs;
  HelperProcess process;
  // Seventeen significant digits carry a double through text unchanged.
  const bool started =
      process.start(HelperPath(), {fileName, QString::number(page), QString::number(dpi, 'g', 17)}, limits);
  {
    // Registering the process and looking at cancelled_ happen under one lock, so a cancel either
    // came earlier and is seen here, or comes later and finds process_ set.
    std::lock_guard<std::mutex> lock(mutex_);
    if (started) process_ = &process;
    if (started && cancelled_) process.kill();
  }
  // The helper ends, or is killed, before the process object goes.
  struct Forget {
    PdfPageRun *run;
    ~Forget() {
      std::lock_guard<std::mutex> lock(run->mutex_);
      run->process_ = nullptr;
    }
  } forget{this};
  if (!started) {
    result.refusal = QStringLiteral("Sidan i PDF-filen %1 kunde inte läsas: läsningen %2.")
                         .arg(QFileInfo(fileName).fileName(), HelperEndText(HelperEnd::NotStarted));
    return result;
  }
  process.closeInput();
  QByteArray head;
  char c = 0;
  while (head.size() < 64 && process.read(&c, 1) && c != '\n') head.append(c);
  // A header such as "12 2480 3508" means 12 pages and a picture of 2480 x 3508. "12 0 0" carries
  // the count alone; the picture stays null but the answer is still valid.
  const QList<QByteArray> fields = head.split(' ');
  const int count = fields.value(0).toInt();
  const int width = fields.value(1).toInt();
  const int height = fields.value(2).toInt();
  QImage image;
  // The size comes from the other process, so it is checked in 64 bits before any memory is
  // allocated.
  if (fields.size() == 3 && width > 0 && height > 0 && qint64(width) * height <= kMaxPdfPagePixels) {
    // Read straight into the picture: its rows lie one after the other as
    // the helper writes them.
    image = QImage(width, height, QImage::Format_RGB32);
    bool whole = !image.isNull();
    // Must come before the read: the advice matters when the pages are first touched.
    if (whole) HugePagesFor(image.bits(), image.sizeInBytes());
    if (whole && image.bytesPerLine() == qsizetype(width) * 4)
      whole = process.read(image.bits(), image.sizeInBytes());
    else
      for (int y = 0; whole && y < height; ++y) whole = process.read(image.scanLine(y), qint64(width) * 4);
    // A picture cut short is dropped whole, not shown half filled.
    if (!whole) image = QImage();
  }
  // Asked only after the reading is over, since the end decides whether what was read counts.
  const HelperEnd end = process.finish();
  // A helper that exits with another code leaves the result as it began: no pages, no picture and
  // no refusal.
  if (end == HelperEnd::Exited && process.exitCode() == 0 && fields.size() == 3) {
    result.pageCount = qMax(0, count);
    result.image = image;
  } else if (end == HelperEnd::Killed) {
    result.cancelled = true;
  } else if (end != HelperEnd::Exited) {
    result.refusal = QStringLiteral("Sidan i PDF-filen %1 kunde inte läsas: läsningen %2%3.")
                         .arg(QFileInfo(fileName).fileName(), HelperEndText(end), LimitOf(process, limits));
  }
  return result;
}

int PdfPageHelperRuns() { return g_runs; }

int RunPdfPageHelper(int argc, char **argv, FILE *out, FILE *err) {
  PrepareHelperSide();
  if (argc != 4) {
    std::fprintf(err, "usage: morvik-pdfpage <file> <page> <dpi>\n");
    return 2;
  }
  PdfRenderer renderer;
  // A file that can't be opened counts as 0 pages and is answered with "0 0 0" and exit code 0;
  // code 1 is kept for output that failed.
  const int count = renderer.open(QString::fromLocal8Bit(argv[1])) ? renderer.pageCount() : 0;
  const int page = QByteArray(argv[2]).toInt();
  QImage image;
  if (page >= 1 && page <= count) {
    const double dpi = LimitedResolution(renderer.pageSize(page - 1), QByteArray(argv[3]).toDouble());
    image = renderer.renderPage(page - 1, dpi).convertToFormat(QImage::Format_RGB32);
  }
  const QByteArray head = QByteArray::number(count) + ' ' + QByteArray::number(image.width()) + ' ' +
                          QByteArray::number(image.height()) + '\n';
  bool written = std::fwrite(head.constData(), 1, size_t(head.size()), out) == size_t(head.size());
  // The rows lie one after the other (RGB32 rows need no padding): one
  // write hands the whole picture over.
  const size_t bytes = size_t(image.sizeInBytes());
  written = written && (bytes == 0 || std::fwrite(image.constBits(), 1, bytes, out) == bytes);
  // Flushed here so that a failure to write buffered bytes still reaches the exit code.
  return written && std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace platform
