// Removing a folder tree without ever leaving it: no link is followed and
// nothing on another mount (a file system or a bind mount mounted inside
// the tree) is touched.
#pragma once

#include <QString>

namespace platform {

// Removes the folder Name of the folder Parent with everything below it,
// when it is a folder of its own (not a link to one) owned by the user
// Owner and on the same mount as Parent. Links inside are removed as links,
// their targets untouched; a mount point inside is left as it is, with its
// content and the folders above it. True when the folder is gone.
bool RemoveFolderTreeOnItsMount(const QString &parent, const QString &name, uint owner);

}  // namespace platform
