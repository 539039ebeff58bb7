// The order-sending settings dialog driven through the UI recorder: the
// method buttons by stored method and permissions, the proxy edits, the copy
// folder, the stored values read back; and the send dialog over the ready
// cards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "app/commands/order_commands.h"
#include "app/main_settings.h"
#include "app/server_file.h"
#include "database/card_data/person_images.h"
#include "database/settings/settings_store.h"
#include "database/ui/db_grid.h"
#include "common/config/program_ini.h"
#include "common/messages/message_boxes.h"
#include "online/card_orders.h"
#include "online/online_transport.h"
#include "online/ui/send_dialog.h"
#include "online/ui/send_settings_dialog.h"
#include "tests/online/online_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Drives the order settings dialog and the send dialog without a user: the recorder hands an
// opened dialog to a callback, which checks and works its widgets and returns the result it closes
// with. The settings cases fill the shared OrderSettings() first, open the dialog through run(),
// and then look at OrderSettings() or the ini, because OK carries the edits over and Cancel drops
// them. That record outlives a case, so it is reset both before and after. Other cases store the
// settings and fill them again, or open the send dialog over the ready cards.
class OrderSettingsCase : public OnlineCase {
 public:
  using OnlineCase::OnlineCase;

 protected:
  void SetUp() override {
    OnlineCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    OrderSettings() = OrderSendSettings{};
  }
  void TearDown() override {
    OrderSettings() = OrderSendSettings{};
    // StoredAndReadAgain hands over a pointer to the database form's connection, so it is
    // withdrawn before the base class tears down.
    SetSettingsConnection(nullptr);
    OnlineCase::TearDown();
  }

  // Runs ShowSendSettings; Inside gets the dialog and returns its result.
  bool run(const std::function<int(TdlgSendSettings &)> &inside) {
    // The checks sit inside the callback, so a dialog that did not open would otherwise let the
    // case pass without running them.
    bool shown = false;
    recorder_->answerDialog([&](QDialog *dialog) {
      auto *form = dynamic_cast<TdlgSendSettings *>(dialog);
      // Another kind of dialog is turned away and leaves shown false, which fails the check below.
      if (!form) return int(QDialog::Rejected);
      shown = true;
      return inside(*form);
    });
    // The callback runs during this call, so the locals it captures by reference are still alive.
    const bool ok = ShowSendSettings();
    EXPECT_TRUE(shown);
    return ok;
  }
};

#define ORDERSETTINGS_CASE(Name) CARD_REGISTER_CASE_WITH(ordersettings, Name, OrderSettingsCase, CaseEngines::SQLiteOnly)

// Gives the name of the first checked method button, or an empty string when none is checked, so
// that a failure prints a readable name.
const char *CheckedName(const TdlgSendSettings &form) {
  if (form.rbHttp->isChecked()) return "rbHttp";
  if (form.rbFtp->isChecked()) return "rbFtp";
  if (form.rbMail->isChecked()) return "rbMail";
  if (form.rbCopy->isChecked()) return "rbCopy";
  return "";
}

}  // namespace

ORDERSETTINGS_CASE(MethodByStoredValueAndPermissions) {
  // The stored number and the three permissions are the input; the remaining fields are what the
  // dialog shows and the method number left after OK.
  struct Row {
    int stored;
    bool http, ftp, mail;
    const char *checked;
    int page;
    const char *mailMethod;
    int afterOk;
  };
  // A method whose permission is off falls back to folder copy, which has no permission of its
  // own: 9000 without HTTP opens on rbCopy, page 2, and OK then stores 9002. The mail choice still
  // follows the stored number, so 9003 without mail shows rbCopy but keeps SMTP.
  const Row rows[] = {
      {9000, true, false, false, "rbHttp", 3, "MAPI", 9000},
      {9000, false, true, true, "rbCopy", 2, "MAPI", 9002},
      {9001, true, false, true, "rbCopy", 2, "MAPI", 9002},
      {9001, true, true, false, "rbFtp", 0, "MAPI", 9001},
      {9002, true, true, true, "rbCopy", 2, "MAPI", 9002},
      {9003, true, false, true, "rbMail", 1, "SMTP", 9003},
      {9004, true, false, true, "rbMail", 1, "MAPI", 9004},
      {9003, true, false, false, "rbCopy", 2, "SMTP", 9002},
      {4711, true, true, false, "rbFtp", 0, "MAPI", 9001},  // an unknown number is FTP
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.stored);
    OrderSettings() = OrderSendSettings{};
    OrderSettings().SendMethod = SendMethodFromInt(row.stored);
    OrderSettings().HttpAllowed = row.http;
    OrderSettings().FtpAllowed = row.ftp;
    OrderSettings().MailAllowed = row.mail;
    EXPECT_TRUE(run([&](TdlgSendSettings &form) {
      EXPECT_EQ(form.windowTitle(), QStringLiteral("Inställningar för beställning"));
      EXPECT_EQ(form.size(), QSize(323, 238));
      EXPECT_STREQ(CheckedName(form), row.checked);
      EXPECT_EQ(form.nbSendMethod->currentIndex(), row.page);
      // One side is a std::string so that the texts are compared and not two pointers.
      EXPECT_EQ((form.MailMethodIndex() == 0 ? "SMTP" : "MAPI"), std::string(row.mailMethod));
      EXPECT_EQ(form.rbHttp->isEnabled(), row.http);
      EXPECT_EQ(form.rbFtp->isEnabled(), row.ftp);
      EXPECT_EQ(form.rbMail->isEnabled(), row.mail);
      // Accepted without touching a widget, so the method found afterwards is the one the dialog
      // chose by itself.
      return int(QDialog::Accepted);
    }));
    EXPECT_EQ(static_cast<int>(OrderSettings().SendMethod), row.afterOk);
  }
}

ORDERSETTINGS_CASE(PagesProxyEditsAndFolder) {
  OrderSettings().HttpAllowed = true;
  OrderSettings().FtpAllowed = true;
  OrderSettings().MailAllowed = true;
  OrderSettings().ProxyAddress = QStringLiteral("user:hemligt@proxy");
  OrderSettings().ProxyPort = QStringLiteral("3128");
  EXPECT_TRUE(run([&](TdlgSendSettings &form) {
    form.show();
    // Just the password is masked, and with eight stars for the seven letters of "hemligt", so the
    // mask does not show its length.
    EXPECT_EQ(form.edProxyAdr->text(), QStringLiteral("user:********@proxy"));
    // HTTP without the proxy: the edits and their labels are off.
    EXPECT_FALSE(form.edProxyAdr->isEnabled());
    EXPECT_FALSE(form.edProxyPort->isEnabled());
    EXPECT_FALSE(form.laProxyAdr->isEnabled());
    // The click lands near the left edge because a check box reacts on its mark and label, and the
    // middle of a wide one can miss both.
    QTest::mouseClick(form.ckUseProxy, Qt::LeftButton, {}, QPoint(5, form.ckUseProxy->height() / 2));
    EXPECT_TRUE(form.ckUseProxy->isChecked());
    EXPECT_TRUE(form.edProxyAdr->isEnabled());
    EXPECT_TRUE(form.laProxyPort->isEnabled());
    SaveTestShot(&form, QStringLiteral("-http"));
    // The pages follow the method buttons; the mail page's own pages follow
    // SMTP and MAPI.
    form.rbFtp->click();
    EXPECT_EQ(form.nbSendMethod->currentIndex(), 0);
    SaveTestShot(&form, QStringLiteral("-ftp"));
    form.rbMail->click();
    form.rbSmtp->click();
    EXPECT_EQ(form.nbSendMethod->currentIndex(), 1);
    // The mail page holds a second set of pages, SMTP at 0 and MAPI at 1, while the outer one
    // stays on the mail page.
    EXPECT_EQ(form.nbMailMethod->currentIndex(), 0);
    form.eMailHost->setText(QStringLiteral("smtp.example.se:587"));
    SaveTestShot(&form, QStringLiteral("-mail"));
    form.rbMapi->click();
    EXPECT_EQ(form.nbMailMethod->currentIndex(), 1);
    form.rbCopy->click();
    EXPECT_EQ(form.nbSendMethod->currentIndex(), 2);
    // The browse button puts the chosen folder into the edit.
    recorder_->answerFolder(QStringLiteral("/srv/beställningar/"));
    form.pKopiera->click();
    EXPECT_EQ(form.eKopiera->text(), QStringLiteral("/srv/beställningar/"));
    SaveTestShot(&form, QStringLiteral("-file"));
    form.eKopiera->setText(QStringLiteral("C:\\Orders"));
    return int(QDialog::Accepted);
  }));
  const OrderSendSettings &settings = OrderSettings();
  EXPECT_EQ(settings.SendMethod, SendMethodCode::Copy);
  EXPECT_EQ(settings.CopyFolder, QStringLiteral("C:\\Orders\\"));
  EXPECT_TRUE(settings.UseProxy);
  // The edit held the stars when OK was pressed, and they must not replace the real password.
  EXPECT_EQ(settings.ProxyAddress, QStringLiteral("user:hemligt@proxy"));  // the masked edit left as shown
  EXPECT_EQ(settings.ProxyPort, QStringLiteral("3128"));
  EXPECT_EQ(settings.SmtpServer, QStringLiteral("smtp.example.se:587"));

  // An empty folder stays empty; Cancel changes nothing.
  EXPECT_TRUE(run([](TdlgSendSettings &form) {
    form.eKopiera->clear();
    return int(QDialog::Accepted);
  }));
  // No backslash is added to an empty folder; a lone one would name the root of a drive.
  EXPECT_TRUE(OrderSettings().CopyFolder.isEmpty());
  EXPECT_FALSE(run([](TdlgSendSettings &form) {
    form.rbHttp->click();
    form.eKopiera->setText(QStringLiteral("/tmp/x"));
    return int(QDialog::Rejected);
  }));
  EXPECT_EQ(OrderSettings().SendMethod, SendMethodCode::Copy);
  EXPECT_TRUE(OrderSettings().CopyFolder.isEmpty());
}

// The pages follow the buttons' state however it changes: a screen reader's
// "Toggle" checks a button without clicking it.
ORDERSETTINGS_CASE(PagesFollowButtonsWithoutAClick) {
  OrderSettings().HttpAllowed = true;
  OrderSettings().FtpAllowed = true;
  OrderSettings().MailAllowed = true;
  EXPECT_FALSE(run([](TdlgSendSettings &form) {
    // HTTP comes last so that its button has been unchecked by the others before it is toggled.
    // The MAPI and SMTP rows expect method page 1 still, since those two choose within the mail
    // page and do not uncheck rbMail.
    const struct {
      QRadioButton *button;
      int page;
      int mailPage;  // -1: the mail method is not concerned
    } rows[] = {{form.rbCopy, 2, -1}, {form.rbFtp, 0, -1}, {form.rbMail, 1, -1}, {form.rbMapi, 1, 1},
                {form.rbSmtp, 1, 0}, {form.rbHttp, 3, -1}};
    for (const auto &row : rows) {
      SCOPED_TRACE(row.button->objectName().toStdString());
      // In Qt toggle() emits toggled() but not clicked(), so pages tied to clicks alone would stay
      // behind here.
      row.button->toggle();
      EXPECT_TRUE(row.button->isChecked());
      EXPECT_EQ(form.nbSendMethod->currentIndex(), row.page);
      if (row.mailPage >= 0) EXPECT_EQ(form.nbMailMethod->currentIndex(), row.mailPage);
    }
    form.ckUseProxy->setChecked(true);
    EXPECT_TRUE(form.edProxyAdr->isEnabled());
    EXPECT_TRUE(form.laProxyPort->isEnabled());
    form.ckUseProxy->toggle();
    EXPECT_FALSE(form.edProxyAdr->isEnabled());
    return int(QDialog::Rejected);
  }));
}

ORDERSETTINGS_CASE(StoredAndReadAgain) {
  ASSERT_TRUE(SetSettingsConnection(&frmDB()->ADOConnection1));
  OrderSettings().SendMethod = SendMethodCode::Smtp;
  OrderSettings().CopyFolder = QStringLiteral("C:\\Orders\\");
  OrderSettings().UseProxy = true;
  OrderSettings().ProxyAddress = QStringLiteral("user:hemligt@proxy");
  OrderSettings().ProxyPort = QStringLiteral("3128");
  OrderSettings().SmtpServer = QStringLiteral("smtp.example.se:587");
  StoreOrderSendSettings();
  const QString stored = ReadSettingStr(QStringLiteral("Internet"), QStringLiteral("Använd Proxy Adress"), QString());
  // Only the part after the colon is enciphered; the user name stays readable in the stored value.
  EXPECT_TRUE(stored.startsWith(QStringLiteral("user:Encrypted.Hex:"))) << stored.toStdString();
  EXPECT_FALSE(stored.contains(QStringLiteral("hemligt")));

  // Emptied so that what is read below can come only from the stored settings and the server
  // values.
  OrderSettings() = OrderSendSettings{};
  ServerSettings server;
  server.http = QStringLiteral("https://order.example.se/upload");
  server.canFtp = true;  // no FTP address: still not allowed
  // The first flag after the size is the order mode; the last call of this case passes false
  // there.
  FillOrderSendSettings(ReadMainSettings({QSize(800, 600), true, false}), server);
  const OrderSendSettings &read = OrderSettings();
  EXPECT_EQ(read.SendMethod, SendMethodCode::Smtp);
  EXPECT_EQ(read.CopyFolder, QStringLiteral("C:\\Orders\\"));
  EXPECT_TRUE(read.UseProxy);
  EXPECT_EQ(read.ProxyAddress, QStringLiteral("user:hemligt@proxy"));
  EXPECT_EQ(read.ProxyPort, QStringLiteral("3128"));
  EXPECT_EQ(read.SmtpServer, QStringLiteral("smtp.example.se:587"));
  EXPECT_EQ(read.Http, QStringLiteral("https://order.example.se/upload"));
  EXPECT_FALSE(read.FtpAllowed);
  // The address alone was set for HTTP and is enough to allow it, whereas canFtp without an
  // address is not enough for FTP.
  EXPECT_TRUE(read.HttpAllowed);

  // Out of order mode the workstation's values are not read.
  OrderSettings() = OrderSendSettings{};
  // The same stored values and the same server are used again with just the order mode off, so the
  // stored SMTP method gives way to the default, HTTP.
  FillOrderSendSettings(ReadMainSettings({QSize(800, 600), false, false}), server);
  EXPECT_EQ(OrderSettings().SendMethod, SendMethodCode::Http);
  EXPECT_TRUE(OrderSettings().SmtpServer.isEmpty());
}

ORDERSETTINGS_CASE(SendDialogOverTheReadyCards) {
  // The ini value 1 turns on the order mode, which makes ShowSendQZ offer sending; it is emptied
  // before the second half of the case.
  SetIniValue(QStringLiteral("Kund"), QStringLiteral("Beställningsläge"), QStringLiteral("1"));
  bool shown = false;
  recorder_->answerDialog([&](QDialog *dialog) {
    auto *form = dynamic_cast<TdlgSendQZ *>(dialog);
    if (!form) return int(QDialog::Rejected);
    shown = true;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Skicka QZ-kort"));
    EXPECT_EQ(form->size(), QSize(762, 452));
    EXPECT_EQ(form->ADOQuery1.RecordCount(), 2);
    EXPECT_EQ(form->laStat->text(), QStringLiteral("2/2"));
    // The dialog opens with every ready card selected, so the count starts at 2/2.
    EXPECT_EQ(form->SelectedCards().size(), 2);
    form->show();
    SaveTestShot(form);
    // A click on a row takes it out of the selection.
    int column = 0;
    while (form->DBGrid1->isColumnHidden(column)) ++column;
    // A hidden column has an empty rectangle and its centre would be no place to click, so the
    // first visible column is used. Row index 1 is the second card.
    const QRect row = form->DBGrid1->visualRect(form->DBGrid1->model()->index(1, column));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(form->laStat->text(), QStringLiteral("1/2"));
    return int(QDialog::Rejected);
  });
  // The callback rejects the dialog, so ShowSendQZ reports false.
  EXPECT_FALSE(ShowSendQZ());
  EXPECT_TRUE(shown);
  SetIniValue(QStringLiteral("Kund"), QStringLiteral("Beställningsläge"), QString());
  // Out of order mode the same dialog prints.
  recorder_->answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Skriv ut klara för utskrift"));
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowSendQZ());
}

// Sending a password in the clear to a server without TLS is a setting of
// its own for FTP and for SMTP, written to the program ini; choosing it
// shows a warning, reading it back does not.
ORDERSETTINGS_CASE(PasswordInTheClearOnlyWhenChosen) {
  OrderSettings().FtpAllowed = true;
  OrderSettings().MailAllowed = true;
  OrderSettings().SendMethod = SendMethodCode::Ftp;
  // Reads the raw ini text, to check the written word itself; ReadTlsUse gives the meaning the
  // program takes from it.
  const auto tls = [](const char *key) { return ReadIniString(QStringLiteral("Internet"), QString::fromLatin1(key)); };
  EXPECT_TRUE(run([&](TdlgSendSettings &form) {
    form.show();
    EXPECT_FALSE(form.ckFtpPlain->isChecked());
    EXPECT_FALSE(form.ckSmtpPlain->isChecked());
    // The answer is queued before the click because the warning box opens while the click is being
    // handled.
    recorder_->answerBox(IDOK);
    QTest::mouseClick(form.ckFtpPlain, Qt::LeftButton, {}, QPoint(5, form.ckFtpPlain->height() / 2));
    EXPECT_TRUE(form.ckFtpPlain->isChecked());
    const std::vector<UiRecorder::Call> boxes = recorder_->boxes();
    EXPECT_EQ(boxes.size(), 1u);
    // A plain if is used because ASSERT returns without a value, which does not compile in a
    // lambda that returns int.
    if (!boxes.empty()) {
      EXPECT_EQ(boxes.back().text, PlainPasswordWarning());
      EXPECT_EQ(boxes.back().flags & kMbIconMask, unsigned(MB_ICONWARNING));
    }
    SaveTestShot(&form, QStringLiteral("-ftp"));
    form.rbMail->click();
    form.rbSmtp->click();
    SaveTestShot(&form, QStringLiteral("-smtp"));
    return int(QDialog::Accepted);
  }));
  EXPECT_EQ(tls("FtpTls"), QStringLiteral("allow-plain"));
  // The SMTP box was not touched, so OK leaves its key empty: the two allowances are kept apart.
  EXPECT_TRUE(tls("SmtpTls").isEmpty());
  EXPECT_EQ(ReadTlsUse(FtpTlsKey), TlsUse::PlainPasswordAllowed);

  // Read back checked and without a warning; Cancel keeps the ini as it is,
  // OK after unchecking takes the allowance back.
  recorder_->clear();
  // The recorder was emptied first, so a box shown while the dialog opens with its mark set, or
  // while the mark is taken away, would be found below.
  EXPECT_FALSE(run([](TdlgSendSettings &form) {
    EXPECT_TRUE(form.ckFtpPlain->isChecked());
    form.ckFtpPlain->setChecked(false);
    return int(QDialog::Rejected);
  }));
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_EQ(tls("FtpTls"), QStringLiteral("allow-plain"));
  EXPECT_TRUE(run([](TdlgSendSettings &form) {
    form.ckFtpPlain->setChecked(false);
    return int(QDialog::Accepted);
  }));
  // Unchecking does not demand encryption; it goes back to using TLS when the server offers it.
  EXPECT_EQ(ReadTlsUse(FtpTlsKey), TlsUse::WhenOffered);
  // "required" stays whatever the box says.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpTls"), QStringLiteral("required"));
  EXPECT_TRUE(run([](TdlgSendSettings &form) {
    // The box tells only whether plain passwords are allowed, so "required" also shows as
    // unchecked. OK must then leave the key alone, since writing the unchecked state as it does
    // for "allow-plain" would weaken the setting.
    EXPECT_FALSE(form.ckSmtpPlain->isChecked());
    return int(QDialog::Accepted);
  }));
  EXPECT_EQ(tls("SmtpTls"), QStringLiteral("required"));
  // TearDown resets OrderSettings() but not these ini keys, so the case empties them itself.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpTls"), QString());
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("FtpTls"), QString());
}
