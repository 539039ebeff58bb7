// A layout being made from nothing ("Ny" of every kind) and the size a
// properties dialog gives a layout, without the window: what the layout
// holds once its kind and size are chosen. The window then shows the page.
#pragma once

#include <QString>

#include "designer/core/design_objects.h"

// The layout's card (or page, or sheet) takes the millimetre size; the
// header's measures follow, so that the rulers and a save show the size
// typed (85,60 stays 85,60 although it is 342,4 pixels).
void SizeLayoutCard(DesignLayout &layout, const QString &width, const QString &height);

// A card or interface layout about to be made: the kind flags, no tracks or
// chip; an interface layout's new texts in "Ms Sans Serif" 8.
void SetNewCardKind(DesignLayout &layout, bool interface);

// A list or label layout about to be made or confirmed: the kind flags and
// new texts in Arial 11.
void SetSheetKind(DesignLayout &layout, bool label);

// A new page template: an A4 portrait page of no objects.
void StartNewPageTemplate(DesignLayout &layout);

// The card of a layout being made starts empty: no objects, no list line
// read, no embedded pictures.
void StartEmptyLayout(DesignLayout &layout);

// The font of new texts: the name at the point size, as the designer holds
// fonts (the height in pixels at 100 %).
DesignFont NewTextFont(const QString &name, int points);
