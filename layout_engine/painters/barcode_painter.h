// The painter of barcode objects ("bam"): value, check digit and minimum
// length, then the symbol in the object's box.
#pragma once

#include "layout_engine/painters/object_dispatch.h"

// Draws the object of ctx (its line and box) onto ctx.Canvas in ctx.Mode,
// turned by its ang plus the page rotation. Always true. An ang that is not
// a whole number throws ConversionError.
bool PrintBarcodeObject(ObjectContext &ctx);
