/*
 * Asks the Unix account database for the effective user's login name through the reentrant
 * getpwuid_r.
 */
#include "platform/system_user.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace platform {

QString EffectiveUserName() {
#ifdef Q_OS_UNIX
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit, so a fixed size takes over.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd *found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return QString();
  return QString::fromLocal8Bit(found->pw_name);
#else
  return qEnvironmentVariable("USERNAME");
#endif
}

uint EffectiveUserId() { return uint(::geteuid()); }

}  // namespace platform
