// layoutctl view: the on-screen card view of a layout, built on white panels
// under the offscreen platform and filled like the main window fills it.
#pragma once

#include <QStringList>
#include <QTextStream>

// layoutctl view --panel WxH [--back-panel WxH] [--vars FILE] [--photo F]
//                [--signature F] [--json OUT|-] [--shot OUT.png] LAYOUT
// After the build, one field update per line (name TAB value) of the vars
// file, then the photo ("34"), the signature ("41") and the database images
// ("DB"). --json writes one compact JSON object per line: the zoom and the
// offsets, then each control of the front and back panels. --shot saves the
// panels side by side (the back only when it shows). Gives a LayoutctlExit
// code; a layout file that does not exist is a usage error.
int ViewCommand(const QStringList &args, QTextStream &out, QTextStream &err);

extern const char kViewUsage[];
