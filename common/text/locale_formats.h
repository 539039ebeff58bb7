// The number, date and time conventions that the program reads from "the
// user locale". One object, Swedish by default whatever the process locale;
// tests replace it with ScopedLocaleFormats.
//
// Date and time pictures are in the program's own picture syntax (see
// FormatDatePicture in common/text/dates.h): "yyyy-mm-dd", "nn" for minutes,
// "m" directly after an hour for minutes.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

struct LocaleFormats {
  QChar decimalSeparator = QChar(',');
  QChar thousandSeparator = QChar(0x00A0);

  QChar dateSeparator = QChar('-');
  QChar timeSeparator = QChar(':');
  QString shortDateFormat = QStringLiteral("yyyy-mm-dd");
  QString longDateFormat = QStringLiteral("'den 'd mmmm yyyy");
  QString shortTimeFormat = QStringLiteral("hh:nn");
  QString longTimeFormat = QStringLiteral("hh:nn:ss");
  QString timeAmString = QStringLiteral("fm");
  QString timePmString = QStringLiteral("em");
  // January first.
  QStringList shortMonthNames = {
      QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
      QStringLiteral("maj"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
      QStringLiteral("sep"), QStringLiteral("okt"), QStringLiteral("nov"), QStringLiteral("dec")};
  QStringList longMonthNames = {
      QStringLiteral("januari"), QStringLiteral("februari"), QStringLiteral("mars"),
      QStringLiteral("april"),   QStringLiteral("maj"),      QStringLiteral("juni"),
      QStringLiteral("juli"),    QStringLiteral("augusti"),  QStringLiteral("september"),
      QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("december")};
  // Sunday first.
  QStringList shortDayNames = {QStringLiteral("sön"), QStringLiteral("mån"), QStringLiteral("tis"),
                               QStringLiteral("ons"), QStringLiteral("tor"), QStringLiteral("fre"),
                               QStringLiteral("lör")};
  QStringList longDayNames = {QStringLiteral("söndag"), QStringLiteral("måndag"),
                              QStringLiteral("tisdag"), QStringLiteral("onsdag"),
                              QStringLiteral("torsdag"), QStringLiteral("fredag"),
                              QStringLiteral("lördag")};
  // Two-digit years below the window belong to the current century, the
  // others to the century before.
  int twoDigitYearCenturyWindow = 50;

  // The Swedish default.
  static LocaleFormats Swedish();
};

// The formats in force.
const LocaleFormats &CurrentLocaleFormats();
void SetLocaleFormats(const LocaleFormats &formats);

// Sets formats for the lifetime of the object and restores the old ones.
class ScopedLocaleFormats {
 public:
  explicit ScopedLocaleFormats(const LocaleFormats &formats);
  ~ScopedLocaleFormats();
  ScopedLocaleFormats(const ScopedLocaleFormats &) = delete;
  ScopedLocaleFormats &operator=(const ScopedLocaleFormats &) = delete;

 private:
  LocaleFormats saved_;
};
