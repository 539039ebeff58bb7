// Date periods as the period picker shows and returns them: which page a
// period opens on with which field texts, and the period a page's fields
// give. Dates are "yyyy-mm-dd"; the end date belongs to the period.
//
// A week period runs 7 days, from its Monday to the following Monday
// inclusive (the week numbering of date_arithmetic.h).
#pragma once

#include <QString>

// The pages in the order the picker shows them.
enum class PeriodPage { Interval, Year, Month, Week, Day };

struct PeriodFields {
  QString from;   // "Intervall"
  QString to;
  QString year;   // "År": the year
  QString month;  // "Månad": "yyyy-mm"
  QString week;   // "Vecka": year, "-" and week
  QString day;    // "Dag"
};

struct PeriodOpening {
  PeriodPage page = PeriodPage::Interval;
  PeriodFields fields;
};

// A given date as "yyyy-mm-dd": empty stays empty, a text that is no date
// becomes day 0 ("1899-12-30").
QString NormalizePeriodDate(const QString &text);

// The page and the field texts for a normalised period. Pages the period
// does not choose show today: its year, its month and its week (with the
// week's own year).
PeriodOpening OpenPeriod(const QString &from, const QString &to, double today);

// The period the fields of a page give; false when a field of that page
// cannot be read ("Intervall" is taken as typed).
bool ReadPeriod(PeriodPage page, const PeriodFields &fields, QString &from, QString &to);
