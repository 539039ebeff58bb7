// Layouts of the older generation (".lay") opened in the designer: the
// engine's converter with the designer's format version, pictures looked
// for beside the layout and asked of the user, and the components that could
// not be converted named in one message.
#pragma once

#include <QString>
#include <QStringList>

// Appends the layout lines of a ".lay" file. A missing file shows
// "Kan inte hitta layout" and adds nothing.
void ImportLegacyLayout(const QString &fileName, QStringList &lines);

// The dat of a legacy picture: the first existing of the Hint itself, the
// "Logo" folder beside the layout's folder and the layout's folder (each
// with the Hint's file name), else the file the user picks in the
// missing-logo dialog; relative to the program folder. Empty when the user
// cancels.
QString ResolveLegacyPicture(const QString &layoutFile, const QString &hint);
