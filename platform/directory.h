// The office's directory (an LDAP server such as Active Directory or
// OpenLDAP) through the OpenLDAP client library: one subtree search at a
// time, quiet on every failure.
//
// Certificates are always verified (the system's CAs and an optional extra
// CA file). A bind with a password over "ldap://" first switches to TLS
// (StartTLS); a server that cannot gives no result, so a password never
// travels in the clear.
//
// Every step waits at most the settings' time-out: the connection, the TLS
// handshake (of "ldaps://" and of StartTLS), the bind and each search. A
// server that accepts the connection and then stays silent is cut off when
// its step's time is up.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/net_failure.h"

namespace platform {

struct DirectorySettings {
  QString server;    // "ldap://host[:port]" or "ldaps://host[:port]"; empty: no directory
  QString base;      // search base; empty: the server's default naming context
  QString bindDn;    // empty: an anonymous bind
  QString password;  // of bindDn
  QString caFile;    // an extra CA file (PEM), or empty
  int timeoutSeconds = 5;  // each step's limit
};

// One entry: attribute names in lower case, each with its values.
using DirectoryEntry = QMap<QString, QStringList>;

// A value as it may stand in a search filter: "*", "(", ")", "\" and NUL
// written as "\2a", "\28", "\29", "\5c" and "\00" (RFC 4515).
QString EscapeLdapFilterValue(const QString &value);

// The host of the server's address ("ldaps://dc1.example:636" gives
// "dc1.example"); empty when there is none.
QString DirectoryHost(const QString &server);

// True for an attribute description a filter may name as it stands: a
// letter followed by letters, digits and "-", or a numeric OID.
bool IsLdapAttributeName(const QString &name);

// The entries the filter finds below the base (the whole subtree), each
// with the requested attributes (an empty list: all user attributes); at
// most SizeLimit entries (0: the server's own limit; a server that stops at
// its limit gives what it sent). Empty on any failure or without a server;
// Error (when given) then says why (None when nothing failed).
QList<DirectoryEntry> DirectorySearch(const DirectorySettings &settings, const QString &filter,
                                      const QStringList &attributes, int sizeLimit = 0,
                                      NetError *error = nullptr);

// The base a search uses: the settings' base, else the root entry's
// "defaultNamingContext", else its first "namingContexts"; empty when
// none can be read.
QString DirectorySearchBase(const DirectorySettings &settings, NetError *error = nullptr);

}  // namespace platform
