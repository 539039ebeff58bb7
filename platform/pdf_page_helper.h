// PDF pages rendered in the helper program morvik-pdfpage, beside the
// program, under the limits every helper runs with (helper_process.h): a
// damaged or hostile PDF (a page whose content inflates to a gigabyte) ends
// the helper, never holds or fills the program.
#pragma once

#include <QImage>
#include <QString>
#include <cstdio>
#include <mutex>

#include "platform/helper_process.h"

namespace platform {

// The largest picture of a page; a page that would be larger is rendered at
// the highest resolution that keeps below it.
constexpr qint64 kMaxPdfPagePixels = 100'000'000;

struct PdfPageHelperLimits : HelperLimits {
  PdfPageHelperLimits() {
    CpuSeconds = 15;
    AddressSpaceBytes = 2LL << 30;
    OutputBytes = kMaxPdfPagePixels * 4 + 4096;
    WallMilliseconds = 30000;
    LargePages = true;
  }
};

struct PdfPageResult {
  // The document's pages; 0 for a file that is missing, damaged, locked or
  // has no pages.
  int pageCount = 0;
  // The page asked for (RGB32); null when none was asked for or it could not
  // be rendered.
  QImage image;
  // Why the helper was stopped (a limit passed), in Swedish with the limit
  // it met: its CPU time, the wall clock, its memory or the picture's
  // pixels; empty otherwise.
  QString refusal;
  // Stopped by PdfPageRun::cancel.
  bool cancelled = false;
};

// The page (from 1; 0: only the count) of the file at dpi, lowered so the
// picture stays within kMaxPdfPagePixels.
PdfPageResult RenderPdfPageInHelper(const QString &fileName, int page, double dpi,
                                    const PdfPageHelperLimits &limits = PdfPageHelperLimits());

// One RenderPdfPageInHelper that another thread may stop: render runs on
// one thread, cancel (from any thread, before or during the run) kills the
// helper at once and render then gives a result marked cancelled.
class PdfPageRun {
 public:
  PdfPageResult render(const QString &fileName, int page, double dpi,
                       const PdfPageHelperLimits &limits = PdfPageHelperLimits());
  void cancel();

 private:
  std::mutex mutex_;
  HelperProcess *process_ = nullptr;
  bool cancelled_ = false;
};
// Helper runs since the start of the process.
int PdfPageHelperRuns();

// The helper's side: "morvik-pdfpage <file> <page> <dpi>" writes the line
// "pages width height" and the page's RGB32 rows to out, or the reason to err.
int RunPdfPageHelper(int argc, char **argv, FILE *out, FILE *err);

}  // namespace platform
