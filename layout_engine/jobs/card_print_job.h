// The card print job: one front layout with its back side and page
// template, filled from the print variables, drawn into the preview window
// or onto the selected printer through the engine's print target.
#pragma once

#include <QImage>
#include <QString>

#include "layout_engine/painters/object_dispatch.h"

// Prints layoutFile. mode: Preview or Printer. orientation (printer only):
// 1 portrait, 2 landscape, else the printer's own. offset (mm) is added to
// every object; a top of -999 counts from the paper's edge; a left of 0.73
// in printer mode shows the printer information instead. zoom in percent.
// With fromPaperEdge the printer's unprintable margin is taken off.
//
// True only when the job ran to its end and, for a printer, the print
// target accepted the document. Every error inside the job is shown through
// the message hook and gives false, with nothing sent to the printer.
bool PrintAt(const QString &layoutFile, PrintAtMode mode, int orientation, MmOffset offset, double zoom,
             bool fromPaperEdge);
bool PrintAtSimple(const QString &layoutFile, PrintAtMode mode, int orientation, MmOffset offset, double zoom);
bool PrintAtEx(const QString &layoutFile, PrintAtMode mode, int orientation, MmOffset offset, double zoom,
               bool fromPaperEdge);

// A white page picture for the preview: 1188 x 1188 pixels at four pixels
// per millimetre, enough for an A4 page either way round.
QImage NewPreviewBitmap();

// Waits, pumping messages, at most BusyWaitTimeoutMs for a running job to
// end. False when it is still running; the caller then gives up.
bool WaitForPrintEngine();

// The key under which a loaded layout file stays loaded: its full name, its
// last-write time in milliseconds and its size.
QString LayoutFileKey(const QString &fileName);

// Shows the named (else the selected) printer's resolution, colours, raster
// test, sheet, margins and printable area in a plain message box.
void ShowPrinterInfo(const QString &printer);
