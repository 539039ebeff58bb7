// The directory look-up against a real slapd on loopback: attributes of an
// account found by its short or principal name, escaped account names, the
// bind rules (TLS before a password, certificates verified), the account
// list and chooser, the completion of the logged-in user, and the system
// account database when no directory is set.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtNetwork/QTcpServer>

#include "app/users/directory_lookup.h"
#include "common/config/program_ini.h"
#include "common/text/tagged_records.h"
#include "platform/directory.h"
#include "platform/system_user.h"
#include "tests/app/slapd_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

const char kPeople[] =
    "dn: cn=Anna Ek,dc=example,dc=org\n"
    "objectClass: inetOrgPerson\nobjectClass: testAccount\n"
    "cn: Anna Ek\nsn: Ek\ngivenName: Anna\ndisplayName: Anna Ek\n"
    "mail: anna@example.org\nmail: anna.ek@example.org\n"
    "telephoneNumber: 08-111111\n"
    "sAMAccountName: anna\nuserPrincipalName: anna@example.org\n\n"
    "dn: cn=Bo Lind,dc=example,dc=org\n"
    "objectClass: inetOrgPerson\nobjectClass: testAccount\n"
    "cn: Bo Lind\nsn: Lind\ndisplayName: Bo Lind\nmobile: 070-222222\n"
    "sAMAccountName: bo\nuserPrincipalName: bo@example.org\n\n"
    "dn: cn=Stjarna,dc=example,dc=org\n"
    "objectClass: inetOrgPerson\nobjectClass: testAccount\n"
    "cn: Stjarna\nsn: Stjarna\ndisplayName: Stjarnkontot\n"
    "sAMAccountName: st*r(1)\\x\n\n";

class directory : public ::testing::Test {
 protected:
  void TearDown() override { DirectoryConfig() = {}; }

  static platform::DirectorySettings on(const QString &server) {
    platform::DirectorySettings settings;
    settings.server = server;
    settings.timeoutSeconds = 3;
    return settings;
  }
};

TEST_F(directory, attributesOfAnAccount) {
  SlapdServer server(QString::fromUtf8(kPeople), false);
  ASSERT_TRUE(server.running()) << server.error().toStdString();
  DirectoryConfig() = on(server.ldapUrl());  // base from the root entry
  const QString info = GetADUserInfo(QStringLiteral("anna"));
  EXPECT_EQ(GetTagValue(QStringLiteral("mail"), info), QStringLiteral("anna@example.org;anna.ek@example.org"));
  EXPECT_EQ(GetTagValue(QStringLiteral("displayName"), info), QStringLiteral("Anna Ek"));
  EXPECT_EQ(GetTagValue(QStringLiteral("telephoneNumber"), info), QStringLiteral("08-111111"));
  EXPECT_FALSE(HasTag(QStringLiteral("mobile"), info));  // no value, no entry
  // The principal name finds the same account.
  EXPECT_EQ(GetADUserInfo(QStringLiteral("anna@example.org")), info);
  // Only the attributes asked for, with their own separator.
  const QString two = GetADUserInfo(QStringLiteral("bo"), QStringLiteral("mail;mobile"), QStringLiteral(", "));
  EXPECT_EQ(two, QStringLiteral("mobile=070-222222\t"));
  EXPECT_EQ(GetTagValue(QStringLiteral("mail"),
                        GetADUserInfo(QStringLiteral("anna"), QStringLiteral("mail"), QStringLiteral(" / "))),
            QStringLiteral("anna@example.org / anna.ek@example.org"));
  EXPECT_TRUE(GetADUserInfo(QString()).isEmpty());
  EXPECT_TRUE(GetADUserInfo(QStringLiteral("nobody")).isEmpty());

  EXPECT_EQ(GetUserFullName(GetLogonServer(), QStringLiteral("bo")), QStringLiteral("Bo Lind"));
  EXPECT_EQ(GetLogonServer(), QStringLiteral("127.0.0.1"));
  QStringList names = GetDomainUserNames(QString()).split(QLatin1Char('\t'));
  names.sort();
  EXPECT_EQ(names, (QStringList{"anna", "bo", "st*r(1)\\x"}));
}

TEST_F(directory, accountNamesAreEscaped) {
  SlapdServer server(QString::fromUtf8(kPeople), false);
  ASSERT_TRUE(server.running()) << server.error().toStdString();
  DirectoryConfig() = on(server.ldapUrl());
  struct Case {
    QString account;
    QString displayName;  // empty: nothing found
  };
  const Case cases[] = {
      {QStringLiteral("*"), QString()},
      {QStringLiteral("a*"), QString()},
      {QStringLiteral("anna)(sAMAccountName=bo"), QString()},
      {QStringLiteral("st*r(1)\\x"), QStringLiteral("Stjarnkontot")},
      {QStringLiteral("st*"), QString()},
      {QString(QChar(0)) + QStringLiteral("anna"), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.account.toStdString());
    EXPECT_EQ(GetTagValue(QStringLiteral("displayName"), GetADUserInfo(c.account)), c.displayName);
  }
  EXPECT_EQ(platform::EscapeLdapFilterValue(QStringLiteral("a*(b)\\")), QStringLiteral("a\\2a\\28b\\29\\5c"));
}

TEST_F(directory, passwordsOnlyOverVerifiedTls) {
  const TestCertificates &certificates = GetTestCertificates();
  ASSERT_TRUE(certificates.ok);
  SlapdServer plain(QString::fromUtf8(kPeople), false);
  SlapdServer tls(QString::fromUtf8(kPeople), true);
  ASSERT_TRUE(plain.running()) << plain.error().toStdString();
  ASSERT_TRUE(tls.running()) << tls.error().toStdString();
  const auto found = [](const platform::DirectorySettings &settings) {
    DirectoryConfig() = settings;
    return !GetADUserInfo(QStringLiteral("anna")).isEmpty();
  };
  const auto bound = [&](const QString &url, const QString &caFile, const char *password) {
    platform::DirectorySettings settings = on(url);
    settings.base = QString::fromLatin1(SlapdServer::kBase);
    settings.bindDn = QString::fromLatin1(SlapdServer::kReaderDn);
    settings.password = QString::fromLatin1(password);
    settings.caFile = caFile;
    return settings;
  };
  const QString ca = certificates.caFile;
  EXPECT_TRUE(found(bound(tls.ldapsUrl(), ca, SlapdServer::kReaderPassword)));
  EXPECT_TRUE(found(bound(tls.ldapUrl(), ca, SlapdServer::kReaderPassword)));  // StartTLS first
  EXPECT_FALSE(found(bound(tls.ldapsUrl(), QString(), SlapdServer::kReaderPassword)));  // untrusted
  EXPECT_FALSE(found(bound(tls.ldapsUrl(), ca, "fel")));
  // A server without TLS never gets the password; an anonymous bind works.
  EXPECT_FALSE(found(bound(plain.ldapUrl(), ca, SlapdServer::kReaderPassword)));
  EXPECT_TRUE(found(on(plain.ldapUrl())));
  // Nobody listening: empty, without waiting long.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closed = probe.serverPort();
  probe.close();
  EXPECT_FALSE(found(on(QStringLiteral("ldap://127.0.0.1:%1").arg(closed))));
}

TEST_F(directory, completesTheLoggedInUser) {
  SlapdServer server(QString::fromUtf8(kPeople), false);
  ASSERT_TRUE(server.running()) << server.error().toStdString();
  DirectoryConfig() = on(server.ldapUrl());
  QString name = QStringLiteral("anna"), mail, phone = QStringLiteral("0470-1");
  CompleteUserFromDirectory(QStringLiteral("Anna"), QStringLiteral("anna"), name, mail, phone);
  EXPECT_EQ(name, QStringLiteral("Anna Ek"));
  EXPECT_EQ(mail, QStringLiteral("anna@example.org;anna.ek@example.org"));
  EXPECT_EQ(phone, QStringLiteral("0470-1"));
  // Another system account than the login: nothing changes.
  name = QStringLiteral("anna");
  mail.clear();
  CompleteUserFromDirectory(QStringLiteral("bo"), QStringLiteral("anna"), name, mail, phone);
  EXPECT_EQ(name, QStringLiteral("anna"));
  EXPECT_TRUE(mail.isEmpty());

  // The chooser: the accounts, the login selected, OK only with a choice.
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    auto *chooser = static_cast<TdlgGetUser *>(dialog);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Välj användare"));
    EXPECT_EQ(chooser->lbUsers->count(), 3);
    EXPECT_EQ(chooser->lbUsers->currentItem()->text(), QStringLiteral("bo"));
    EXPECT_TRUE(chooser->btOK->isEnabled());
    chooser->show();
    SaveTestShot(chooser);
    chooser->lbUsers->clearSelection();
    EXPECT_FALSE(chooser->btOK->isEnabled());
    chooser->lbUsers->item(chooser->lbUsers->count() - 1)->setSelected(true);
    for (int i = 0; i < chooser->lbUsers->count(); ++i)
      if (chooser->lbUsers->item(i)->text() == QLatin1String("anna")) {
        chooser->lbUsers->clearSelection();
        chooser->lbUsers->item(i)->setSelected(true);
      }
    chooser->btOK->click();
    return chooser->result();
  });
  QString login = QStringLiteral("BO");
  EXPECT_TRUE(SelectWindowsUser(login, GetAnyDCName()));
  EXPECT_EQ(login, QStringLiteral("anna"));
  EXPECT_EQ(SelectedWindowsUserFullName(), QStringLiteral("Anna Ek"));
}

TEST_F(directory, withoutAServerTheSystemAccounts) {
  DirectoryConfig() = {};
  const QString me = platform::EffectiveUserName();
  ASSERT_FALSE(me.isEmpty());
  QProcess getent;
  getent.start(QStringLiteral("getent"), {QStringLiteral("passwd"), me});
  ASSERT_TRUE(getent.waitForFinished(10000));
  const QString gecos = QString::fromLocal8Bit(getent.readAllStandardOutput()).section(QLatin1Char(':'), 4, 4);
  EXPECT_EQ(GetUserFullName(GetLogonServer(), me), gecos.section(QLatin1Char(','), 0, 0).trimmed());
  EXPECT_TRUE(GetADUserInfo(me).isEmpty());
  EXPECT_TRUE(GetLogonServer().isEmpty());
  getent.start(QStringLiteral("getent"), {QStringLiteral("passwd")});
  ASSERT_TRUE(getent.waitForFinished(10000));
  QStringList expected;
  for (const QString &line : QString::fromLocal8Bit(getent.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const uint uid = line.section(QLatin1Char(':'), 2, 2).toUInt();
    if (!line.isEmpty() && uid >= 1000 && uid != 65534) expected.append(line.section(QLatin1Char(':'), 0, 0));
  }
  EXPECT_EQ(GetDomainUserNames(QString()), expected.join(QLatin1Char('\t')));
}

TEST_F(directory, settingsFromTheIniFile) {
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Server"), QStringLiteral("ldaps://dc1.example:636"));
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Användare"), QStringLiteral("cn=reader,dc=example"));
  ASSERT_TRUE(WriteIniValueEncrypted(QStringLiteral("Katalog"), QStringLiteral("Lösenord"), QStringLiteral("hemligt")));
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("CAFil"), QStringLiteral("/etc/kontor-ca.pem"));
  EXPECT_FALSE(ReadIniString(QStringLiteral("Katalog"), QStringLiteral("Lösenord")).contains(QStringLiteral("hemligt")));
  LoadDirectorySettings();
  EXPECT_EQ(DirectoryConfig().server, QStringLiteral("ldaps://dc1.example:636"));
  EXPECT_EQ(DirectoryConfig().bindDn, QStringLiteral("cn=reader,dc=example"));
  EXPECT_EQ(DirectoryConfig().password, QStringLiteral("hemligt"));
  EXPECT_EQ(DirectoryConfig().caFile, QStringLiteral("/etc/kontor-ca.pem"));
  EXPECT_TRUE(DirectoryConfig().base.isEmpty());
  EXPECT_EQ(GetWorkstationDomain(), QStringLiteral("dc1.example"));
  for (const char *key : {"Server", "Användare", "Lösenord", "CAFil"})
    WriteIniString(QStringLiteral("Katalog"), QString::fromUtf8(key), QString());
}

}  // namespace
