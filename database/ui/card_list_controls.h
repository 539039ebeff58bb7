// The main window's card list controls: the status tab bar, the three filter
// boxes, the clear-filter button, the tally line and the two grids. They feed
// the card list query (database/queries/card_list.h) and show its results.
// The main window owns the controls and registers them here.
#pragma once

#include <QPointer>
#include <QString>

#include "database/queries/card_list.h"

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

// The condition of the selected status tab, empty for none.
QString BuildStatusFilter();

// Builds the WHERE text from the tab and the boxes, reruns TKort, rebuilds
// the grid and writes the tally line; true. A box whose hint is no column
// of QzData is left out. The message queue runs while the list is rebuilt;
// a call that arrives meanwhile runs once after this one ends. A failing
// query throws DbError with the list as it was.
bool BuildSearchWhere();

// Fills TKortTidigare with the holder's cards (by card id), shows them in
// the earlier-cards grid and places the set on the given card, after the
// last row when the holder has no such card; 0. A failing query throws
// DbError with TKortTidigare closed.
int LoadEarlierCards(int holderId, int cardId);

// Writes the tally line again from the register's rows that the list's
// last query selects, without reading the list again: after a write that
// changes the cards shown. A query that fails leaves the line as it is.
void RecountCardTally();
