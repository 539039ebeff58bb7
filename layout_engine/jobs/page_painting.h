// Painting one whole layout onto the job's canvas, object by object, with a
// readable copy of the page (the card copy bitmap) painted alongside; and
// the raster test that decides how a device is served.
#pragma once

#include <QPoint>
#include <QRectF>
#include <QStringList>

#include "layout_engine/painters/object_dispatch.h"

class QPaintDevice;
class QPainter;

// Sets PixelsPerMmX, PixelsPerMmY and LogPixelsY from the device: the exact
// dots per metre of an image, the logical dpi of any other device.
void SetCanvasResolution(const QPaintDevice &device);

// Paints every line of lines (its first the "csz" header) on PrintCanvas and
// on the card copy bitmap, then hands the copy to the print log. False for
// an empty list, else true. Paints from a copy of lines taken at the start.
bool PrintOut(const QStringList &lines, PrintAtMode mode, PageRotation angle, MmOffset offset);

// The box (mm on the page) of the label the next PrintOut paints: its card
// copy then covers that box and 10 mm more, not the whole sheet. An empty
// box (the default) gives the copy of the whole page, as for a card.
void SetCardCopyBox(const QRectF &mm);
// Where the card copy's top-left corner lies on the canvas, in pixels:
// (0, 0) unless the copy covers a label's box. A reader of the copy takes
// canvas positions less this.
QPoint CardCopyOrigin();

// The raster test of the device behind canvas (PrintCanvas when null); a
// PrintCanvas that is a print target's page is judged by the target's record.
bool CheckRaster(const QPainter *canvas = nullptr);
bool CheckRasterDC(const QPaintDevice &device);
bool CheckRasterDC(const DeviceCaps &caps);

// The device record of a paint device: its depth, colours and logical
// resolution; a printer's sheet and printable area as its page layout gives.
DeviceCaps DeviceCapsOf(const QPaintDevice &device);
