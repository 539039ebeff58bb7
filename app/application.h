// Application-wide names: the title that windows and message boxes show and
// the organisation under which per-user settings are kept.
#pragma once

#include <QString>

class QCoreApplication;

inline const QString kApplicationTitle = QStringLiteral("Morvik 3");
inline const QString kOrganisationName = QStringLiteral("Dravonic");

// Sets the display name, application name, organisation and version.
void SetUpApplicationNames();
