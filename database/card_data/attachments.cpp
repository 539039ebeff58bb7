/*
 * Carries attachment files between the disk and the Attachments table. Storing checks the size
 * limit, appends one row, reads the file into its FileData and posts it, or cancels the row when
 * that fails. Export and opening go the other way: the stored name is cleaned, the content is
 * written to a chosen or a temporary path, and the stored times are put back after that. Before a
 * file is handed over to be opened its type is tested, and one recognised as a program or a script
 * is turned away.
 */
#include "database/card_data/attachments.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <memory>

#include "common/files/input_limits.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/system_names.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/db_failure.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "database/stored_values.h"

namespace {

// Whole seconds: both engines then keep the same time.
QDateTime Seconds(const QDateTime &time) {
  // 12:00:01.900 becomes 12:00:01. An invalid time is passed on as it is, and StoreAttachmentFile
  // then stores null.
  if (!time.isValid()) return time;
  return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch());
}

// A missing or null field gives an invalid time, which callers must test for. A value that comes
// back as text is parsed.
QDateTime StoredTime(const RecordField *field) {
  if (!field || field->IsNull()) return {};
  const QVariant value = field->Value();
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
  return ParseStoredDateTime(value.toString());
}

// Reads the current row only. The path is not set, since the content lies in the row.
AttachmentItem ItemOf(const RecordSet &rows) {
  AttachmentItem item;
  item.id = rows.FieldByName(QStringLiteral("AttachmentID"))->AsInteger();
  item.fileName = rows.FieldByName(QStringLiteral("FileName"))->AsString();
  item.fileType = rows.FieldByName(QStringLiteral("FileType"))->AsString();
  item.changed = StoredTime(rows.FieldByName(QStringLiteral("FileChanged")));
  item.size = rows.FieldByName(QStringLiteral("FileSize"))->AsInteger();
  return item;
}

// Gives the file the stored last-write and last-access times.
void SetStoredTimes(const QString &path, const RecordSet &row) {
  QFile file(path);
  // Qt sets file times only on an open file. If it cannot be opened, the times stay as they are
  // and nothing is reported.
  if (!file.open(QIODevice::ReadWrite)) return;
  const QDateTime changed = StoredTime(row.FieldByName(QStringLiteral("FileChanged")));
  const QDateTime accessed = StoredTime(row.FieldByName(QStringLiteral("FileAccessed")));
  if (accessed.isValid()) file.setFileTime(accessed, QFileDevice::FileAccessTime);
  if (changed.isValid()) file.setFileTime(changed, QFileDevice::FileModificationTime);
}

// Three ids give "?, ?, ?" and are appended to values in the same order, so only marks enter the
// SQL text.
QString IdList(const QList<qint64> &ids, QVariantList &values) {
  QStringList marks;
  for (const qint64 id : ids) {
    marks << QStringLiteral("?");
    values << id;
  }
  return marks.join(QStringLiteral(", "));
}

// A free name for Name in Folder: "name.ext", then "name (2).ext", ...
QString FreePath(const QString &folder, const QString &name) {
  const QFileInfo info(name);
  // The whole suffix is kept together, so rapport.tar.gz becomes rapport (2).tar.gz.
  const QString suffix = info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix();
  const QString base = info.completeSuffix().isEmpty() ? name : name.left(name.size() - suffix.size());
  QString path = QDir(folder).filePath(name);
  // exists follows links, so a link that points to nothing would look like a free name; isSymLink
  // catches it.
  for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
    path = QDir(folder).filePath(base + QStringLiteral(" (%1)").arg(n) + suffix);
  return path;
}

// The file's content into the row's FileData.
bool StoreContent(RecordSet &row, QByteArray &content) {
  QBuffer buffer(&content);
  return buffer.open(QIODevice::ReadOnly) && LoadBlobFieldFromStream(QStringLiteral("FileData"), row, buffer);
}

}  // namespace

QString AttachmentWouldRunText() {
  return QStringLiteral("Bilagan kan inte öppnas här. Använd Exportera och öppna den själv.");
}

// The type's description in the current language: a text to show, not one to test against.
QString AttachmentFileType(const QString &path) {
  return QMimeDatabase().mimeTypeForFile(path).comment();
}

// For a file not yet stored: the path is set and the id is not. The time is cut by Seconds as it
// is when stored, so the two agree.
AttachmentItem PendingAttachment(const QString &path) {
  const QFileInfo info(path);
  AttachmentItem item;
  item.fileName = info.fileName();
  item.fileType = AttachmentFileType(path);
  item.changed = Seconds(info.lastModified());
  item.size = info.size();
  item.path = info.absoluteFilePath();
  return item;
}

// True only once the row is posted. With Added, refusals and errors are shown to the user here.
// Otherwise this code shows nothing: a refusal is handed back through refusal, and an AppError
// goes on to the caller after the row is cancelled.
bool StoreAttachmentFile(DbConnection &connection, qint64 personId, const QString &path,
                         AttachmentStoring storing, AttachmentItem *stored, QString *refusal) {
  const bool added = storing == AttachmentStoring::Added;
  if (refusal) refusal->clear();
  // A file past the limit, or a name that is no regular file (a pipe, a
  // device), is never read (input_limits.h).
  const auto refuse = [&](const QString &said) {
    if (added) MsgInfo(said);
    if (refusal) *refusal = said;
    return false;
  };
  if (const QString said = FileSizeRefusal(path, kAttachmentFileLimitBytes); !said.isEmpty()) return refuse(said);
  // Step 1: the file's times and type.
  const QFileInfo info(path);
  if (!added && !info.isFile()) return false;
  const QDateTime changed = Seconds(info.lastModified());
  // Not every file system keeps a birth time; the change time then stands in for it.
  const QDateTime born = info.birthTime().isValid() ? Seconds(info.birthTime()) : changed;
  const QDateTime accessed = Seconds(info.lastRead());

  std::unique_ptr<RecordSet> query;
  // The query matches no row but still brings the table's fields, which Append needs.
  if (!OpenQuery(QStringLiteral("select * from Attachments where 1=2 "), connection, false, query)) return false;
  // The last step reached; the failure message shows it in brackets.
  int step = 0;
  bool written = false;
  try {
    query->Append();
    step = 1;
    query->FieldByName(QStringLiteral("PersonID"))->SetValue(personId);
    step = 2;
    query->FieldByName(QStringLiteral("FileName"))->SetValue(info.fileName());
    step = 3;
    query->FieldByName(QStringLiteral("FileType"))->SetValue(AttachmentFileType(path));
    step = 4;
    for (const auto &[field, time] : {std::pair{"FileCreated", born}, std::pair{"FileChanged", changed},
                                      std::pair{"FileAccessed", accessed}})
      query->FieldByName(QString::fromLatin1(field))->SetValue(time.isValid() ? QVariant(time) : QVariant());
    step = 5;
    query->FieldByName(QStringLiteral("FileSize"))->SetValue(info.size());
    step = 6;
    // Never more than the limit is read, whatever the file became since
    // it was chosen: one that grew past the limit is refused as above.
    QByteArray content;
    QString said;
    written = ReadFileWithinLimit(path, kAttachmentFileLimitBytes, &content, &said) &&
              StoreContent(*query, content);
    // said holds the reason of a refusal. Only a failure without one is tried again, and only with
    // Added.
    if (!written && added && said.isEmpty()) {
      // Read once more through a buffer of its own.
      step = 7;
      if (ReadFileWithinLimit(path, kAttachmentFileLimitBytes, &content, &said)) {
        step = 8;
        written = StoreContent(*query, content);
      }
      if (!written && said.isEmpty()) {
        step = 9;
        MsgInfo(QStringLiteral("Kunde inte öppna filen - ") + path);
      }
    }
    if (written) {
      // The number of bytes read, which differs from info.size() if the file changed in between.
      query->FieldByName(QStringLiteral("FileSize"))->SetValue(qint64(content.size()));
      query->Post();
      if (stored) *stored = ItemOf(*query);
    } else {
      query->Cancel();
      if (!said.isEmpty())
        refuse(said);
      else if (added)
        MsgInfo(QStringLiteral("Misslyckades att spara fil. (") + GetDbErrorText(query.get(), false) +
                QStringLiteral(")") + QStringLiteral(" (") + QString::number(step) + QStringLiteral(")"));
    }
  } catch (const AppError &error) {
    // The error may also come from Append itself or from after Post, when there is no insert left
    // to cancel.
    if (query->State() == DataSetState::Insert) query->Cancel();
    if (!added) throw;
    // A full disk, a lost server: said by its kind, and that the file was
    // not stored.
    ShowDbFailure(QStringLiteral("Bilagan sparades inte"), error,
                  FormatText(QStringLiteral("Bilagan %s sparades inte."), {info.fileName()}));
    return false;
  }
  return written;
}

bool ListAttachments(DbConnection &connection, qint64 personId, QList<AttachmentItem> &items) {
  std::unique_ptr<RecordSet> rows;
  if (!OpenQuery(QStringLiteral("select * from Attachments where PersonID = ? "), {personId}, connection,
                 false, rows))
    return false;
  // Cleared only once the query is open, so a failure leaves the caller's list as it was.
  items.clear();
  for (rows->First(); !rows->Eof(); rows->Next()) items << ItemOf(*rows);
  return true;
}

// Removes every row of the person with that file name, duplicates too. True also when there was
// none.
bool DeleteAttachmentRows(DbConnection &connection, qint64 personId, const QString &fileName) {
  std::unique_ptr<RecordSet> rows;
  if (!OpenQuery(QStringLiteral("select * from Attachments where (PersonID = ?) and (FileName = ?) "),
                 {personId, fileName}, connection, false, rows))
    return false;
  try {
    rows->First();
    while (!rows->IsEmpty()) rows->Delete();
  } catch (const DbError &error) {
    ShowDbFailure(QStringLiteral("Bilagan togs inte bort"), error);
    return false;
  }
  return true;
}

// Returns the number of files written, or -1 when the query fails. A cancelled dialog or a failed
// save skips that file only: three ids with one cancelled give 2.
int ExportAttachments(DbConnection &connection, const QList<qint64> &ids) {
  // An empty list would make "in ()", which standard SQL does not allow.
  if (ids.isEmpty()) return 0;
  QVariantList values;
  const QString list = IdList(ids, values);
  std::unique_ptr<RecordSet> rows;
  if (!OpenQuery(QStringLiteral("select * from Attachments where AttachmentID in (%1) ").arg(list), values,
                 connection, false, rows))
    return -1;
  int written = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Save;
    request.caption = QStringLiteral("Spara bilaga");
    request.fileName = CleanAttachmentFileName(rows->FieldByName(QStringLiteral("FileName"))->AsString());
    const QStringList chosen = HookChooseFiles(request);
    if (chosen.isEmpty()) continue;
    try {
      if (!SaveBlobFieldToFile(QStringLiteral("FileData"), *rows, chosen.first())) continue;
    } catch (const AppError &error) {
      MsgInfo(error.message());
      continue;
    }
    // Comes after the save, since writing gives the file a new change time.
    SetStoredTimes(chosen.first(), *rows);
    ++written;
  }
  return written;
}

// Makes a plain file name of what the row holds: "..\dir\a..b.txt" gives "ab.txt", and a name with
// nothing left becomes "Bilaga".
QString CleanAttachmentFileName(const QString &storedName) {
  QString name = storedName;
  const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  name = name.mid(slash + 1);
  QString kept;
  for (const QChar c : name)
    if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) kept += c;
  // Must come before the loop below: taking ".." out of "..." leaves a dot at the start, which the
  // loop then removes.
  kept.replace(QStringLiteral(".."), QString());
  while (kept.startsWith(QLatin1Char('.')) || kept.startsWith(QLatin1Char(' '))) kept.remove(0, 1);
  kept = kept.trimmed();
  return kept.isEmpty() ? QStringLiteral("Bilaga") : kept;
}

// Name and content are tested separately: a shell script called bild.jpg is caught by its content,
// an empty file ending in .sh by its name. inherits also catches types derived from those listed.
bool AttachmentWouldRun(const QString &path) {
  if (path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive)) return true;
  const QMimeDatabase types;
  const QMimeType byName = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  const QMimeType byContent = types.mimeTypeForFile(path, QMimeDatabase::MatchContent);
  for (const QMimeType &type : {byName, byContent})
    for (const char *running :
         {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
          "application/x-shellscript", "application/x-desktop", "application/x-ms-dos-executable",
          "application/x-msdownload", "application/vnd.microsoft.portable-executable"})
      if (type.inherits(QString::fromLatin1(running))) return true;
  return false;
}

bool OpenAttachmentFile(const QString &path) {
  if (!QFileInfo(path).isFile()) return false;
  if (AttachmentWouldRun(path)) {
    MsgInfo(AttachmentWouldRunText());
    return false;
  }
  return HookOpenUrl(path);
}

// Opens a temporary copy, which stays on disk afterwards; changes made in it are not written back
// to the row here. Failures before the type test return false without a message from this code.
bool OpenStoredAttachment(DbConnection &connection, qint64 id) {
  std::unique_ptr<RecordSet> row;
  if (!OpenQuery(QStringLiteral("select * from Attachments where AttachmentID = ? "), {id}, connection, false, row))
    return false;
  if (row->IsEmpty()) return false;
  const QString folder = GetTempFolder();
  if (folder.isEmpty()) return false;
  const QString name = CleanAttachmentFileName(row->FieldByName(QStringLiteral("FileName"))->AsString());
  const QString path = FreePath(folder, name);
  try {
    if (!SaveBlobFieldToFile(QStringLiteral("FileData"), *row, path)) return false;
  } catch (const AppError &) {
    return false;
  }
  // Tested on the written copy, since the content test reads a file. A copy that is turned away is
  // removed first.
  if (AttachmentWouldRun(path)) {
    QFile::remove(path);
    MsgInfo(AttachmentWouldRunText());
    return false;
  }
  // Leaves no execute permission. The owner's write permission is needed by SetStoredTimes, which
  // opens the file for writing.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  SetStoredTimes(path, *row);
  return HookOpenUrl(path);
}
