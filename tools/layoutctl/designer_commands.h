// layoutctl commands that pack and unpack layout containers with the
// designer's writer and reader:
//
//   layoutctl pack --out OUT TEXT [FILE...]
//     packs the layout text TEXT; the k-th FILE is the picture of the k-th
//     fim line (a fim line without a FILE is looked up as the designer does)
//   layoutctl unpack CONTAINER DIR
//     writes DIR/text and the embedded files as DIR/1, DIR/2, ...
//   layoutctl roundtrip LAYOUT OUT
//     opens LAYOUT as the designer does and saves it as OUT (the kind of
//     OUT's extension)
//   layoutctl shot [--zoom P] LAYOUT OUT.png
//     saves a picture of the designer window on LAYOUT
//   layoutctl wysiwyg [--zoom P] [--shift N] [--vars FILE] [--photo F] [--signature F] [--diff OUT.png] LAYOUT
//     the share of pixels of the designer's card surface that differ from
//     the engine's print of LAYOUT at the same scale and values (each
//     pixel may match within N pixels); --diff saves where they differ
//   layoutctl edit LAYOUT [SAVEFILE]
//     runs the designer on the display (X11 or Wayland, never offscreen)
//     with the program's own dialogs; OK saves to SAVEFILE (or LAYOUT) and
//     exits 0, Avbryt or closing exits 1 and saves nothing
#pragma once

#include <QStringList>
#include <QTextStream>

extern const char kDesignerUsage[];

// True for the commands below.
bool IsDesignerCommand(const QString &command);

// Runs the commands above (arguments with the command first); the exit codes of
// RunLayoutctl.
int RunDesignerCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
