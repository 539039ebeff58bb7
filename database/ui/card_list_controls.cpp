/*
 * Turns the state of the status tab and filter boxes into a card list query, then shows its rows
 * in the card grid and its counts in the tally line. A search saves the grid's layout, runs the
 * query and rebuilds the grid from the saved layout in the query's callback. The registered
 * controls and the two search flags live in one static state, so the controls must be registered
 * before a search has anything to read or fill. The earlier cards have their own grid and fixed
 * column widths.
 */
#include "database/ui/card_list_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>

#include "database/db_error.h"
#include "common/messages/message_boxes.h"
#include "common/text/odd_characters.h"
#include "common/ui/control_helpers.h"
#include "database/register/data_module.h"
#include "database/ui/card_grid.h"
#include "database/ui/db_grid.h"

namespace {

const int kEarlierCardsGridWidths[] = {20, 20, 35, 57, 57, 57};

struct CardListControlsState {
  CardListControls controls;
  bool searching = false;
  bool searchAgain = false;
};

CardListControlsState &State() {
  static CardListControlsState state;
  return state;
}

void WriteTally(QLabel *line, const CardListTally &tally) {
  if (!line) return;
  const auto plain = [](const QString &text) { return text.toHtmlEscaped(); };
  // Unknown is not zero: a count still running and one that is missing each get their own text
  // instead of figures.
  if (!tally.known) {
    line->clear();
    line->setTextFormat(Qt::RichText);
    line->setText(plain(CardListCounting() ? QStringLiteral("Antal kort: räknas...")
                                           : QStringLiteral("Antal kort: okänt")));
    return;
  }
  const auto bold = [](qint64 number) {
    return QStringLiteral("<b>") + QString::number(number).toHtmlEscaped() + QStringLiteral("</b>");
  };
  const QString html = plain(QStringLiteral("Antal kort: ")) + bold(tally.cards) +
                       plain(QStringLiteral(" ·")) + plain(QStringLiteral(" kvinnor: ")) + bold(tally.women) +
                       plain(QStringLiteral(", män: ")) + bold(tally.men) +
                       plain(QStringLiteral(", passagerare: ")) + bold(tally.passengers) +
                       plain(QStringLiteral(", förare: ")) + bold(tally.drivers);
  line->clear();
  line->setTextFormat(Qt::RichText);
  line->setText(html);
}

void RunCardListSearch() {
  CardListControlsState &state = State();
  WaitCursor cursor;

  QList<CardListFilter> filters;
  bool refused = false;
  const QComboBox *boxes[] = {state.controls.cbFilter1, state.controls.cbFilter2, state.controls.cbFilter3};
  for (const QComboBox *box : boxes) {
    if (!box) continue;
    filters << CardListFilter{box->toolTip(), box->currentText()};
    refused = refused || SearchValueRefused(box->currentText());
  }
  const CardListWhere where = BuildCardListWhere(BuildStatusFilter(), filters);
  // Such a box filters nothing in (its condition is "(1 = 0)"); said once.
  if (refused) MsgInfo(QStringLiteral("Ogiltigt tecken i sökvärdet."));

  // Must come before the query, whose callback rebuilds the columns from these settings; otherwise
  // widths and order the user has just changed would be lost.
  SaveGridColumnLayout();
  // The tally line goes with the rows shown: "räknas..." until they are
  // counted.
  RunCardListQuery(
      where.where,
      [&state] {
        BuildCardGridColumns(nullptr, nullptr);
        WriteTally(state.controls.reStat, LastCardListTally());
      },
      where.rowWhere);

  WriteTally(state.controls.reStat, LastCardListTally());
  if (state.controls.btTomFilter) state.controls.btTomFilter->setEnabled(!where.search.isEmpty());
}

}  // namespace

void SetCardListControls(const CardListControls &controls) {
  State().controls = controls;
  // The tally line follows the count of the list shown, which comes later.
  SetCardListCountedListener([] { WriteTally(State().controls.reStat, LastCardListTally()); });
  SetMainCardGrid(controls.DBGrid1);
}

const CardListControls &CardListControlsInUse() { return State().controls; }

QString BuildStatusFilter() {
  const QTabBar *tabs = State().controls.tcStatus;
  if (!tabs || tabs->currentIndex() < 0) return QString();
  return CardListStatusCondition(tabs->tabText(tabs->currentIndex()));
}

bool BuildSearchWhere() {
  CardListControlsState &state = State();
  // A call made while a pass runs only leaves a mark and returns true before its search is done.
  // However many such calls come in one pass, they cause a single further pass, which reads the
  // boxes as they are then.
  if (state.searching) {
    state.searchAgain = true;
    return true;
  }
  state.searching = true;
  // The destructor clears both flags also when a query throws; a searching flag left set would
  // turn every later search into a mere mark.
  struct Done {
    CardListControlsState &state;
    ~Done() {
      state.searching = false;
      state.searchAgain = false;
    }
  } done{state};
  do {
    state.searchAgain = false;
    RunCardListSearch();
  } while (state.searchAgain);
  return true;
}

int LoadEarlierCards(int holderId, int cardId) {
  OpenEarlierCards(holderId, cardId);
  TfrmDB *module = frmDB();
  DbGrid *grid = State().controls.DBGrid2;
  if (!module || !grid) return 0;
  RecordSet &cards = module->TKortTidigare;
  if (grid->DataSet() != &cards) grid->SetDataSet(&cards);
  QList<DbGridColumn> columns;
  // Six is the length of the width table; a set with four fields gets four columns, with the first
  // four widths.
  for (int i = 0; i < 6 && i < cards.FieldCount(); ++i) {
    DbGridColumn column;
    column.FieldName = cards.Field(i)->FieldName();
    column.Width = kEarlierCardsGridWidths[i];
    columns << column;
  }
  grid->SetColumns(columns);
  return 0;
}

void RecountCardTally() {
  CardListControlsState &state = State();
  if (!state.controls.reStat) return;
  TfrmDB *module = frmDB();
  if (!module || !module->ADOConnection1.isOpen()) return;
  try {
    WriteTally(state.controls.reStat, CountCardList());
  } catch (const DbError &) {
    // The line keeps its figures; the next list query reports the register.
  }
}
