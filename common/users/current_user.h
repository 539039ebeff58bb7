// The user who is logged in: whom the card log, the notes, the print
// variables and the rights ask about. It holds no password.
#pragma once

#include <QString>

// A user type: 0 is "Systemansvarig" (every right), n >= 1 the n-th user-type
// name of the rights file. kNoUserType before anyone has logged in.
constexpr int kSystemUserType = 0;
constexpr int kNoUserType = -1;

struct CurrentUserRecord {
  QString login;     // as typed at login, or as an automatic road found it
  QString fullName;
  QString phone;
  QString email;
  int userType = kNoUserType;
  // The user list was in Windows-login mode at its last load.
  bool windowsLoginMode = false;
};

// The one record of the process; main thread only. A successful login
// replaces its fields.
CurrentUserRecord &CurrentUser();
