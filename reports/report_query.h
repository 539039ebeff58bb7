// The report query over the card table: built from the checked rules and
// sort entries with bound values, then read row by row (ReportRows) for a
// run, or whole into a record set for the editor's preview.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "reports/report_rules.h"

class DbConnection;
class DbCursor;
class RecordSet;

struct ReportQuery {
  QString sql;
  QVariantList values;
  QString countSql;           // SELECT COUNT(*) with the same condition
  QStringList allFields;      // every field of the select list, in its order
  QStringList visibleFields;  // the report's fields in report order
  QString refusal;            // why the report cannot run (nothing built)
};

// The statement over the report table of the rule query (OpenRuleQuery):
// every caption-list field the table has, the condition (or, with
// currentDataset, the card list's condition ListCondition instead), the sort
// entries. Fields (the report's, empty for all) become the visible fields,
// in Columns' order when it is given. Opens nothing.
ReportQuery BuildRuleSql(const QStringList &fields, const QStringList &columns, const RuleCondition &condition,
                         const QStringList &sorting, bool currentDataset);

// The rows of a report query, read forward on the given connection (a
// read-only connection of the report's own, so that statements run on the
// register meanwhile do not cut the read short).
class ReportRows {
 public:
  ReportRows(DbConnection &connection, ReportQuery query);
  ~ReportRows();
  ReportRows(const ReportRows &) = delete;
  ReportRows &operator=(const ReportRows &) = delete;

  // Runs the count and the query again and stands on the first row. Throws
  // DbError.
  void First();
  void Next();
  bool Eof() const { return eof_; }
  int RecordCount() const { return count_; }
  int RecNo() const { return recNo_; }

  const QStringList &VisibleFields() const { return query_.visibleFields; }
  const QStringList &AllFields() const { return query_.allFields; }
  // The field's name as the query has it; empty when it has none.
  QString FieldName(const QString &name) const;
  // The current row's value as text (NULL as empty); empty for an unknown
  // field.
  QString Value(const QString &name) const;
  // The value translated through the field's value list.
  QString Text(const QString &name) const;

 private:
  DbConnection &connection_;
  ReportQuery query_;
  std::unique_ptr<DbCursor> cursor_;
  int count_ = 0;
  int recNo_ = 0;
  bool eof_ = true;
};

// The report query as a record set on Connection (the editor's preview):
// fields not visible are hidden but readable by name, the visible ones in
// report order. Throws DbError when it cannot be opened.
std::unique_ptr<RecordSet> OpenReportRecordSet(DbConnection &connection, const ReportQuery &query);
