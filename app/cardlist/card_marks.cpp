#include "app/cardlist/card_marks.h"

namespace {

// The date with its separators written as "-", so that it compares with an
// ISO date as text.
QString NormalisedDate(QString date) {
  for (QChar &c : date)
    if (c == QLatin1Char('/') || c == QLatin1Char('.')) c = QLatin1Char('-');
  return date;
}

bool BlockServiceNotTold(const QVariant &value) {
  if (!value.isValid()) return false;  // the list has no such column
  if (value.isNull()) return true;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return true;
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  return ok && (number == 0 || number == 10);
}

}  // namespace

CardStatusMarks CardCellMarks(const QString &statusText, const QString &validTo,
                              const QVariant &blockService, const QString &today) {
  CardStatusMarks marks;
  const QString text = statusText.trimmed();
  if (text.isEmpty()) return marks;
  bool ok = false;
  const qlonglong stored = text.toLongLong(&ok);
  if (!ok) return marks;
  const qlonglong status = stored < 0 ? -stored : stored;
  marks.statusIcon = static_cast<int>(qMin<qlonglong>(status, 1 << 30));
  const bool issued = status == 1 || status == 3 || status == 4;
  if (issued && NormalisedDate(validTo) < today)
    marks.expiryMark = status == 1 ? kMarkExpiredValid : kMarkExpiredBlocked;
  if (issued && BlockServiceNotTold(blockService)) marks.blockServiceStar = true;
  marks.removedMark = stored != status;
  return marks;
}
