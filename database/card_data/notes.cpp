/*
 * Reads, writes and deletes single rows of Notes, found by note type and id. ReadNote and
 * WriteNote open the row through OpenQuery and turn a failing query into the empty text or false;
 * the other functions go through OpenNote and let the error reach the caller. Both ways of writing
 * end in WriteInto, which picks between delete, edit and append. A caller who must tell a failed
 * query from a missing note needs the second kind.
 */
#include "database/card_data/notes.h"

#include <QTime>
#include <memory>

#include "common/text/date_time_value.h"
#include "database/current_login.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"

namespace {

const QString kNoteSql = QStringLiteral("select * from Notes where NoteType = ? and [id] = ?");

bool Blank(const QString &text) { return text.trimmed().isEmpty(); }

// Now, to the whole second, so that it reads back the same on every engine.
QDateTime NoteTime() {
  QDateTime now = DateTimeToQDateTime(Now());
  const QTime time = now.time();
  now.setTime(QTime(time.hour(), time.minute(), time.second()));
  return now;
}

void SetNoteFields(RecordSet &notes, int noteType, qint64 id, const QString &text) {
  // The key columns are set on an edit too, where they already hold these values, so that one path
  // serves both new and existing rows.
  notes.FieldByName(QStringLiteral("NoteType"))->SetValue(noteType);
  notes.FieldByName(QStringLiteral("id"))->SetValue(id);
  notes.FieldByName(QStringLiteral("Data"))->SetValue(text);
  notes.FieldByName(QStringLiteral("NoteDate"))->SetValue(NoteTime());
  notes.FieldByName(QStringLiteral("NoteUser"))->SetValue(CurrentLogin());
}

std::unique_ptr<RecordSet> OpenNote(DbConnection &connection, int noteType, qint64 id) {
  auto notes = std::make_unique<RecordSet>(&connection);
  notes->SetSql(kNoteSql, {noteType, id});
  notes->Open();
  return notes;
}

// Writes into an open note query: deletes for a blank text, else edits the
// row there or appends one. False when there was nothing to delete (the
// caller decides what that means) or the write failed.
bool WriteInto(RecordSet &notes, int noteType, qint64 id, const QString &text) {
  try {
    if (Blank(text)) {
      if (notes.IsEmpty()) return false;
      notes.Delete();
      return true;
    }
    if (notes.IsEmpty())
      notes.Append();
    else
      notes.Edit();
    SetNoteFields(notes, noteType, id, text);
    notes.Post();
    return true;
  } catch (const AppError &) {
    // A failed post can leave the set in edit or insert state with a half-filled row, which Cancel
    // drops. The state is asked first because the delete path enters neither.
    if (notes.State() == DataSetState::Edit || notes.State() == DataSetState::Insert) notes.Cancel();
    return false;
  }
}

bool WriteTypedNote(DbConnection &connection, int noteType, qint64 id, const QString &text) {
  const auto notes = OpenNote(connection, noteType, id);
  // Must come before WriteInto, which answers false when there is nothing to delete; here that
  // counts as done.
  if (Blank(text) && notes->IsEmpty()) return true;
  return WriteInto(*notes, noteType, id, text);
}

QString ReadTypedNote(DbConnection &connection, int noteType, qint64 id) {
  const auto notes = OpenNote(connection, noteType, id);
  return notes->IsEmpty() ? QString() : notes->FieldByName(QStringLiteral("Data"))->AsString();
}

}  // namespace

QString ReadNote(DbConnection &connection, int noteType, qint64 id) {
  std::unique_ptr<RecordSet> notes;
  // The order of the two tests matters: the set is touched only when the query has opened.
  if (!OpenQuery(kNoteSql, {noteType, id}, connection, true, notes) || notes->IsEmpty()) return QString();
  return notes->FieldByName(QStringLiteral("Data"))->AsString();
}

bool WriteNote(DbConnection &connection, int noteType, qint64 id, const QString &text) {
  std::unique_ptr<RecordSet> notes;
  if (!OpenQuery(kNoteSql, {noteType, id}, connection, true, notes)) return false;
  // The answer of WriteInto is passed on as it is, so a blank text with no note gives false,
  // unlike in WriteTypedNote.
  return WriteInto(*notes, noteType, id, text);
}

QString ReadCardNote(DbConnection &connection, qint64 cardId) {
  return ReadTypedNote(connection, kCardNote, cardId);
}

QString ReadPersonNote(DbConnection &connection, qint64 personId) {
  return ReadTypedNote(connection, kPersonNote, personId);
}

bool WriteCardNote(DbConnection &connection, qint64 cardId, const QString &text) {
  return WriteTypedNote(connection, kCardNote, cardId, text);
}

bool WritePersonNote(DbConnection &connection, qint64 personId, const QString &text) {
  return WriteTypedNote(connection, kPersonNote, personId, text);
}

QString ReadStoredNote(DbConnection &connection, int noteType, qint64 id) {
  return ReadTypedNote(connection, noteType, id);
}

bool WriteStoredNote(DbConnection &connection, int noteType, qint64 id, const QString &text) {
  return WriteTypedNote(connection, noteType, id, text);
}
