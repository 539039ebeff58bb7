// What the program says when the database fails: one Swedish sentence per
// kind of failure (disk full, read-only register, server gone, register
// busy, value too large, damaged register, ...), sorted from the engine's
// codes (SQLite's result codes, PostgreSQL's SQLSTATE). Every message box
// of a database failure takes its words from here; the engine's own text
// and the statement go only to "log.txt" (when that file exists).
#pragma once

#include <QList>
#include <QString>

#include "database/db_error.h"

// The kind of a failure from a connection's error entries: Own when none of
// them is the engine's.
DbFailure DbFailureOf(const QList<DbErrorEntry> &entries);
// The kind of an error: the kind it was given, else its entries'; Own for
// an error that is no DbError or carries no engine entry.
DbFailure DbFailureOf(const AppError &error);

// The Swedish sentence of a kind ("Disken är full: ..."); empty for Own and
// Unclassified.
QString DbFailureText(DbFailure kind);

// The words for a person: the kind's sentence; for an error of the
// program's own its own text; for a failure of no known kind the sentence
// and, after it, the engine's own words (a user's own filter or report may
// need them).
QString DbErrorText(const AppError &error);

// One line into "log.txt" (when that file exists): Context, the kind, the
// engine's entries and the statement.
void LogDbError(const QString &context, const AppError &error);

// Logs the error and shows DbErrorText in an error box with the program's
// title, followed by More on a paragraph of its own when not empty; once the
// end of the program is asked for, or for a statement refused while the
// connection waits for another (StillWaiting), only logs it.
void ShowDbFailure(const QString &context, const AppError &error, const QString &more = QString());
