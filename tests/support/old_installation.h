// The previous program generation's installation as the import tests find
// it: "Morvik.exe", a Windows-1252 "morvik.ini" whose database name is a
// drive path of the old machine, "Db/MorvikEU.mdb" (the old database of
// access_fixtures.h), a logo, three pictures and three report files.
#pragma once

#include <QString>

struct OldInstallationFiles {
  bool withProgram = true;
  bool withPersonNotes = true;  // the table "AntP"
  // The ini's "Databas" "Namn".
  QString databaseName = QStringLiteral("C:\\Morvik\\Db\\MorvikEU.mdb");
};

// Makes the installation in Folder (removed first); returns the folder with
// a trailing "/".
QString MakeOldInstallation(const QString &folder, const OldInstallationFiles &files = {});
