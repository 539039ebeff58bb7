// The label-sheet job: one label per record on sheets of labels in a grid
// (".vxe"), to the printer or, for the first sheet, to the preview. The
// header gives the sheet size, the labels across (etk) and down (etr) and
// the margins; objects whose top-left lies strictly inside the first cell
// are the label, repeated in every cell; the others belong to the sheet.
#pragma once

#include <QString>
#include <functional>

#include "layout_engine/layout_engine.h"

// Loads the next record into the print variables and gives true, or gives
// false when there is none. noPhoto is true when the label has no "pho"
// object, so the holder's pictures need not be loaded.
using NextLabelRecord = std::function<bool(bool noPhoto)>;

// mode: Preview (first sheet) or Printer. orientation (printer): 1 portrait,
// 2 landscape, else the printer's own. labelsBefore: labels counted before
// this job (a negative count is 0). labelTotal: when above 0 the sheet
// count variables are set. True when the job ran to its end.
bool PrintLabels(const QString &layoutFile, PrintAtMode mode, int orientation, int labelsBefore, int labelTotal,
                 const NextLabelRecord &nextLabelRecord);

// True when one of lines (the header excepted) is a "pho" object.
bool HasPhotoObject(const QStringList &lines);
