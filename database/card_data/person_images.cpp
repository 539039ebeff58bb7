/*
 * Stores a person's photo and signature as JPEG data in the Images table and builds the paths of
 * picture files on disk. Database access goes through one query helper that finds the row by
 * person id; reading checks and decodes each field, while saving encodes both pictures and then
 * updates or appends the row. Loading, writing and deleting turn an AppError into false, but the
 * stamp function lets it through. The folder for picture files is process-wide state, used just
 * for building paths.
 */
#include "database/card_data/person_images.h"

#include <QCryptographicHash>
#include <QDir>
#include <memory>

#include "common/text/program_folder.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/image_loading.h"

namespace {

// A function-local static is built on first use, so the folder can be set or read even during
// start-up of other static objects.
QString &ImageFolderState() {
  static QString folder;
  return folder;
}

// The column list is pasted into the SQL text, so pass fixed names only; the id is bound as a
// parameter. Callers that write must select each column they set.
std::unique_ptr<RecordSet> OpenImages(DbConnection &connection, const QString &columns,
                                      qint64 personId) {
  auto images = std::make_unique<RecordSet>(&connection);
  images->SetSql(QStringLiteral("Select %1 From [Images] Where im_ID_Person = ?").arg(columns),
                 {personId});
  images->Open();
  return images;
}

// The decoder fills a cut-short picture with grey and reports nothing, so
// the data must hold an end-of-image marker after its last start-of-scan
// marker (markers do not occur inside the coded data; an embedded thumbnail
// comes before the main picture's scans).
bool JpegComplete(const QByteArray &data) {
  const qsizetype scan = data.lastIndexOf(QByteArrayLiteral("\xFF\xDA"));
  // The scan >= 0 test must come before the second search, because indexOf takes a negative start
  // as counted from the end.
  return data.startsWith(QByteArrayLiteral("\xFF\xD8")) && scan >= 0 &&
         data.indexOf(QByteArrayLiteral("\xFF\xD9"), scan) >= 0;
}

// Decodes a picture field; false for data that is no whole JPEG.
bool LoadField(const RecordSet &images, const QString &name, QImage &picture) {
  const QByteArray data = images.FieldByName(name)->AsBytes();
  // An empty field counts as success and gives a null picture, so a person with a photo but no
  // signature still loads.
  if (data.isEmpty()) {
    picture = QImage();
    return true;
  }
  if (!JpegComplete(data)) return false;
  // Decoding into a local keeps the caller's picture unchanged when the data cannot be decoded.
  QImage decoded;
  LoadJpegStreamToBitmap(decoded, data);
  if (decoded.isNull()) return false;
  picture = decoded;
  return true;
}

}  // namespace

bool LoadPersonImages(DbConnection &connection, qint64 personId, QImage &photo, QImage &signature) {
  try {
    const auto images = OpenImages(connection, QStringLiteral("Photo, Signature"), personId);
    if (images->IsEmpty()) return false;
    return LoadField(*images, QStringLiteral("Photo"), photo) &&
           LoadField(*images, QStringLiteral("Signature"), signature);
  } catch (const AppError &) {
    return false;
  }
}

bool LoadRecordPersonImages(const RecordSet &dataSet, QImage &photo, QImage &signature) {
  const RecordField *field = dataSet.FindField(QStringLiteral("id_Person"));
  if (!field || !dataSet.Connection()) return false;
  try {
    return LoadPersonImages(*dataSet.Connection(), field->AsInteger(), photo, signature);
  } catch (const AppError &) {
    return false;
  }
}

bool SavePersonImages(DbConnection &connection, qint64 personId, const QImage &photo,
                      const QImage &signature) {
  QByteArray photoStream;
  QByteArray signatureStream;
  SaveGraphicAsJpegToStream(photo, kPhotoJpegQuality, photoStream);
  SaveGraphicAsJpegToStream(signature, kSignatureJpegQuality, signatureStream);
  return WritePersonImageStreams(connection, personId, photoStream, signatureStream);
}

// An empty stream means "leave the stored picture as it is", so this cannot clear a picture. With
// both empty it returns false before touching the database.
bool WritePersonImageStreams(DbConnection &connection, qint64 personId, const QByteArray &photo,
                             const QByteArray &signature) {
  if (photo.isEmpty() && signature.isEmpty()) return false;
  try {
    const auto images =
        OpenImages(connection, QStringLiteral("im_ID_Person, Photo, Signature"), personId);
    if (images->IsEmpty()) {
      images->Append();
      images->FieldByName(QStringLiteral("im_ID_Person"))->SetValue(personId);
    } else {
      images->Edit();
    }
    if (!photo.isEmpty()) images->FieldByName(QStringLiteral("Photo"))->SetValue(photo);
    if (!signature.isEmpty()) images->FieldByName(QStringLiteral("Signature"))->SetValue(signature);
    images->Post();
    return true;
  } catch (const AppError &) {
    return false;
  }
}

bool DeletePersonImages(DbConnection &connection, qint64 personId) {
  try {
    const auto images = OpenImages(connection, QStringLiteral("*"), personId);
    if (images->IsEmpty()) return false;
    images->Delete();
    return true;
  } catch (const AppError &) {
    return false;
  }
}

void SetImageFolder(const QString &folder) { ImageFolderState() = folder; }

QString ImageFolder() {
  return ImageFolderState().isEmpty() ? GetProgramFolder() + QStringLiteral("Image")
                                      : ImageFolderState();
}

// The last digit names the outer folder and the one before it the inner: id 1234 becomes 001234
// and gives 4/3/001234.jpg below the image folder, and prefix "s" gives 4/3/s001234.jpg.
QString ImageFileName(qint64 personId, const QString &prefix) {
  // Ids above 999999 keep every digit: cutting them would give two holders
  // one file.
  const QString digits = QString::number(personId).rightJustified(6, QLatin1Char('0'));
  const QString path = QDir(ImageFolder()).filePath(
      QStringLiteral("%1/%2/%3%4.jpg")
          .arg(digits.right(1), digits.mid(digits.size() - 2, 1), prefix, digits));
  return QDir::toNativeSeparators(path);
}

QByteArray PersonImagesStamp(DbConnection &connection, qint64 personId) {
  const auto images = OpenImages(connection, QStringLiteral("Photo, Signature"), personId);
  if (images->IsEmpty()) return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const char *name : {"Photo", "Signature"}) {
    const QByteArray data = images->FieldByName(QString::fromLatin1(name))->AsBytes();
    const qint64 size = data.size();
    // Hashing each length before its data marks where the photo ends; otherwise photo "AB" with
    // signature "C" would give the same stamp as "A" with "BC".
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    hash.addData(data);
  }
  return hash.result();
}
