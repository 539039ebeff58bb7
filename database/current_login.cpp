/*
 * Keeps one login text for the whole process, empty at start.
 */
#include "database/current_login.h"

namespace {

QString &LoginState() {
  static QString login;
  return login;
}

}  // namespace

void SetCurrentLogin(const QString &login) { LoginState() = login; }

QString CurrentLogin() { return LoginState(); }
