// Loading pictures from files, memory and URLs. A file's kind is taken from
// its extension first and, when that decoder refuses it, from its first
// bytes. Main thread only (the progress callback is one process-wide slot).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "layout_engine/images/picture.h"

class ImageControl;

// Receives a decode's progress in percent.
using ImageProgressCallback = void (*)(int percent);

// Loads a bitmap, JPEG, PNG, icon or metafile into bitmap (RGB32; alpha
// flattened on white; a metafile drawn at its own size on white). A file
// whose extension's decoder refuses it is retried as "bmp" or "jpg" when its
// first bytes say so. A given progress callback becomes the process-wide one
// and stays; JPEG decodes report 0 and 100 to it.
bool LoadPictureEx(const QString &fileName, QImage &bitmap, ImageProgressCallback progress = nullptr);

// Any kind Qt's readers know (TIFF included), drawn at (0, 0) on an RGB32
// bitmap of the image's size.
bool LoadPictureGdiPlus(const QString &fileName, QImage &bitmap);

// LoadPictureEx into a new bitmap that becomes the picture when loaded.
bool LoadImageIntoControl(Picture &picture, const QString &fileName);
bool LoadImageIntoControl(ImageControl &control, const QString &fileName);
void LoadImageIntoPicture(Picture &picture, const QString &fileName);

// A source beginning with "http" (any case) is a URL, anything else a file:
// metafiles stay vectors, PNG keeps its alpha, the rest loads through
// LoadPictureEx.
bool LoadImageSourceIntoImage(Picture &picture, const QString &source);
bool LoadImageSourceIntoImage(ImageControl &control, const QString &source);

// Fetches an "http://" or "https://" URL through the HTTP helper and decodes
// the body by its first bytes. Any other address gives false without a
// request; a failed request gives false (HttpLastErrorText says why).
bool LoadImageFromUrl(Picture &picture, const QString &url);
bool LoadImageFromUrl(ImageControl &control, const QString &url);

// Decodes a bitmap, JPEG or PNG held in memory, by its first bytes.
bool LoadImageFromStream(const QByteArray &stream, Picture &picture);

// Decodes JPEG data into bitmap (RGB32) when there is any; returns the
// stream's size.
qint64 LoadJpegStreamToBitmap(QImage &bitmap, const QByteArray &stream);
qint64 LoadJpegStreamToBitmap(Picture &picture, const QByteArray &stream);

// A metafile from memory as a picture kept as vectors, converted and parsed
// once in the process (picture_cache.h). A metafile neither library reads
// is written to the engine log and gives false.
bool LoadMetafileIntoPicture(Picture &picture, const QByteArray &data, const QString &name);

// A metafile drawn, keeping its aspect, on a white bitmap that fits box (or
// box turned a quarter with swap). The white ground is the picture's fixed
// transparent colour; the picture is made transparent and unstretched.
bool LoadMetafileFileIntoImage(Picture &picture, const QSize &box, const QString &fileName, bool swap);
bool LoadMetafileStreamIntoImage(Picture &picture, const QSize &box, const QByteArray &stream,
                                 bool swap);
// The same at the control's size.
bool LoadMetafileFileIntoImage(ImageControl &control, const QString &fileName, bool swap);
bool LoadMetafileStreamIntoImage(ImageControl &control, const QByteArray &stream, bool swap);

// Decodes data with Qt's reader for format (empty: by content), keeping
// QImageReader's allocation limit. Null on any failure. The same bytes
// decode once (picture_cache.h): every call gets the same shared image.
QImage DecodeImageData(const QByteArray &data, const char *format);
