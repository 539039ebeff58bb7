// A card holder's attachments: files kept whole in the register's table
// Attachments, one row per file with its name, type, times and size. Adding
// a file, storing a chosen file for a person, removing by name, listing,
// exporting and writing a copy for the desktop to open. Messages go through
// the message boxes; nothing here shows a window of its own.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class DbConnection;

// One attachment as a list shows it: a stored row (its id), or a file
// chosen but not yet stored (id -1 and the file's full path).
struct AttachmentItem {
  qint64 id = -1;
  QString fileName;  // name with extension, no folder
  QString fileType;  // the type's description
  QDateTime changed;
  qint64 size = 0;
  QString path;  // a pending file's full path; empty for a stored one
};

// What the file on disk gives for a pending item (id -1, its path). The
// times are those GetFileTimes reads.
AttachmentItem PendingAttachment(const QString &path);

// The type description the register keeps for a file.
QString AttachmentFileType(const QString &path);

// How StoreAttachmentFile reports: Added is the page's "Lägg till" (a file
// that cannot be read is read once more into memory; "Kunde inte öppna filen
// - " and "Misslyckades att spara fil. (...) (step)" tell what failed);
// Quiet stores a chosen file and only answers whether it was stored.
enum class AttachmentStoring { Added, Quiet };

// Stores the file as a new row of PersonId. A register that cannot open the
// table shows its error text in a plain box. True and the row as stored
// (with its AttachmentID) when the row was posted; a row whose content
// could not be read is cancelled. A file past the attachment limit, or a
// name that is no regular file, is refused with its name and the limit
// (input_limits.h), also when it grew past the limit after it was chosen:
// Added shows the refusal, and Refusal receives it either way. A register
// error while the row is written cancels the row and reaches the caller as
// DbError.
bool StoreAttachmentFile(DbConnection &connection, qint64 personId, const QString &path,
                         AttachmentStoring storing, AttachmentItem *stored = nullptr, QString *refusal = nullptr);

// The rows of PersonId in the order the register gives them; false (Items
// untouched) after showing the register's error text.
bool ListAttachments(DbConnection &connection, qint64 personId, QList<AttachmentItem> &items);

// Removes the rows of PersonId named FileName exactly (the name is a bound
// value). False after showing the register's error text.
bool DeleteAttachmentRows(DbConnection &connection, qint64 personId, const QString &fileName);

// For each row of Ids, in the register's order: the save chooser proposes
// the row's name; a chosen file gets the content and the stored last-write
// and last-access times. A cancelled chooser skips that row only. The
// number of files written; -1 after showing the register's error text.
int ExportAttachments(DbConnection &connection, const QList<qint64> &ids);

// The name under which a stored name is written into a folder of ours: the
// part after the last "/" or "\", without control characters, ".." and
// leading dots; "Bilaga" when nothing is left.
QString CleanAttachmentFileName(const QString &storedName);

// True for a file the desktop would run rather than show: programs, shared
// libraries, shell scripts and desktop entries.
bool AttachmentWouldRun(const QString &path);

// Opens a stored attachment: its content is written into the process's
// private temporary folder under its cleaned name (a number added when the
// name is taken there), readable and writable by the owner only, with the
// stored times, and handed to the desktop. A file that would run is not
// opened: "Bilagan kan inte öppnas här. Använd Exportera och öppna den
// själv." is shown. False when nothing was handed over.
bool OpenStoredAttachment(DbConnection &connection, qint64 id);
// Opens a pending file where it lies, with the same refusal.
bool OpenAttachmentFile(const QString &path);

// The message for a file that would run.
QString AttachmentWouldRunText();
