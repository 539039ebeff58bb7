/*
 * Turns errno values into a sentence for the user, with LangText given both languages.
 */
#include "common/files/file_failure.h"

#include <cerrno>
#include <cstring>

#include "common/text/lang.h"

QString FileWriteFailureText(int systemError) {
  switch (systemError) {
    // A used-up quota and a file above the size limit are reported like a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return LangText(QStringLiteral("The disk is full."), QStringLiteral("Disken är full."));
    case EROFS:
      return LangText(QStringLiteral("The disk is write-protected."), QStringLiteral("Disken är skrivskyddad."));
    case EACCES:
    case EPERM:
      return LangText(QStringLiteral("The program may not write there."),
                      QStringLiteral("Programmet får inte skriva där."));
    case ENOENT:
    // ENOTDIR means that a part of the path is there but is no folder.
    case ENOTDIR:
      return LangText(QStringLiteral("The folder does not exist."), QStringLiteral("Mappen finns inte."));
    default:
      // The number is filled in after the language is picked, so both texts must hold %1.
      return LangText(QStringLiteral("The file could not be written (system error %1)."),
                      QStringLiteral("Filen kunde inte skrivas (systemfel %1)."))
          .arg(systemError);
  }
}
