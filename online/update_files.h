// What the online update may do with a file it downloaded (a customer file,
// the help file, the manual, the order-server settings) before it goes into
// the program folder. Nothing unsigned that the program could ever load or
// run is installed there.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class UpdateFileVerdict {
  Data,            // installed, without the run bit
  NeedsSignature,  // installed only with a valid signature by the update key
  Refused,         // never installed: a file the program reads to decide what it is and loads
};

// The verdict on a file named Name whose first bytes are Head (the first 16
// are looked at). NeedsSignature for a program or shared library by its
// bytes (ELF, "#!") or by its name: ".so" (also versioned, ".so.1"), ".sh",
// ".py", ".pl", ".exe", ".dll", no extension at all (the helper programs,
// "vxPlugin_CanonQZ_CL"), or a plug-in's name ("vxPlugin_..."). Refused for
// the names in Protected and for "qt.conf". Names compare without regard to
// case, as the program looks its files up.
UpdateFileVerdict JudgeUpdateFile(const QString &name, const QByteArray &head, const QStringList &protectedNames);

// The detached signature the update fetches beside a file that needs one:
// "<path>.sig".
QString UpdateFileSignaturePath(const QString &path);
