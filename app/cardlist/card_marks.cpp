/*
 * Works out the marks of a card's status cell from its stored texts, and puts the same marks into
 * words. CardCellMarks makes the decisions; CardStatusWords only reads its result, so picture and
 * words agree.
 */
#include "app/cardlist/card_marks.h"

#include <QStringList>

#include "database/register/register_unit.h"

namespace {

// The date with its separators written as "-", so that it compares with an
// ISO date as text.
QString NormalisedDate(QString date) {
  for (QChar &c : date)
    if (c == QLatin1Char('/') || c == QLatin1Char('.')) c = QLatin1Char('-');
  return date;
}

// NULL, an empty text, 0 and 10 count as not told; another number or a text that is no number does
// not.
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
  // The cap of 1 << 30 keeps a huge stored number within int for the cast.
  marks.statusIcon = static_cast<int>(qMin<qlonglong>(status, 1 << 30));
  const bool issued = status == 1 || status == 3 || status == 4;
  // This compares text, so a card valid to today is not yet expired, and an empty date sorts
  // before today and counts as expired.
  if (issued && NormalisedDate(validTo) < today)
    marks.expiryMark = status == 1 ? kMarkExpiredValid : kMarkExpiredBlocked;
  if (issued && BlockServiceNotTold(blockService)) marks.blockServiceStar = true;
  // A stored -3 gives status 3 with this mark, and can carry the expiry mark and star too.
  marks.removedMark = stored != status;
  return marks;
}

QString CardStatusWords(const QString &statusText, const CardStatusMarks &marks) {
  const QString caption = marks.statusIcon < 0 ? QString() : CardStatusCaption(marks.statusIcon);
  if (caption.isEmpty()) return statusText.trimmed();
  QStringList words{caption};
  if (marks.expiryMark >= 0) words.append(QStringLiteral("utgånget"));
  if (marks.removedMark) words.append(QStringLiteral("borttaget"));
  if (marks.blockServiceStar) words.append(QStringLiteral("*"));
  return words.join(QStringLiteral(", "));
}
