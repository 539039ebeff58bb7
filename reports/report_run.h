// Running a stored report: its definition read, its cards selected by the
// rules (or the card list's search) and put out as a previewed or printed
// list, label sheet or card page, or as a text file or an Excel workbook.
#pragma once

#include <QString>
#include <QStringList>

#include "reports/report_definition.h"
#include "reports/report_unit.h"

class ReportRows;

// Runs the report Name of the report folder. Does nothing while a run is
// in progress. With closeQueryAfterwards the rule query is closed at the end.
void RunReport(const QString &name, ReportMode mode, bool closeQueryAfterwards);
void RunReportByName(const QString &name, ReportMode mode);

// The layout file that prints the report, or empty when there is none
// ("Layout saknas.").
QString ResolveReportLayout(const QString &name, const ReportDefinition &definition);
// The fields of the caption list among Fields (in their spelling); the
// others are named in a message.
QStringList AvailableReportFields(const QStringList &fields);
// The program folder's standard list layout ("SYS/Rapport.vxl", else
// "Rapporter/Rapport.vxl"); empty when neither exists.
QString StandardReportLayoutFile();
// The layout file Layout of the report folder (found ignoring case), else
// the standard list layout; empty when none exists.
QString FindReportLayoutFile(const QString &layout);

// Adds "Rapportnamn", "Antal poster", "Dagens datum" and "Dagens datum och
// tid" to the print variables.
void AddReportVariables(const QString &reportName, int recordCount);

// The outputs, on rows standing on their first record.
void PrintReportWithLayout(ReportMode mode, const QString &printer, const QString &layoutFile, ReportRows &rows,
                           const QStringList &columnWidths);
void PrintReportLabels(ReportMode mode, const QString &printer, const QString &layoutFile, ReportRows &rows);
void PrintReportCard(ReportMode mode, const QString &printer, const QString &layoutFile, int recordCount);

// A text file (TAB between values, CR LF) or, for ".xls"/".xlsx", a
// workbook. A file that cannot be written is reported and the old one
// stays. The end of the program (a logout: end_request.h) stops it between
// two rows, without a message: nothing of the new file is left and the old
// one stays. True when the file was written.
bool WriteReportFile(const QString &fileName, ReportRows &rows);
// The workbook: sheet "Data", the captions in bold in row 1, one string
// cell per value. Failures are reported; the old file stays.
bool ExportReportToExcel(const QString &fileName, ReportRows &rows);

// The name of the running report ("Rapportnamn").
const QString &CurrentReportName();
