// The holders' photos and signatures, kept as JPEG data in the table
// "Images" (one row per holder, keyed by im_ID_Person), and the picture-file
// tree of earlier installations below the image folder.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class DbConnection;
class RecordSet;

// JPEG qualities of stored pictures.
constexpr int kPhotoJpegQuality = 80;
constexpr int kSignatureJpegQuality = 100;

// True when the holder has a row and both pictures were set from it (a field
// without data gives an empty picture). No row leaves both pictures as they
// were; a failing query or data that is no JPEG gives false where it
// stopped.
bool LoadPersonImages(DbConnection &connection, qint64 personId, QImage &photo, QImage &signature);
// LoadPersonImages of the current row's "id_Person"; false when the set has
// no such field.
bool LoadRecordPersonImages(const RecordSet &dataSet, QImage &photo, QImage &signature);
// Stores the pictures as JPEG (an empty picture keeps the stored one); true
// when a picture was stored.
bool SavePersonImages(DbConnection &connection, qint64 personId, const QImage &photo,
                      const QImage &signature);
// The same with JPEG data; true when a stream was stored, false when both
// were empty or the write failed.
bool WritePersonImageStreams(DbConnection &connection, qint64 personId, const QByteArray &photo,
                             const QByteArray &signature);
// True when the holder's row was deleted.
bool DeletePersonImages(DbConnection &connection, qint64 personId);
// A digest of the holder's stored pictures as they stand (empty when he has
// none), to tell whether another workstation replaced them since it was
// taken. Throws DbError when the query fails.
QByteArray PersonImagesStamp(DbConnection &connection, qint64 personId);

// The image folder, set at start-up; by default "Image" in the program folder.
void SetImageFolder(const QString &folder);
QString ImageFolder();
// <image folder>/<last digit>/<second-last digit>/<prefix><id, six digits or
// more>.jpg as a native path: holder 1234 gives Image/4/3/001234.jpg and,
// with the prefix "s", Image/4/3/s001234.jpg.
QString ImageFileName(qint64 personId, const QString &prefix);
