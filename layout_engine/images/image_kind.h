// Recognising an image's kind by its first bytes, whatever its name says.
// An ImageKind is "bmp", "jpg", "png", "wmf", "emf", "pdf" or "tif", or empty
// when unknown.
#pragma once

#include <QByteArray>
#include <QString>

using ImageKind = QString;

// The file test: Exif JPEG, WMF and EMF are not recognised in a file. Any
// failure to read gives an empty kind.
ImageKind GetImageFileKind(const QString &fileName);

// The stream test: every row of the table, from the first byte.
ImageKind GetStreamImageKind(const QByteArray &stream);
