// The directory look-up against a real slapd on loopback: attributes of an
// account found by its short or principal name, escaped account names, the
// bind rules (TLS before a password, certificates verified), the account
// list and chooser, the completion of the logged-in user, and the system
// account database when no directory is set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <functional>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QtNetwork/QTcpServer>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/directory_lookup.h"
#include "app/users/password_hash.h"
#include "tests/app/startup_fixture.h"
#include "tests/app/user_files.h"
#include "common/config/program_ini.h"
#include "common/users/current_user.h"
#include "common/text/tagged_records.h"
#include "platform/directory.h"
#include "platform/system_user.h"
#include "tests/app/slapd_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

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

// The same people in a directory of the standard schemas only: accounts
// named by "uid", full names in "displayName" or only in "cn".
const char kPlainPeople[] =
    "dn: uid=karin,dc=example,dc=org\n"
    "objectClass: inetOrgPerson\n"
    "uid: karin\ncn: Karin Berg\nsn: Berg\ndisplayName: Karin Berg\n"
    "mail: karin@example.org\ntelephoneNumber: 0470-222222\nemployeeNumber: E-17\n\n"
    "dn: uid=olle,dc=example,dc=org\n"
    "objectClass: inetOrgPerson\n"
    "uid: olle\ncn: Olle Ek\nsn: Ek\nmail: olle@example.org\n\n"
    "dn: cn=Stjarna,dc=example,dc=org\n"
    "objectClass: inetOrgPerson\n"
    "cn: Stjarna\nsn: Stjarna\nuid: st*r(1)\\x\n\n";

// A server on 127.0.0.1 that accepts connections and never says a word; it
// closes each one only after HoldMs (or when it is destroyed).
class SilentServer {
 public:
  explicit SilentServer(int holdMs) : hold_(holdMs) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~SilentServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  quint16 port() const { return port_; }
  int accepted() const { return accepted_; }
  // True once a connection was closed because its hold ran out.
  bool heldToTheEnd() const { return heldToTheEnd_; }

 private:
  void run() {
    std::vector<std::pair<int, QElapsedTimer>> open;
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) > 0) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection >= 0) {
          QElapsedTimer since;
          since.start();
          open.emplace_back(connection, since);
          ++accepted_;
        }
      }
      for (auto it = open.begin(); it != open.end();) {
        if (it->second.elapsed() >= hold_) {
          ::close(it->first);
          heldToTheEnd_ = true;
          it = open.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto &connection : open) ::close(connection.first);
  }

  const int hold_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<bool> heldToTheEnd_{false};
  std::thread thread_;
};

class directory : public ::testing::Test {
 protected:
  void TearDown() override {
    DirectoryConfig() = {};
    WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Inloggningsattribut"), QString());
  }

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
  ASSERT_TRUE(getent.waitForFinished(ScaledMs(60000)));
  const QString gecos = QString::fromLocal8Bit(getent.readAllStandardOutput()).section(QLatin1Char(':'), 4, 4);
  EXPECT_EQ(GetUserFullName(GetLogonServer(), me), gecos.section(QLatin1Char(','), 0, 0).trimmed());
  EXPECT_TRUE(GetADUserInfo(me).isEmpty());
  EXPECT_TRUE(GetLogonServer().isEmpty());
  getent.start(QStringLiteral("getent"), {QStringLiteral("passwd")});
  ASSERT_TRUE(getent.waitForFinished(ScaledMs(60000)));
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

// The directory keeps its own limits, 5 s to connect and for each step,
// whatever the ini's "Internet" time-outs say: they are made for transfers
// of minutes, and a start-up look-up waits on them.
TEST_F(directory, ownLimitsWhateverTheInternetTimeOuts) {
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Server"), QStringLiteral("ldaps://dc1.example:636"));
  const char *const keys[] = {"ConnectTimeout", "ReadTimeout", "TotalTimeout"};
  const struct {
    const char *values[3];
  } cases[] = {{{"", "", ""}}, {{"60000", "600000", "3600000"}}, {{"1", "500", "1000"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.values[0]) + " " + c.values[1] + " " + c.values[2]);
    for (int i = 0; i < 3; ++i)
      WriteIniString(QStringLiteral("Internet"), QString::fromLatin1(keys[i]), QString::fromLatin1(c.values[i]));
    LoadDirectorySettings();
    EXPECT_EQ(DirectoryConfig().timeoutSeconds, 5);
  }
  for (const char *key : keys) WriteIniString(QStringLiteral("Internet"), QString::fromLatin1(key), QString());
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Server"), QString());
}

}  // namespace

// Any LDAP directory: accounts found by sAMAccountName, userPrincipalName or
// uid, the full name from displayName else cn, e-mail and telephone; the
// account list from the same attributes; filter characters find nothing.
TEST_F(directory, anyDirectory) {
  SlapdServer activeDirectoryLike(QString::fromUtf8(kPeople), false);
  SlapdServer standard(QString::fromUtf8(kPlainPeople), false, SlapdServer::Schema::StandardOnly);
  ASSERT_TRUE(activeDirectoryLike.running()) << activeDirectoryLike.error().toStdString();
  ASSERT_TRUE(standard.running()) << standard.error().toStdString();
  struct Case {
    const char *what;
    const SlapdServer *server;
    QString login, fullName, mail, phone;  // the one with a display name
    QString cnOnly, cnName;                // one without: its login and cn
    QStringList accounts;
  };
  const Case cases[] = {
      {"Active Directory", &activeDirectoryLike, QStringLiteral("anna"), QStringLiteral("Anna Ek"),
       QStringLiteral("anna@example.org;anna.ek@example.org"), QStringLiteral("08-111111"), QString(), QString(),
       {QStringLiteral("anna"), QStringLiteral("bo"), QStringLiteral("st*r(1)\\x")}},
      {"inetOrgPerson", &standard, QStringLiteral("karin"), QStringLiteral("Karin Berg"),
       QStringLiteral("karin@example.org"), QStringLiteral("0470-222222"), QStringLiteral("olle"),
       QStringLiteral("Olle Ek"), {QStringLiteral("karin"), QStringLiteral("olle"), QStringLiteral("st*r(1)\\x")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DirectoryConfig() = on(c.server->ldapUrl());
    const QString info = GetADUserInfo(c.login);
    EXPECT_EQ(GetTagValue(QStringLiteral("mail"), info), c.mail);
    EXPECT_EQ(GetTagValue(QStringLiteral("telephoneNumber"), info), c.phone);
    EXPECT_EQ(GetUserFullName(GetLogonServer(), c.login), c.fullName);
    if (!c.cnOnly.isEmpty()) EXPECT_EQ(GetUserFullName(GetLogonServer(), c.cnOnly), c.cnName);
    QStringList accounts = GetDomainUserNames(QString()).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    accounts.sort();
    EXPECT_EQ(accounts, c.accounts);

    // The logged-in user: a full name equal to the login in another case
    // is no name; mail and telephone come when empty.
    QString name = c.login.toUpper(), mail, phone;
    CompleteUserFromDirectory(c.login, c.login, name, mail, phone);
    EXPECT_EQ(name, c.fullName);
    EXPECT_EQ(mail, c.mail);
    EXPECT_EQ(phone, c.phone);

    // Filter characters are matched as themselves and change no filter.
    for (const QString &login : {QStringLiteral("*"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("\\"),
                                 QString(QChar(0)), c.login.left(2) + QStringLiteral("*"),
                                 c.login + QStringLiteral(")(uid=*"), QString(QChar(0)) + c.login}) {
      SCOPED_TRACE(login.toStdString());
      EXPECT_TRUE(GetADUserInfo(login).isEmpty());
    }
    EXPECT_EQ(GetUserFullName(GetLogonServer(), QStringLiteral("st*r(1)\\x")).isEmpty(), false);
  }
}

// The ini's "Inloggningsattribut" names the attribute that holds logins in
// a directory that uses another one; a name that is no attribute is not
// used, so it cannot change the filter.
TEST_F(directory, loginAttributeFromTheIni) {
  SlapdServer standard(QString::fromUtf8(kPlainPeople), false, SlapdServer::Schema::StandardOnly);
  ASSERT_TRUE(standard.running()) << standard.error().toStdString();
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Server"), standard.ldapUrl());
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Inloggningsattribut"), QStringLiteral("employeeNumber"));
  LoadDirectorySettings();
  EXPECT_EQ(GetTagValue(QStringLiteral("mail"), GetADUserInfo(QStringLiteral("E-17"))), QStringLiteral("karin@example.org"));
  EXPECT_TRUE(GetADUserInfo(QStringLiteral("karin")).isEmpty());
  EXPECT_EQ(GetDomainUserNames(QString()), QStringLiteral("E-17"));

  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Inloggningsattribut"), QStringLiteral("uid=*)(cn"));
  LoadDirectorySettings();
  EXPECT_EQ(GetTagValue(QStringLiteral("mail"), GetADUserInfo(QStringLiteral("karin"))), QStringLiteral("karin@example.org"));
  EXPECT_TRUE(GetADUserInfo(QStringLiteral("E-17")).isEmpty());
  WriteIniString(QStringLiteral("Katalog"), QStringLiteral("Server"), QString());
}

// A directory that takes the connection and never answers the TLS
// handshake is given up within its time-out, not held for as long as the
// server keeps the connection open.
TEST_F(directory, silentTlsServerIsGivenUp) {
  SilentServer silent(120000);
  ASSERT_NE(silent.port(), 0);
  platform::DirectorySettings settings = on(QStringLiteral("ldaps://127.0.0.1:%1").arg(silent.port()));
  settings.timeoutSeconds = 1;
  DirectoryConfig() = settings;
  std::future<QString> lookUp = std::async(std::launch::async, [] { return GetADUserInfo(QStringLiteral("anna")); });
  EXPECT_EQ(lookUp.wait_for(std::chrono::milliseconds(ScaledMs(30000))), std::future_status::ready);
  EXPECT_EQ(silent.accepted(), 1);
  EXPECT_FALSE(silent.heldToTheEnd());
  EXPECT_TRUE(lookUp.valid());
}

// At start the directory is asked beside the start-up: a directory that
// holds the connection does not hold the program, which starts with the
// login as its user's name.
TEST_F(directory, startUpDoesNotWaitForTheDirectory) {
  SilentServer silent(30000);
  ASSERT_NE(silent.port(), 0);
  PrepareStartFolder(QStringLiteral("[Katalog]\r\nServer=ldaps://127.0.0.1:%1\r\n").arg(silent.port()));
  const QString me = platform::EffectiveUserName();
  ASSERT_FALSE(me.isEmpty());
  WriteUserLines({me + QLatin1Char('\t') + HashUserPassword(QStringLiteral("pw")) + QStringLiteral("\tName=") + me +
                  QStringLiteral(";\t0")});
  UiRecorder recorder;
  AnswerLogin(recorder, me);
  StartOptions options;
  ProgramStart start = StartProgram(options);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_FALSE(silent.heldToTheEnd());
  EXPECT_EQ(start.window->LUser->text(), me + QStringLiteral(" (") + me + QLatin1Char(')'));
  // The directory was asked all the same.
  QElapsedTimer waited;
  waited.start();
  while (silent.accepted() == 0 && waited.elapsed() < ScaledMs(60000)) QThread::msleep(20);
  EXPECT_EQ(silent.accepted(), 1);
  start.window->close();
}

// The look-up beside the program fills in what it finds once it answers,
// only into values nobody changed meanwhile, and only while the same login
// is current.
TEST_F(directory, completionBesideTheProgram) {
  SlapdServer server(QString::fromUtf8(kPeople), false);
  ASSERT_TRUE(server.running()) << server.error().toStdString();
  DirectoryConfig() = on(server.ldapUrl());
  const auto waitFor = [](const std::function<bool()> &done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ScaledMs(60000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  };
  QObject context;
  CurrentUser() = CurrentUserRecord{};
  CurrentUser().login = QStringLiteral("anna");
  CurrentUser().fullName = QStringLiteral("anna");
  CurrentUser().phone = QStringLiteral("0470-1");
  int shown = 0;
  CompleteCurrentUserLater(&context, QStringLiteral("Anna"), [&shown] { ++shown; });
  EXPECT_EQ(CurrentUser().fullName, QStringLiteral("anna"));  // nothing waited for
  ASSERT_TRUE(waitFor([&shown] { return shown == 1; }));
  EXPECT_EQ(CurrentUser().fullName, QStringLiteral("Anna Ek"));
  EXPECT_EQ(CurrentUser().email, QStringLiteral("anna@example.org;anna.ek@example.org"));
  EXPECT_EQ(CurrentUser().phone, QStringLiteral("0470-1"));

  // Another user logged in meanwhile: the late answer changes nothing.
  CurrentUser() = CurrentUserRecord{};
  CurrentUser().login = QStringLiteral("bo");
  CurrentUser().fullName = QStringLiteral("bo");
  CompleteCurrentUserLater(&context, QStringLiteral("bo"), [&shown] { ++shown; });
  CurrentUser().login = QStringLiteral("kalle");
  QThreadPool::globalInstance()->waitForDone(ScaledMs(20000));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(CurrentUser().fullName, QStringLiteral("bo"));
  CurrentUser() = CurrentUserRecord{};
}
