// Notes kept in the table "Notes": one row per (NoteType, id), written with
// the time and the login of the writer. A text that is empty after trimming
// deletes the note; any other text is stored exactly as given.
#pragma once

#include <QString>

class DbConnection;

// NoteType: what a note belongs to.
constexpr int kCardNote = 0;         // id = ID_KORT
constexpr int kPersonNote = 1;       // id = ID_PERSON
constexpr int kBlockReasonNote = 3;  // id = ID_KORT

// The note's text; empty when there is none or the query fails.
QString ReadNote(DbConnection &connection, int noteType, qint64 id);
// True when a row was written or deleted; an empty text with no note, or any
// failure, gives false.
bool WriteNote(DbConnection &connection, int noteType, qint64 id, const QString &text);

// The card note and the holder note. A failing query throws DbError.
QString ReadCardNote(DbConnection &connection, qint64 cardId);
QString ReadPersonNote(DbConnection &connection, qint64 personId);
// As WriteNote, but an empty text with no note is true too. A failing query
// throws DbError; a failing delete or post gives false.
bool WriteCardNote(DbConnection &connection, qint64 cardId, const QString &text);
bool WritePersonNote(DbConnection &connection, qint64 personId, const QString &text);
// The same for a note of any type.
QString ReadStoredNote(DbConnection &connection, int noteType, qint64 id);
bool WriteStoredNote(DbConnection &connection, int noteType, qint64 id, const QString &text);
