#include "platform/directory.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <memory>

#include <ldap.h>
#include <sys/time.h>

namespace platform {

namespace {

// The system's trusted CAs (Debian's bundle).
const char *const kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

struct LdapHandle {
  LDAP *ld = nullptr;
  ~LdapHandle() {
    if (ld) ldap_unbind_ext_s(ld, nullptr, nullptr);
  }
};

bool SetOption(LDAP *ld, int option, const void *value) { return ldap_set_option(ld, option, value) == LDAP_OPT_SUCCESS; }

// A connection bound as the settings say; false on any failure. CaBundle
// keeps the combined CA file alive for the connection's life.
bool Connect(const DirectorySettings &settings, LdapHandle &handle, std::unique_ptr<QTemporaryFile> &caBundle) {
  if (settings.server.isEmpty()) return false;
  const QUrl url(settings.server);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("ldap") && scheme != QLatin1String("ldaps")) || url.host().isEmpty())
    return false;
  if (ldap_initialize(&handle.ld, settings.server.toUtf8().constData()) != LDAP_SUCCESS || !handle.ld) return false;
  LDAP *ld = handle.ld;
  const int version = LDAP_VERSION3;
  timeval timeout{settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 5, 0};
  if (!SetOption(ld, LDAP_OPT_PROTOCOL_VERSION, &version) || !SetOption(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) ||
      !SetOption(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout) || !SetOption(ld, LDAP_OPT_TIMEOUT, &timeout))
    return false;

  // Verification always on, against the system's CAs and the extra file.
  const int demand = LDAP_OPT_X_TLS_DEMAND;
  if (!SetOption(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand)) return false;
  QByteArray cas;
  QFile system(QString::fromLatin1(kSystemCaBundle));
  if (system.open(QIODevice::ReadOnly)) cas = system.readAll();
  if (!settings.caFile.isEmpty()) {
    QFile extra(settings.caFile);
    if (extra.open(QIODevice::ReadOnly)) cas += '\n' + extra.readAll();
  }
  caBundle = std::make_unique<QTemporaryFile>();
  if (!caBundle->open() || caBundle->write(cas) != cas.size() || !caBundle->flush()) return false;
  const QByteArray caPath = QFile::encodeName(caBundle->fileName());
  const int newContext = 0;
  if (!SetOption(ld, LDAP_OPT_X_TLS_CACERTFILE, caPath.constData()) ||
      !SetOption(ld, LDAP_OPT_X_TLS_NEWCTX, &newContext))
    return false;

  const bool withPassword = !settings.bindDn.isEmpty() && !settings.password.isEmpty();
  if (withPassword && scheme == QLatin1String("ldap") && ldap_start_tls_s(ld, nullptr, nullptr) != LDAP_SUCCESS)
    return false;  // the password is not sent in the clear
  QByteArray dn = settings.bindDn.toUtf8();
  QByteArray password = settings.password.toUtf8();
  berval credentials{static_cast<ber_len_t>(password.size()), password.data()};
  const int bound = ldap_sasl_bind_s(ld, dn.isEmpty() ? nullptr : dn.constData(), LDAP_SASL_SIMPLE, &credentials,
                                     nullptr, nullptr, nullptr);
  password.fill('\0');
  return bound == LDAP_SUCCESS;
}

QList<DirectoryEntry> Search(LDAP *ld, const QString &base, int scope, const QString &filter,
                             const QStringList &attributes, int sizeLimit, int timeoutSeconds) {
  QList<QByteArray> names;
  for (const QString &attribute : attributes) names.append(attribute.toUtf8());
  std::vector<char *> list;
  for (QByteArray &name : names) list.push_back(name.data());
  list.push_back(nullptr);
  timeval timeout{timeoutSeconds > 0 ? timeoutSeconds : 5, 0};
  LDAPMessage *result = nullptr;
  const int rc = ldap_search_ext_s(ld, base.toUtf8().constData(), scope, filter.toUtf8().constData(),
                                   names.isEmpty() ? nullptr : list.data(), 0, nullptr, nullptr, &timeout,
                                   sizeLimit > 0 ? sizeLimit : LDAP_NO_LIMIT, &result);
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
        values.insert(QString::fromUtf8(attribute).toLower(), texts);
        ldap_memfree(attribute);
      }
      if (ber) ber_free(ber, 0);
      entries.append(values);
    }
  }
  if (result) ldap_msgfree(result);
  return entries;
}

QString DefaultBase(LDAP *ld, int timeoutSeconds) {
  const QList<DirectoryEntry> root =
      Search(ld, QString(), LDAP_SCOPE_BASE, QStringLiteral("(objectClass=*)"),
             {QStringLiteral("defaultNamingContext"), QStringLiteral("namingContexts")}, 0, timeoutSeconds);
  if (root.isEmpty()) return QString();
  const QStringList preferred = root.first().value(QStringLiteral("defaultnamingcontext"));
  if (!preferred.isEmpty() && !preferred.first().isEmpty()) return preferred.first();
  const QStringList contexts = root.first().value(QStringLiteral("namingcontexts"));
  return contexts.isEmpty() ? QString() : contexts.first();
}

}  // namespace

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

QList<DirectoryEntry> DirectorySearch(const DirectorySettings &settings, const QString &filter,
                                      const QStringList &attributes, int sizeLimit) {
  LdapHandle handle;
  std::unique_ptr<QTemporaryFile> caBundle;
  if (!Connect(settings, handle, caBundle)) return {};
  const QString base = settings.base.isEmpty() ? DefaultBase(handle.ld, settings.timeoutSeconds) : settings.base;
  if (base.isEmpty()) return {};
  return Search(handle.ld, base, LDAP_SCOPE_SUBTREE, filter, attributes, sizeLimit, settings.timeoutSeconds);
}

QString DirectorySearchBase(const DirectorySettings &settings) {
  if (!settings.base.isEmpty()) return settings.base;
  LdapHandle handle;
  std::unique_ptr<QTemporaryFile> caBundle;
  if (!Connect(settings, handle, caBundle)) return QString();
  return DefaultBase(handle.ld, settings.timeoutSeconds);
}

}  // namespace platform
