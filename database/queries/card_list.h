// The main window's card list: the status tab and the three filter boxes
// turned into one WHERE text, the card list query in TKort with its grid,
// sort column and tally line, and the selected holder's earlier cards in
// TKortTidigare. The main window owns the controls and registers them here.
#pragma once

#include <QPointer>
#include <QString>

class DbGrid;
class QAbstractButton;
class QComboBox;
class QLabel;
class QTabBar;

struct CardListControls {
  QPointer<QTabBar> tcStatus;
  // Each box's hint (tool-tip) names the column it filters.
  QPointer<QComboBox> cbFilter1;
  QPointer<QComboBox> cbFilter2;
  QPointer<QComboBox> cbFilter3;
  QPointer<QAbstractButton> btTomFilter;  // optional
  QPointer<QLabel> reStat;                // the tally line, rich text
  QPointer<DbGrid> DBGrid1;               // the card grid (the main card grid)
  QPointer<DbGrid> DBGrid2;               // the earlier cards
};

// Registers the main window's controls; DBGrid1 also becomes the main card
// grid of the grid routines.
void SetCardListControls(const CardListControls &controls);
const CardListControls &CardListControlsInUse();

// The WHERE text (without "Where") of the card list query last run; empty
// for an unfiltered list.
const QString &LastCardListWhere();

// The condition of the selected status tab, empty for none.
QString BuildStatusFilter();

// Builds the WHERE text from the tab and the boxes, reruns TKort, rebuilds
// the grid and writes the tally line; true. A box whose hint is no column
// of QzData is left out. The message queue runs while the list is rebuilt;
// a call that arrives meanwhile runs once after this one ends. A failing
// query throws DbError with TKort closed.
bool BuildSearchWhere();

// Writes the tally line again from the register's rows that the list's
// last query selects, without reading the list again: after a write that
// changes the cards shown. A query that fails leaves the line as it is.
void RecountCardTally();

// Fills TKortTidigare with the holder's cards (by card id) and places it on
// the given card, after the last row when the holder has no such card; 0.
// A failing query throws DbError with TKortTidigare closed.
int LoadEarlierCards(int holderId, int cardId);

// Sorts TKort by the column; the same column again sorts it descending, and
// once more ascending. A column the list lacks leaves it unsorted.
void SetCardSortField(const QString &column);
// The sort column without " DESC", as last set (also when the list lacks it).
QString GetCardSortField();
