// PDF output of list jobs sent to the printer named "pdf": a PDF document
// whose pages have the layout's size and whose painter becomes the job's
// PrintCanvas, so the painters draw into it as onto a printer. One document
// at a time; nothing is written unless it is saved.
#pragma once

#include <QString>

// Asks for the file with the save chooser (every time: folder of the last
// file, else the program folder; offered name the date and time in
// NameFormat + ".pdf"), then opens the document with its first page as
// PrintCanvas. False, with nothing open, when the user cancels.
bool BeginPdfOutput(const QString &layoutFile);

// Adds a page; its painter stays the PrintCanvas.
void NewPdfPage();

// With save, writes the file named in PdfSettings and gives whether that
// worked (a failure shows "Kunde inte spara PDF-filen " + name); without,
// drops the document and gives true. Either way the document is freed.
bool EndPdfOutput(bool save);

// True while a document is open.
bool PdfOutputOpen();

// The resolution of the last BeginPdfOutput (Resolution, default 300).
int PdfResolution();
