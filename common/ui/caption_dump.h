// The raw captions of the program's windows, for checks that drive the
// running program: the accessibility interface shows captions with their
// "&" marks taken out, so a lone "&" cannot be seen there.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// One line per caption of window: its actions (menus, tool bars, pop-up
// menus, also those not shown yet), buttons, tabs and group boxes, as
// "window title TAB class TAB object name TAB caption" with the caption as
// it was set ("&" marks included; TAB and line breaks written \t and \n).
QStringList RawCaptions(const QWidget *window);

// When the environment variable MORVIK_CAPTION_DUMP names a file, every
// window the program shows from now on appends its RawCaptions to it. Does
// nothing without the variable.
void InstallCaptionDumpFromEnvironment();
