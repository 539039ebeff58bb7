// The update's proxy settings: in the settings list with the password
// enciphered, or in "UpdateOnline.cfg"; and the start-up check through them.
#include "tests/online/update_fixture.h"

#include "online/online_transport.h"

namespace {
class updateproxy : public UpdateCase {};

UpdateSession Proxy(bool on, const QString &address, const QString &port) {
  UpdateSession session;
  session.FUseProxy = on;
  session.FProxyAdr = address;
  session.FProxyPort = port;
  return session;
}
}  // namespace

TEST_F(updateproxy, SettingsList) {
  UpdateSettingsList() = QString();
  UpdateSession session = Proxy(true, QStringLiteral("u:secret@proxy"), QStringLiteral("8080"));
  SaveProxySettings(session);
  const QString list = UpdateSettingsList();
  EXPECT_EQ(GetTagValue(QStringLiteral("UseProxy"), list), QStringLiteral("1"));
  EXPECT_TRUE(GetTagValue(QStringLiteral("ProxyAddress"), list).startsWith(QStringLiteral("u:Encrypted.Hex:")));
  EXPECT_TRUE(GetTagValue(QStringLiteral("ProxyAddress"), list).endsWith(QStringLiteral("@proxy")));
  EXPECT_FALSE(list.contains(QStringLiteral("secret")));
  EXPECT_EQ(GetTagValue(QStringLiteral("ProxyPort"), list), QStringLiteral("8080"));
  UpdateSession read;
  LoadProxySettings(read);
  EXPECT_TRUE(read.FUseProxy);
  EXPECT_EQ(read.FProxyAdr, QStringLiteral("u:secret@proxy"));
  EXPECT_EQ(read.FProxyPort, QStringLiteral("8080"));

  // Off, port 80: the keys leave the list; an empty port reads "80".
  session = Proxy(false, QStringLiteral("proxy"), QStringLiteral("80"));
  SaveProxySettings(session);
  EXPECT_FALSE(HasTag(QStringLiteral("UseProxy"), UpdateSettingsList()));
  EXPECT_FALSE(HasTag(QStringLiteral("ProxyPort"), UpdateSettingsList()));
  EXPECT_EQ(GetTagValue(QStringLiteral("ProxyAddress"), UpdateSettingsList()), QStringLiteral("proxy"));
  UpdateSettingsList() = QStringLiteral("ProxyAddress=h\tProxyPort=\t");
  LoadProxySettings(read);
  EXPECT_FALSE(read.FUseProxy);
  EXPECT_EQ(read.FProxyPort, QStringLiteral("80"));
  EXPECT_FALSE(QFileInfo::exists(UpdateOnlineConfigPath()));
}

TEST_F(updateproxy, ConfigFile) {
  UpdateSession session = Proxy(true, QStringLiteral("u:secret@proxy"), QStringLiteral("8080"));
  SaveProxySettings(session);
  const QByteArray written = ReadFileBytes(UpdateOnlineConfigPath());
  const QList<QByteArray> lines = written.split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("ProxyAddress=u:Encrypted.Hex:"));
  EXPECT_EQ(lines[1], QByteArray("ProxyPort=8080\r"));
  EXPECT_EQ(lines[2], QByteArray("Proxy=1\r"));
  EXPECT_FALSE(written.contains("secret"));
  EXPECT_EQ(QFileInfo(UpdateOnlineConfigPath()).permissions() &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
  UpdateSession read;
  LoadProxySettings(read);
  EXPECT_TRUE(read.FUseProxy);
  EXPECT_EQ(read.FProxyAdr, QStringLiteral("u:secret@proxy"));

  // An old file with the password in plain text still reads.
  ASSERT_TRUE(WriteFileBytes(UpdateOnlineConfigPath(), "ProxyAddress=v:old@host\r\nProxyPort=\r\nProxy=0\r\n"));
  LoadProxySettings(read);
  EXPECT_FALSE(read.FUseProxy);
  EXPECT_EQ(read.FProxyAdr, QStringLiteral("v:old@host"));
  EXPECT_EQ(read.FProxyPort, QStringLiteral("80"));
  // Empty, or unreadable (a folder in its place): no proxy.
  for (bool folder : {false, true}) {
    QFile::remove(UpdateOnlineConfigPath());
    if (folder)
      ASSERT_TRUE(QDir().mkpath(UpdateOnlineConfigPath()));
    else
      ASSERT_TRUE(WriteFileBytes(UpdateOnlineConfigPath(), ""));
    LoadProxySettings(read);
    EXPECT_FALSE(read.FUseProxy);
    EXPECT_TRUE(read.FProxyAdr.isEmpty());
    EXPECT_EQ(read.FProxyPort, QStringLiteral("80"));
  }
  QDir(UpdateOnlineConfigPath()).removeRecursively();

  // Off with no address and port 80: the file goes.
  SaveProxySettings(session);
  ASSERT_TRUE(QFileInfo::exists(UpdateOnlineConfigPath()));
  session = Proxy(false, QString(), QStringLiteral("80"));
  SaveProxySettings(session);
  EXPECT_FALSE(QFileInfo::exists(UpdateOnlineConfigPath()));
}

TEST_F(updateproxy, StartUpCheckUsesTheWizardsProxy) {
  ASSERT_TRUE(startServer());
  serve(QStringLiteral("download/auto/auto_morvik.txt"), "Version=9.0.0.0\r\n");
  ProxyPeer proxy(QStringLiteral("proxyuser"), QStringLiteral("St-pass-3"));
  ASSERT_TRUE(proxy.ok()) << proxy.why().toStdString();
  // The system value as the update command stores it.
  QString systemList;
  systemList = SetTagValue(QStringLiteral("UseProxy"), QStringLiteral("1"), systemList);
  systemList = SetTagValue(QStringLiteral("ProxyAddress"), EncipherProxyAddress(QStringLiteral("proxyuser:St-pass-3@127.0.0.1")), systemList);
  systemList = SetTagValue(QStringLiteral("ProxyPort"), QString::number(proxy.port()), systemList);
  QString info;
  EXPECT_TRUE(StartUpUpdateInfo(systemList, QStringLiteral("GetUpdateInfo=1"), info, QStringLiteral("/opt/x/morvik")));
  EXPECT_EQ(info, QStringLiteral("Version=9.0.0.0\t"));
  EXPECT_EQ(UpdateSettingsList(), QStringLiteral("-1"));  // read only
  // The information file, then the pack's head (the file has no Date).
  const qsizetype asked = peer_->requests().size();
  ASSERT_GE(asked, 1);

  // A wrong password in the list: the proxy refuses, nothing is known.
  systemList = SetTagValue(QStringLiteral("ProxyAddress"), EncipherProxyAddress(QStringLiteral("proxyuser:bad@127.0.0.1")), systemList);
  EXPECT_FALSE(StartUpUpdateInfo(systemList, QStringLiteral("GetUpdateInfo=1"), info, QStringLiteral("/opt/x/morvik")));
  EXPECT_EQ(peer_->requests().size(), asked);
  // An empty system value: the file mode, here direct.
  EXPECT_TRUE(StartUpUpdateInfo(QString(), QStringLiteral("GetUpdateInfo=1"), info, QStringLiteral("/opt/x/morvik")));
  EXPECT_EQ(peer_->requests().size(), 2 * asked);
}
