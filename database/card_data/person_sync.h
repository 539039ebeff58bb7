// Holder synchronisation: cards that agree in chosen personal columns get one
// holder id, and the latest-card marks (PFILTER) of the holders.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DbConnection;
class RecordSet;

// Asks whether the holders of MergeList (TAB list, the group's holder
// first) are one person: false cancels the run; otherwise KeptId is the
// holder to keep, or -1 to leave the group as it is.
using PersonMatchQuestion = std::function<bool(const QString &mergeList, qint64 &keptId)>;

struct PersonSyncResult {
  int synchronised = 0;
  QStringList failed;  // one line per group that could not be merged
  bool cancelled = false;
};

// Mode 1 merges every group of holders whose cards agree in the key columns
// (TAB list; columns QzData lacks are dropped) ignoring case; any other mode
// asks Ask about each group. The group keeps the holder of its latest card.
// Rows with an empty key value stay out. Shows the closing message.
PersonSyncResult SyncUniquePersons(DbConnection &connection, const QString &keys, int mode,
                                   const PersonMatchQuestion &ask);

// The closing message of a run.
QString PersonSyncMessage(const PersonSyncResult &result);

// Gives the cards of the holders Ids (TAB list) the holder Kept; their
// attachments and log rows follow, and the person note and pictures move
// when Kept has none (from the first holder of the list that has one). Only
// the kept holder's latest card keeps PFILTER 1. One write transaction: the
// number of the kept holder's cards, -1 when it failed (nothing changed).
qint64 MergePersonIds(DbConnection &connection, qint64 kept, const QString &ids);

// Column when the set (TKort when none) has it, else Column + "_1" when it
// has that, else empty.
QString ResolveFieldName(const QString &column, const RecordSet *dataSet);

// PFILTER 0 on every card, in one transaction; the number of cards. The end
// of the program (a logout: end_request.h) asked for before the commit
// breaks the statement off within moments and rolls it back: no value then,
// and no card is changed.
std::optional<qint64> FixPFilter(DbConnection &connection);
// PFILTER 1 on the latest card (largest ID_KORT) of each holder that lacks
// it; the number of cards changed.
qint64 FixLatestCardFlags(DbConnection &connection);
