// layoutctl: the layout engine from the command line.
//
//   layoutctl dump [--zoom Z] [--first-line] FILE
//   layoutctl expr --vars FILE [--mode N] --kind ftx|dtx|pho|bam DAT
//   layoutctl barcode ... OUT.png (see barcode_command.h)
//   layoutctl render [--dpi D] [--mode 1|2|4|5] [--zoom Z] [--vars FILE]
//                    [--offset-top T] [--offset-left L] [--angle A] LAYOUT OUT.png
//   layoutctl render --thumb WxH LAYOUT OUT.png     (layout thumbnail)
//   layoutctl render --document WxH LAYOUT OUT.png  (96 dpi document picture)
//   layoutctl print [--mode 1|2] [--target pdf:FILE] [--printer NAME] [--tray N]
//                   [--offset-top T] [--offset-left L] [--from-paper-edge]
//                   [--vars FILE] [--photo F] [--signature F]
//                   [--preview-answer print|next|close] [--preview-shot PNG] LAYOUT
//     runs the card print job (mode 2 by default) on the print system's
//     printers, or into a PDF file with --target; exit 0 when it printed.
//   layoutctl view --panel WxH ... LAYOUT (see view_command.h)
//
// Exit codes: 0 done, 1 the operation reported failure, 2 bad arguments or a
// file that could not be opened or read.
#pragma once

#include <QSize>
#include <QStringList>
#include <QTextStream>

enum LayoutctlExit { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

// Runs one command (arguments without the program name).
int RunLayoutctl(const QStringList &arguments, QTextStream &out, QTextStream &err);

// "WxH" as two positive whole numbers.
bool ParseSize(const QString &text, QSize *size);
// The lines (name TAB value) of a print-variable file; false, told on err,
// when it cannot be read.
bool ReadVarsFile(const QString &file, QStringList *lines, QTextStream &err);

// The photo and signature files (either may be empty) in the engine's two
// print images, as the card print unit puts pictures there; a PNG keeps its
// transparency. False, told on err, when one cannot be read.
bool LoadPrintPictures(const QString &photo, const QString &signature, QTextStream &err);

// Installs the message hook of the tool: every box's text goes to err and
// the box is answered with its default button.
void InstallLayoutctlMessageHook(QTextStream &err);
