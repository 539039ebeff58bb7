// The logo cache of the loaded layouts, and the look-up of image files that
// a layout names but does not carry: "dblogo" and "logo" below the program
// folder, then the program folder itself. Names accept "\" and "/" alike and
// relative names resolve against the program folder, never the current
// folder; every candidate is found without regard to case.
#pragma once

#include <QByteArray>
#include <QString>

// Adds the whole image to LogoCache under the name.
void AddEmbeddedLogo(const QString &name, const QByteArray &image);

// Copies the first image stored under the name (compared ignoring case)
// into target, or into LastLogoStream when target is null. False when none
// is stored, or its size is 0.
bool GetEmbeddedLogo(const QString &name, QByteArray *target = nullptr);

// A stored path made absolute against the program folder: leading "..\"
// go up from it, a leading "\" or ".." start at it. Network paths
// ("\\server\share") and other names come back unchanged, with "/".
QString ResolveLayoutPath(const QString &path);

// The first existing file of the name with ".jpg", ".jpeg", ".bmp", ".wmf"
// or ".emf" appended; empty when none exists.
QString FindImageFileByExt(const QString &fileName);

// True and the full name of an existing image file, or false and the name
// unchanged. A network path is never found on this platform (logged).
bool FindLogoFile(QString &fileName);

// FindLogoFile, the name emptied when nothing is found.
bool FindLogoFileOrClear(QString &fileName);
