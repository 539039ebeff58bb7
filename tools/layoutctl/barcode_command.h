// layoutctl barcode: one barcode drawn into a PNG file.
#pragma once

#include <QStringList>
#include <QTextStream>

// layoutctl barcode (--kind 0-4 | --type NAME [--params P] | --type DataMatrix [--size CxR])
//                   --text T --box WxH [--canvas WxH] [--angle A] OUT.png
// The box's top-left corner sits one fifth of the box's width and height from
// the canvas's top-left; the canvas is by default the box with that margin on
// every side. Gives a LayoutctlExit code.
int BarcodeCommand(const QStringList &args, QTextStream &err);

extern const char kBarcodeUsage[];
