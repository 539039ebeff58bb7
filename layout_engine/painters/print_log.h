// Print-log copies: when a print-log folder exists in the program folder,
// every layout painted on a printer is kept there as a JPEG picture.
#pragma once

#include <QString>

class QImage;

// The folder that receives copies, with a trailing "/": "<program
// name>.Log.Print" when it exists, else "Log.Print" when that exists (both
// found without regard to case); empty when neither exists.
QString PrintLogFolder();

// Saves bitmap as "<folder><yyyymmdd.hhnnss,zzz> - <label>.jpg" (quality 70)
// when the folder exists and the job prints on a printer. A name already
// taken gets " (2)", " (3)", ... before ".jpg". A file that cannot be
// written is logged to the engine log and never stops the job.
void SavePrintLogCopy(const QImage &bitmap, const QString &label);
