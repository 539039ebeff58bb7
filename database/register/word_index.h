// The word index of the card table: it finds the cards whose search fields
// hold a piece of typed text, so that the word search over the search fields
// (database::BuildLikeCondition) need not test every card. On PostgreSQL a
// trigram GIN index (the extension pg_trgm) on the fields joined into one
// text; on SQLite an FTS5 table with the trigram tokenizer over the same
// text, kept by triggers on QzData, so that any program writing to the file
// keeps it right. The index only narrows: the search's own condition still
// decides which cards are found.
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
// has none. True when it was made now. Throws DbError when it cannot be made
// (no pg_trgm on the server or no right to create it, a login that does not
// own the table, a read-only register), with nothing made. On other engines
// nothing is done.
bool EnsureCardWordIndex(DbConnection &connection);

// The register's word index; not present on other engines, when it is
// missing or when the register cannot say.
CardWordIndex ReadCardWordIndex(DbConnection &connection);

// A condition that holds for every card the word search
// BuildLikeCondition(Words, SearchFields, on) finds, which the index answers:
// every piece of three or more characters of the words (up to a "%" or "_")
// must be in the joined fields. Empty when the index does not cover every
// search field or no word has such a piece: the search then runs without
// it.
QString CardWordIndexCondition(const CardWordIndex &index, const QString &words, const QString &searchFields);
