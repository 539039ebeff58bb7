// The small pictures of the report windows: card status, printer, file and
// the report manager's output kinds.
#pragma once

#include <QIcon>

// A round mark in the colour of the card status code (1 to 6).
QIcon CardStatusIcon(int code);
// The printer and the file of the output list.
QIcon ReportPrinterIcon();
QIcon ReportFileIcon();
// The report manager's icon set: 0 no output, 1 printer, 2 file for the
// rows (output kind + 1), the same drawn larger for the "Rapport" button.
QIcon ReportKindIcon(int outputKind);
