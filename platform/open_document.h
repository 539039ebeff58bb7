// Opening a file with the program the desktop associates with its type,
// through the desktop's opener (xdg-open), without waiting for the program.
#pragma once

#include <QString>
#include <functional>

namespace platform {

// Exit code of the opener when no program is associated with the file's type.
constexpr int kOpenerNoProgram = 3;

// Starts the opener on path. When the opener ends with an error (no program
// for the type, or the program could not open the file), failed runs on the
// calling thread's event loop with the opener's exit code (-1 for a crash).
// False when no opener could be started; failed is then not called.
bool OpenDocument(const QString &path, std::function<void(int exitCode)> failed);

}  // namespace platform
