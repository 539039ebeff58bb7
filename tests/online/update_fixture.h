// The online update tests' common ground: the update server as the tests'
// HTTPS peer serving a folder, its host as the issuer's "OnlineServer", the
// test CA trusted through the program ini, and no update settings list.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "common/config/ini_file.h"
#include "common/config/program_ini.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "online/update_session.h"
#include "tests/online/loopback_peer.h"
#include "tests/online/pack_writer.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"

// A null value deletes the key, while an empty but non-null one is written, so callers clear a
// setting with QString().
inline void SetUpdateIniValue(const QString &section, const QString &key, const QString &value) {
  IniFile ini(GetProgramIniFileName());
  if (value.isNull())
    ini.DeleteKey(section, key);
  else
    ini.WriteValue(section, key, value);
}

class UpdateCase : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs and clears
  // the ini.
  void SetUp() override {
    const TestCertificates &certificates = GetTestCertificates();
    ASSERT_TRUE(certificates.ok) << "the openssl command could not make the test certificates";
    ASSERT_TRUE(served_.isValid());
    SetUpdateIniValue(QStringLiteral("Internet"), QStringLiteral("CAFil"), certificates.caFile);
    // "-1" keeps the proxy settings in the file at UpdateOnlineConfigPath(). An empty string would
    // instead mean a list that is in use but has no entries.
    UpdateSettingsList() = QStringLiteral("-1");
    QFile::remove(UpdateOnlineConfigPath());
  }

  void TearDown() override {
    peer_.reset();
    // The ini outlives each test, so a test that writes a key not named in these two loops must
    // delete it itself.
    for (const char *key : {"CAFil", "ReadTimeout", "ConnectTimeout", "TotalTimeout"})
      SetUpdateIniValue(QStringLiteral("Internet"), QString::fromLatin1(key), QString());
    for (const char *key : {"OnlineServer", "OnlineDir.Auto", "OnlineDir.ClientBase", "OnlineDir.Client",
                            "OnlineDir.ClientAsp", "OnlineDir.Update"})
      SetUpdateIniValue(QStringLiteral("Kund"), QString::fromLatin1(key), QString());
    UpdateSettingsList() = QStringLiteral("-1");
    QFile::remove(UpdateOnlineConfigPath());
  }

  // Starts the update server and names it as "OnlineServer".
  bool startServer() {
    const TestCertificates &certificates = GetTestCertificates();
    HttpPeer::Options options{certificates.serverCertFile, certificates.serverKeyFile};
    options.folder = served_.path();
    peer_ = std::make_unique<HttpPeer>(options);
    if (!peer_->ok()) {
      // A function returning bool cannot use ASSERT_, so the failure is recorded here and callers
      // stop the test with ASSERT_TRUE(startServer()).
      ADD_FAILURE() << peer_->why().toStdString();
      return false;
    }
    SetUpdateIniValue(QStringLiteral("Kund"), QStringLiteral("OnlineServer"), host());
    return true;
  }
  // Needs a successful startServer() first, because peer_ is null until then.
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(peer_->port()); }

  // A file the server serves, with its time.
  QString serve(const QString &relative, const QByteArray &bytes,
                const QDateTime &time = QDateTime(QDate(2014, 4, 23), QTime(8, 15, 30), Qt::UTC)) {
    const QString path = served_.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set after the bytes are written, since writing would move it. ReadWrite opens
    // the file without truncating it.
    file.setFileTime(time, QFileDevice::FileModificationTime);
    return path;
  }

  // Declared before peer_, so the folder is destroyed after the server that reads from it.
  QTemporaryDir served_;
  std::unique_ptr<HttpPeer> peer_;
};
