// Pictures from PDF pages. The renderer is built in: every page is rendered
// in the helper program morvik-pdfpage under its limits
// (platform/pdf_page_helper.h), so the plug-in routines only keep their
// names and results: the start-up and the capture dialog call them as they
// would call a plug-in.
//
// Parameters are a tagged record: "Fil" the PDF's path, "Page" from 1
// (absent: the first page, and the chooser for a longer document),
// "PageCount" written back, "Resolution" in dpi (absent or not above 0: 300).
// Main thread only: the helper runs on a thread of its own meanwhile, and a
// read that takes a while shows the progress window (progress_reporter.h)
// with "Avbryt", which stops it.
#pragma once

#include <QImage>
#include <QString>

#include "platform/pdf_page_helper.h"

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
// page count a successful read gave is reused while "Fil" (compared with
// case) names the same file, of the same size and time of change: a page
// beyond it is refused without a helper run. False for a file that is
// missing, damaged, locked or has no pages, for a page beyond the count,
// for a read the user cancelled (LastPdfReadCancelled) and for a page the
// helper was stopped on (LastPdfRefusal says why); Bitmap then stays as it
// was. A page whose picture would pass kMaxPdfPagePixels is rendered at the
// highest resolution below that.
bool RenderPdfPage(QImage &Bitmap, QString &Params);
// Why the last RenderPdfPage was stopped, in Swedish with the file's name
// and the limit it met; empty when no limit stopped it.
QString LastPdfRefusal();
// Whether the user cancelled the last RenderPdfPage.
bool LastPdfReadCancelled();

constexpr qint64 kMaxPdfPagePixels = platform::kMaxPdfPagePixels;
