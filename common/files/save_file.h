// Finishing a file written through QSaveFile.
#pragma once

#include <QSaveFile>

#include "common/files/file_utils.h"

// Commits the file and tells whether all of it reached the disk.
// QSaveFile::commit() misses a failure of the last buffered write, which is
// flushed only while the file closes, so a full disk could leave a cut-short
// file reported as saved. The buffer is flushed first; when that fails the
// new file is dropped and the old one stays whole. A file in a program
// folder the office shares through its group takes its place with the
// group's read and write.
inline bool CommitSaveFile(QSaveFile &file) {
  if (!file.flush() || !ShareWithOfficeGroup(file.fileName(), file.handle())) {
    file.cancelWriting();
    file.commit();  // removes the temporary file
    return false;
  }
  return file.commit();
}
