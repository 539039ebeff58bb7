/*
 * Keeps at most one poppler document open and answers questions about it. open replaces the
 * document, and the other methods give empty answers while there is none or while it is locked, so
 * callers need not check first. Pages are fetched from poppler anew for each call, by an index
 * from 0.
 */
#include "platform/pdf_renderer.h"

#include <poppler-qt6.h>

#include <atomic>

namespace {
std::atomic<int> openings{0};
}

struct PdfRenderer::Document {
  std::unique_ptr<Poppler::Document> doc;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Document to
// delete it.
PdfRenderer::PdfRenderer() = default;
PdfRenderer::~PdfRenderer() = default;

bool PdfRenderer::open(const QString &fileName) {
  // Closing first means a failed open leaves nothing open, not the former file.
  close();
  ++openings;
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(fileName);
  if (!doc) return false;
  doc->setRenderHint(Poppler::Document::Antialiasing, true);
  doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
  document_ = std::make_unique<Document>();
  document_->doc = std::move(doc);
  fileName_ = fileName;
  return true;
}

void PdfRenderer::close() {
  document_.reset();
  fileName_.clear();
}

bool PdfRenderer::isOpen() const { return document_ != nullptr; }

bool PdfRenderer::isLocked() const { return document_ && document_->doc->isLocked(); }

int PdfRenderer::pageCount() const {
  if (!document_ || document_->doc->isLocked()) return 0;
  return std::max(0, document_->doc->numPages());
}

QSizeF PdfRenderer::pageSize(int index) const {
  if (index < 0 || index >= pageCount()) return {};
  std::unique_ptr<Poppler::Page> page = document_->doc->page(index);
  return page ? page->pageSizeF() : QSizeF();
}

QImage PdfRenderer::renderPage(int index, double dpi) const {
  // Written as !(dpi > 0) so that NaN is refused too.
  if (index < 0 || index >= pageCount() || !(dpi > 0)) return {};
  std::unique_ptr<Poppler::Page> page = document_->doc->page(index);
  if (!page) return {};
  const QImage image = page->renderToImage(dpi, dpi);
  return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QString PdfRenderer::info(const QString &key) const {
  return document_ && !document_->doc->isLocked() ? document_->doc->info(key) : QString();
}

int PdfRenderer::openCount() { return openings; }
