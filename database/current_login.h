// The login that the register writes as the user of notes and card-log rows.
// The login sets it at each successful login; tests set it themselves.
#pragma once

#include <QString>

void SetCurrentLogin(const QString &login);
// Empty until someone has logged in.
QString CurrentLogin();
