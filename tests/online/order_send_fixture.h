// The card-order tests' ground: customer number 1234 in order mode, Erik
// (card 4) with a photo, the order settings cleared, the ready cards as the
// send dialog reads them, and the run with its boxes.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/text/system_names.h"
#include "database/card_data/person_images.h"
#include "database/register/data_module.h"
#include "online/card_orders.h"
#include "tests/online/online_fixture.h"
#include "tests/support/test_support.h"

inline const QString kUploadPath = QStringLiteral("/order/upload.php");
inline const QString kEriksFile = QStringLiteral("qz1234-00014fp.prn");

class OrderSendCase : public OnlineCase {
 public:
  using OnlineCase::OnlineCase;

 protected:
  void SetUp() override {
    OnlineCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kundnummer"), QStringLiteral("1234"));
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("0780"));
    SetIniValue(QStringLiteral("Kund"), QStringLiteral("Beställningsläge"), QStringLiteral("1"));
    photo_ = QImage(36, 48, QImage::Format_RGB32);
    photo_.fill(QColor(30, 120, 200));
    ASSERT_TRUE(SavePersonImages(*db_, 2, photo_, QImage()));  // Erik: a photo, no signature
    OrderSettings() = OrderSendSettings{};
  }
  void TearDown() override {
    peer_.reset();
    readySet_.reset();
    OrderSettings() = OrderSendSettings{};
    for (const char *key : {"Kundnummer", "Beställningsläge"})
      SetIniValue(QStringLiteral("Kund"), QString::fromUtf8(key), QString());
    for (const QString &name : QDir(GetTempFolder()).entryList({QStringLiteral("qz1234-*")}))
      QFile::remove(GetTempFolder() + name);
    OnlineCase::TearDown();
  }
  // The producer's peer behind TLS, saving uploads into uploads_ and
  // answering Answer (the saved byte count when it has no "body").
  bool startProducer(const QJsonObject &answer = {}) {
    const TestCertificates &certificates = GetTestCertificates();
    peer_ = std::make_unique<HttpPeer>(HttpPeer::Options{certificates.serverCertFile, certificates.serverKeyFile});
    if (!peer_->ok()) {
      ADD_FAILURE() << peer_->why().toStdString();
      return false;
    }
    QJsonObject route = answer;
    route.insert(QStringLiteral("upload"), uploads_.path());
    peer_->routeAnswer(kUploadPath, route);
    OrderSettings().SendMethod = SendMethodCode::Http;
    OrderSettings().Http = peer_->url(kUploadPath);
    return true;
  }

  // The ready cards (status 2) as the send dialog reads them, and the
  // bookmarks of the cards with these ids.
  RecordSet &ready() {
    if (!readySet_) readySet_ = std::make_unique<RecordSet>(&frmDB()->ADOConnection1);
    return *readySet_;
  }
  QList<RecordSet::Bookmark> readyCards(std::initializer_list<qint64> ids) {
    if (!ready().Active()) {
      ready().SetSql(QStringLiteral("Select * From [qzdata] Where Status = 2 order by ID_KORT"));
      ready().Open();
    }
    QList<RecordSet::Bookmark> marks;
    for (const qint64 id : ids) {
      for (ready().First(); !ready().Eof(); ready().Next())
        if (ready().FieldByName(QStringLiteral("ID_KORT"))->AsInteger() == id) marks << ready().GetBookmark();
    }
    EXPECT_EQ(marks.size(), qsizetype(ids.size())) << "a card is not ready";
    return marks;
  }

  // Sends the cards, the boxes expected answered OK; their texts.
  bool send(std::initializer_list<qint64> ids, int boxCount, QStringList *boxes = nullptr) {
    const QList<RecordSet::Bookmark> marks = readyCards(ids);
    for (int i = 0; i < boxCount; ++i) recorder_->answerBox(IDOK);
    recorder_->clear();
    const bool sent = SendCardOrders(ready(), marks);
    if (boxes)
      for (const UiRecorder::Call &box : recorder_->boxes()) *boxes << box.text;
    return sent;
  }

  // "STATUS|UTSKRIVET" of a card and its count of log rows of type 4.
  QString cardState(qint64 id) {
    const DbRows rows =
        db_->select(QStringLiteral("select STATUS, UTSKRIVET from QzData where ID_KORT = ?"), {id});
    const QVariantList &row = rows.rows.first();
    return row.at(0).toString() + QLatin1Char('|') + row.at(1).toString().left(10);
  }

  QImage photo_;
  QTemporaryDir uploads_;
  std::unique_ptr<HttpPeer> peer_;
  std::unique_ptr<RecordSet> readySet_;
};


inline const QString kKarinsFile = QStringLiteral("qz1234-00015fp.prn");
inline const QString kProducerMail = QStringLiteral("bestallning@producent.example");

// Both ready cards with photos, the test user's e-mail address, and the
// program folder's log files and the ini's FTP and SMTP keys cleared after.
class OrderTransportCase : public OrderSendCase {
 public:
  using OrderSendCase::OrderSendCase;

 protected:
  void SetUp() override {
    OrderSendCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(SavePersonImages(*db_, 8, photo_, QImage()));  // Karin (card 15)
    CurrentUser().email = QStringLiteral("handlaggare@kommun.example");
    OrderSettings().EMail = kProducerMail;
  }
  void TearDown() override {
    for (const char *name : {"FtpLog.txt", "MailLog.txt", "MailLogOK.txt", "MailLogFailed.txt"})
      QFile::remove(programFile(QString::fromLatin1(name)));
    for (const char *key : {"FtpTls", "FtpAktiv", "SmtpTls", "SmtpUser", "SmtpPassword"})
      SetIniValue(QStringLiteral("Internet"), QString::fromLatin1(key), QString());
    OrderSendCase::TearDown();
  }
  static QString programFile(const QString &name) { return GetProgramFolder() + QLatin1Char('/') + name; }
  // The order file of a card as the run wrote it.
  static QByteArray orderFile(const QString &name) { return ReadFileBytes(GetTempFolder() + name); }
};
