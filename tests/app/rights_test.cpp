/*
 * Checks how user rights are registered, read from a rights file and applied to a window.
 * RegisterAndApplyRights sets the rights up for normal or order mode and applies them to a widget,
 * HasRight answers for the type held in CurrentUser(), and ApplyRights repeats just the applying
 * step. The current user and the rights are shared state that outlives a case, so a case first
 * calls ResetUserState, then writes a rights file if it wants one, sets the user type and
 * registers. TestWindow supplies widgets with the object names the window checks look up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "common/users/current_user.h"
#include "app/users/rights.h"
#include "tests/app/user_files.h"
#include "tests/support/test_support.h"

namespace {

// The registered rights of the main window, in order.
const QStringList kRightKeys = {
    QStringLiteral("Lägga till/ändra kort"), QStringLiteral("Skriva ut"),
    QStringLiteral("Skriva ut rapporter"),   QStringLiteral("Anteckningar"),
    QStringLiteral("Bilagor"),               QStringLiteral("Kortlogg"),
    QStringLiteral("Inställningar"),         QStringLiteral("Utskrift"),
    QStringLiteral("Foto & signatur"),       QStringLiteral("Utfärdare"),
    QStringLiteral("Datafält"),              QStringLiteral("Ta bort"),
    QStringLiteral("Importera från version 2"), QStringLiteral("Databas"),
    QStringLiteral("Rapporter"),             QStringLiteral("Statistik"),
    QStringLiteral("Dokument"),              QStringLiteral("Spärrtjänst"),
    QStringLiteral("Ersätt"),                QStringLiteral("Systemunderhåll"),
    QStringLiteral("Uppdatera online")};
// Those type 1 has without a rights file.
const QStringList kNormalDefaults = {
    QStringLiteral("Lägga till/ändra kort"), QStringLiteral("Skriva ut"), QStringLiteral("Skriva ut rapporter"),
    QStringLiteral("Anteckningar"), QStringLiteral("Kortlogg"), QStringLiteral("Utskrift"),
    QStringLiteral("Foto & signatur"), QStringLiteral("Utfärdare"), QStringLiteral("Datafält"),
    QStringLiteral("Ta bort"), QStringLiteral("Importera från version 2"), QStringLiteral("Statistik"),
    QStringLiteral("Dokument"), QStringLiteral("Ersätt")};

// The type is written into the shared current user and stays there after the call, so code that
// follows must set the type it needs itself.
bool HasRightAs(int type, const QString &key) {
  CurrentUser().userType = type;
  return HasRight(key, true);
}

// A main window with the commands the rights name.
struct TestWindow {
  // The window owns the widgets below through Qt's parent links, so the raw pointers stay valid as
  // long as the struct lives.
  QMainWindow window;
  QTabWidget *pages = nullptr;
  QWidget *tsAnt = nullptr;
  QWidget *tsAttachments = nullptr;
  QWidget *tsLog = nullptr;

  TestWindow() {
    window.setWindowTitle(QStringLiteral("Morvik 3"));
    window.resize(560, 240);
    auto *bar = window.addToolBar(QStringLiteral("Knappar"));
    // The buttons are widgets while the menu entries further down are actions. Enabled() finds
    // both by object name, so the names set here must match those used in the cases.
    for (const char *name : {"btNew", "btEdit", "btCopy", "btPrint", "btSend", "btReport"}) {
      auto *button = new QToolButton(bar);
      button->setObjectName(QString::fromLatin1(name));
      button->setText(QString::fromLatin1(name));
      bar->addWidget(button);
    }
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("Arkiv"));
    for (const char *name : {"Nyperson1", "ndrakort1", "Nyttkort1", "Statistik1", "Systemunderhll1",
                             "Utskrift1", "Instllningar1", "Bestllinstllningar1", "Anvndare1",
                             "Skrivutallaklarafrutskrift1", "miPrintDoc", "btPrintDoc", "miLayouts"}) {
      QAction *action = menu->addAction(QString::fromLatin1(name));
      action->setObjectName(QString::fromLatin1(name));
    }
    pages = new QTabWidget(&window);
    window.setCentralWidget(pages);
    tsAnt = AddPage("tsAnt", "Anteckningar");
    tsAttachments = AddPage("tsAttachments", "Bilagor");
    tsLog = AddPage("tsLog", "Logg");
  }
  // The page starts without a parent and addTab hands it to the tab widget, so pages must be
  // created before the first call.
  QWidget *AddPage(const char *name, const char *caption) {
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, QString::fromUtf8(caption));
    return page;
  }
  // Tries the actions first and the widgets second, because the menu commands are actions and the
  // toolbar commands are tool buttons. The name must be one the constructor gave out, since the
  // second lookup is used unchecked.
  bool Enabled(const char *name) const {
    if (auto *action = window.findChild<QAction *>(QString::fromLatin1(name))) return action->isEnabled();
    return window.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled();
  }
  // Asks the tab bar whether the tab is hidden. QWidget::isVisible would be false for a page whose
  // window is not on screen, and most of the checks run without showing the window.
  bool Shown(QWidget *page) const { return pages->isTabVisible(pages->indexOf(page)); }
};

}  // namespace

TEST(rights, DefaultsWithoutFile) {
  ResetUserState();
  // Before registration there are no type names, so the caption is built from the number. After it
  // the same type reads "Normal".
  EXPECT_EQ(UserTypeCaption(1), QStringLiteral("Användare 1"));
  CurrentUser().userType = 1;
  QWidget nothing;
  // A bare widget has none of the commands, so the call matters here for the registration alone.
  RegisterAndApplyRights(&nothing, OrderMode::Off, false);
  // The names line starts at type 1: "Normal" is type 1 and "Låg" is type 2. Type 0 has a caption
  // of its own, checked below.
  EXPECT_EQ(UserRights().namesLine, QStringLiteral("Normal\tLåg"));
  EXPECT_FALSE(UserRights().registeredCaptions.contains(QStringLiteral("Skicka kort")));
  // The list opens with "-Knappar", an entry that is not among the right keys, followed by the
  // first right.
  EXPECT_TRUE(UserRights().registeredCaptions.startsWith(QStringLiteral("-Knappar\tLägga till/ändra kort\t")));

  // Without a file type 1 holds 14 of the 21 rights, type 0 holds the whole list, and type 2 and a
  // user without a type hold none of it.
  for (const QString &key : kRightKeys) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_EQ(HasRightAs(1, key), kNormalDefaults.contains(key));
    EXPECT_FALSE(HasRightAs(2, key));
    EXPECT_TRUE(HasRightAs(0, key));
    EXPECT_FALSE(HasRightAs(kNoUserType, key));
  }
  // "sys" is not in the registered list, yet type 0 has it, here even in lower case. Type 1 gets
  // neither it nor an unknown key.
  EXPECT_TRUE(HasRightAs(0, QStringLiteral("sys")));
  EXPECT_FALSE(HasRightAs(1, QStringLiteral("SYS")));
  EXPECT_FALSE(HasRightAs(1, QStringLiteral("Okänd")));

  // Once names are registered, a number outside them gives an empty caption, for 3 as well as for
  // -1, and no longer a numbered one.
  const std::pair<int, const char *> captions[] = {
      {0, "Systemansvarig"}, {1, "Normal"}, {2, "Låg"}, {3, ""}, {-1, ""}};
  for (const auto &[type, caption] : captions) EXPECT_EQ(UserTypeCaption(type), QString::fromUtf8(caption));

  // Order mode registers the sending and ordering rights in their place.
  ResetUserState();
  RegisterAndApplyRights(&nothing, OrderMode::On, false);
  const QString keys = UserRights().registeredKeys;
  // The TABs on both sides make the search match a whole entry. Without them "Skriva ut" would
  // also be found inside "Skriva ut rapporter".
  EXPECT_TRUE(keys.contains(QStringLiteral("\tSkicka kort\t")));
  EXPECT_TRUE(keys.contains(QStringLiteral("\tBeställning\t")));
  EXPECT_FALSE(keys.contains(QStringLiteral("\tSkriva ut\t")));
  EXPECT_FALSE(keys.contains(QStringLiteral("\tUtskrift\t")));
  EXPECT_TRUE(HasRightAs(1, QStringLiteral("Skicka kort")));
  EXPECT_FALSE(HasRightAs(1, QStringLiteral("Skriva ut")));
}

TEST(rights, RightsFile) {
  ResetUserState();
  // Written before "Statistik" existed; it grants "SYS" and "Bilagor" to
  // type 1, has a damaged line, a row shorter than type 2's position and a
  // right no longer registered; type 5 is beyond the names.
  WriteRightsLines({QStringLiteral("Handläggare\tPraktikant\t"), QStringLiteral("SYS\t1\t1"),
                    QStringLiteral("Bilagor\t1\t0"), QStringLiteral("Kortlogg\t1"),
                    QStringLiteral("#garbage=;"), QStringLiteral("Gammal rätt\t1\t1"),
                    QStringLiteral("Ersätt\t0\t0\t0\t0\t1")});
  CurrentUser().userType = 1;
  QWidget nothing;
  // Registering also reads the rights file, so the file must be written before this call. The type
  // names then come from its first line instead of the defaults.
  RegisterAndApplyRights(&nothing, OrderMode::Off, false);

  EXPECT_EQ(UserTypeCaption(1), QStringLiteral("Handläggare"));
  EXPECT_EQ(UserTypeCaption(2), QStringLiteral("Praktikant"));
  EXPECT_EQ(UserTypeCaption(5), QString());
  // The file's row "SYS" has a 1 for type 1, but that does not grant it; type 0 has it regardless.
  EXPECT_FALSE(HasRightAs(1, QStringLiteral("SYS")));
  EXPECT_TRUE(HasRightAs(0, QStringLiteral("SYS")));
  // Value n after the key belongs to type n, so "Bilagor", 1, 0 grants type 1 and refuses type 2.
  EXPECT_TRUE(HasRightAs(1, QStringLiteral("Bilagor")));
  EXPECT_TRUE(HasRightAs(1, QStringLiteral("Statistik")));  // its default row was added
  EXPECT_FALSE(HasRightAs(2, QStringLiteral("Statistik")));
  // The row "Kortlogg" ends after type 1. A missing value counts as refused.
  EXPECT_FALSE(HasRightAs(2, QStringLiteral("Kortlogg")));
  EXPECT_TRUE(HasRightAs(1, QStringLiteral("Gammal rätt")));
  EXPECT_FALSE(HasRightAs(1, QStringLiteral("Ersätt")));  // the file's row, not the default
  // The fifth value in the row "Ersätt" is 1, so type 5 holds the right although the names line
  // stops at type 2 and its caption is empty.
  EXPECT_TRUE(HasRightAs(5, QStringLiteral("Ersätt")));
  EXPECT_FALSE(HasRightAs(5, QStringLiteral("Bilagor")));

  // Saved and read again: the names line (with its closing TAB) first, the
  // rows kept as they were, the added default rows behind them.
  ASSERT_TRUE(SaveUserRights());
  const QStringList lines = ReadRightsLines();
  // The names line and the six rows of the file make seven lines. The check guards the indexes
  // below, where the damaged line is number 4, counted from 0.
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("Handläggare\tPraktikant\t"));
  EXPECT_EQ(lines[4], QStringLiteral("#garbage=;"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Statistik\t1")));
  // The reset clears the rights in memory, so what follows can come only from the file written
  // back from the saved lines.
  ResetUserState();
  WriteRightsLines(lines);
  EXPECT_TRUE(LoadUserRights());
  // mid(1) leaves out the names line, which is not part of the rows.
  EXPECT_EQ(*UserRights().rows, lines.mid(1));
  EXPECT_TRUE(HasRightAs(1, QStringLiteral("Statistik")));
}

TEST(rights, ApplyToWindow) {
  ResetUserState();
  TestWindow form;

  // Nothing is enabled before the rights are loaded.
  CurrentUser().userType = 0;
  // Type 0 would hold the rights, so the disabled commands show that unloaded rights, not the
  // type, decide here.
  ApplyRights(&form.window, true);
  for (const char *name : {"btNew", "btEdit", "btCopy", "btPrint", "btSend", "Nyperson1", "ndrakort1"})
    EXPECT_FALSE(form.Enabled(name)) << name;

  // The field cards is the last argument of RegisterAndApplyRights, and notes stands for two
  // pages, tsAnt and tsLog, which agree in the rows below.
  struct Case {
    int type;
    bool cards;
    std::vector<const char *> enabled;
    std::vector<const char *> disabled;
    bool attachments;
    bool notes;
  };
  // The expected values follow the defaults. Type 1 has "Anteckningar" and "Kortlogg" but not
  // "Bilagor", so notes is true and attachments false. With cards set to false it loses btEdit,
  // btCopy and btPrint but keeps btNew, which needs no card.
  const Case cases[] = {
      {1, true, {"btNew", "btEdit", "btCopy", "btPrint", "btReport", "Nyperson1", "ndrakort1", "Nyttkort1",
                 "Statistik1", "Utskrift1", "Instllningar1", "Skrivutallaklarafrutskrift1", "miPrintDoc",
                 "btPrintDoc", "miLayouts"},
       {"btSend", "Systemunderhll1", "Anvndare1", "Bestllinstllningar1"}, false, true},
      {1, false, {"btNew", "Nyperson1", "btReport"}, {"btEdit", "btCopy", "btPrint", "ndrakort1", "Nyttkort1"},
       false, true},
      // The batch print needs "Skriva ut" and the "Dokument" button's
      // templates "Dokument", as "Dokument..." does.
      // The card layouts follow "Utskrift".
      {2, true, {}, {"btNew", "btEdit", "btPrint", "btReport", "Nyperson1", "Statistik1", "Utskrift1",
                     "Skrivutallaklarafrutskrift1", "miPrintDoc", "btPrintDoc", "miLayouts"}, false,
       false},
      {0, true, {"btNew", "btEdit", "btPrint", "btSend", "Systemunderhll1", "Anvndare1", "Bestllinstllningar1"},
       {}, true, true},
  };
  // The same window serves every pass, so applying must switch commands on as well as off: the
  // type 2 pass disables btNew and the type 0 pass after it expects it enabled again.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.cards ? " with cards" : " without cards"));
    ResetUserState();
    CurrentUser().userType = c.type;
    RegisterAndApplyRights(&form.window, OrderMode::Off, c.cards);
    for (const char *name : c.enabled) EXPECT_TRUE(form.Enabled(name)) << name;
    for (const char *name : c.disabled) EXPECT_FALSE(form.Enabled(name)) << name;
    EXPECT_EQ(form.Shown(form.tsAttachments), c.attachments);
    EXPECT_EQ(form.Shown(form.tsAnt), c.notes);
    EXPECT_EQ(form.Shown(form.tsLog), c.notes);
    // One picture is enough, taken in the first pass. The window is hidden again so that the other
    // passes run off screen.
    if (c.type == 1 && c.cards) {
      form.window.show();
      SaveTestShot(&form.window);
      form.window.hide();
    }
  }

  // In order mode the card layouts follow "Beställning".
  ResetUserState();
  CurrentUser().userType = 1;
  RegisterAndApplyRights(&form.window, OrderMode::On, true);
  EXPECT_TRUE(form.Enabled("miLayouts"));
  // In normal mode type 1 had this command disabled; registering in order mode switches it on.
  EXPECT_TRUE(form.Enabled("Bestllinstllningar1"));

  // The card list changes: only the card commands follow.
  ResetUserState();
  CurrentUser().userType = 1;
  RegisterAndApplyRights(&form.window, OrderMode::Off, true);
  // No reset and no new registration here: the rights stay loaded and just the card argument
  // changes, in both directions.
  ApplyRights(&form.window, false);
  EXPECT_FALSE(form.Enabled("btEdit"));
  EXPECT_TRUE(form.Enabled("btNew"));
  ApplyRights(&form.window, true);
  EXPECT_TRUE(form.Enabled("btEdit"));
}
