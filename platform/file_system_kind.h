// Whether a folder lies on a file system that other computers share (NFS,
// SMB/CIFS and the like), read with statfs.
#pragma once

#include <QString>
#include <QtGlobal>

// The name of the network file system of a statfs type ("NFS", "SMB/CIFS",
// ...); empty for a local one.
QString NetworkFileSystemOfType(qint64 type);

// The name of the network file system that holds Path (a file or a folder;
// a file not yet made is looked up by its folder); empty when it is local or
// cannot be read.
QString NetworkFileSystemOf(const QString &path);
