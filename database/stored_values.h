// How the register keeps dates and times on SQLite, which stores them as
// text: one form written, several read.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// A stored date-time text ("yyyy-mm-dd hh:mm:ss", with or without seconds,
// a "T", milliseconds, or a date alone); invalid when it is none of those.
QDateTime ParseStoredDateTime(const QString &text);

// A value as SQLite keeps it: date-times "yyyy-mm-dd hh:mm:ss", dates
// "yyyy-mm-dd", times "hh:mm:ss"; any other value unchanged.
QVariant SQLiteStoredValue(const QVariant &value);
