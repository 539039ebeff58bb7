// The main window's block-service commands on the test card register with a
// loopback HTTPS service: a status change sends the card, the settings
// dialog's values are stored, and the question about pending cards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/commands/block_service_commands.h"
#include "app/commands/block_service_link.h"
#include "commands_fixture.h"
#include "common/messages/message_boxes.h"
#include "tests/support/test_support.h"
#include "common/config/ini_file.h"
#include "common/config/program_ini.h"
#include "common/text/program_folder.h"
#include "database/settings/settings_store.h"
#include "online/block_service.h"
#include "online/ui/block_service_dialog.h"
#include "online/ui/proxy_dialog.h"
#include "records/block/block_reason.h"
#include "tests/online/loopback_peer.h"
#include "tests/support/test_certificates.h"

namespace {

const QString kPath = QStringLiteral("/services/updateQZH.php");

// A null QString deletes the key, whereas an empty but non-null one would be written as a value.
// TearDown relies on this when it passes QString() to take the CA file out of the ini again.
void WriteIni(const QString &section, const QString &key, const QString &value) {
  IniFile ini(GetProgramIniFileName());
  if (value.isNull())
    ini.DeleteKey(section, key);
  else
    ini.WriteValue(section, key, value);
}

// The service configuration, the settings connection and the card sync check are shared by the
// whole process, not held by the fixture. They are therefore set up afresh before each case and
// put back afterwards, while the HTTPS peer belongs to the fixture and records the requests that
// the cases inspect.
class BlockServiceCommandsCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function. Without this
    // check the lines below would go on to use a register that may not be open.
    if (IsSkipped() || HasFatalFailure()) return;
    const TestCertificates &certificates = GetTestCertificates();
    ASSERT_TRUE(certificates.ok);
    WriteIni(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("1234"));
    WriteIni(QStringLiteral("Internet"), QStringLiteral("CAFil"), certificates.caFile);
    service_ = std::make_unique<HttpPeer>(HttpPeer::Options{certificates.serverCertFile, certificates.serverKeyFile});
    ASSERT_TRUE(service_->ok()) << service_->why().toStdString();
    // Status code 1 is the reply the cases treat as acceptance. UpdateThisSendsTheListCard later
    // replaces it with 0 to provoke a refusal.
    service_->route(kPath, 200, QStringLiteral("<StatusCode>1</StatusCode><StatusMsg>OK</StatusMsg>"));
    // Starts from a default configuration so that nothing set by an earlier case leaks in. The URL
    // is taken from the peer, which must therefore be constructed first.
    BlockService() = BlockServiceConfig{};
    BlockService().DovaRer = QStringLiteral("REF-1");
    BlockService().UpdateUrl = service_->url(kPath);
    BlockService().Active = true;
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
    // Keeps the check that was installed before, and must run before InstallBlockServiceCheck, or
    // TearDown would restore the block-service check itself.
    previousCheck_ = SetCardSyncCheck(nullptr);
    InstallBlockServiceCheck();
  }

  void TearDown() override {
    SetCardSyncCheck(previousCheck_);
    SetSettingsConnection(nullptr);
    SetSettingsRedirect(false);
    BlockService() = BlockServiceConfig{};
    WriteIni(QStringLiteral("Internet"), QStringLiteral("CAFil"), QString());
    service_.reset();
    CommandsCase::TearDown();
  }

  // Reads the card's sync mark straight from the table. In these cases 1 follows an accepted send
  // and 10 a status change that was not sent. The callers use toInt(), which also turns a null
  // mark into 0.
  QVariant mark(qint64 card) {
    return value(QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = ?"), {card});
  }

  std::unique_ptr<HttpPeer> service_;
  CardSyncCheck previousCheck_;
};

#define BLOCKSERVICE_CASE(Name) \
  CARD_REGISTER_CASE_WITH(blockservice, Name, BlockServiceCommandsCase, CaseEngines::Both)

// The counts come from the cards in the test register, here one valid and one blocked card
// pending. The cases compare the whole text, so changing the marks or statuses of the test cards
// means changing it too.
const QString kQuestion = QStringLiteral(
    "Det finns poster som inte är synkroniserade.\r\n\r\nGiltiga: 1\r\nSpärrade: 1\r\nMakulerade: 0\r\n\r\n"
    "Vill du synkronisera dessa nu?");

}  // namespace

BLOCKSERVICE_CASE(BlockingFromTheListSendsTheCard) {
  goTo(cards(), 2);  // valid, accepted earlier (1)
  // The answer is queued before the menu item is triggered, because the dialog opens and finishes
  // inside trigger(). The cast to a reference throws if another dialog turns up, so a wrong dialog
  // cannot pass unnoticed.
  recorder_->answerDialog([](QDialog *dialog) {
    dynamic_cast<TdlgSparrAnledning &>(*dialog).LoadText(QStringLiteral("Annan orsak\r\nTappat"));
    return int(QDialog::Accepted);
  });
  statusItem("pmList", "Spärrat")->trigger();
  // This has to be an ASSERT, since the next line indexes the first request.
  ASSERT_EQ(service_->requests().size(), 1);
  const auto pairs = DecodeQueryPairs(service_->requests()[0].target);
  EXPECT_TRUE(pairs.contains(qMakePair(QStringLiteral("StatusID"), QStringLiteral("1"))));
  EXPECT_TRUE(pairs.contains(qMakePair(QStringLiteral("Comment"), QStringLiteral("Tappat"))));
  EXPECT_EQ(mark(2).toInt(), 1);

  // Inactive: the status change marks the card and sends nothing.
  BlockService().Active = false;
  statusItem("pmList", "Giltigt")->trigger();
  // The peer's list keeps growing through the case, so a count still at 1 means that the second
  // status change added no request.
  EXPECT_EQ(service_->requests().size(), 1);
  EXPECT_EQ(mark(2).toInt(), 10);
}

BLOCKSERVICE_CASE(DialogOkStoresTheSettings) {
  recorder_->answerDialog([this](QDialog *dialog) {
    auto &form = dynamic_cast<TdlgVudarUvav &>(*dialog);
    SaveTestShot(&form);
    // Queued from inside the outer handler, because the proxy dialog opens during the btProxy
    // click while the settings dialog is still being answered.
    recorder_->answerDialog([](QDialog *proxy) {
      auto &edits = dynamic_cast<TdlgProxy &>(*proxy);
      SaveTestShot(&edits, QStringLiteral("-proxy"));
      edits.ckUseProxy->setChecked(true);
      edits.edProxyAdr->setText(QStringLiteral("u:hemligt@proxy.example"));
      edits.edProxyPort->setText(QStringLiteral("3128"));
      return int(QDialog::Accepted);
    });
    form.btProxy->click();
    // SetUp made the service active, so a stored "0" below can only come from this change.
    form.ckActive->setChecked(false);
    return int(QDialog::Accepted);
  });
  // Declines the question about pending cards that follows the dialog, which is why no request is
  // sent and card 10 keeps mark 0.
  recorder_->answerBox(IDNO);
  form_->Command(QStringLiteral("VudarUvav1"))->trigger();

  EXPECT_EQ(ReadSystemVar(QStringLiteral("Spärrtjänst - Active")).toString(), QStringLiteral("0"));
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Spärrtjänst - Use proxy")).toString(), QStringLiteral("1"));
  const QString stored = ReadSystemVar(QStringLiteral("Spärrtjänst - Proxy adress")).toString();
  // Only the password part is encrypted: the user name before the colon stays readable in the
  // stored value, while the configuration in memory holds the address in plain text.
  EXPECT_TRUE(stored.startsWith(QStringLiteral("u:Encrypted.Hex:"))) << stored.toStdString();
  EXPECT_FALSE(stored.contains(QStringLiteral("hemligt")));
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Spärrtjänst - Proxy port")).toString(), QStringLiteral("3128"));
  EXPECT_EQ(BlockService().ProxyAddress, QStringLiteral("u:hemligt@proxy.example"));

  const auto boxes = recorder_->boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kQuestion);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("Spärrtjänst"));
  EXPECT_EQ(boxes[0].flags & (kMbButtonMask | kMbIconMask), unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(service_->requests().isEmpty());
  EXPECT_EQ(mark(10).toInt(), 0);
}

BLOCKSERVICE_CASE(QuestionAfterCancelNotAfterUpdateNow) {
  // Cancel: nothing stored, the question is asked; "Ja" synchronises.
  recorder_->answerDialog([](QDialog *dialog) {
    SaveTestShot(dialog);
    return int(QDialog::Rejected);
  });
  recorder_->answerBox(IDYES);
  recorder_->answerBox(IDOK);  // the summary
  form_->Command(QStringLiteral("VudarUvav1"))->trigger();
  auto boxes = recorder_->boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kQuestion);
  EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Totalt: 3\r\n")));
  // SetUp changed only the configuration in memory, so an empty value here shows that the
  // cancelled dialog wrote no row.
  EXPECT_TRUE(ReadSystemVar(QStringLiteral("Spärrtjänst - Active")).toString().isEmpty());
  EXPECT_EQ(mark(8).toInt(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);

  // "Uppdatera nu", then cancel: only the summary, no question.
  db_->execute(QStringLiteral("update QzData set DizozOvorEzuz = 10 where ID_KORT = 8"));
  // Drops the boxes recorded in the first half, so that the count below covers the second run
  // alone.
  recorder_->clear();
  recorder_->answerDialog([this](QDialog *dialog) {
    // The summary appears during the click, while the dialog is still open, so its answer is
    // queued first. With card 8 set back to 10, one card is left to send and the summary starts
    // with a total of 1.
    recorder_->answerBox(IDOK);
    dynamic_cast<TdlgVudarUvav &>(*dialog).Button1->click();
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("VudarUvav1"))->trigger();
  boxes = recorder_->boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Totalt: 1\r\n")));
  EXPECT_EQ(mark(8).toInt(), 1);
}

BLOCKSERVICE_CASE(UpdateThisSendsTheListCard) {
  goTo(cards(), 10);
  form_->Command(QStringLiteral("miVudarUvavUpdateThis"))->trigger();
  ASSERT_EQ(service_->requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
  // Not silent: a refusal is shown.
  service_->route(kPath, 200, QStringLiteral("<StatusCode>0</StatusCode>"));
  recorder_->answerBox(IDOK);
  // Card 10 already has mark 1 from the first send, yet the command sends it again. The single box
  // recorded afterwards also shows that the accepted send displayed none.
  form_->Command(QStringLiteral("miVudarUvavUpdateThis"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes()[0].text.startsWith(QStringLiteral("Misslyckades att synkronisera")));
}
