// The main window's card-order commands on the test card register: "Beställ"
// over the ready cards with an HTTPS producer, the order settings stored
// after OK only, and the batch print's dialog when the office prints itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include "commands_fixture.h"
#include "common/config/ini_file.h"
#include "common/config/program_ini.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "database/card_data/person_images.h"
#include "database/settings/settings_store.h"
#include "online/card_orders.h"
#include "online/ui/send_dialog.h"
#include "online/ui/send_settings_dialog.h"
#include "tests/online/loopback_peer.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"

namespace {

// A null value, QString(), removes the key. An empty string that is not null would be written as a
// value.
void WriteIni(const QString &section, const QString &key, const QString &value) {
  IniFile ini(GetProgramIniFileName());
  if (value.isNull())
    ini.DeleteKey(section, key);
  else
    ini.WriteValue(section, key, value);
}

// The keys looked up in the Internet section. None may exist until the settings dialog has been
// accepted in order mode.
const char *const kInternetKeys[] = {"SendMethod",          "KortfilerKatalog",  "Använd Proxy",
                                     "Använd Proxy Adress", "Använd Proxy Port", "SMTP Server"};

// Puts the register in order mode with a customer number and clean order settings. A case queues
// its dialog and box answers on recorder_ first and then triggers the command, because the dialogs
// open inside trigger().
class OrdersCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WriteIni(QStringLiteral("Kund"), QStringLiteral("Kundnummer"), QStringLiteral("1234"));
    WriteIni(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("0780"));
    WriteIni(QStringLiteral("Kund"), QStringLiteral("Beställningsläge"), QStringLiteral("1"));
    SetSettingsConnection(&frmDB()->ADOConnection1);
    // The order settings are shared by the whole program, so they are reset both before and after
    // a case. Otherwise one case's producer address or mail choice would reach the next.
    OrderSettings() = OrderSendSettings{};
  }
  void TearDown() override {
    OrderSettings() = OrderSendSettings{};
    SetSettingsConnection(nullptr);
    for (const char *key : {"Kundnummer", "Beställningsläge"})
      WriteIni(QStringLiteral("Kund"), QString::fromUtf8(key), QString());
    WriteIni(QStringLiteral("Internet"), QStringLiteral("CAFil"), QString());
    // The producer is stopped before the base class tears down the window and the register.
    producer_.reset();
    CommandsCase::TearDown();
  }

  QString internet(const char *key) {
    return ReadSettingStr(QStringLiteral("Internet"), QString::fromUtf8(key), QStringLiteral("<none>"));
  }
  // STATUS of the card in the main list as it shows it.
  QString listedStatus(qint64 cardId) {
    // Moves the list's current row to the card, so the status is read from the list's own rows and
    // not from the table.
    goTo(cards(), cardId);
    return cards().FieldByName(QStringLiteral("STATUS"))->AsString();
  }

  std::unique_ptr<HttpPeer> producer_;
  QTemporaryDir uploads_;
};

#define ORDERS_CASE(Name) CARD_REGISTER_CASE_WITH(orders, Name, OrdersCase, CaseEngines::SQLiteOnly)

}  // namespace

ORDERS_CASE(SendQueriesTheListAgain) {
  const TestCertificates &certificates = GetTestCertificates();
  ASSERT_TRUE(certificates.ok);
  // The producer shows a certificate from the test set, so the CA file of the same set must be in
  // the ini before anything is sent.
  WriteIni(QStringLiteral("Internet"), QStringLiteral("CAFil"), certificates.caFile);
  producer_ = std::make_unique<HttpPeer>(HttpPeer::Options{certificates.serverCertFile, certificates.serverKeyFile});
  ASSERT_TRUE(producer_->ok()) << producer_->why().toStdString();
  // The peer answers /upload with a JSON object naming the temporary folder, which is removed
  // together with the fixture.
  producer_->routeAnswer(QStringLiteral("/upload"), QJsonObject{{QStringLiteral("upload"), uploads_.path()}});
  OrderSettings().Http = producer_->url(QStringLiteral("/upload"));
  QImage photo(36, 48, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  // Only person 2 gets a photo. Cards 4 and 15 are both ready with status 2, but just one of them
  // can then be sent.
  ASSERT_TRUE(SavePersonImages(*db_, 2, photo, QImage()));
  EXPECT_EQ(listedStatus(4), QStringLiteral("2"));

  QString caption;
  recorder_->answerDialog([&](QDialog *dialog) {
    caption = dialog->windowTitle();
    return int(QDialog::Accepted);
  });
  // One answer for the missing photo and one for the closing count, both queued before the command
  // runs.
  for (int i = 0; i < 2; ++i) recorder_->answerBox(IDOK);
  form_->Command(QStringLiteral("btSend"))->trigger();
  EXPECT_EQ(caption, QStringLiteral("Skicka QZ-kort"));
  const auto boxes = recorder_->boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Lind Karin saknar foto."));
  // The card without a photo is not counted as a file, so the total is 1 and not 2.
  EXPECT_EQ(boxes[1].text, QStringLiteral("1 av 1 filer skickade."));
  // The sent card goes from 2 to 1 in the list without the test refreshing it, while card 15 keeps
  // its 2 and can be ordered later.
  EXPECT_EQ(listedStatus(4), QStringLiteral("1"));
  EXPECT_EQ(listedStatus(15), QStringLiteral("2"));
}

ORDERS_CASE(SettingsStoredAfterOkOnly) {
  OrderSettings().MailAllowed = true;
  OrderSettings().EMail = QStringLiteral("order@example.se");
  // Fills the settings dialog with SMTP, a copy folder and a proxy, and
  // closes it with Result.
  const auto fillSettings = [](int result) {
    // The result is captured by value because the handler runs later, when fillSettings has
    // already returned.
    return [result](QDialog *dialog) {
      auto &form = dynamic_cast<TdlgSendSettings &>(*dialog);
      // click() also emits clicked(), as a user's press does; setChecked() would not.
      form.rbMail->click();
      form.rbSmtp->click();
      form.eMailHost->setText(QStringLiteral("smtp.example.se:587"));
      form.eKopiera->setText(QStringLiteral("C:\\Orders"));
      form.ckUseProxy->setChecked(true);
      form.edProxyAdr->setText(QStringLiteral("user:hemligt@proxy"));
      form.edProxyPort->setText(QStringLiteral("3128"));
      return result;
    };
  };
  // The cancelled round comes first, while none of the keys exist. After an accepted round their
  // absence could no longer be checked.
  recorder_->answerDialog(fillSettings(int(QDialog::Rejected)));
  form_->Command(QStringLiteral("Bestllinstllningar1"))->trigger();
  for (const char *key : kInternetKeys) EXPECT_EQ(internet(key), QStringLiteral("<none>")) << key;

  recorder_->answerDialog(fillSettings(int(QDialog::Accepted)));
  form_->Command(QStringLiteral("Bestllinstllningar1"))->trigger();
  EXPECT_EQ(internet("SendMethod"), QStringLiteral("9003"));
  // The folder was typed without a closing backslash and is stored with one: C:\Orders becomes
  // C:\Orders\.
  EXPECT_EQ(internet("KortfilerKatalog"), QStringLiteral("C:\\Orders\\"));
  EXPECT_EQ(internet("Använd Proxy"), QStringLiteral("1"));
  // As with the update settings, the user name stays readable and the password is stored behind
  // the marker.
  EXPECT_TRUE(internet("Använd Proxy Adress").startsWith(QStringLiteral("user:Encrypted.Hex:")));
  EXPECT_EQ(internet("Använd Proxy Port"), QStringLiteral("3128"));
  EXPECT_EQ(internet("SMTP Server"), QStringLiteral("smtp.example.se:587"));
}

ORDERS_CASE(PrintModeOpensTheBatchPrint) {
  // Removes the key that SetUp wrote, which takes the register out of order mode before any
  // command is chosen.
  WriteIni(QStringLiteral("Kund"), QStringLiteral("Beställningsläge"), QString());
  QString caption;
  recorder_->answerDialog([&](QDialog *dialog) {
    caption = dialog->windowTitle();
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("Skrivutallaklarafrutskrift1"))->trigger();
  EXPECT_EQ(caption, QStringLiteral("Skriv ut klara för utskrift"));
  // Closing the batch print without accepting it leaves the ready card at status 2.
  EXPECT_EQ(listedStatus(4), QStringLiteral("2"));
  // Out of order mode nothing of the order settings is stored.
  recorder_->answerDialog(int(QDialog::Accepted));
  form_->Command(QStringLiteral("Bestllinstllningar1"))->trigger();
  for (const char *key : kInternetKeys) EXPECT_EQ(internet(key), QStringLiteral("<none>")) << key;
}
