// The update server's directories, the header parsers and the information
// the start-up check asks for.
#include "tests/online/update_fixture.h"

namespace {
class updateinfo : public UpdateCase {};
}  // namespace

TEST_F(updateinfo, HeaderParsers) {
  // The parser adds one hour to the GMT time, in April as in December, so 23:30:00 on the 23rd
  // becomes 00:30:00 on the 24th and the last second of 2015 falls in 2016. An unknown month such
  // as "Foo" counts as January, while a value that is no date at all gives an empty text.
  const struct {
    const char *header, *expected;
  } modified[] = {
      {"Content-Type: text/plain\r\nLast-Modified: Wed, 23 Apr 2014 23:30:00 GMT\r\n", "2014-04-24 00:30:00"},
      {"Last-Modified: Wed, 23 Apr 2014 08:15:30 GMT\r\n", "2014-04-23 09:15:30"},
      {"last-modified: Thu, 31 Dec 2015 23:59:59 GMT\r\n", "2016-01-01 00:59:59"},
      {"Last-Modified: Wed, 23 Foo 2014 08:15:30 GMT\r\n", "2014-01-23 09:15:30"},
      {"Content-Length: 12\r\n", ""},
      {"Last-Modified: garbage\r\n", ""},
  };
  for (const auto &c : modified) {
    // Starts as "old" to show that the parser overwrites its result even when it finds nothing.
    QString text = QStringLiteral("old");
    ParseLastModified(QString::fromLatin1(c.header), text);
    EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.header;
  }
  // The field name matches in any case and at any place in the header, but the line must end in
  // "\r\n": the first row lacks it and gives an empty value.
  const struct {
    const char *header, *expected;
  } lengths[] = {
      {"Content-Length: 1234", ""},
      {"content-length: 1234\r\n", "1234"},
      {"Date: x\r\nContent-Length: 99\r\nServer: y\r\n", "99"},
      {"Server: y\r\n", ""},
  };
  for (const auto &c : lengths) {
    QString value = QStringLiteral("old");
    ParseContentLength(QString::fromLatin1(c.header), value);
    EXPECT_EQ(value, QString::fromLatin1(c.expected)) << c.header;
  }
  QString number;
  // Month names match in any case, and an unknown or empty one gives "01". The first element's
  // std::pair fixes the type of the whole list, so it cannot be shortened like the others.
  for (const auto &[name, expected] : {std::pair{"Jan", "01"}, {"dec", "12"}, {"MAY", "05"}, {"Foo", "01"}, {"", "01"}}) {
    MonthNameToNumber(QString::fromLatin1(name), number);
    EXPECT_EQ(number, QString::fromLatin1(expected)) << name;
  }
}

TEST_F(updateinfo, DirectoriesAndNames) {
  UpdateSession session;
  SetUpUpdateSession(session, QStringLiteral("/opt/x/morvik"), QStringLiteral("Morvik 3"), QString(), QString());
  EXPECT_TRUE(session.FUrl.isEmpty());  // no host: nothing to ask
  EXPECT_EQ(session.FExeName, QStringLiteral("morvik"));
  EXPECT_EQ(session.FFil, QStringLiteral("auto_morvik"));
  EXPECT_EQ(session.Caption, QStringLiteral("Uppdatera Morvik 3"));
  // The name is taken without folder and ".exe" and put in lower case. The last argument replaces
  // the default file name, which is "auto_" plus that name.
  SetUpUpdateSession(session, QStringLiteral("C:/Prog/Morvik.exe"), QString(), QString(), QStringLiteral("other"));
  EXPECT_EQ(session.FExeName, QStringLiteral("morvik"));
  EXPECT_EQ(session.FFil, QStringLiteral("other"));

  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineServer"), QStringLiteral("upd.example"));
  struct Row {
    const char *key, *value;
    const char *url, *kund, *kundAsp, *update;
  };
  // Each row sets at most one key, and the other directories must keep their "OnlineServer"
  // defaults. "OnlineDir.ClientBase" moves both the customer folder and the list script, which is
  // then "plus_kundfiler.asp" directly under the base. "OnlineDir.Client" puts "kundfiler.asp"
  // inside its own folder, and "OnlineDir.ClientAsp" moves the script alone. The "OnlineDir.Auto"
  // row also shows a missing "/" being added.
  const Row rows[] = {
      {nullptr, nullptr, "https://upd.example/download/auto/", "https://upd.example/kundfiler/",
       "https://upd.example/cgi-bin/kundfiler.asp", "https://upd.example/updates/"},
      {"OnlineDir.Auto", "https://a.example/auto", "https://a.example/auto/", "https://upd.example/kundfiler/",
       "https://upd.example/cgi-bin/kundfiler.asp", "https://upd.example/updates/"},
      {"OnlineDir.ClientBase", "https://c.example/", "https://upd.example/download/auto/",
       "https://c.example/kundfiler/", "https://c.example/plus_kundfiler.asp", "https://upd.example/updates/"},
      {"OnlineDir.Client", "https://k.example/k/", "https://upd.example/download/auto/", "https://k.example/k/",
       "https://k.example/k/kundfiler.asp", "https://upd.example/updates/"},
      {"OnlineDir.ClientAsp", "https://s.example/list.asp", "https://upd.example/download/auto/",
       "https://upd.example/kundfiler/", "https://s.example/list.asp", "https://upd.example/updates/"},
      {"OnlineDir.Update", "https://u.example/u/", "https://upd.example/download/auto/",
       "https://upd.example/kundfiler/", "https://upd.example/cgi-bin/kundfiler.asp", "https://u.example/u/"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.key ? row.key : "OnlineServer alone");
    if (row.key) SetUpdateIniValue(QStringLiteral("Kund"), QString::fromLatin1(row.key), QString::fromLatin1(row.value));
    // The session is set up again after the key is written, so that no directory from the previous
    // row remains in it.
    SetUpUpdateSession(session, QStringLiteral("/opt/x/morvik"), QString(), QString(), QString());
    QString url;
    GetUpdateDir(session, 0, url);
    EXPECT_EQ(url, QString::fromLatin1(row.url));
    GetUpdateDir(session, 1, url);
    EXPECT_EQ(url, QString::fromLatin1(row.kund));
    EXPECT_EQ(session.FKundUrlAsp, QString::fromLatin1(row.kundAsp));
    GetUpdateDir(session, 2, url);
    EXPECT_EQ(url, QString::fromLatin1(row.update));
    // A number with no directory of its own gives the server's root, which none of the "OnlineDir"
    // keys changes.
    GetUpdateDir(session, 7, url);
    EXPECT_EQ(url, QStringLiteral("https://upd.example/"));
    // Deleted at once, or the next row would see two overrides.
    if (row.key) SetUpdateIniValue(QStringLiteral("Kund"), QString::fromLatin1(row.key), QString());
  }
  // The caller's address replaces the program directory and gets its "/".
  SetUpUpdateSession(session, QStringLiteral("/opt/x/morvik"), QString(), QStringLiteral("https://o.example/p"), QString());
  EXPECT_EQ(session.FUrl, QStringLiteral("https://o.example/p/"));
}

TEST_F(updateinfo, InformationFromTheServer) {
  ASSERT_TRUE(startServer());
  // Only the last part of the path matters here: "morvik" leads to "auto_morvik.txt" and
  // "auto_morvik.dpk" on the server.
  const QString program = QStringLiteral("/opt/x/morvik");
  // Only a Version line.
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Version=3.0.1.0\r\nOther=1\r\n");
  EXPECT_TRUE(CheckForUpdates(QStringLiteral("GetUpdateInfo=1"), program));
  // Only the recognised line is passed on, ended by a tab; "Other=1" is dropped.
  EXPECT_EQ(UpdateInfoResult(), QStringLiteral("Version=3.0.1.0\t"));
  // Only a Date line.
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Date=2024-02-03 10:00\r\n");
  EXPECT_TRUE(CheckForUpdates(QStringLiteral("GetUpdateInfo=1"), program));
  EXPECT_EQ(UpdateInfoResult(), QStringLiteral("Date=2024-02-03 10:00\t"));
  // Neither: the pack's time is read, but nothing is known.
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Something=else\r\n");
  // 23:30 UTC on the 23rd is read back below as 00:30 on the 24th, by the same added hour as in
  // HeaderParsers.
  serve(QStringLiteral("download/auto/auto_morvik.dpk"), "pack", QDateTime(QDate(2014, 4, 23), QTime(23, 30), Qt::UTC));
  UpdateSession session;
  SetUpUpdateSession(session, program, QString(), QString(), QString());
  EXPECT_FALSE(GetUpdateInfo(session));
  EXPECT_EQ(session.FtDate, QStringLiteral("2014-04-24 00:30:00"));
  // The result of the successful check before must not survive a check that learns nothing.
  EXPECT_TRUE(UpdateInfoResult().isEmpty());
  // No information file at all.
  QFile::remove(served_.filePath(QStringLiteral("download/auto/auto_morvik.txt")));
  // Emptied so that the time found below can only come from the new call, which reads the pack's
  // head even when the information file is missing.
  session.FtDate.clear();
  EXPECT_FALSE(GetUpdateInfo(session));
  EXPECT_EQ(session.FtDate, QStringLiteral("2014-04-24 00:30:00"));
  // Counted here so that the check without a server can be shown to add no request.
  const qsizetype asked = peer_->requests().size();

  // Without "OnlineServer" no request is made.
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineServer"), QString());
  EXPECT_FALSE(CheckForUpdates(QStringLiteral("GetUpdateInfo=1"), program));
  EXPECT_EQ(peer_->requests().size(), asked);
  // A plain-http directory to another host is refused before connecting.
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineDir.Auto"), QStringLiteral("http://example.invalid/auto/"));
  EXPECT_FALSE(CheckForUpdates(QStringLiteral("GetUpdateInfo=1"), program));
  // The server gone: false, and no message.
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineDir.Auto"), QString());
  // The address is written while the server still runs, and the server is stopped afterwards, so
  // the check has a valid address where nothing answers.
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineServer"), host());
  peer_->stop();
  // Must exist before the check runs, so that a message shown during it would be collected in
  // texts.
  PackBoxes boxes;
  EXPECT_FALSE(CheckForUpdates(QStringLiteral("GetUpdateInfo=1"), program));
  EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(updateinfo, UntrustedServerGivesNothing) {
  const TestCertificates &certificates = GetTestCertificates();
  HttpPeer::Options options{certificates.untrustedCertFile, certificates.untrustedKeyFile};
  options.folder = served_.path();
  // A peer of its own, because startServer() always uses the trusted certificate. Its address
  // therefore has to be written to the ini by hand.
  HttpPeer untrusted(options);
  ASSERT_TRUE(untrusted.ok()) << untrusted.why().toStdString();
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Version=9.0.0.0\r\n");
  SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineServer"),
                    QStringLiteral("127.0.0.1:%1").arg(untrusted.port()));
  EXPECT_FALSE(CheckForUpdates(QStringLiteral("GetUpdateInfo=1"), QStringLiteral("/opt/x/morvik")));
  EXPECT_TRUE(untrusted.requests().isEmpty());
}

TEST_F(updateinfo, NewerThanRules) {
  QTemporaryDir local;
  const QString file = local.filePath(QStringLiteral("morvik.pdf"));
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  QFile handle(file);
  ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
  // No time zone is given, so this is noon local time, the form in which the texts below are
  // compared.
  handle.setFileTime(QDateTime(QDate(2014, 4, 20), QTime(12, 0)), QFileDevice::FileModificationTime);
  handle.close();
  EXPECT_TRUE(ServerFileIsNewer(file, QStringLiteral("Last-Modified: Wed, 23 Apr 2014 08:15:30 GMT\r\n")));
  // Later the same day is not newer: 22:15:30 GMT is still 20 April after the added hour, and this
  // rule compares dates without the time of day.
  EXPECT_FALSE(ServerFileIsNewer(file, QStringLiteral("Last-Modified: Sun, 20 Apr 2014 22:15:30 GMT\r\n")));
  // A file that does not exist locally counts as older than the server's, even with no header to
  // compare.
  EXPECT_TRUE(ServerFileIsNewer(local.filePath(QStringLiteral("missing.chm")), QString()));
  // Customer files are compared to the second: one second later is newer, an equal time is not.
  EXPECT_TRUE(ServerCustomerFileIsNewer(file, QStringLiteral("2014-04-20 12:00:01")));
  EXPECT_FALSE(ServerCustomerFileIsNewer(file, QStringLiteral("2014-04-20 12:00:00")));
  EXPECT_TRUE(ServerCustomerFileIsNewer(local.filePath(QStringLiteral("missing.clt")), QStringLiteral("2000-01-01")));
  // The local program's time comes first, the server's second.
  EXPECT_TRUE(ServerProgramIsNewer(QStringLiteral("2014-04-20 12:00:00"), QStringLiteral("2014-04-24 00:30:00")));
  EXPECT_FALSE(ServerProgramIsNewer(QStringLiteral("2014-04-24 08:00:00"), QStringLiteral("2014-04-24 00:30:00")));
}
