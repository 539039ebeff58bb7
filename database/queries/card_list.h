// The main window's card list query: the status condition and the three
// filter boxes' values turned into one WHERE text, the card list query in
// TKort with its sort column and tally counts, and the selected holder's
// earlier cards in TKortTidigare. The controls that feed it live in
// database/ui/card_list_controls.h.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "database/db_backend.h"

// A filter box: its hint (tool-tip) names the column, its text is the value.
struct CardListFilter {
  QString column;
  QString value;
};

// The WHERE text of the card list and its part that came from the boxes.
struct CardListWhere {
  QString where;   // without "Where"; empty for an unfiltered list
  QString search;  // the boxes' condition; empty when no box filters
  // The same cards as where without the word index's narrowing, which
  // helps a read of the list but slows the test of one card: empty when
  // where has none.
  QString rowWhere;
};

// The tally line's five figures; known false while they are counted, or
// when the count failed or was stopped.
struct CardListTally {
  bool known = true;
  qint64 cards = 0;
  int women = 0;
  int men = 0;
  int passengers = 0;
  int drivers = 0;
};

// The WHERE text (without "Where") of the card list query last run; empty
// for an unfiltered list.
const QString &LastCardListWhere();

// The condition of the status tab with that caption, empty for none.
QString CardListStatusCondition(const QString &tabCaption);

// The WHERE text from the status condition and the boxes. A box whose column
// is no column of QzData is left out.
CardListWhere BuildCardListWhere(const QString &statusCondition, const QList<CardListFilter> &filters);

// The ORDER BY text (without the words) of the card list sorted by sort, a
// column name optionally followed by " DESC": text columns in Swedish order,
// case ignored (the collation SWEDISH on SQLite, the register's own ICU
// sv-SE collation on PostgreSQL); NULLs first ascending and last descending;
// equal keys in ID_KORT order ascending and the reverse descending, so that
// descending is the ascending order read backwards. A sort column that is
// none of columns (or no plain name) sorts by ID_KORT alone.
QString CardListOrderBy(const QString &sort, const QStringList &columns, const QString &textColumns,
                        DbBackend backend);

// The rows the card lists read at a time.
constexpr int kCardListWindowRows = 1000;

// Reruns TKort with the WHERE text in the order of the sort column, read in
// windows (the engine sorts and counts; the set holds the windows around
// the rows asked for): the first window is read and shown, then the tally,
// whose count of cards is the list's number of rows, is counted off this
// thread (RecordSet::SetCountLater; a new search or the end of the program
// stops it). afterOpen (optional) runs once the set is open. The message
// queue runs while the list is rebuilt. A failing (or cancelled) read
// throws DbError with the list as it was. rowWhere (CardListWhere), when
// given, finds the same cards as where: the list looks up one card by it.
void RunCardListQuery(const QString &where, const std::function<void()> &afterOpen,
                      const QString &rowWhere = QString());
// The tally of the list query last run: not known while it is counted.
const CardListTally &LastCardListTally();
// Whether the tally of the list last read is being counted.
bool CardListCounting();
// Called on this thread each time the tally of the list shown has been
// counted (or its count failed); empty for none.
void SetCardListCountedListener(std::function<void()> listener);

// The ORDER BY text (without the words) the card list is read in: its sort
// column as last set, for the columns of the register's card table.
QString CurrentCardListOrderBy();

// The tally of the card list last run, counted afresh: one COUNT query over
// its WHERE text.
CardListTally CountCardList();


// Fills TKortTidigare with the holder's cards (by card id, read in windows)
// and places it on the given card, after the last row when the holder has
// no such card.
// A failing query throws DbError with TKortTidigare closed.
void OpenEarlierCards(int holderId, int cardId);

// Sorts TKort by the column; the same column again sorts it descending, and
// once more ascending. A column the list lacks leaves it in ID_KORT order.
// The engine sorts: an open list is read again in the new order, its
// current card kept by ID_KORT (the first row when it is gone) with the
// window around it, shown at once: in a long list the card's place is
// counted in the background meanwhile (RecordSet::LocateRowPlacedLater).
// A failing query throws DbError with the list as it was.
void SetCardSortField(const QString &column);
// The sort column without " DESC", as last set (also when the list lacks it).
QString GetCardSortField();
// Forgets the sort and the last condition: the next main card list starts
// from its settings.
void ResetCardListState();
