// What every fuzz target shares: the process's setup, a private folder for
// the files a reader needs on disk, and the stop for a broken property.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Once per process: an offscreen QApplication, a private program folder
// holding the key file a fresh installation gets, and message boxes and
// dialogs answered as nobody could see them (Cancel where there is one).
void FuzzSetUp();

// The program folder of the run (removed at exit).
QString FuzzFolder();

QByteArray FuzzBytes(const uint8_t *data, size_t size);

// Writes the bytes over the file name in the program folder; its path.
QString FuzzFile(const QString &name, const QByteArray &bytes);

// Stops the run with the reason: a property the target checks does not hold.
[[noreturn]] void FuzzFail(const char *what);
