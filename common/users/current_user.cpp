/*
 * Holds the process's one user record, built at the first call.
 */
#include "common/users/current_user.h"

CurrentUserRecord &CurrentUser() {
  static CurrentUserRecord user;
  return user;
}
