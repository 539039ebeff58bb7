// Unicode-aware upper, lower, ucase, lcase and like for SQLite, whose own
// fold only ASCII letters. The loadable extension morvik-sqlite
// (database/sqlite_extension/) is built from the same source, so that other
// programs get the same functions and collation.
#pragma once

#include <QString>

struct sqlite3;

// Registers upper(x), lower(x), ucase(x), lcase(x), like(p, x) and
// like(p, x, escape) on the connection (NULL in gives NULL out), and the
// collation SWEDISH: the order of SwedishCollator() (Swedish, case ignored);
// where SQLite has FTS5, also the FTS5 tokenizer "word_starts" of the card
// table's word index: a text's runs between blanks, each folded as like()
// folds it.
bool RegisterUnicodeFunctions(sqlite3 *db);

// True when Text matches the LIKE Pattern ignoring case (full case folding):
// "%" any run, "_" one character, Escape (empty or one character) makes the
// next pattern character literal.
bool SqlLikeMatch(const QString &text, const QString &pattern, const QString &escape);
