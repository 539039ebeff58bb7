// The block service's settings dialog and the proxy dialog, driven through
// the UI recorder on the test card register.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "online/ui/block_service_dialog.h"
#include "online/ui/proxy_dialog.h"
#include "tests/online/online_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Changes one environment variable for the lifetime of the object and puts the earlier state back
// at the end of the scope, including the state of not being set at all.
struct ScopedEnv {
  // The initialisers read the old value and whether it existed before the body changes anything;
  // they run in the order in which the members are declared.
  ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    // A null value removes the variable, while an empty but non-null one would set it to empty
    // text, hence isNull and not isEmpty.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  ~ScopedEnv() {
    // qgetenv gives an empty array both for an unset variable and for an empty one, so the flag
    // decides which of the two is restored.
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  // Just the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char *name_;
  QByteArray old_;
  bool had_;
};

// No proxy variable of the environment but the one a test sets.
struct NoSystemProxy {
  // Variable names are case-sensitive on Linux, so both spellings have to be removed.
  ScopedEnv a{"https_proxy", QByteArray()}, b{"HTTPS_PROXY", QByteArray()}, c{"http_proxy", QByteArray()},
      d{"HTTP_PROXY", QByteArray()};
};

void SetProxyStart(const QString &address) {
  BlockService().UseProxy = true;
  BlockService().ProxyAddress = address;
  BlockService().ProxyPort = QStringLiteral("3128");
}

}  // namespace

ONLINE_SQLITE_CASE(blockdialog, CancelChangesNothing) {
  SetProxyStart(QStringLiteral("u:secret@proxy"));
  // Set inside the callback and checked at the end; without it the test could pass though the
  // dialog's expectations were not run.
  bool shown = false;
  recorder_->answerDialog([&](QDialog *dialog) {
    auto *form = dynamic_cast<TdlgVudarUvav *>(dialog);
    // Some other dialog is rejected and leaves the flag false, so the test fails at its end
    // instead of on a null pointer.
    if (!form) return int(QDialog::Rejected);
    shown = true;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Spärrtjänst"));
    EXPECT_EQ(form->laGilt->text(), QStringLiteral("1"));
    EXPECT_EQ(form->laSparr->text(), QStringLiteral("1"));
    EXPECT_EQ(form->laMak->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->ckActive->isChecked());
    EXPECT_FALSE(form->edDovaRer->isVisibleTo(form));
    EXPECT_TRUE(form->edDovaRer->text().isEmpty());
    EXPECT_TRUE(form->Button1->toolTip().isEmpty());  // no named update server
    SaveTestShot(form);
    // The proxy dialog's OK changes the form's copies only.
    recorder_->answerDialog([](QDialog *proxy) {
      auto *edit = dynamic_cast<TdlgProxy &>(*proxy).edProxyAdr;
      edit->setText(QStringLiteral("other:pw@elsewhere"));
      return int(QDialog::Accepted);
    });
    // The click opens the proxy dialog and returns once it is closed, so its answer must be
    // registered before, and the form's copy can be checked right after.
    form->btProxy->click();
    EXPECT_EQ(form->lFVudarUvavProxyAdress, QStringLiteral("other:pw@elsewhere"));
    // A second change besides the proxy address, so that the checks after the cancel cover the
    // check box as well.
    form->ckActive->setChecked(false);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowVudarUvav());
  EXPECT_TRUE(shown);
  EXPECT_FALSE(VudarUvavSynchronisedInDialog());
  EXPECT_TRUE(BlockService().Active);
  EXPECT_TRUE(BlockService().UseProxy);
  EXPECT_EQ(BlockService().ProxyAddress, QStringLiteral("u:secret@proxy"));
  EXPECT_EQ(BlockService().ProxyPort, QStringLiteral("3128"));
}

ONLINE_SQLITE_CASE(blockdialog, OkTakesTheValues) {
  SetProxyStart(QStringLiteral("u:secret@proxy"));
  recorder_->answerDialog([&](QDialog *dialog) {
    auto &form = dynamic_cast<TdlgVudarUvav &>(*dialog);
    SaveTestShot(&form);
    recorder_->answerDialog([](QDialog *proxy) {
      auto &edits = dynamic_cast<TdlgProxy &>(*proxy);
      SaveTestShot(&edits, QStringLiteral("-proxy"));
      // The port alone is edited. The address field is handed back with its password still masked,
      // and OK has to keep the stored password instead of saving the stars.
      edits.edProxyPort->setText(QStringLiteral("8080"));
      return int(QDialog::Accepted);
    });
    form.btProxy->click();
    form.ckActive->setChecked(false);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ShowVudarUvav());
  EXPECT_FALSE(BlockService().Active);
  EXPECT_EQ(BlockService().ProxyAddress, QStringLiteral("u:secret@proxy"));  // stars left as shown
  EXPECT_EQ(BlockService().ProxyPort, QStringLiteral("8080"));
}

ONLINE_SQLITE_CASE(blockdialog, UpdateNowThenCancel) {
  ASSERT_TRUE(startService());
  // With this ini value the button's tooltip names the server; the cancel test, which sets none,
  // expects the tooltip empty.
  SetIniValue(QStringLiteral("Kund"), QStringLiteral("VudarUvavUpdateServer"), BlockService().UpdateUrl);
  // Starts inactive, so that the box checked further down would show up in the settings if the
  // cancel let it through.
  BlockService().Active = false;
  recorder_->answerDialog([&](QDialog *dialog) {
    auto &form = dynamic_cast<TdlgVudarUvav &>(*dialog);
    EXPECT_EQ(form.Button1->toolTip(), BlockService().UpdateUrl);
    SaveTestShot(&form);
    recorder_->answerBox(IDOK);  // the summary
    form.Button1->click();
    // The counts stay as they were shown.
    EXPECT_EQ(form.laGilt->text(), QStringLiteral("1"));
    form.ckActive->setChecked(true);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowVudarUvav());
  // Cancel drops the form's values but not the update already run: the flag stays set and both
  // cards keep their marks.
  EXPECT_TRUE(VudarUvavSynchronisedInDialog());
  EXPECT_EQ(mark(8).toInt(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
  EXPECT_FALSE(BlockService().Active);
}

ONLINE_SQLITE_CASE(proxydialog, PasswordNeverShown) {
  // With a proxy in the environment the dialog might offer it in a box, and this test expects no
  // box at all.
  NoSystemProxy none;
  bool use = true;
  QString address = QStringLiteral("u:secret@proxy"), port = QStringLiteral("3128");
  recorder_->answerDialog([](QDialog *dialog) {
    auto &form = dynamic_cast<TdlgProxy &>(*dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Proxy-inställningar"));
    // Eight stars stand for a password of six characters, so the mask does not give away its
    // length.
    EXPECT_EQ(form.edProxyAdr->text(), QStringLiteral("u:********@proxy"));
    EXPECT_TRUE(form.edProxyAdr->isEnabled());
    SaveTestShot(&form);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ShowProxySettings(use, address, port));
  EXPECT_EQ(address, QStringLiteral("u:secret@proxy"));

  // Unchecking greys the edits; cancel leaves the values.
  recorder_->answerDialog([](QDialog *dialog) {
    auto &form = dynamic_cast<TdlgProxy &>(*dialog);
    form.ckUseProxy->click();
    EXPECT_FALSE(form.edProxyAdr->isEnabled());
    EXPECT_FALSE(form.edProxyPort->isEnabled());
    // setText works on a disabled edit too, which gives the cancel a changed value to discard.
    form.edProxyAdr->setText(QStringLiteral("x@y"));
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowProxySettings(use, address, port));
  EXPECT_TRUE(use);
  EXPECT_EQ(address, QStringLiteral("u:secret@proxy"));
  EXPECT_TRUE(recorder_->boxes().empty());
}

ONLINE_SQLITE_CASE(proxydialog, OffersTheSystemProxy) {
  NoSystemProxy none;
  // Here "variable" holds the value given to https_proxy, and "asked" tells whether the dialog
  // should offer it. The address without a port is expected to bring no offer.
  struct Row {
    const char *variable;
    bool asked;
  };
  for (const Row row : {Row{"http://proxy.example:3128", true}, Row{"http://proxy.example", false}}) {
    SCOPED_TRACE(row.variable);
    // Made anew for each row and destroyed at the end of it, so the variable is unset again before
    // the next row, and the outer object restores the original value last.
    ScopedEnv env("https_proxy", row.variable);
    recorder_->clear();
    if (row.asked) recorder_->answerBox(IDYES);
    bool use = false;
    QString address, port;
    recorder_->answerDialog([&](QDialog *dialog) {
      auto &form = dynamic_cast<TdlgProxy &>(*dialog);
      EXPECT_FALSE(form.edProxyAdr->isEnabled());
      // "use" starts false, so this click turns the proxy on, and that is what brings up the
      // offer; the edits are filled by the time it returns.
      form.ckUseProxy->click();
      if (row.asked) {
        EXPECT_EQ(form.edProxyAdr->text(), QStringLiteral("proxy.example"));
        EXPECT_EQ(form.edProxyPort->text(), QStringLiteral("3128"));
        SaveTestShot(&form);
      }
      return int(QDialog::Accepted);
    });
    EXPECT_TRUE(ShowProxySettings(use, address, port));
    EXPECT_TRUE(use);
    const auto boxes = recorder_->boxes();
    // An assertion and not an expectation, because boxes[0] is read below and must exist.
    ASSERT_EQ(boxes.size(), row.asked ? 1u : 0u);
    if (row.asked) {
      EXPECT_EQ(boxes[0].text, QStringLiteral("Hittade proxyinställningar i registret.\r\nProxyadress: proxy.example  "
                                              "Proxyport: 3128\r\nVill du använda dessa inställningar?"));
      // The masks limit the comparison to the buttons and the icon, so other flag bits do not
      // matter.
      EXPECT_EQ(boxes[0].flags & (kMbButtonMask | kMbIconMask), unsigned(MB_YESNO | MB_ICONQUESTION));
      EXPECT_EQ(address, QStringLiteral("proxy.example"));
    }
  }
}
