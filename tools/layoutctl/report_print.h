// layoutctl print --list / --labels: the list and label jobs driven as the
// report runner drives them, from the rows of a TAB-separated file whose
// first row names the columns.
#pragma once

#include <QString>
#include <QStringList>

#include "layout_engine/layout_engine.h"

// The rows of such a file: the first row's names and the rows after it.
struct FileRows {
  QStringList Captions;
  QList<QStringList> Rows;
};

// Reads the rows; false when the file cannot be read.
bool ReadFileRows(const QString &fileName, FileRows &rows);

// The print variables of one record: the report variables, then one line
// per column.
void LoadRecordVariables(const QString &layoutFile, const FileRows &rows, int index);

// Runs a list job over the rows: begin, one row step per row, end (abandon
// when there are none); after a preview left with Print, again on the
// printer. True when something was printed.
bool PrintListRows(const QString &layoutFile, PrintAtMode mode, const FileRows &rows);

// Runs a label job with one label per row; after a preview left with Print,
// again on the printer.
bool PrintLabelRows(const QString &layoutFile, PrintAtMode mode, const FileRows &rows);
