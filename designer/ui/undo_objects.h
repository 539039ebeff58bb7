// The property states of design objects for the undo history: what the
// property page of an object shows, taken from the object and put back.
#pragma once

#include <functional>

#include "designer/core/undo_history.h"

class ImageControl;
class QWidget;

// The window's redrawing of pictures after their key text changed.
struct PictureRedraw {
  std::function<void(ImageControl &)> RefreshImageObject;  // fixed and variable pictures
  std::function<void(ImageControl &)> DrawBarcodeImage;    // barcode pictures (kind 113)
};

// The snapshot of the object for the page (ObjectPropertyText).
PropertySnapshot ObjectPropertyText(const QWidget *object, int page);
// Puts a snapshot back (ApplyPropertyText), by the page it was taken with:
// texts of kinds 101, 102 and 107 alike; page 8 the whole key text of a
// picture, its transparency from trp and a redraw; a barcode picture its key
// text and a redraw; shapes, card objects and the two-of-five barcode as
// their pages hold them.
void ApplyPropertyText(QWidget *object, const PropertySnapshot &snapshot, const PictureRedraw &redraw = {});
