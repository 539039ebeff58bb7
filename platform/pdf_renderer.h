// Rendering PDF pages into pictures (poppler). Nothing else includes
// poppler's headers.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class PdfRenderer {
 public:
  PdfRenderer();
  ~PdfRenderer();
  PdfRenderer(const PdfRenderer &) = delete;
  PdfRenderer &operator=(const PdfRenderer &) = delete;

  // Opens the file, closing the one open before. False when it is missing or
  // no readable PDF; a document locked by a password opens, but isLocked().
  bool open(const QString &fileName);
  void close();
  bool isOpen() const;
  QString fileName() const { return fileName_; }
  bool isLocked() const;
  // 0 without an open, unlocked document.
  int pageCount() const;
  // The page's size in points (1/72 inch); index from 0.
  QSizeF pageSize(int index) const;
  // An information entry ("Title", "Author", ...); empty when absent.
  QString info(const QString &key) const;
  // The page at dpi, antialiased, as RGB32; a null image on failure.
  QImage renderPage(int index, double dpi) const;

  // How often open() has read a file, over the process.
  static int openCount();

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  QString fileName_;
};
