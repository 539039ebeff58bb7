// The program's windows are Swedish whatever the machine's locale: Qt's own
// dialogs and buttons (file, colour, font, input and print dialogs, standard
// buttons, message boxes) included.
#pragma once

#include <QString>

// Swedish (Sweden) as the default locale, Qt's own dialogs instead of the
// desktop's, and the translators of Qt's texts: Qt's Swedish catalogue from
// the system's Qt translations ("qt_sv.qm", when installed) and, over it, the
// program's own catalogue of the texts that one lacks. Call once, before the
// first window. Returns false when the program's own catalogue could not be
// loaded (a build fault).
bool InstallSwedishUi();

// The folder Qt's translations are read from.
QString QtTranslationsFolder();
