// Photos and signatures read from a folder into the card holders' pictures.
#pragma once

#include <QString>

class DbConnection;

// The import's settings (a tagged record, TAB-separated): "Directory",
// "ImageType" (1 photos, 2 signatures, else both), "PhotoPrefix",
// "SignaturePrefix" and "DataField" (the card column the file names hold).
// The defaults: the program folder, 0, no photo prefix, "s", "id_person".
QString DefaultImageImportSettings();
// Settings equal to the defaults (ignoring the order) are kept empty.
QString KeptImageImportSettings(const QString &settings);

// The picture files of the import, as file masks.
extern const char *const kImageFileMasks;

// Reads every picture file of the settings' folder whose name (after the
// prefix of its kind) is the DataField value of a card, ignoring case, into
// that card holder's photo or signature: the picture-file tree below the
// image folder (JPEG, quality 80) and the holder's Images row. Asks before
// it starts, lists the files it could not read or place, and tells the
// counts. Each picture is one unit: its file and its row, or neither. The
// end of the program (a logout: end_request.h) stops the import within
// moments, the picture under way rolled back, and tells nothing.
void ImportImagesFromFolder(DbConnection &connection, const QString &settings);
