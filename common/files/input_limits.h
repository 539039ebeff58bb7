// The largest files the program reads whole, in one table (the README lists
// the same): a file past its limit is refused before it is read, and the
// user is told its name and the limit. PDF pages are rendered by the helper
// program morvik-pdfpage within the limits of platform/helper_process.h.
#pragma once

#include <QString>

// A photo, signature or layout picture file.
constexpr qint64 kPictureFileLimitBytes = 50LL << 20;
// A picture's declared size, width times height (a photo of 60000 x 60000
// pixels would need 14 GB).
constexpr qint64 kPicturePixelLimit = 100'000'000;
// A file stored as a holder's attachment.
constexpr qint64 kAttachmentFileLimitBytes = 200LL << 20;

// "Filen x.jpg är för stor (1 024 MB): högst 50 MB kan läsas in." Empty
// when the file is within the limit (or cannot be found).
QString FileSizeRefusal(const QString &fileName, qint64 limitBytes);
// "Bilden x.png är för stor (60000 x 60000 bildpunkter): högst 100 miljoner
// bildpunkter kan läsas in." Empty when the picture is within the limit or
// declares no size.
QString PictureSizeRefusal(const QString &fileName);
