#include "database/queries/card_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>

#include "database/dataset_utils.h"
#include "database/db_error.h"
#include "database/filter_clauses.h"
#include "database/queries/card_codes.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"
#include "database/widgets/card_grid.h"
#include "database/widgets/db_grid.h"

namespace {

const char *const kDateColumns = "UTFARDAT\tGILTIGTFRM\tGILTIGTTOM\tSKAPAT\tSENAST\tUTSKRIVET";
const char *const kEarlierCardColumns =
    "Status, Layout, TillstNr, UTFARDAT, GILTIGTFRM, GILTIGTTOM, Kon, Enamn, Fnamn, Personnr, "
    "CoAdress, UtAdress, PostnrOrt, Telefon, Diarienr, Signatur, Extra1, Extra2, Extra3, Skapat, "
    "Senast, Utskrivet, Id_Kort, Id_Person, pFilter, Passage, Epost";
const int kEarlierCardsGridWidths[] = {20, 20, 35, 57, 57, 57};

struct CardListState {
  CardListControls controls;
  QString lastWhere;
  QString sort;  // the sort text as last set, " DESC" included
  bool searching = false;
  bool searchAgain = false;
};

CardListState &State() {
  static CardListState state;
  return state;
}

TfrmDB &DataModule() {
  TfrmDB *module = frmDB();
  if (!module) throw DbError(QStringLiteral("Databasen är inte öppen."));
  return *module;
}

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

class ControlsDisabled {
 public:
  explicit ControlsDisabled(RecordSet &set) : set_(set) { set_.DisableControls(); }
  ~ControlsDisabled() { set_.EnableControls(); }
  ControlsDisabled(const ControlsDisabled &) = delete;
  ControlsDisabled &operator=(const ControlsDisabled &) = delete;

 private:
  RecordSet &set_;
};

// Sorts the list by the stored sort text; a column it lacks leaves it
// unsorted.
void ApplyCardSort(RecordSet &cards) {
  if (!cards.Active()) return;
  try {
    cards.SetSort(State().sort);
  } catch (const DbError &) {
    cards.SetSort(QString());
  }
}

// Women, men, passengers, drivers among the rows of cards.
QList<int> TallyCounts(RecordSet &cards) {
  QList<int> counts;
  CountMatchingRecords({QStringLiteral("Kon"), QStringLiteral("Kon"), QStringLiteral("Passage"),
                        QStringLiteral("Passage")},
                       {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")},
                       counts, cards);
  return counts;
}

void WriteTally(QLabel *line, const RecordSet &cards, const QList<int> &counts) {
  if (!line) return;
  const auto plain = [](const QString &text) { return text.toHtmlEscaped(); };
  const auto bold = [](qint64 number) {
    return QStringLiteral("<b>") + QString::number(number).toHtmlEscaped() + QStringLiteral("</b>");
  };
  const QString html = plain(QStringLiteral("Antal kort: ")) + bold(cards.RecordCount()) +
                       plain(QStringLiteral(" ·")) + plain(QStringLiteral(" kvinnor: ")) + bold(counts.value(0)) +
                       plain(QStringLiteral(", män: ")) + bold(counts.value(1)) +
                       plain(QStringLiteral(", passagerare: ")) + bold(counts.value(2)) +
                       plain(QStringLiteral(", förare: ")) + bold(counts.value(3));
  line->clear();
  line->setTextFormat(Qt::RichText);
  line->setText(html);
}

void RunCardListSearch() {
  CardListState &state = State();
  TfrmDB &module = DataModule();
  RegisterUnitState &unit = RegisterUnit();
  WaitCursor cursor;

  QString where = BuildStatusFilter();

  QStringList known;
  try {
    for (const ColumnInfo &column : TableColumns(module.ADOConnection1, QStringLiteral("QzData")))
      known << column.name;
  } catch (const DbError &) {
    // The register cannot be read: the query below reports it.
  }
  QStringList columns;
  QStringList values;
  const QComboBox *boxes[] = {state.controls.cbFilter1, state.controls.cbFilter2, state.controls.cbFilter3};
  for (const QComboBox *box : boxes) {
    if (!box) continue;
    QString column = box->toolTip();
    QString value = box->currentText();
    const QString period = QStringLiteral("Period:");
    const QString named = column.startsWith(period, Qt::CaseInsensitive) ? column.mid(period.size()) : column;
    if (!named.isEmpty() && !known.contains(named, Qt::CaseInsensitive)) continue;
    CaptionsToCodes(column, value);
    if (ColumnListHas(QString::fromLatin1(kDateColumns), column)) column.prepend(QStringLiteral("Date:"));
    columns << column;
    values << value;
  }
  const QString search = database::BuildFilterWhereCore(columns, values, GetSearchFieldCaptions(),
                                                        unit.CardTextColumns, unit.JetDialect,
                                                        database::WordStart::On);
  if (!search.isEmpty()) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += QLatin1Char('(') + search + QLatin1Char(')');
  }
  if (!where.contains(QStringLiteral("( Status < 0 )"), Qt::CaseInsensitive)) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += QStringLiteral("(status > -1)");
  }

  state.lastWhere = where;
  QString sql = QStringLiteral("Select * From QzData");
  if (!where.isEmpty()) sql += QStringLiteral(" Where ") + where;

  RecordSet &cards = module.TKort;
  SaveGridColumnLayout();
  {
    ControlsDisabled disabled(cards);
    QCoreApplication::processEvents();
    cards.Close();
    cards.SetSql(sql);
    cards.Open();
    ApplyCardFieldLayout(cards);
    BuildCardGridColumns(nullptr, nullptr);
    QCoreApplication::processEvents();
    ApplyCardSort(cards);
  }
  QCoreApplication::processEvents();

  WriteTally(state.controls.reStat, cards, TallyCounts(cards));
  if (state.controls.btTomFilter) state.controls.btTomFilter->setEnabled(!search.isEmpty());
}

}  // namespace

void SetCardListControls(const CardListControls &controls) {
  State().controls = controls;
  SetMainCardGrid(controls.DBGrid1);
}

const CardListControls &CardListControlsInUse() { return State().controls; }

const QString &LastCardListWhere() { return State().lastWhere; }

QString BuildStatusFilter() {
  const QTabBar *tabs = State().controls.tcStatus;
  if (!tabs || tabs->currentIndex() < 0) return QString();
  return StatusTabCondition(tabs->tabText(tabs->currentIndex()), RegisterUnit().JetDialect);
}

bool BuildSearchWhere() {
  CardListState &state = State();
  if (state.searching) {
    state.searchAgain = true;
    return true;
  }
  state.searching = true;
  struct Done {
    CardListState &state;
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

void RecountCardTally() {
  CardListState &state = State();
  TfrmDB *module = frmDB();
  if (!state.controls.reStat || !module || !module->ADOConnection1.isOpen()) return;
  QString sql = QStringLiteral("Select Kon, Passage From QzData");
  if (!state.lastWhere.isEmpty()) sql += QStringLiteral(" Where ") + state.lastWhere;
  std::unique_ptr<RecordSet> rows;
  if (!OpenQuery(sql, module->ADOConnection1, true, rows)) return;
  WriteTally(state.controls.reStat, *rows, TallyCounts(*rows));
}

int LoadEarlierCards(int holderId, int cardId) {
  TfrmDB &module = DataModule();
  RecordSet &cards = module.TKortTidigare;
  cards.Close();
  cards.SetSql(QStringLiteral("SELECT ") + QString::fromLatin1(kEarlierCardColumns) +
               QStringLiteral(" FROM QzData Where id_person = ") + QString::number(holderId) +
               QStringLiteral(" order by id_kort"));
  ControlsDisabled disabled(cards);
  cards.Open();
  for (int i = 0; i < cards.FieldCount(); ++i)
    cards.Field(i)->SetDisplayLabel(GetFieldCaption(cards.Field(i)->FieldName()));
  if (DbGrid *grid = State().controls.DBGrid2) {
    if (grid->DataSet() != &cards) grid->SetDataSet(&cards);
    QList<DbGridColumn> columns;
    for (int i = 0; i < 6 && i < cards.FieldCount(); ++i) {
      DbGridColumn column;
      column.FieldName = cards.Field(i)->FieldName();
      column.Width = kEarlierCardsGridWidths[i];
      columns << column;
    }
    grid->SetColumns(columns);
  }
  cards.First();
  while (!cards.Eof() && cards.FieldByName(QStringLiteral("Id_Kort"))->AsInteger() != cardId) cards.Next();
  return 0;
}

void SetCardSortField(const QString &column) {
  CardListState &state = State();
  state.sort = column.compare(state.sort, Qt::CaseInsensitive) == 0 ? column + QStringLiteral(" DESC") : column;
  if (TfrmDB *module = frmDB()) ApplyCardSort(module->TKort);
}

QString GetCardSortField() {
  const QString &sort = State().sort;
  const int at = sort.indexOf(QStringLiteral(" DESC"));
  return at < 0 ? sort : sort.left(at);
}
