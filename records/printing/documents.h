// Document templates: A4 layouts in the document folder, filled with a
// card's values, previewed or printed on the document printer.
#pragma once

#include <QString>

class RecordSet;

// The unit's state, handed over at start from the path settings and the
// workstation's "Dokument" values.
struct DocumentUnitState {
  QString folder;   // the document folder; empty: the program folder's "Dokument"
  QString last;     // "Senaste": the template chosen last
  QString printer;  // "Skrivare": empty when none is chosen
  int tray = 0;     // "Skrivarfack": 0 keeps the printer's own
};
DocumentUnitState &DocumentUnit();

// The document folder with a trailing separator.
QString DocumentFolder();

// The base names of the "*.vxb" files of the document folder (extension in
// any case), TAB-separated.
QString GetDocumentTemplateList();

// Previews or prints one template. Params is a tagged record: "Layout" (the
// template's name, required), "Location" (1 preview, 2 print; default 2),
// "Printer" and "PrinterBin" (default the document printer and tray). With
// cards the values and pictures of its current row are built first;
// without, those already built are used. Printing without a usable printer
// asks for one (stored at once under "Dokument"); a preview the user prints
// from goes on as a print. True when the job printed or showed the
// document; false on cancel, a printer that cannot be selected, a name that
// is not a plain file name, or a job that did not run.
bool PrintDocuments(const RecordSet *cards, const QString &params);
