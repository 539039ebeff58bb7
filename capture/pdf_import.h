// Pictures from PDF pages. The renderer is built in (platform/pdf_renderer),
// so the plug-in routines only keep their names and results: the start-up
// and the capture dialog call them as they would call a plug-in.
//
// Parameters are a tagged record: "Fil" the PDF's path, "Page" from 1
// (absent: the first page, and the chooser for a longer document),
// "PageCount" written back, "Resolution" in dpi (absent or not above 0: 300).
// Main thread only.
#pragma once

#include <QImage>
#include <QString>

// Clears the state, marks the check done; true (the renderer is built in).
bool InitPdfPlugin(const QString &Folder);
// Whether InitPdfPlugin has run (the renderer is then available).
bool PdfPluginChecked();
// Creates the renderer when none exists (true); false when one exists.
bool LoadPdfPlugin();
// Clears LastPdfParams, closes the open document and drops the renderer.
void UnloadPdfPlugin();
// The parameters of the last call.
QString LastPdfParams();

// The requested page (or the first) into Bitmap, without the chooser. The
// page count is reused for consecutive calls on the same "Fil" (compared
// with case), whose document stays open. False for a file that is missing,
// damaged, locked or has no pages, and for a page beyond the count; Bitmap
// then stays as it was. A page whose picture would pass kMaxPdfPagePixels is
// rendered at the highest resolution below that.
bool RenderPdfPage(QImage &Bitmap, QString &Params);

constexpr qint64 kMaxPdfPagePixels = 100'000'000;
