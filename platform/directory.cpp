/*
 * Runs LDAP searches over a connection made for one call and dropped at its end. Connect checks
 * the address, sets the options and the CA file, switches to TLS where needed and binds; Search
 * then turns the library's result into entries, and DefaultBase uses Search to find a base when
 * the settings name none. A StepWatch thread runs beside each connection: a blocking library call
 * is bracketed by arm and disarm, and the library's connection callbacks tell the watch which
 * socket to cut. Failures gather in Connection::error, which Report copies out.
 */
#include "platform/directory.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <ldap.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace platform {

namespace {

// The system's trusted CAs (Debian's bundle).
const char *const kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// Cuts off the connection's socket when a step outlives its time. The
// library bounds the connect and each operation's wait for its result, but
// not a TLS handshake (of "ldaps://" or StartTLS) with a server that
// accepted the connection and then stays silent: there only a socket shut
// down from here ends the wait.
class StepWatch {
 public:
  explicit StepWatch(int seconds) : seconds_(seconds), thread_([this] { run(); }) {}
  // The flag is set under the lock so that run cannot miss it between its test and its wait. The
  // join ensures that the thread no longer touches the members when they are destroyed.
  ~StepWatch() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  StepWatch(const StepWatch &) = delete;
  StepWatch &operator=(const StepWatch &) = delete;

  // The next step begins: it has the whole time again.
  void arm() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
    }
    wake_.notify_all();
  }
  // Needs no wake-up: the thread sleeps on to the old deadline, finds none set and goes back to
  // waiting.
  void disarm() {
    const std::lock_guard<std::mutex> lock(mutex_);
    deadline_.reset();
  }
  void setSocket(int socket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    socket_ = socket;
  }
  bool fired() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (!deadline_) {
        wake_.wait(lock);
        continue;
      }
      const auto deadline = *deadline_;
      // The lock is released during the wait, so the deadline is compared again. If a step due at
      // second 5 ends and the next is armed until second 8 just as the wait times out, 8 differs
      // from 5 and nothing is cut off.
      if (wake_.wait_until(lock, deadline) == std::cv_status::timeout && deadline_ && *deadline_ == deadline) {
        deadline_.reset();
        fired_ = true;
        // Shuts the socket down without closing it: the blocked call returns with an error, while
        // the descriptor still belongs to the library, which closes it later.
        if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
      }
    }
  }

  const int seconds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  // The library's socket, or -1 while there is none; a time-out is then recorded without a
  // shutdown.
  int socket_ = -1;
  bool stop_ = false;
  // Stays set once the watch has fired, so any later failure on the same connection is reported as
  // a time-out too.
  bool fired_ = false;
  // Must stay the last member: the thread starts in the initialiser list and uses the mutex, the
  // condition and the flags at once, so they have to be constructed before it.
  std::thread thread_;
};

// Hands the new connection's descriptor to the watch through lc_arg. Returning 0 lets the library
// go on with the connection.
int OnConnected(LDAP *, Sockbuf *sb, LDAPURLDesc *, struct sockaddr *, struct ldap_conncb *callback) {
  int socket = -1;
  ber_sockbuf_ctrl(sb, LBER_SB_OPT_GET_FD, &socket);
  static_cast<StepWatch *>(callback->lc_arg)->setSocket(socket);
  return 0;
}

// Forgets the descriptor before it is closed; otherwise a late time-out could shut down an
// unrelated socket that was given the same number.
void OnClosing(LDAP *, Sockbuf *, struct ldap_conncb *callback) {
  static_cast<StepWatch *>(callback->lc_arg)->setSocket(-1);
}

// One bound connection: its watch outlives the library's handle, whose
// connection callbacks reach it until the unbind.
struct Connection {
  explicit Connection(const DirectorySettings &settings)
      : settings(settings), watch(settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 5) {
    callbacks.lc_add = OnConnected;
    callbacks.lc_del = OnClosing;
    callbacks.lc_arg = &watch;
  }
  // The unbind runs before the members are destroyed, so the callbacks, the watch and the CA file
  // still exist while the library closes the connection.
  ~Connection() {
    if (ld) ldap_unbind_ext_s(ld, nullptr, nullptr);
  }
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  int timeoutSeconds() const { return settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 5; }

  // The failure of a step that gave Code.
  void fail(int code, NetFailure failure = NetFailure::None) {
    QString diagnostic;
    if (ld) {
      char *message = nullptr;
      if (ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) == LDAP_OPT_SUCCESS && message) {
        diagnostic = QString::fromUtf8(message);
        ldap_memfree(message);
      }
    }
    // The time-out comes first because a socket cut by the watch shows up as some other library
    // error. Next comes the caller's own reason, and last the one derived from the code.
    error.failure = watch.fired() ? NetFailure::TimedOut
                    : failure != NetFailure::None ? failure
                                                  : LdapCodeFailure(code, diagnostic);
    // Callers test the failure kind, so a failed step must not leave it at None.
    if (error.failure == NetFailure::None) error.failure = NetFailure::Other;
    error.host = DirectoryHost(settings.server);
    error.detail = QString::fromUtf8(ldap_err2string(code));
    if (!diagnostic.isEmpty()) error.detail += QStringLiteral(" (") + diagnostic + QLatin1Char(')');
  }

  // A reference, not a copy: the caller's settings must outlive the connection.
  const DirectorySettings &settings;
  StepWatch watch;
  ldap_conncb callbacks{};
  LDAP *ld = nullptr;
  // The joined CAs as a file, since the library takes a path. QTemporaryFile deletes it when
  // destroyed, so it is held as long as the connection.
  std::unique_ptr<QTemporaryFile> caBundle;
  NetError error;
};

bool SetOption(LDAP *ld, int option, const void *value) { return ldap_set_option(ld, option, value) == LDAP_OPT_SUCCESS; }

// Bound as the settings say; false on any failure, with the connection's
// error set.
bool Connect(Connection &connection) {
  const DirectorySettings &settings = connection.settings;
  NetError &error = connection.error;
  error.host = DirectoryHost(settings.server);
  if (settings.server.isEmpty()) {
    error.failure = NetFailure::NoAddress;
    return false;
  }
  const QUrl url(settings.server);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("ldap") && scheme != QLatin1String("ldaps")) || url.host().isEmpty()) {
    error.failure = NetFailure::NoAddress;
    error.detail = settings.server;
    return false;
  }
  // Parses the address and allocates the handle without connecting. The network is first used by
  // StartTLS or the bind, so the options set below apply from the start.
  if (ldap_initialize(&connection.ld, settings.server.toUtf8().constData()) != LDAP_SUCCESS || !connection.ld) {
    connection.ld = nullptr;
    error.failure = NetFailure::NoAddress;
    error.detail = settings.server;
    return false;
  }
  LDAP *ld = connection.ld;
  const int version = LDAP_VERSION3;
  timeval timeout{connection.timeoutSeconds(), 0};
  // With referrals off the library does not follow a server's pointer to other servers.
  // NETWORK_TIMEOUT bounds the connect, TIMEOUT the wait for a result.
  if (!SetOption(ld, LDAP_OPT_PROTOCOL_VERSION, &version) || !SetOption(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) ||
      !SetOption(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout) || !SetOption(ld, LDAP_OPT_TIMEOUT, &timeout) ||
      !SetOption(ld, LDAP_OPT_CONNECT_CB, &connection.callbacks)) {
    connection.fail(LDAP_LOCAL_ERROR);
    return false;
  }

  // Verification always on, against the system's CAs and the extra file.
  const int demand = LDAP_OPT_X_TLS_DEMAND;
  if (!SetOption(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand)) {
    connection.fail(LDAP_LOCAL_ERROR);
    return false;
  }
  QByteArray cas;
  QFile system(QString::fromLatin1(kSystemCaBundle));
  if (system.open(QIODevice::ReadOnly)) cas = system.readAll();
  if (!settings.caFile.isEmpty()) {
    QFile extra(settings.caFile);
    // The newline keeps the first extra certificate off the last line of the system bundle, should
    // that lack a line end.
    if (extra.open(QIODevice::ReadOnly)) cas += '\n' + extra.readAll();
  }
  connection.caBundle = std::make_unique<QTemporaryFile>();
  QTemporaryFile &bundle = *connection.caBundle;
  // The flush matters because the library opens the file by its name and would miss bytes still
  // held in Qt's buffer.
  if (!bundle.open() || bundle.write(cas) != cas.size() || !bundle.flush()) {
    connection.fail(LDAP_LOCAL_ERROR, NetFailure::LocalFile);
    return false;
  }
  const QByteArray caPath = QFile::encodeName(bundle.fileName());
  const int newContext = 0;
  // NEWCTX comes last: it builds a TLS context from the options set so far, and the certificate
  // demand and CA file would not be in it if they were set afterwards.
  if (!SetOption(ld, LDAP_OPT_X_TLS_CACERTFILE, caPath.constData()) ||
      !SetOption(ld, LDAP_OPT_X_TLS_NEWCTX, &newContext)) {
    connection.fail(LDAP_LOCAL_ERROR, NetFailure::TlsFailed);
    return false;
  }

  const bool withPassword = !settings.bindDn.isEmpty() && !settings.password.isEmpty();
  // An "ldaps" connection is TLS from its first byte, so StartTLS is asked for on "ldap" alone.
  if (withPassword && scheme == QLatin1String("ldap")) {
    connection.watch.arm();
    const int started = ldap_start_tls_s(ld, nullptr, nullptr);
    connection.watch.disarm();
    if (started != LDAP_SUCCESS) {
      // The password is not sent in the clear; a server that answered
      // the request with a refusal offers no TLS.
      connection.fail(started, started > 0 ? NetFailure::TlsNotOffered : NetFailure::None);
      return false;
    }
  }
  QByteArray dn = settings.bindDn.toUtf8();
  QByteArray password = settings.password.toUtf8();
  // Points into password's buffer, so password must stay unchanged until the bind has returned.
  berval credentials{static_cast<ber_len_t>(password.size()), password.data()};
  connection.watch.arm();
  const int bound = ldap_sasl_bind_s(ld, dn.isEmpty() ? nullptr : dn.constData(), LDAP_SASL_SIMPLE, &credentials,
                                     nullptr, nullptr, nullptr);
  connection.watch.disarm();
  // Wipes the UTF-8 copy made for the bind; credentials still points at it and must not be used
  // after this.
  password.fill('\0');
  if (bound != LDAP_SUCCESS) {
    connection.fail(bound);
    return false;
  }
  return true;
}

// Expects a bound connection. A failure gives an empty list and sets the connection's error;
// reaching the size limit counts as success and keeps the entries that came.
QList<DirectoryEntry> Search(Connection &connection, const QString &base, int scope, const QString &filter,
                             const QStringList &attributes, int sizeLimit) {
  LDAP *ld = connection.ld;
  QList<QByteArray> names;
  for (const QString &attribute : attributes) names.append(attribute.toUtf8());
  std::vector<char *> list;
  // The library wants a null-terminated array of writable strings. The pointers lead into names,
  // which must not change until the search is done.
  for (QByteArray &name : names) list.push_back(name.data());
  list.push_back(nullptr);
  timeval timeout{connection.timeoutSeconds(), 0};
  LDAPMessage *result = nullptr;
  connection.watch.arm();
  const int rc = ldap_search_ext_s(ld, base.toUtf8().constData(), scope, filter.toUtf8().constData(),
                                   names.isEmpty() ? nullptr : list.data(), 0, nullptr, nullptr, &timeout,
                                   sizeLimit > 0 ? sizeLimit : LDAP_NO_LIMIT, &result);
  connection.watch.disarm();
  QList<DirectoryEntry> entries;
  if ((rc == LDAP_SUCCESS || rc == LDAP_SIZELIMIT_EXCEEDED) && result) {
    for (LDAPMessage *entry = ldap_first_entry(ld, result); entry; entry = ldap_next_entry(ld, entry)) {
      DirectoryEntry values;
      BerElement *ber = nullptr;
      for (char *attribute = ldap_first_attribute(ld, entry, &ber); attribute;
           attribute = ldap_next_attribute(ld, entry, ber)) {
        QStringList texts;
        if (berval **found = ldap_get_values_len(ld, entry, attribute)) {
          for (int i = 0; found[i]; ++i)
            texts.append(QString::fromUtf8(found[i]->bv_val, static_cast<qsizetype>(found[i]->bv_len)));
          ldap_value_free_len(found);
        }
        // Lower case lets callers look up a name whatever spelling the server uses:
        // "defaultNamingContext" is found as "defaultnamingcontext".
        values.insert(QString::fromUtf8(attribute).toLower(), texts);
        ldap_memfree(attribute);
      }
      // The 0 keeps the buffer, which belongs to the result and is freed with it.
      if (ber) ber_free(ber, 0);
      entries.append(values);
    }
  } else if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) {
    connection.fail(rc);
  }
  // A result can come with an error code too, so it is freed on both paths.
  if (result) ldap_msgfree(result);
  return entries;
}

// Reads the root entry, which is the empty base at base scope. Its naming attributes are asked for
// by name because servers commonly leave operational attributes out of a plain read.
QString DefaultBase(Connection &connection) {
  const QList<DirectoryEntry> root =
      Search(connection, QString(), LDAP_SCOPE_BASE, QStringLiteral("(objectClass=*)"),
             {QStringLiteral("defaultNamingContext"), QStringLiteral("namingContexts")}, 0);
  if (root.isEmpty()) return QString();
  const QStringList preferred = root.first().value(QStringLiteral("defaultnamingcontext"));
  if (!preferred.isEmpty() && !preferred.first().isEmpty()) return preferred.first();
  const QStringList contexts = root.first().value(QStringLiteral("namingcontexts"));
  return contexts.isEmpty() ? QString() : contexts.first();
}

void Report(const Connection &connection, NetError *error) {
  if (error) *error = connection.error;
}

}  // namespace

// Works in one pass, so the backslashes it adds are not escaped again: "a*(b)" becomes
// "a\2a\28b\29".
QString EscapeLdapFilterValue(const QString &value) {
  QString escaped;
  escaped.reserve(value.size());
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '*': escaped += QStringLiteral("\\2a"); break;
      case '(': escaped += QStringLiteral("\\28"); break;
      case ')': escaped += QStringLiteral("\\29"); break;
      case '\\': escaped += QStringLiteral("\\5c"); break;
      case 0: escaped += QStringLiteral("\\00"); break;
      default: escaped += c;
    }
  }
  return escaped;
}

QString DirectoryHost(const QString &server) { return QUrl(server).host(); }

bool IsLdapAttributeName(const QString &name) {
  if (name.isEmpty() || name.size() > 128) return false;
  // Explicit ASCII ranges, since QChar's own tests would also accept letters and digits of other
  // scripts.
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (isLetter(name.front())) {
    for (const QChar c : name)
      if (!isLetter(c) && !isDigit(c) && c != u'-') return false;
    return true;
  }
  // A numeric OID: digits separated by single dots.
  bool digitBefore = false;
  for (const QChar c : name) {
    if (isDigit(c)) {
      digitBefore = true;
    } else if (c == u'.' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  return digitBefore;
}

QList<DirectoryEntry> DirectorySearch(const DirectorySettings &settings, const QString &filter,
                                      const QStringList &attributes, int sizeLimit, NetError *error) {
  Connection connection(settings);
  QList<DirectoryEntry> entries;
  if (Connect(connection)) {
    const QString base = settings.base.isEmpty() ? DefaultBase(connection) : settings.base;
    if (!base.isEmpty()) {
      entries = Search(connection, base, LDAP_SCOPE_SUBTREE, filter, attributes, sizeLimit);
    } else if (!connection.error.failed()) {
      connection.error = NetError{NetFailure::ServerRefused, DirectoryHost(settings.server),
                                  QStringLiteral("no search base")};
    }
  }
  Report(connection, error);
  return entries;
}

// A base in the settings is returned without contacting the server. Otherwise a root entry that
// names no base gives an empty string with no failure set.
QString DirectorySearchBase(const DirectorySettings &settings, NetError *error) {
  if (!settings.base.isEmpty()) {
    if (error) *error = NetError{};
    return settings.base;
  }
  Connection connection(settings);
  QString base;
  if (Connect(connection)) base = DefaultBase(connection);
  Report(connection, error);
  return base;
}

}  // namespace platform
