/*
 * Stores the pictures of one folder as photos or signatures of the card holders their file names
 * point at. ImportImagesFromFolder parses the settings, lists the files and asks; then, file by
 * file, it cuts the prefix, finds the holder with HolderOf and hands over to StorePicture, which
 * ties the Images row to the file on disk. A picture that fails is put on a list and the loop goes
 * on. The end of the program is asked for between these steps, and StopOnEnd lets it break off a
 * running statement.
 */
#include "database/card_data/image_import.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include "common/files/file_utils.h"
#include "common/files/save_file.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/text/format_text.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "database/card_data/person_images.h"
#include "database/card_data/progress_pass.h"
#include "database/db_connection.h"
#include "database/stop_on_end.h"
#include "database/table_catalogue.h"

const char *const kImageFileMasks = "*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.ping;*.tif;*.tiff";

namespace {

const QString kTab = QStringLiteral("\t");

struct ImportSettings {
  QString directory;
  int imageType = 0;
  QString photoPrefix;
  QString signaturePrefix;
  QString dataField;
};

ImportSettings ReadSettings(const QString &record) {
  // An empty record stands for the defaults, the form KeptImageImportSettings gives to settings
  // equal to them. They are built anew here, so an empty record follows the program folder.
  const QString text = record.isEmpty() ? DefaultImageImportSettings() : record;
  ImportSettings s;
  s.directory = GetTagValue(QStringLiteral("Directory"), text);
  s.imageType = int(GetTagInt(QStringLiteral("ImageType"), text, 0));
  s.photoPrefix = GetTagValue(QStringLiteral("PhotoPrefix"), text);
  s.signaturePrefix = GetTagValue(QStringLiteral("SignaturePrefix"), text);
  s.dataField = GetTagValue(QStringLiteral("DataField"), text);
  return s;
}

// The files of Folder matching a mask, ignoring case, each once, by name.
QStringList MatchingFiles(const QString &folder, const QStringList &masks) {
  QDir dir(folder);
  // The empty folder needs its own test, since QDir takes an empty path as the current directory,
  // which exists.
  if (folder.isEmpty() || !dir.exists()) return {};
  dir.setNameFilters(masks);
  dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  return dir.entryList();
}

bool StartsWithPrefix(const QString &name, const QString &prefix) {
  // Every name starts with the empty text, so without the first test an unset prefix would claim
  // every file.
  return !prefix.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive);
}

// The holder of the first card whose column equals Key ignoring case; -1.
// The end of the program breaks the look-up off with an error.
qint64 HolderOf(DbConnection &connection, const QString &column, const QString &key) {
  const StopOnEnd stop(connection);
  // The column stands in the SQL text, so the caller must have checked it with IsKnownTableField;
  // the key is a parameter. When several cards match, the one with the lowest ID_KORT decides the
  // holder.
  const DbRows rows = connection.select(
      QStringLiteral("select ID_PERSON from QzData where UPPER(%1) = ? order by ID_KORT").arg(column),
      {key.toUpper()});
  return rows.rows.isEmpty() ? -1 : rows.rows.first().value(0).toLongLong();
}

// Ended is kept apart from Failed so that the caller can leave in silence instead of listing the
// file as a failure.
enum class Stored { Yes, Failed, Ended };

// The picture into the file tree and the holder's Images row, as one unit:
// the file is written beside the holder's picture file and takes its place
// only once the row has committed. The end of the program breaks the row's
// statement off; the unit is then rolled back, neither file nor row.
Stored StorePicture(DbConnection &connection, qint64 personId, const QString &file, bool signature) {
  QImageReader reader(file);
  // The format is read from the content, so a file with the wrong extension can still be read.
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return Stored::Failed;
  // Brings every source format to plain 24-bit colour; JPEG has no alpha channel to keep.
  image = image.convertToFormat(QImage::Format_RGB888);
  const QString target = ImageFileName(personId, signature ? QStringLiteral("s") : QString());
  if (!QDir().mkpath(QFileInfo(target).absolutePath())) return Stored::Failed;
  ShareWithOfficeGroup(QFileInfo(target).absolutePath());
  // Discarded unless committed.
  QSaveFile picture(target);
  // The JPEG is complete in the temporary file before the transaction opens, so a full disk or an
  // encoding error costs no database work and leaves the holder's present file alone.
  if (!picture.open(QIODevice::WriteOnly) || !image.save(&picture, "JPEG", kPhotoJpegQuality))
    return Stored::Failed;
  try {
    WriteTransaction transaction(connection);
    bool written = false;
    {
      // Ends before the rollback, which no cancel may reach.
      const StopOnEnd stop(connection);
      written = signature ? SavePersonImages(connection, personId, QImage(), image)
                          : SavePersonImages(connection, personId, image, QImage());
    }
    // Asked before the result is looked at: a save that the end broke off may also come back as
    // false, and must not count as a failed picture. Both returns leave the transaction
    // uncommitted.
    if (EndRequested()) return Stored::Ended;
    if (!written) return Stored::Failed;
    transaction.commit();
  } catch (const AppError &) {
    return EndRequested() ? Stored::Ended : Stored::Failed;
  }
  return CommitSaveFile(picture) ? Stored::Yes : Stored::Failed;
}
}  // namespace

QString DefaultImageImportSettings() {
  return QStringLiteral("Directory=") + GetProgramFolder() +
         QStringLiteral("\tImageType=0\tPhotoPrefix=\tSignaturePrefix=s\tDataField=id_person");
}

QString KeptImageImportSettings(const QString &settings) {
  const ImportSettings s = ReadSettings(settings);
  const ImportSettings d = ReadSettings(DefaultImageImportSettings());
  // Parsed values are compared, not the record texts. cleanPath makes "C:/Bilder/" and "C:/Bilder"
  // equal; the prefixes must match in case, the column name need not.
  const bool same = QDir::cleanPath(s.directory) == QDir::cleanPath(d.directory) && s.imageType == d.imageType &&
                    s.photoPrefix == d.photoPrefix && s.signaturePrefix == d.signaturePrefix &&
                    s.dataField.compare(d.dataField, Qt::CaseInsensitive) == 0;
  return same ? QString() : settings;
}

void ImportImagesFromFolder(DbConnection &connection, const QString &record) {
  const ImportSettings s = ReadSettings(record);
  const QString maskText = QString::fromLatin1(kImageFileMasks);
  QStringList masks = maskText.split(QLatin1Char(';'));
  // A type counts only together with its prefix. Without one the masks stay as they are and the
  // prefixes decide file by file, as for type 0.
  const bool photosOnly = s.imageType == 1 && !s.photoPrefix.isEmpty();
  const bool signaturesOnly = s.imageType == 2 && !s.signaturePrefix.isEmpty();
  for (QString &mask : masks) {
    // With the prefix "f", "*.jpg" becomes "f*.jpg", so the question below counts only files of
    // the chosen kind.
    if (photosOnly) mask.replace(QStringLiteral("*."), s.photoPrefix + QStringLiteral("*."));
    if (signaturesOnly) mask.replace(QStringLiteral("*."), s.signaturePrefix + QStringLiteral("*."));
  }
  const QStringList files = MatchingFiles(s.directory, masks);
  if (files.isEmpty()) {
    MsgInfoFmt(QStringLiteral("Hittade inga filer med format som stöds i mappen %s.\r\nFormat som stöds är %s."),
               {s.directory, masks.join(QLatin1Char(';'))});
    return;
  }
  if (MsgBoxFmt(QStringLiteral("Hittade %d filer med format som stöds i mappen %s.\r\nVill du importera dessa nu?"),
                {int(files.size()), s.directory}, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The field becomes part of the SQL text in HolderOf, so it must be a real column before the
  // loop starts.
  if (!IsKnownTableField(connection, QStringLiteral("QzData"), s.dataField)) return;

  QStringList failed, notFound;
  int photos = 0, signatures = 0;
  const QDir folder(s.directory);
  ProgressPass progress(QStringLiteral("Importerar bilder"), int(files.size()));
  for (const QString &file : files) {
    progress.Step(file);
    // A program that is ending stops before its next picture and tells
    // nothing: nobody is there to read it.
    if (EndRequested()) return;
    const QString name = QFileInfo(file).completeBaseName();
    bool signature = false;
    // A name with neither prefix is a photo and is the key as a whole. With the default settings
    // "123" is the photo of 123 and "s123" the signature of 123.
    QString key = name;
    if (photosOnly) {
      // The mask has already matched the prefix, so cutting by its length is enough.
      key = name.mid(s.photoPrefix.size());
    } else if (signaturesOnly) {
      signature = true;
      key = name.mid(s.signaturePrefix.size());
    } else if (StartsWithPrefix(name, s.photoPrefix)) {
      key = name.mid(s.photoPrefix.size());
    } else if (StartsWithPrefix(name, s.signaturePrefix)) {
      signature = true;
      key = name.mid(s.signaturePrefix.size());
    }
    qint64 holder = -1;
    try {
      holder = HolderOf(connection, s.dataField, key);
      // A Tillstnr is tried as the file name has it, then filled with zeros to five characters:
      // "42" is looked up again as "00042".
      if (holder < 0 && s.dataField.compare(QLatin1String("Tillstnr"), Qt::CaseInsensitive) == 0)
        holder = HolderOf(connection, s.dataField, key.rightJustified(5, QLatin1Char('0'), true));
    } catch (const AppError &) {
      // A look-up that fails counts as no holder found, and the import goes on with the next file.
      holder = -1;
    }
    // The end of the program breaks the look-up off with an error, which the catch above has
    // turned into -1; without this test the file would be taken for one without a holder.
    if (EndRequested()) return;
    if (holder < 0) {
      notFound.append(file);
      continue;
    }
    const Stored stored = StorePicture(connection, holder, folder.filePath(file), signature);
    if (stored == Stored::Ended) return;
    if (stored == Stored::Failed) {
      failed.append(file);
      continue;
    }
    ++(signature ? signatures : photos);
  }
  // The end may also come after the last picture was stored, and then no message is shown either.
  if (EndRequested()) return;
  if (!failed.isEmpty())
    MsgInfo(FormatText(QStringLiteral("Dessa %d filer gick inte att importera\r\n\r\n"), {int(failed.size())}) +
            failed.join(kTab));
  if (!notFound.isEmpty())
    MsgInfo(FormatText(QStringLiteral("Dessa %d filer gick inte att hitta personer till\r\n\r\n"),
                       {int(notFound.size())}) +
            notFound.join(kTab));
  MsgInfoFmt(QStringLiteral("%d foton och %d signaturer har importerats."), {photos, signatures});
}
