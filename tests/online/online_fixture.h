// The online tests' common ground: the test card register (SQLite and
// PostgreSQL), the block service's values pointing at a loopback peer, the
// issuer's municipality code 1234, the test CA trusted through the program
// ini's "Internet"/"CAFil", a user logged in, and a recorder answering every
// box and dialog.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/users/current_user.h"
#include "common/config/ini_file.h"
#include "common/config/program_ini.h"
#include "common/text/program_folder.h"
#include "common/messages/message_boxes.h"
#include "database/current_login.h"
#include "online/block_service.h"
#include "tests/database/card_register_cases.h"
#include "tests/online/loopback_peer.h"
#include "tests/support/test_certificates.h"
#include "tests/support/ui_recorder.h"

// The block service's reference the tests use; it must never reach a log.
inline const QString kTestReference = QStringLiteral("REF-4711-hemlig");
inline const QString kAccepted = QStringLiteral("<StatusCode>1</StatusCode><StatusMsg>OK</StatusMsg>");
inline const QString kServicePath = QStringLiteral("/services/updateQZH.php");

inline void SetIniValue(const QString &section, const QString &key, const QString &value) {
  IniFile ini(GetProgramIniFileName());
  if (value.isNull())
    ini.DeleteKey(section, key);
  else
    ini.WriteValue(section, key, value);
}

class OnlineCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const TestCertificates &certificates = GetTestCertificates();
    ASSERT_TRUE(certificates.ok) << "the openssl command could not make the test certificates";
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("1234"));
    SetIniValue(QStringLiteral("Internet"), QStringLiteral("CAFil"), certificates.caFile);
    CurrentUser() = CurrentUserRecord{};
    CurrentUser().login = QStringLiteral("kalle");
    CurrentUser().fullName = QStringLiteral("Kalle Anka");
    SetCurrentLogin(QStringLiteral("kalle"));
    recorder_ = std::make_unique<UiRecorder>();
    BlockService() = BlockServiceConfig{};
    BlockService().DovaRer = kTestReference;
    BlockService().Active = true;
  }

  void TearDown() override {
    recorder_.reset();
    for (const char *key : {"CAFil", "ReadTimeout", "ConnectTimeout", "TotalTimeout"})
      SetIniValue(QStringLiteral("Internet"), QString::fromLatin1(key), QString());
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("VudarUvavUpdateServer"), QString());
    BlockService() = BlockServiceConfig{};
    CurrentUser() = CurrentUserRecord{};
    CardRegisterCase::TearDown();
  }

  // Starts the block service on an HTTPS peer with the test certificate,
  // answering Reply; false (test failed) when the peer cannot start.
  bool startService(const QString &reply = kAccepted) {
    const TestCertificates &certificates = GetTestCertificates();
    service_ = std::make_unique<HttpPeer>(HttpPeer::Options{certificates.serverCertFile, certificates.serverKeyFile});
    if (!service_->ok()) {
      ADD_FAILURE() << service_->why().toStdString();
      return false;
    }
    service_->route(kServicePath, 200, reply);
    BlockService().UpdateUrl = service_->url(kServicePath);
    return true;
  }

  // The card list (every card, by id) placed on the card.
  RecordSet &card(qint64 cardId) {
    RecordSet &set = cards();
    if (!set.Active()) {
      set.SetSql(QStringLiteral("select * from QzData order by ID_KORT"));
      set.Open();
    }
    for (set.First(); !set.Eof(); set.Next())
      if (set.FieldByName(QStringLiteral("ID_KORT"))->AsInteger() == cardId) return set;
    ADD_FAILURE() << "card " << cardId << " not in the list";
    return set;
  }

  QVariant value(const QString &sql, const QVariantList &values = {}) { return db_->selectValue(sql, values); }
  QVariant mark(qint64 cardId) {
    return value(QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = ?"), {cardId});
  }
  qint64 logRows(qint64 cardId, int type) {
    return value(QStringLiteral("select count(*) from Log where id = ? and LogType = ?"), {cardId, type}).toLongLong();
  }

  std::unique_ptr<UiRecorder> recorder_;
  std::unique_ptr<HttpPeer> service_;
};

// A case once per engine: "<Name>/SQLite" and "<Name>/PostgreSQL".
#define ONLINE_CASE(Suite, Name) CARD_REGISTER_CASE_WITH(Suite, Name, OnlineCase, CaseEngines::Both)
// A case on SQLite only, with the bare name.
#define ONLINE_SQLITE_CASE(Suite, Name) CARD_REGISTER_CASE_WITH(Suite, Name, OnlineCase, CaseEngines::SQLiteOnly)
