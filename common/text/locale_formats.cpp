/*
 * Holds the formats in force in one static object, made at first use. Setting assigns into it, so
 * references handed out earlier see the new values.
 */
#include "common/text/locale_formats.h"

namespace {
LocaleFormats &Current() {
  static LocaleFormats formats = LocaleFormats::Swedish();
  return formats;
}
}  // namespace

LocaleFormats LocaleFormats::Swedish() { return LocaleFormats{}; }

const LocaleFormats &CurrentLocaleFormats() { return Current(); }

void SetLocaleFormats(const LocaleFormats &formats) { Current() = formats; }

ScopedLocaleFormats::ScopedLocaleFormats(const LocaleFormats &formats) : saved_(Current()) {
  Current() = formats;
}

ScopedLocaleFormats::~ScopedLocaleFormats() { Current() = saved_; }
