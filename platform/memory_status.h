// Memory figures of the machine and of the process's address space.
#pragma once

#include <QtGlobal>

namespace platform {

// A memory figure in bytes by kind: 0 total physical memory, 1 available
// physical memory, 2 total virtual address space of the process, 3 the part
// of it not yet in use. Any other kind, or a figure the system does not
// report, gives -1.
qint64 GetMemoryStatus(int kind);

}  // namespace platform
