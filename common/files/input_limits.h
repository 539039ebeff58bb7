// The largest files the program reads whole, in one table (the README lists
// the same): a file past its limit is refused before it is read, and the
// user is told its name and the limit. A name that is no regular file (a
// pipe, a device, a folder, or a link to one) is refused the same way,
// before it is opened for reading, so that a pipe without a writer never
// holds the program. PDF pages are rendered by the helper program
// morvik-pdfpage within the limits of platform/helper_process.h.
#pragma once

#include <QByteArray>
#include <QString>

// A photo, signature or layout picture file.
constexpr qint64 kPictureFileLimitBytes = 50LL << 20;
// A picture's declared size, width times height (a photo of 60000 x 60000
// pixels would need 14 GB).
constexpr qint64 kPicturePixelLimit = 100'000'000;
// An ini file (the program's own, the server settings): it is read afresh by
// every look-up, and the package's scripts hold it to the same limit.
constexpr qint64 kIniFileLimitBytes = 1LL << 20;
// A file stored as a holder's attachment.
constexpr qint64 kAttachmentFileLimitBytes = 200LL << 20;

// "Filen x.jpg är för stor (50,01 MB): högst 50 MB kan läsas in." (the size
// in MB of 1 MiB, to the nearest hundredth, above the limit), or for a
// name that is no regular file "Filen x.jpg kan inte läsas in: den är ingen
// vanlig fil." Empty when the file is within the limit (or cannot be
// found).
QString FileSizeRefusal(const QString &fileName, qint64 limitBytes);
// "Bilden x.png är för stor (60000 x 60000 bildpunkter): högst 100 miljoner
// bildpunkter kan läsas in." for every kind of picture the program reads
// (the size its header declares), or the refusal of a name that is no
// regular file. Empty when the picture is within the limit or declares no
// size.
QString PictureSizeRefusal(const QString &fileName);

// Reads the whole file, never more than LimitBytes + 1 bytes: it is opened
// without waiting (a pipe without a writer does not block) and read only
// when it is a regular file within the limit; one that gives more than
// LimitBytes when read (it grew since it was chosen, or the system does not
// tell its size) is refused. False with FileSizeRefusal's texts in Refusal,
// or with an empty Refusal for a file that cannot be opened or read.
bool ReadFileWithinLimit(const QString &fileName, qint64 limitBytes, QByteArray *data, QString *refusal = nullptr);
