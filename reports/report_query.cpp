/*
 * Turns a rule condition and sort entries into one select statement and a matching count, then
 * reads the rows forward or opens them whole as a record set. BuildRuleSql takes the table, the
 * connection and the card list's condition from the shared report unit state, and passes a refusal
 * on instead of building SQL. ReportRows stands on no row until First has run; Next then moves on
 * until Eof. Values are read by their position in allFields, so that list and the select list must
 * keep the same order.
 */
#include "reports/report_query.h"

#include "database/db_connection.h"
#include "database/record_set.h"
#include "reports/report_unit.h"

namespace {

QString SelectList(const QStringList &fields) {
  QStringList quoted;
  for (const QString &field : fields) quoted.append(QuoteIdentifier(field, QStringLiteral("["), QStringLiteral("]")));
  return quoted.join(QLatin1Char(','));
}

}  // namespace

ReportQuery BuildRuleSql(const QStringList &fields, const QStringList &columns, const RuleCondition &condition,
                         const QStringList &sorting, bool currentDataset) {
  const ReportUnitState &unit = ReportUnit();
  const RuleFields known = ReportRuleFields();
  ReportQuery query;
  if (!condition.refusal.isEmpty()) {
    query.refusal = condition.refusal;
    return query;
  }
  // The sort clause holds no bound values, so the condition's values alone fill the "?" of both
  // statements.
  const RuleCondition order = BuildSortClause(sorting, known, unit.Connection ? unit.Connection->backend()
                                                                               : DbBackend::None,
                                              unit.SwedishCollation);
  if (!order.refusal.isEmpty()) {
    query.refusal = order.refusal;
    return query;
  }
  for (const QString &name : ReportFieldNames()) {
    const QString column = known.column(name);
    if (!column.isEmpty()) query.allFields.append(column);
  }
  QString where = condition.text;
  QVariantList values = condition.values;
  if (currentDataset) {
    where = unit.ListCondition;
    // These values belong to the rule condition just replaced; kept, they would have no "?" to
    // fill.
    values.clear();
  }
  const QString table = QuoteIdentifier(unit.Table, QStringLiteral("["), QStringLiteral("]"));
  const QString tail =
      where.trimmed().isEmpty() ? QString() : QStringLiteral(" where (") + where + QStringLiteral(")");
  query.sql = QStringLiteral("Select ") + SelectList(query.allFields) + QStringLiteral(" From ") + table + tail;
  if (!order.text.isEmpty()) query.sql += QLatin1Char('\n') + order.text;
  query.countSql = QStringLiteral("Select COUNT(*) From ") + table + tail;
  query.values = values;

  const QStringList visible = fields.isEmpty() ? query.allFields : fields;
  const QStringList ordered = columns.isEmpty() ? visible : columns;
  for (const QString &name : ordered) {
    const QString column = known.column(name);
    // column() gives one spelling per column, so a name listed twice or in another case is taken
    // once.
    if (column.isEmpty() || !query.allFields.contains(column) || query.visibleFields.contains(column)) continue;
    if (!visible.contains(name, Qt::CaseInsensitive)) continue;
    query.visibleFields.append(column);
  }
  return query;
}

ReportRows::ReportRows(DbConnection &connection, ReportQuery query)
    : connection_(connection), query_(std::move(query)) {}

ReportRows::~ReportRows() = default;

void ReportRows::First() {
  // The state is reset before the statements run. If one of them throws, the object is left at its
  // end and Value gives empty text.
  cursor_.reset();
  eof_ = true;
  recNo_ = 0;
  count_ = connection_.selectValue(query_.countSql, query_.values).toInt();
  cursor_ = connection_.openCursor(query_.sql, query_.values);
  Next();
}

void ReportRows::Next() {
  if (!cursor_) return;
  if (cursor_->next()) {
    eof_ = false;
    ++recNo_;
  } else {
    eof_ = true;
    // Without a cursor, further calls of Next return at once, and RecNo keeps the number of the
    // last row.
    cursor_.reset();
  }
}

QString ReportRows::FieldName(const QString &name) const {
  for (const QString &field : query_.allFields)
    if (field.compare(name, Qt::CaseInsensitive) == 0) return field;
  return QString();
}

QString ReportRows::Value(const QString &name) const {
  if (!cursor_ || eof_) return QString();
  const QString field = FieldName(name);
  if (field.isEmpty()) return QString();
  const QVariant value = cursor_->value(int(query_.allFields.indexOf(field)));
  return value.isNull() ? QString() : value.toString();
}

QString ReportRows::Text(const QString &name) const { return ValueListText(FieldName(name), Value(name)); }

std::unique_ptr<RecordSet> OpenReportRecordSet(DbConnection &connection, const ReportQuery &query) {
  auto set = std::make_unique<RecordSet>(&connection);
  set->SetSql(query.sql, query.values);
  set->Open();
  if (!query.visibleFields.isEmpty()) {
    for (int i = 0; i < set->FieldCount(); ++i) {
      RecordField *field = set->Field(i);
      field->SetVisible(query.visibleFields.contains(field->FieldName(), Qt::CaseInsensitive));
    }
    // Positions are given from 0 upwards in report order; a name the record set lacks is passed
    // over.
    for (int i = 0; i < query.visibleFields.size(); ++i)
      if (RecordField *field = set->FindField(query.visibleFields.at(i))) field->SetIndex(i);
  }
  return set;
}
