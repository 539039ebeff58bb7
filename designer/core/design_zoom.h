// The zoom of a layout open in the designer: the card and every object are
// placed again from the millimetres of their key texts at the new scale.
#pragma once

#include <QString>

#include "designer/core/design_objects.h"

// Card pixels of a millimetre text at the zoom: the pixels at 100 % (a
// quarter millimetre each), then scaled; both rounded, halves to even.
int ZoomedPixels(const QString &mm, double zoom);

// Sets the zoom to percent and rescales; false, with nothing changed, when
// the layout already has that zoom.
bool SetDesignerZoom(DesignLayout &layout, int percent);

// The card size from the header, and every object's bounds from its lft,
// top, wid and hei at the layout's zoom (a value an object does not keep
// scales its pixels from oldZoom); the fonts of texts from fsp, the pen of
// shapes from psz.
void RescaleDesignObjects(DesignLayout &layout, double oldZoom);
