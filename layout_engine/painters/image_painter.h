// Image objects of a layout: a fixed image ("fim": a logo embedded in the
// layout or a file) and a photo object ("pho": the holder's photo, the
// signature, or a record image named by a field value). The picture is
// turned, given the object's image effects and placed into its box.
#pragma once

#include <QString>

class Picture;
struct ObjectContext;

// The engine's picture slots "stream", "stream2" ... "stream6" and PNG slots
// "pngstream" ... "pngstream6" (exact case). Nothing fills them: a record
// image naming one draws nothing.
bool IsStreamImageName(const QString &name);
bool IsPngStreamImageName(const QString &name);
bool IsAnyStreamImageName(const QString &name);

// PrintOutRow's painter for "fim" and "pho". False only when an embedded
// logo cannot be decoded (after its "Failed to load logo " box).
bool PrintImageObject(ObjectContext &ctx);

// Draws the work picture into the current object's box: turned by ang and
// the page rotation, with the object's effects over the card copy, fitted
// by rat and pos. sourceName tells PNG, URL and metafile sources apart
// (empty: the object's dat, or the picture's own kind). Always true.
bool DoPrintTempImage(ObjectContext &ctx, QString sourceName, Picture &workImage);
