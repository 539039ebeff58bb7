// What the card list's status cell shows for one card: the status picture,
// the expiry mark, the block-service star and the removed mark.
#pragma once

#include <QString>
#include <QVariant>

// Mark pictures of the card list.
constexpr int kMarkExpiredValid = 0;
constexpr int kMarkExpiredBlocked = 1;  // blocked or cancelled
constexpr int kMarkRemoved = 7;

struct CardStatusMarks {
  int statusIcon = -1;   // the status picture (the status's absolute value); -1 none
  int expiryMark = -1;   // kMarkExpiredValid, kMarkExpiredBlocked or -1
  bool blockServiceStar = false;  // the block service has not been told yet
  bool removedMark = false;       // a removed card (negative status)
};

// StatusText is the card's stored status; ValidTo its "giltigttom" text
// (any date separator); BlockService the value of "DizozOvorEzuz" (invalid
// when the list has no such column, NULL counts as 0); Today "yyyy-mm-dd".
// An empty status or one that is no whole number gives no marks at all.
CardStatusMarks CardCellMarks(const QString &statusText, const QString &validTo,
                              const QVariant &blockService, const QString &today);

// What the status cell shows, in words: the status's caption
// (CardStatusCaption), then "utgånget" for the expiry mark, "borttaget" for
// the removed mark and the block service's "*", joined by ", ". The stored
// text for a status without a caption; empty for an empty status.
QString CardStatusWords(const QString &statusText, const CardStatusMarks &marks);
