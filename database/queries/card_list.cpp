#include "database/queries/card_list.h"

#include <QCoreApplication>

#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "common/text/odd_characters.h"

#include "database/dataset_utils.h"
#include "database/db_error.h"
#include "database/filter_clauses.h"
#include "database/queries/card_codes.h"
#include "database/register/data_module.h"
#include "database/register/register_schema.h"
#include "database/register/register_unit.h"
#include "database/table_catalogue.h"

namespace {

// A line of the program's log; a log that cannot be written holds nothing up.
void LogLine(const QString &line) {
  try {
    AppendLog(line, true);
  } catch (const AppError &) {
  }
}

const char *const kDateColumns = "UTFARDAT\tGILTIGTFRM\tGILTIGTTOM\tSKAPAT\tSENAST\tUTSKRIVET";
const char *const kEarlierCardColumns =
    "Status, Layout, TillstNr, UTFARDAT, GILTIGTFRM, GILTIGTTOM, Kon, Enamn, Fnamn, Personnr, "
    "CoAdress, UtAdress, PostnrOrt, Telefon, Diarienr, Signatur, Extra1, Extra2, Extra3, Skapat, "
    "Senast, Utskrivet, Id_Kort, Id_Person, pFilter, Passage, Epost";

struct CardListState {
  QString lastWhere;
  QString lastRowWhere;  // CardListWhere::rowWhere of lastWhere
  QString sort;  // the sort text as last set, " DESC" included
  CardListTally tally;  // of the list query last run
  std::function<void()> counted;
  // Sort columns the register refused a sort index (asked once).
  QStringList refused;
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

class ControlsDisabled {
 public:
  explicit ControlsDisabled(RecordSet &set) : set_(set) { set_.DisableControls(); }
  ~ControlsDisabled() { set_.EnableControls(); }
  ControlsDisabled(const ControlsDisabled &) = delete;
  ControlsDisabled &operator=(const ControlsDisabled &) = delete;

 private:
  RecordSet &set_;
};

// Gives the list the stored sort text (the engine has sorted it); a column
// it lacks gives it none.
void ApplyCardSort(RecordSet &cards) {
  if (!cards.Active()) return;
  try {
    cards.SetSort(State().sort);
  } catch (const DbError &) {
    cards.SetSort(QString());
  }
}

// The columns of QzData; none when the register cannot be read (the list
// query then reports it).
QStringList CardColumns(DbConnection &connection) {
  QStringList known;
  try {
    for (const ColumnInfo &column : TableColumns(connection, QStringLiteral("QzData"))) known << column.name;
  } catch (const DbError &) {
  }
  return known;
}

QString CardListSql(const QString &where) {
  QString sql = QStringLiteral("Select * From QzData");
  if (!where.isEmpty()) sql += QStringLiteral(" Where ") + where;
  return sql;
}

// The tally's statement for a WHERE text: one COUNT query, whose count of
// cards is also the number of rows of the list.
QString TallySql(const QString &where) {
  QString sql = QStringLiteral(
      "SELECT COUNT(*), SUM(CASE WHEN Kon = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN Kon = 1 THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN Passage = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN Passage = 2 THEN 1 ELSE 0 END) FROM QzData");
  if (!where.isEmpty()) sql += QStringLiteral(" Where ") + where;
  return sql;
}

CardListTally TallyOfRow(const QVariantList &row) {
  CardListTally tally;
  if (row.isEmpty()) {
    tally.known = false;
    return tally;
  }
  tally.cards = row.value(0).toLongLong();
  tally.women = row.value(1).toInt();
  tally.men = row.value(2).toInt();
  tally.passengers = row.value(3).toInt();
  tally.drivers = row.value(4).toInt();
  return tally;
}

CardListTally TallyOf(DbConnection &connection, const QString &where) {
  const DbRows rows = connection.select(TallySql(where));
  return rows.rows.isEmpty() ? CardListTally{} : TallyOfRow(rows.rows.first());
}

// The sort column's own sort index, made before the list is read when the
// column has none: without it the engine reads and sorts every card for
// each window of the list, for the place of the kept card and for every
// place further off the view asks for. Made once, for every workstation,
// with the progress window; a register that cannot take it now is read
// without (more slowly) and not asked again while the list lives.
void GiveSortColumnItsIndex(DbConnection &connection, const QStringList &columns) {
  CardListState &state = State();
  const QString sort = GetCardSortField().trimmed();
  QString column;
  for (const QString &name : columns)
    if (name.compare(sort, Qt::CaseInsensitive) == 0) column = name;
  if (column.isEmpty() || !database::IsPlainFieldName(column) ||
      column.compare(QLatin1String("ID_KORT"), Qt::CaseInsensitive) == 0 ||
      ColumnListHas(QString::fromLatin1(kKeyColumns), column) || state.refused.contains(column, Qt::CaseInsensitive))
    return;
  try {
    if (EnsureCardSortIndex(connection, column, ColumnListHas(RegisterUnit().CardTextColumns, column)))
      LogLine(FormatText(QStringLiteral("Registret fick index för kortlistans sortering på %s."), {column}));
  } catch (const DbError &error) {
    // Refused only because the connection waited for another statement:
    // asked again next time.
    if (error.givenKind() == DbFailure::StillWaiting) throw;
    state.refused << column;
    LogLine(FormatText(QStringLiteral("Index för kortlistans sortering på %s kunde inte skapas, listan sorteras utan "
                                      "det: %s"),
                       {column, error.message()}));
  }
}

// The ORDER BY text of the list in its sort, for the columns of QzData.
QString OrderByFor(DbConnection &connection, const QStringList &columns) {
  return CardListOrderBy(State().sort, columns, RegisterUnit().CardTextColumns, connection.backend());
}

// Runs the list query, reading its first window only: with its count of
// rows when known (rows >= 0), else the tally is counted once the first
// window shows. One card is looked up by rowWhere when given.
void OpenCardList(const QString &where, const QString &rowWhere, const std::function<void()> &afterOpen,
                  qint64 rows) {
  TfrmDB &module = DataModule();
  const QStringList columns = CardColumns(module.ADOConnection1);
  GiveSortColumnItsIndex(module.ADOConnection1, columns);
  State().lastWhere = where;
  State().lastRowWhere = rowWhere;
  const QString order = OrderByFor(module.ADOConnection1, columns);

  RecordSet &cards = module.TKort;
  {
    ControlsDisabled disabled(cards);
    QCoreApplication::processEvents();
    // The list shown stays until the new one is read (Reopen).
    cards.SetSql(CardListSql(where));
    if (!rowWhere.isEmpty()) cards.SetRowSql(CardListSql(rowWhere));
    cards.SetWindow(order, kCardListWindowRows);
    if (rows >= 0) {
      cards.SetKnownRowCount(rows);
    } else {
      State().tally = CardListTally{};
      State().tally.known = false;
      cards.SetCountLater(TallySql(where), [](const QVariantList &values) {
        State().tally = TallyOfRow(values);
        if (State().counted) State().counted();
      });
    }
    cards.Reopen();
    ApplyCardFieldLayout(cards);
    if (afterOpen) afterOpen();
    QCoreApplication::processEvents();
    ApplyCardSort(cards);
  }
  QCoreApplication::processEvents();
}

}  // namespace

const QString &LastCardListWhere() { return State().lastWhere; }

QString CardListOrderBy(const QString &sort, const QStringList &columns, const QString &textColumns,
                        DbBackend backend) {
  const QString idColumn = QStringLiteral("ID_KORT");
  QString column = sort.simplified();
  bool descending = false;
  if (column.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
    descending = true;
    column.chop(5);
  }
  if (column.isEmpty() || !database::IsPlainFieldName(column) || !columns.contains(column, Qt::CaseInsensitive) ||
      column.compare(idColumn, Qt::CaseInsensitive) == 0)
    return descending && column.compare(idColumn, Qt::CaseInsensitive) == 0 ? idColumn + QStringLiteral(" DESC")
                                                                             : idColumn;
  QString key = column;
  if (backend == DbBackend::SQLite && ColumnListHas(textColumns, column)) key += QStringLiteral(" COLLATE SWEDISH");
  key += descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
  // SQL Server puts NULLs there by itself and knows no NULLS FIRST/LAST.
  if (backend == DbBackend::SQLite || backend == DbBackend::PostgreSQL)
    key += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
  // Descending is the exact reverse of ascending, equal keys too: the sort
  // index read backwards.
  return key + QStringLiteral(", ") + idColumn + (descending ? QStringLiteral(" DESC") : QString());
}

QString CardListStatusCondition(const QString &tabCaption) {
  return StatusTabCondition(tabCaption, RegisterUnit().JetDialect);
}

CardListWhere BuildCardListWhere(const QString &statusCondition, const QList<CardListFilter> &filters) {
  TfrmDB &module = DataModule();
  RegisterUnitState &unit = RegisterUnit();
  QString where = statusCondition;

  const QStringList known = CardColumns(module.ADOConnection1);
  QStringList columns;
  QStringList values;
  // A prefix search on a column with a sort index also names the range of
  // the index that holds its rows, so the engine seeks there rather than
  // reading every card through the Like function (SQLite, and PostgreSQL
  // where the database sorts in Swedish).
  QStringList ranges;
  QStringList narrowing;
  const bool seek = unit.PrefixRangeSeek;
  const QString rangeCollation =
      module.ADOConnection1.backend() == DbBackend::SQLite ? QStringLiteral("SWEDISH") : QString();
  for (const CardListFilter &filter : filters) {
    QString column = filter.column;
    QString value = filter.value;
    const QString period = QStringLiteral("Period:");
    const QString named = column.startsWith(period, Qt::CaseInsensitive) ? column.mid(period.size()) : column;
    if (!named.isEmpty() && !known.contains(named, Qt::CaseInsensitive)) continue;
    CaptionsToCodes(column, value);
    if (ColumnListHas(QString::fromLatin1(kDateColumns), column)) column.prepend(QStringLiteral("Date:"));
    columns << column;
    values << value;
    // A word search over the search fields also names the cards the word
    // index holds its words for, so that the engine tests only those.
    if (column.isEmpty() && !value.isEmpty()) {
      const QString narrowed =
          CardWordIndexCondition(module.ADOConnection1, unit.WordIndex, CleanSearchValue(value),
                                 GetSearchFieldCaptions());
      if (!narrowed.isEmpty()) narrowing << QLatin1Char('(') + narrowed + QLatin1Char(')');
    }
    if (seek && !value.isEmpty() && HasCardListIndex(column) && database::IsPlainFieldName(column)) {
      const QString range = database::BuildPrefixRangeCondition(column, value, rangeCollation);
      if (!range.isEmpty()) ranges << QLatin1Char('(') + range + QLatin1Char(')');
    }
  }
  const QString search = database::BuildFilterWhereCore(columns, values, GetSearchFieldCaptions(),
                                                        unit.CardTextColumns, unit.JetDialect,
                                                        database::WordStart::On);
  // The same condition without the narrowing, for one card at a time.
  QString rowWhere = where;
  if (!search.isEmpty()) {
    if (!where.isEmpty()) {
      where += QStringLiteral(" AND ");
      rowWhere += QStringLiteral(" AND ");
    }
    // The word index's cards before the search's own condition: a statement
    // that reads the whole table (the count) tests them first.
    for (const QString &narrowed : narrowing) where += narrowed + QStringLiteral(" AND ");
    where += QLatin1Char('(') + search + QLatin1Char(')');
    rowWhere += QLatin1Char('(') + search + QLatin1Char(')');
  }
  if (!where.contains(QStringLiteral("( Status < 0 )"), Qt::CaseInsensitive)) {
    for (QString *condition : {&where, &rowWhere}) {
      if (!condition->isEmpty()) *condition += QStringLiteral(" AND ");
      *condition += QStringLiteral("(status > -1)");
    }
  }
  if (!search.isEmpty())
    for (const QString &range : ranges) {
      where += QStringLiteral(" AND ") + range;
      rowWhere += QStringLiteral(" AND ") + range;
    }
  return {where, search, narrowing.isEmpty() ? QString() : rowWhere};
}

void RunCardListQuery(const QString &where, const std::function<void()> &afterOpen, const QString &rowWhere) {
  TfrmDB &module = DataModule();
  const QString lastWhere = State().lastWhere;
  const QString lastRowWhere = State().lastRowWhere;
  const CardListTally lastTally = State().tally;
  try {
    OpenCardList(where, rowWhere, afterOpen, -1);
  } catch (const DbError &) {
    // A failed or cancelled search shows what it showed (the set keeps its
    // rows), never an empty list as if nothing matched.
    State().tally = lastTally;
    State().lastWhere = lastWhere;
    State().lastRowWhere = lastRowWhere;
    throw;
  }
}

const CardListTally &LastCardListTally() { return State().tally; }

bool CardListCounting() {
  TfrmDB *module = frmDB();
  return module && module->TKort.Counting();
}

void SetCardListCountedListener(std::function<void()> listener) { State().counted = std::move(listener); }

QString CurrentCardListOrderBy() {
  DbConnection &connection = DataModule().ADOConnection1;
  return OrderByFor(connection, CardColumns(connection));
}

CardListTally CountCardList() { return TallyOf(DataModule().ADOConnection1, State().lastWhere); }

void OpenEarlierCards(int holderId, int cardId) {
  TfrmDB &module = DataModule();
  RecordSet &cards = module.TKortTidigare;
  cards.Close();
  cards.SetSql(QStringLiteral("SELECT ") + QString::fromLatin1(kEarlierCardColumns) +
               QStringLiteral(" FROM QzData Where id_person = ") + QString::number(holderId));
  cards.SetWindow(QStringLiteral("id_kort"), kCardListWindowRows);
  ControlsDisabled disabled(cards);
  cards.Open();
  for (int i = 0; i < cards.FieldCount(); ++i)
    cards.Field(i)->SetDisplayLabel(GetFieldCaption(cards.Field(i)->FieldName()));
  try {
    if (!cards.LocateRow(QStringLiteral("Id_Kort"), cardId)) {
      cards.Last();
      cards.Next();
    }
  } catch (const DbError &) {
    cards.Close();
    throw;
  }
}

void SetCardSortField(const QString &column) {
  CardListState &state = State();
  const QString before = state.sort;
  state.sort = column.compare(state.sort, Qt::CaseInsensitive) == 0 ? column + QStringLiteral(" DESC") : column;
  TfrmDB *module = frmDB();
  if (!module || !module->TKort.Active()) return;
  RecordSet &cards = module->TKort;
  if (!state.tally.known && cards.Counting()) cards.WaitForCount();
  const RecordField *idField = cards.FindField(QStringLiteral("ID_KORT"));
  const QVariant id = idField && cards.RecNo() > 0 ? idField->Value() : QVariant();
  // The kept card's place until its count comes: in the reverse of the same
  // order it is the mirrored place, in another order the place it had.
  const int count = cards.RecordCount();
  const int wasAt = cards.RecNo() - 1;
  const bool reversed =
      before.endsWith(QStringLiteral(" DESC")) != state.sort.endsWith(QStringLiteral(" DESC")) &&
      before.section(QLatin1Char(' '), 0, 0).compare(column, Qt::CaseInsensitive) == 0;
  const int estimate = reversed ? count - 1 - wasAt : wasAt;
  // The same cards in another order: the count of the last query holds
  // (waited for when it is under way). The
  // kept card is shown at once with the window around it; its exact place,
  // the count of the rows before its key in the sort index, is taken off
  // this thread.
  OpenCardList(state.lastWhere, state.lastRowWhere, nullptr, state.tally.known ? state.tally.cards : -1);
  if (id.isNull() || !cards.LocateRowPlacedLater(QStringLiteral("ID_KORT"), id, estimate)) cards.First();
}

QString GetCardSortField() {
  const QString &sort = State().sort;
  const int at = sort.indexOf(QStringLiteral(" DESC"));
  return at < 0 ? sort : sort.left(at);
}

void ResetCardListState() {
  std::function<void()> counted = std::move(State().counted);
  State() = CardListState{};
  State().counted = std::move(counted);
}
