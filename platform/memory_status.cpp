#include "platform/memory_status.h"

#include <QFile>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(__linux__)
// The process's address space: the address-space limit when one is set, else
// what the pointer size can reach in user space.
qint64 TotalAddressSpace() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return qint64(limit.rlim_cur);
  return sizeof(void *) >= 8 ? (qint64(1) << 47) : (qint64(3) << 30);
}

// The process's mapped size from /proc/self/statm (pages), -1 when unreadable.
qint64 UsedAddressSpace() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  bool ok = false;
  const qint64 pages = statm.readAll().split(' ').value(0).trimmed().toLongLong(&ok);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return ok && pageSize > 0 ? pages * pageSize : -1;
}
#endif

}  // namespace

qint64 GetMemoryStatus(int kind) {
#if defined(__linux__)
  switch (kind) {
    case 0:
    case 1: {
      struct sysinfo info {};
      if (sysinfo(&info) != 0) return -1;
      const qint64 unit = info.mem_unit ? qint64(info.mem_unit) : 1;
      return kind == 0 ? qint64(info.totalram) * unit
                       : (qint64(info.freeram) + qint64(info.bufferram)) * unit;
    }
    case 2:
      return TotalAddressSpace();
    case 3: {
      const qint64 used = UsedAddressSpace();
      return used < 0 ? -1 : qMax<qint64>(0, TotalAddressSpace() - used);
    }
    default:
      return -1;
  }
#else
  Q_UNUSED(kind);
  return -1;
#endif
}

}  // namespace platform
