/*
 * Reads stored date-time texts by trying fixed layouts in turn, with a date alone as the last
 * resort, and writes date and time values back in a single layout.
 */
#include "database/stored_values.h"

QDateTime ParseStoredDateTime(const QString &text) {
  const QString t = text.trimmed();
  for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-ddThh:mm:ss",
                             "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss.zzz"}) {
    const QDateTime value = QDateTime::fromString(t, QLatin1String(format));
    if (value.isValid()) return value;
  }
  const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  return date.isValid() ? date.startOfDay() : QDateTime();
}

QVariant SQLiteStoredValue(const QVariant &value) {
  if (value.isNull()) return value;
  switch (value.typeId()) {
    case QMetaType::QDateTime:
      // The layout has no fraction, so milliseconds are dropped: 10:15:30.250 is written as
      // 10:15:30, although the parser above accepts fractions.
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
      return value;
  }
}
