// One-page PDF documents holding one picture (libharu): the page's size in
// points, the picture as raw 8-bit RGB, 8-bit grey or 1-bit grey samples
// (compressed by the library) or as JPEG bytes, drawn into a rectangle.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

enum class PdfSampleForm { Rgb8, Grey8, Grey1, Jpeg };

struct PdfImageDocument {
  QSizeF pageSize;   // points
  QRectF imageRect;  // points, measured from the page's top left
  PdfSampleForm form = PdfSampleForm::Rgb8;
  int jpegQuality = 80;  // for Jpeg, 1..100
  bool greyJpeg = false;  // a one-component JPEG of the luminance
  QString title, author, creator;
  QDateTime created;  // written in UTC, always of the same length
};

// The document's bytes; empty when the picture is empty or the library
// fails. Grey forms take the picture's luminance (a grey picture as it is);
// Grey1 sets a sample to white where the luminance is at least 128.
QByteArray BuildImagePdf(const QImage &image, const PdfImageDocument &document);
