// A directory of the tests: Debian's slapd on 127.0.0.1 and a free port,
// with a configuration of its own in a temporary folder (back_mdb, the
// schemas core, cosine and inetorgperson, and, like Active Directory, a
// small schema with the account attributes sAMAccountName and
// userPrincipalName unless only the standard schemas are asked for), its
// entries loaded with slapadd before the start, stopped by its process id.
#pragma once

#include <QString>
#include <QTemporaryDir>

class SlapdServer {
 public:
  // Tls: listens on "ldaps://" with the tests' certificate for 127.0.0.1,
  // and offers StartTLS on "ldap://" too.
  enum class Schema { ActiveDirectoryLike, StandardOnly };
  SlapdServer(const QString &ldif, bool tls, Schema schema = Schema::ActiveDirectoryLike);
  ~SlapdServer();
  SlapdServer(const SlapdServer &) = delete;
  SlapdServer &operator=(const SlapdServer &) = delete;

  bool running() const { return pid_ > 0; }
  QString error() const { return error_; }
  QString ldapUrl() const;   // "ldap://127.0.0.1:<port>"
  QString ldapsUrl() const;  // "ldaps://127.0.0.1:<port>", with Tls

  static constexpr const char *kBase = "dc=example,dc=org";
  static constexpr const char *kReaderDn = "cn=reader,dc=example,dc=org";
  static constexpr const char *kReaderPassword = "hemligt";

 private:
  QTemporaryDir dir_;
  int port_ = 0;
  int tlsPort_ = 0;
  qint64 pid_ = 0;
  QString error_;
};
