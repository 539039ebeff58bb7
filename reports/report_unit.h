// The state the report commands share: the context the main window hands
// over before each report command (PrepareReportSelection), the values it
// sets at start, and the rule query's table and connection.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "database/table_catalogue.h"
#include "reports/report_rules.h"

class DbConnection;

// Loads the photo and signature of the holder personId; false when it has
// none or they cannot be read.
using ReportImageCallback = std::function<bool(qint64 personId, QImage &photo, QImage &signature)>;

enum class ReportMode { Preview = 1, Print = 2 };

// What the main window hands over before a report command.
struct ReportSelection {
  QString FieldCaptions;  // TAB list of name "=" caption
  QString DefaultWidths;  // TAB list of name "=" width in preview pixels
  QString DefaultFields;  // fields marked in a new report; empty: all
  QString Table;          // the card table
  DbConnection *Connection = nullptr;  // the register's connection
  ReportImageCallback ImageCallback;
  bool JetDates = false;
};

struct ReportUnitState {
  QString FieldCaptionList;
  QString DefaultColumnWidths;
  QString DefaultFields;
  QString Table;
  DbConnection *Connection = nullptr;
  ReportImageCallback ImageCallback;
  bool JetDateLiterals = false;

  // Set by the main window: the card list's condition ("Lista" reports), the
  // code lists of coded fields ("Passage" and "Status", tagged record of
  // ";"-separated code "=" caption pairs) and the field type list.
  QString ListCondition;
  QString ValueLists;
  QString FieldTypeList;
  QString LastReport;
  QString LastFileFolder;

  bool ReportBusy = false;
  // The rule query: the table's columns, read when it opened.
  bool RuleQueryOpen = false;
  QList<ColumnInfo> TableColumnInfo;
  bool SwedishCollation = false;
};

ReportUnitState &ReportUnit();

// Where the report folder comes from (the main window's running settings);
// read each time it is needed.
void SetReportFolderSource(std::function<QString()> source);
// The report folder with a trailing separator: the source's folder, else
// the program folder followed by "Rapporter".
QString ReportFolder();

// Stores the context and opens the rule query on its connection. Throws
// DbError when the table's columns cannot be read.
void PrepareReportSelection(const ReportSelection &selection);
void OpenRuleQuery(DbConnection &connection, const QString &table, const ReportImageCallback &callback);
void CloseRuleQuery();

// The checked names of the report table: the caption list's spelling where
// it has the column, else the catalogue's.
RuleFields ReportRuleFields();

// The caption list's field names, in order.
QStringList ReportFieldNames();
// The field whose caption equals Caption (ignoring case); empty when none.
QString FindReportField(const QString &caption);
// The caption of a field name, else the name itself.
QString ReportFieldCaption(const QString &name);
// The width stored for Name in Widths ("name=width" entries), else its
// default width, else 0.
int ColumnWidthOf(const QString &name, const QStringList &widths);
// Code translated through the field's value list when the list has it.
QString ValueListText(const QString &field, const QString &code);

// 1, 0 or -1 for the report's file in the report folder (-1 also when it
// cannot be read).
int GetReportOutputKind(const QString &name);
