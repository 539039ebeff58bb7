// The word index of the card table: it finds the cards one of whose search
// fields has a word (a run between blanks) that begins with the start of a
// typed word, so that the word search over the search fields
// (database::BuildLikeCondition: "f Like 'w%' or f Like '% w%'") need not
// test every card. On SQLite an FTS5 table over the fields' words, each
// folded as the search's like() folds it (the tokenizer "word_starts" of
// database/sqlite_functions.cpp), kept by triggers on QzData, so that any
// program writing to the file with the extension morvik-sqlite keeps it
// right; on PostgreSQL a GIN index on the fields' words in lower case as a
// text-search vector, which answers prefixes. The index only narrows: the
// search's own condition still decides which cards are found.
#pragma once

#include <QString>
#include <QStringList>

#include "database/db_backend.h"

class DbConnection;

// The index as a register has it.
struct CardWordIndex {
  bool present = false;
  DbBackend backend = DbBackend::SQLite;
  QStringList columns;  // the fields it covers, as QzData spells them, in its order
};

// Makes the word index over the search fields (GetSearchFieldCaptions) that
// QzData has, in one counted step of the progress reporter, when the register
// has none or one of an earlier shape (which it replaces). True when it was
// made now. Throws DbError when it cannot be made (a login that does not own
// the table, a read-only register), with nothing changed. On other engines
// nothing is done.
bool EnsureCardWordIndex(DbConnection &connection);

// The register's word index; not present on other engines, when it is
// missing or when the register cannot say.
CardWordIndex ReadCardWordIndex(DbConnection &connection);

// A condition that holds for every card the word search
// BuildLikeCondition(Words, SearchFields, on) finds, which the index answers:
// the start of every typed word (up to a "%", "_" or backslash) begins a
// word of the card's search fields. Empty when the index does not cover
// every search field or when no word has such a start: the search then runs
// without it. On SQLite the connection is asked how many cards the starts
// begin (up to a limit), which decides whether the engine reads the index's
// cards or tests the list's cards against them.
QString CardWordIndexCondition(DbConnection &connection, const CardWordIndex &index, const QString &words,
                               const QString &searchFields);
