// The number, date and time conventions that the program reads from "the
// user locale". One object, Swedish by default whatever the process locale;
// tests replace it with ScopedLocaleFormats.
#pragma once

#include <QChar>
#include <QString>

struct LocaleFormats {
  QChar decimalSeparator = QChar(',');
  QChar thousandSeparator = QChar(0x00A0);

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
