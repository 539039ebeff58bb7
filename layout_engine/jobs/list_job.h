// The list job: a list layout (".vxl") filled row by row, page after page,
// to the preview, the printer or a PDF file (printer named "pdf"). The
// report runner calls PrintList to begin, once per record after it has put
// the record's values into the print variables, and to end or abandon.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "layout_engine/jobs/print_target.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/painters/object_dispatch.h"

enum class ListStep { Begin = 1, Row = 2, End = 3, Abandon = 4 };

// The arguments of one PrintList call. ColumnsPerPage, RowsPerPage,
// PageCount and PageNumber act as -1 whatever their value; RowNumber is not
// used.
struct ListJobArgs {
  QString LayoutFile;
  PrintAtMode Mode = PrintAtMode::Preview;  // Preview or Printer
  ListStep Step = ListStep::Begin;
  double OffsetTop = 0;  // mm
  double OffsetLeft = 0;
  double Zoom = 100;
  int ColumnsPerPage = -1;
  int RowsPerPage = -1;
  // 0: landscape for a 297 x 210 mm layout, else portrait; 1 portrait;
  // 2 landscape (printer only).
  int Orientation = 0;
  int RowCount = -1;  // rows to come; -1 when unknown
  int RowNumber = -1;
  int PageCount = -1;
  int PageNumber = -1;
};

enum class ListJobStatus { Idle, Running, Failed, Cancelled };

// What the list job keeps from one call to the next.
struct ListJobState {
  ListJobStatus Status = ListJobStatus::Idle;
  PrintAtMode Mode = PrintAtMode::Preview;  // after the "pdf" printer rule
  int RowsPerPage = 50;
  int RowOnPage = 0;
  int PageNumber = 1;
  // Set when the preview was left with anything but Next, or its last page
  // was shown; the caller then stops sending rows.
  bool PreviewFinished = false;
  bool IsListLayout = false;
  bool MissingShown = false;
  QString Printer;
  PrintJobOptions SavedOptions;  // the printer's options before the job
  bool Printing = false;         // a printer document is open
  QImage PreviewBitmap;
  std::shared_ptr<QPainter> PreviewPainter;
  QPainter *Canvas = nullptr;
};

void PrintList(const ListJobArgs &args);

// The list job's state, made on first use.
ListJobState &ListJob();

// The name other parts of the program use for PreviewFinished.
inline bool &PreviewClosed() { return ListJob().PreviewFinished; }

// The message shown when a job could not get the engine.
QString PrintEngineBusyText();
