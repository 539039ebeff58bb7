// What the program says when a file cannot be written, from the system's
// error number: a full disk, a write-protected disk or folder, a missing
// folder; the system's own text goes to the log.
#pragma once

#include <QString>

// The Swedish sentence for the error number of a failed write ("Disken är
// full."); a sentence with the number for any other.
QString FileWriteFailureText(int systemError);
