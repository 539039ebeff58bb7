// The operating system's account names.
#pragma once

#include <QString>

namespace platform {

// The login name of the process's effective user, from the system's account
// database (not from the environment); empty when it cannot be found.
QString EffectiveUserName();
// The process's effective user id.
uint EffectiveUserId();

}  // namespace platform
