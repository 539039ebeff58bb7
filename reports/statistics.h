// The statistics counts: cards per month of one year by their application,
// production or expiry date, and the range of years the register spans.
#pragma once

#include <QString>

class DbConnection;

enum class StatisticsField { Utfardat, Giltigtfrm, Giltigttom };

// Twelve counts, January first, each followed by TAB: the rows whose field
// begins with Year and "-", by the month in characters 6-7 (a value whose
// month is not 01 to 12 counts nowhere). Every row counts, whatever its
// status. Throws DbError.
QString CountPerMonth(DbConnection &connection, int year, StatisticsField field);

struct StatisticsYears {
  int first = 0;
  int last = 0;
};

// The first year is the smallest year (four digits, 1 to 9999) beginning a
// value of UTFARDAT or GILTIGTFRM, the last the largest beginning a value of
// GILTIGTTOM; values beginning with no year are not counted. No first year
// gives currentYear; a missing last year, or one before currentYear, gives
// currentYear. Throws DbError.
StatisticsYears StatisticsYearRange(DbConnection &connection, int currentYear);
