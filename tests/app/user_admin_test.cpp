// The user page, the user editor, the password dialogs, the client choice
// and the rights dialog on the enciphered "User.enc" and "UserRights.enc" of
// the test's program folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>

#include <QAction>

#include "app/main_window.h"
#include "app/startup.h"
#include "common/users/current_user.h"
#include "app/users/login_dialog.h"
#include "app/users/password_hash.h"
#include "app/users/rights.h"
#include "app/users/rights_dialog.h"
#include "app/users/user_dialogs.h"
#include "app/users/user_list.h"
#include "common/messages/message_boxes.h"
#include "common/ui/gen_edit_string.h"
#include "database/register/data_module.h"
#include "tests/app/startup_fixture.h"
#include "tests/app/user_files.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the user and rights dialogs as a user would and then reads the files back to see what was
// stored. A user line is tab-separated: login, password, name or details, type number and client
// list. Each test writes such lines, queues answers in the recorder and calls the dialog function,
// which runs the queued answer while its dialog is open. Answers for inner dialogs and message
// boxes must be queued before the click that opens them. The logged-in user, the rights and the
// details switch are shared by the whole process, so the fixture resets them around each test.
const QString kAnna = QStringLiteral("anna\tpw-a\tName=Anna Ek;Phone=08-1;\t0\t12, 14");
// No password, a plain name, type 1 and client 7. The tail of a line may be missing: the next one
// ends after its type.
const QString kBo = QStringLiteral("bo\t\tBo Lind\t1\t7");
const QString kCia = QStringLiteral("cia\t\tCia Berg\t2");
const QString kDan = QStringLiteral("dan\t\tDan Ås\tx");  // no number type

class UserCase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test may have left, before this test's own login is set.
    ResetUserState();
    CurrentUser().login = QStringLiteral("anna");
    CurrentUser().userType = 0;
    // With details on, telephone and e-mail are kept in the name field as "Name=...;Phone=...;".
    UserDetailsSwitch() = true;
  }
  void TearDown() override {
    ResetUserState();
    UserDetailsSwitch() = false;
  }

  // Counts from 0 and gives an empty string past the end: field(kBo, 3) is "1", field(kCia, 4) is
  // empty.
  static QString field(const QString &line, int index) { return line.section(QLatin1Char('\t'), index, index); }
  // Takes the first line whose login matches, upper or lower case alike. An empty result means
  // that there is no such user.
  static QString lineOf(const QStringList &lines, const QString &login) {
    for (const QString &line : lines)
      if (field(line, 0).compare(login, Qt::CaseInsensitive) == 0) return line;
    return QString();
  }
  static QStringList rowTexts(const TdlgLogIn &page) {
    QStringList texts;
    for (int i = 0; i < page.lvUserList->topLevelItemCount(); ++i)
      texts.append(page.lvUserList->topLevelItem(i)->text(0));
    return texts;
  }
  // Matches the login exactly, unlike lineOf, and gives null when no row has it.
  static QTreeWidgetItem *row(TdlgLogIn &page, const QString &login) {
    for (int i = 0; i < page.lvUserList->topLevelItemCount(); ++i)
      if (page.lvUserList->topLevelItem(i)->text(0) == login) return page.lvUserList->topLevelItem(i);
    return nullptr;
  }
  // A missing row fails the test but returns only from this helper; the caller goes on with the
  // old selection.
  static void select(TdlgLogIn &page, const QString &login) {
    QTreeWidgetItem *item = row(page, login);
    ASSERT_TRUE(item) << login.toStdString();
    page.lvUserList->setCurrentItem(item);
  }

  UiRecorder ui_;
};

using useradmin = UserCase;
using userdialogs = UserCase;
using rightsdialog = UserCase;

TEST_F(useradmin, pageRowsAndButtons) {
  // The names start at type 1, so "Normal" is 1 and "Låg" is 2. Type 0 has the fixed name
  // "Systemansvarig".
  UserRights().namesLine = QStringLiteral("Normal\tLåg");
  // Written out of order on purpose: the page is expected to list them by login.
  WriteUserLines({kCia, kBo, kAnna, kDan});
  const QStringList before = ReadUserLines();
  ui_.answerDialog([](QDialog *dialog) {
    auto &page = static_cast<TdlgLogIn &>(*dialog);
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Användare"));
    EXPECT_EQ(page.btOK2->text(), QStringLiteral("OK"));
    EXPECT_EQ(page.btCancel2->text(), QStringLiteral("Avsluta"));
    EXPECT_EQ(rowTexts(page), (QStringList{"anna", "bo", "cia", "dan"}));
    EXPECT_EQ(row(page, QStringLiteral("anna"))->text(1), QStringLiteral("Anna Ek"));
    EXPECT_EQ(row(page, QStringLiteral("anna"))->text(2), QStringLiteral("Systemansvarig"));
    EXPECT_EQ(row(page, QStringLiteral("cia"))->text(2), QStringLiteral("Låg"));
    // The type "x" is not a number, so the user is still listed but without a type name.
    EXPECT_TRUE(row(page, QStringLiteral("dan"))->text(2).isEmpty());
    // No text on the page shows a password or its hash.
    for (const QWidget *widget : page.findChildren<QWidget *>()) {
      EXPECT_FALSE(widget->toolTip().contains(QStringLiteral("pbkdf2")));
    }
    for (int i = 0; i < page.lvUserList->topLevelItemCount(); ++i)
      for (int column = 0; column < page.lvUserList->columnCount(); ++column) {
        const QString text = page.lvUserList->topLevelItem(i)->text(column);
        EXPECT_FALSE(text.contains(QStringLiteral("pbkdf2")) || text.contains(QStringLiteral("pw-a")));
      }
    // The own row cannot go while others exist.
    select(page, QStringLiteral("anna"));
    // "anna" is the logged-in user from SetUp.
    EXPECT_FALSE(page.btDelete->isEnabled());
    EXPECT_TRUE(page.btEdit->isEnabled());
    select(page, QStringLiteral("bo"));
    EXPECT_TRUE(page.btDelete->isEnabled());
    page.show();
    SaveTestShot(&page);
    page.btCancel2->click();
    return page.result();
  });
  EXPECT_FALSE(ManageUsersDialog());
  // Compared with the lines as read back before the dialog, so the form in which they are stored
  // does not matter.
  EXPECT_EQ(ReadUserLines(), before);
}

TEST_F(useradmin, removingTheLastUserGivesWindowsLogin) {
  WriteUserLines({kAnna});
  ui_.answerDialog([this](QDialog *dialog) {
    auto &page = static_cast<TdlgLogIn &>(*dialog);
    select(page, QStringLiteral("anna"));
    EXPECT_TRUE(page.btDelete->isEnabled());  // the only row
    // The question comes up inside the click below, so its answer is queued here.
    ui_.answerBox(IDYES);
    page.btDelete->click();
    EXPECT_EQ(page.lvUserList->topLevelItemCount(), 0);
    page.btOK2->click();
    return page.result();
  });
  EXPECT_TRUE(ManageUsersDialog());
  // An emptied list is not saved as an empty file: the single line "WinUser" takes its place.
  EXPECT_EQ(ReadUserLines(), QStringList{"WinUser"});
  EXPECT_EQ(ui_.boxes().at(0).text, QStringLiteral("Är du säker på att du vill ta bort denna användare?"));
}

TEST_F(useradmin, addChangeRenameKeepClients) {
  WriteUserLines({kAnna, kBo, kCia});
  ui_.answerDialog([this](QDialog *dialog) {
    auto &page = static_cast<TdlgLogIn &>(*dialog);
    // A login that exists again: its line is replaced on save.
    ui_.answerDialog([](QDialog *editor) {
      auto &form = static_cast<TdlgLoginEdit &>(*editor);
      EXPECT_EQ(form.windowTitle(), QStringLiteral("Ny användare"));
      // Differs from the stored "cia" only in case, so it counts as the same login and must not
      // give a second line.
      form.eSign->setText(QStringLiteral("CIA"));
      form.eName->setText(QStringLiteral("Cia Berg-Ny"));
      form.ePhone->setText(QStringLiteral("08-3"));
      // Index and type number are the same here: index 1 is stored as type 1, in place of the old
      // 2.
      form.cbRights->setCurrentIndex(1);
      form.btOK->click();
      return form.result();
    });
    page.btNew->click();
    // "anna" renamed "annab": her client list comes along.
    select(page, QStringLiteral("anna"));
    ui_.answerDialog([](QDialog *editor) {
      auto &form = static_cast<TdlgLoginEdit &>(*editor);
      EXPECT_EQ(form.eName->text(), QStringLiteral("Anna Ek"));
      EXPECT_EQ(form.ePhone->text(), QStringLiteral("08-1"));
      // The field holds a mask instead of the password. It is left alone here, which means "keep
      // the stored one", and the login check at the end relies on that.
      EXPECT_EQ(form.ePass->text(), kPasswordMask);
      form.eSign->setText(QStringLiteral("annab"));
      form.btOK->click();
      return form.result();
    });
    page.btEdit->click();
    page.btOK2->click();
    return page.result();
  });
  EXPECT_TRUE(ManageUsersDialog());
  const QStringList lines = ReadUserLines();
  EXPECT_TRUE(lineOf(lines, QStringLiteral("anna")).isEmpty());
  const QString annab = lineOf(lines, QStringLiteral("annab"));
  EXPECT_EQ(field(annab, 4), QStringLiteral("12, 14"));
  EXPECT_EQ(field(annab, 2), QStringLiteral("Name=Anna Ek;Phone=08-1;"));
  // A user nobody edited keeps the client list through the save.
  EXPECT_EQ(field(lineOf(lines, QStringLiteral("bo")), 4), QStringLiteral("7"));
  // One "cia" line, the new one.
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^cia\\t"), QRegularExpression::CaseInsensitiveOption)).size(), 1);
  const QString cia = lineOf(lines, QStringLiteral("cia"));
  // The empty e-mail leaves no "Mail=" part behind.
  EXPECT_EQ(field(cia, 2), QStringLiteral("Name=Cia Berg-Ny;Phone=08-3;"));
  EXPECT_EQ(field(cia, 3), QStringLiteral("1"));
  // The old password still opens the renamed login; the old login is gone.
  UserList users;
  // A fresh list loaded from the file, so the logins are checked against what was saved and not
  // what the page held.
  ASSERT_EQ(users.LoadUserFile(), kUserFileLoaded);
  EXPECT_EQ(users.VerifyUser(QStringLiteral("annab"), QStringLiteral("pw-a"), nullptr), kUserOk);
  EXPECT_EQ(users.VerifyUser(QStringLiteral("anna"), QStringLiteral("pw-a"), nullptr), kUserNotFound);
}

TEST_F(userdialogs, editorForms) {
  // The first user is Systemansvarig and cannot be another type.
  ui_.answerDialog([](QDialog *editor) {
    auto &form = static_cast<TdlgLoginEdit &>(*editor);
    EXPECT_EQ(form.cbRights->currentIndex(), 0);
    EXPECT_FALSE(form.cbRights->isEnabled());
    EXPECT_FALSE(form.ePhone->isHidden());
    form.show();
    SaveTestShot(&form, QStringLiteral("-new"));
    // An empty login keeps the dialog open.
    form.btOK->click();
    // A result of 0 means that the dialog has not been closed; only the message box has been
    // shown.
    EXPECT_EQ(form.result(), 0);
    form.eSign->setText(QStringLiteral("eva"));
    form.eName->setText(QStringLiteral("Eva Ny"));
    form.btOK->click();
    return form.result();
  });
  // Answers the box that the click with the empty login brings up. It is queued in time because
  // the form's answer above runs only inside NewUserDialog.
  ui_.answerBox(IDOK);
  const QString first = NewUserDialog(true, true, QString(), QString());
  // Login, empty password, name and type 0. The name stays plain although details are on, since
  // neither telephone nor e-mail was filled in.
  EXPECT_EQ(first, QStringLiteral("eva\t\tEva Ny\t0"));
  EXPECT_EQ(ui_.boxes().at(0).text, QStringLiteral("Du måste ange en användare."));

  // The "Name=...;" form needs both details on and at least one of telephone and e-mail. Otherwise
  // the bare name is stored, as in the last row, where both are given but details are off.
  struct Case {
    const char *phone;
    const char *mail;
    bool details;
    const char *info;
  };
  const Case cases[] = {
      {"", "", true, "Eva"},
      {"08-9", "", true, "Name=Eva;Phone=08-9;"},
      {"", "e@x.se", true, "Name=Eva;Mail=e@x.se;"},
      {"08-9", "e@x.se", false, "Eva"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(BuildUserInfo(QStringLiteral("Eva"), QString::fromUtf8(c.phone), QString::fromUtf8(c.mail), c.details),
              QString::fromUtf8(c.info));

  // The edit form: the stored password never shows; a new one replaces it.
  ui_.answerDialog([this](QDialog *editor) {
    auto &form = static_cast<TdlgLoginEdit &>(*editor);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ändra användare"));
    EXPECT_EQ(form.ePass->text(), kPasswordMask);
    EXPECT_TRUE(form.eSign->isReadOnly());
    EXPECT_EQ(form.cbRights->currentIndex(), 2);
    form.show();
    SaveTestShot(&form, QStringLiteral("-edit"));
    // Queued from within the editor's answer, because SpeedButton1 opens the password dialog on
    // top of the editor.
    ui_.answerDialog([](QDialog *password) {
      auto &dialog = static_cast<TdlgChangePassword &>(*password);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nytt lösenord"));
      // The old password is not asked for when it is set from the editor.
      EXPECT_TRUE(dialog.edOldPassword->isHidden());
      dialog.edNewPassword->setText(QStringLiteral("nytt"));
      dialog.edNewPassword2->setText(QStringLiteral("nytt"));
      dialog.btOK->click();
      return dialog.result();
    });
    form.SpeedButton1->click();
    form.btOK->click();
    return form.result();
  });
  const QString edited = EditUserDialog(QStringLiteral("bo"), QStringLiteral("pbkdf2-sha256$1$x$y"),
                                        QStringLiteral("Bo Lind"), QString(), QString(), QString(), true, 2);
  // The new password stands in the returned line as it was typed, in place of the stored value.
  EXPECT_EQ(edited, QStringLiteral("bo\tnytt\tBo Lind\t2"));
}

// "Ny användare" with every row shown (telephone and e-mail, the rights'
// "...", the client row): Swedish captions, and each label wide enough for
// its whole text.
TEST_F(userdialogs, newUserFormShowsWholeSwedishLabels) {
  // The rows are optional, and here they hold an empty list, which is not the same as holding no
  // value.
  UserRights().rows = QStringList();
  UserRights().namesLine = QStringLiteral("Normal\tLåg");
  ui_.answerDialog([](QDialog *editor) {
    auto &form = static_cast<TdlgLoginEdit &>(*editor);
    form.show();
    // Lets waiting layout events run, so that the widths below are the final ones.
    QApplication::processEvents();
    QStringList labels;
    for (QLabel *label : form.findChildren<QLabel *>()) {
      // Hidden labels would otherwise turn up in the list of captions and have widths that were
      // never laid out.
      if (!label->isVisible()) continue;
      labels << label->text();
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // Sorted so that the comparison does not depend on the order in which the labels were created.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Användare (signatur)", "Behörighet", "E-post", "Klient", "Lösenord", "Namn",
                                   "Telefon"}));
    SaveTestShot(&form, QStringLiteral("-labels"));
    // Only the look of the form is tested, so it is turned down and the returned line is not used.
    return int(QDialog::Rejected);
  });
  NewUserDialog(false, true, QStringLiteral("1001\tKund ett"), QString());
}

TEST_F(userdialogs, passwords) {
  WriteUserLines({kAnna});
  const QStringList before = ReadUserLines();
  // A wrong old password: told, false, nothing written.
  ui_.answerDialog([](QDialog *dialog) {
    auto &form = static_cast<TdlgChangePassword &>(*dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Byt lösenord"));
    EXPECT_EQ(form.laOldPassword->text(), QStringLiteral("Gamalt lösenord:"));
    form.show();
    SaveTestShot(&form, QStringLiteral("-change"));
    // The stored password is "pw-a". Both new entries agree, so the old password is the only thing
    // that can be refused.
    form.edOldPassword->setText(QStringLiteral("fel"));
    form.edNewPassword->setText(QStringLiteral("n1"));
    form.edNewPassword2->setText(QStringLiteral("n1"));
    form.btOK->click();
    return form.result();
  });
  ui_.answerBox(IDOK);
  QString password;
  // Whose password it is comes from CurrentUser(), set to "anna" in SetUp.
  EXPECT_FALSE(ChangeOwnPasswordDialog(password));
  EXPECT_EQ(ui_.boxes().back().text, QStringLiteral("Det gamla lösenordet som du angav var inte korrekt"));
  EXPECT_EQ(ReadUserLines(), before);

  // Different entries keep the dialog open; the right old one gives the new.
  ui_.answerDialog([](QDialog *dialog) {
    auto &form = static_cast<TdlgChangePassword &>(*dialog);
    form.edOldPassword->setText(QStringLiteral("pw-a"));
    form.edNewPassword->setText(QStringLiteral("n1"));
    form.edNewPassword2->setText(QStringLiteral("n2"));
    form.btOK->click();
    // Still open after the message, so the second entry can be corrected and OK pressed again in
    // the same dialog.
    EXPECT_EQ(form.result(), 0);
    form.edNewPassword2->setText(QStringLiteral("n1"));
    form.btOK->click();
    return form.result();
  });
  ui_.answerBox(IDOK);
  EXPECT_TRUE(ChangeOwnPasswordDialog(password));
  EXPECT_EQ(password, QStringLiteral("n1"));
  EXPECT_EQ(ui_.boxes().back().text, QStringLiteral("\"Nytt lösenord\" och \"Bekräfta nytt lösenord\" är olika."));

  // "Skapa": eight digits, shown plainly.
  ui_.answerDialog([](QDialog *dialog) {
    auto &form = static_cast<TdlgChangePassword &>(*dialog);
    EXPECT_FALSE(form.btCreate->isHidden());
    // The generated password can be read on the screen, so there is nothing to confirm by typing
    // it twice.
    EXPECT_TRUE(form.edNewPassword2->isHidden());
    form.show();
    SaveTestShot(&form, QStringLiteral("-new"));
    form.btCreate->click();
    form.btOK->click();
    return form.result();
  });
  EXPECT_TRUE(NewPasswordDialog(password, true));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(password).hasMatch()) << password.toStdString();
  QSet<QString> seen;
  for (int i = 0; i < 20; ++i) seen.insert(GeneratePasswordDigits());
  // The digits are random, so a few repeats are allowed: at least 16 of the 20 must differ.
  EXPECT_GT(seen.size(), 15);
}

TEST_F(userdialogs, clientChooser) {
  // Twelve clients numbered 7, 14 and so on up to 84, with the names taken in turn from i % 4. The
  // first is "7 Berg", the second "14 Cederlund" and the fourth "28 Åby".
  QStringList clients;
  for (int i = 1; i <= 12; ++i)
    clients.append(QStringLiteral("%1\t%2").arg(i * 7).arg(QStringList{"Åby", "Berg", "Cederlund", "Dal"}.at(i % 4)));
  ui_.answerDialog([](QDialog *dialog) {
    auto &form = static_cast<TdlgGenSelectClients &>(*dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Välj kunder"));
    EXPECT_FALSE(form.btAll->isEnabled());
    // The tick comes from the selection passed in, client 14.
    EXPECT_EQ(form.laStatus->text(), QStringLiteral("1 / 12 markerade"));
    // One tick at a time.
    form.CheckListBox1->item(5)->setCheckState(Qt::Checked);
    // The new tick takes the old one away, so the count stays at 1 instead of rising to 2.
    EXPECT_EQ(form.laStatus->text(), QStringLiteral("1 / 12 markerade"));
    // A letter sorts by name, a digit by number.
    form.letterButtons.at(1)->click();  // "B"
    // "Berg" comes ahead of "Åby", since Å stands after Z in Swedish order.
    EXPECT_TRUE(form.CheckListBox1->item(0)->text().endsWith(QStringLiteral("Berg")));
    form.digitButtons.at(1)->click();  // "1"
    // Letters and digits exclude each other, as only one sort order can hold.
    EXPECT_FALSE(form.letterButtons.at(1)->isChecked());
    EXPECT_TRUE(form.CheckListBox1->item(0)->text().startsWith(QStringLiteral("7 - ")));
    // The list starts at 7, but the current row moves to the first number that begins with the
    // digit pressed, which is 14.
    EXPECT_TRUE(form.CheckListBox1->currentItem()->text().startsWith(QStringLiteral("14 - ")));
    form.show();
    SaveTestShot(&form);
    form.btOK->click();
    return form.result();
  });
  // Goes in as the client ticked at the start and comes back as the one ticked on OK.
  QString selection = QStringLiteral("14");
  EXPECT_TRUE(SelectClientsDialog(selection, clients.join(QStringLiteral("\r\n")), QStringLiteral("single=1\t")));
  EXPECT_EQ(selection.split(QLatin1Char('\t')).size(), 1);
  EXPECT_NE(selection, QStringLiteral("14"));
}

TEST_F(rightsdialog, typesAndTheirRights) {
  // Types 1, 2 and 3 each have a user; only the fourth, "Oanvänd", has none.
  WriteUserLines({kAnna, kBo, kCia, QStringLiteral("dora\t\tDora\t3")});
  QWidget root;
  ResetUserRights();
  RegisterAndApplyRights(&root, OrderMode::Off, false);
  UserRights().namesLine = QStringLiteral("Normal\tLåg\tExtra\tOanvänd\t");
  ASSERT_TRUE(SaveUserRights());

  // A used type cannot go; nothing changes.
  ui_.answerDialog([this](QDialog *dialog) {
    auto &form = static_cast<TdlgRights &>(*dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Behörighet"));
    // Types count from 1 and rows from 0, so type 2 opens on row 1, "Låg", which "cia" uses.
    EXPECT_EQ(form.lbBehor->currentRow(), 1);
    ui_.answerBox(IDOK);
    form.btDelete->click();
    // Four names, although the line ends in a tab: the empty piece after it is not a type.
    EXPECT_EQ(form.lbBehor->count(), 4);
    // The headings are rows without a check box.
    bool heading = false;
    for (int i = 0; i < form.lvU1->topLevelItemCount(); ++i)
      if (form.lvU1->topLevelItem(i)->text(0) == QLatin1String("-Knappar")) {
        heading = true;
        EXPECT_FALSE(form.lvU1->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable);
      }
    EXPECT_TRUE(heading);
    form.show();
    SaveTestShot(&form);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ExecuteRightsDialog(2));
  EXPECT_EQ(ui_.boxes().at(0).text, QStringLiteral("Behörigheten används av minst en användare och kan inte tas bort."));

  // A new type starts without rights; its checks count only on OK.
  const auto checked = [](TdlgRights &form) {
    int count = 0;
    for (int i = 0; i < form.lvU1->topLevelItemCount(); ++i)
      count += form.lvU1->topLevelItem(i)->checkState(0) == Qt::Checked;
    return count;
  };
  // Empties the recorder, so that the next round does not start with the boxes of the last one.
  ui_.clear();
  ui_.answerDialog([&](QDialog *dialog) {
    auto &form = static_cast<TdlgRights &>(*dialog);
    // The name is asked for in a dialog of its own, which btNew opens; its line edit is looked up
    // by type.
    ui_.answerDialog([](QDialog *input) {
      input->findChild<QLineEdit *>()->setText(QStringLiteral("Kassa"));
      return int(QDialog::Accepted);
    });
    form.btNew->click();
    EXPECT_EQ(form.lbBehor->currentItem()->text(), QStringLiteral("Kassa"));
    EXPECT_EQ(checked(form), 0);
    form.lvU1->topLevelItem(1)->setCheckState(0, Qt::Checked);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ExecuteRightsDialog(1));
  // The first line holds the type names. Neither the new name nor its tick may reach the file
  // after a cancel.
  EXPECT_FALSE(ReadRightsLines().value(0).contains(QStringLiteral("Kassa")));

  // Removing the unused type 2 of four: type 3's users become type 2 and
  // keep their rights.
  const QString key = UserRights().registeredKeys.split(QLatin1Char('\t')).value(1);
  ResetUserRights();
  RegisterAndApplyRights(&root, OrderMode::Off, false);
  UserRights().namesLine = QStringLiteral("Normal\tTom\tExtra\t");
  // After the key, a row has one flag for each type from 1 up: "0 0 1" gives the right to type 3
  // alone. Once type 2 is gone, the same 1 must stand in second place.
  for (QString &rightRow : *UserRights().rows)
    if (rightRow.section(QLatin1Char('\t'), 0, 0) == key) rightRow = key + QStringLiteral("\t0\t0\t1");
  ASSERT_TRUE(SaveUserRights());
  // No user has type 2 now, so it can be removed. The client "5" shows whether the rest of the
  // line survives the renumbering.
  WriteUserLines({kAnna, kBo, QStringLiteral("dora\t\tDora\t3\t5")});
  ui_.clear();
  ui_.answerDialog([this](QDialog *dialog) {
    auto &form = static_cast<TdlgRights &>(*dialog);
    form.lbBehor->setCurrentRow(1);
    ui_.answerBox(IDYES);
    form.btDelete->click();
    EXPECT_EQ(form.lbBehor->count(), 2);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ExecuteRightsDialog(1));
  // Types above the removed one move down a step, 3 to 2; "bo" with type 1 is below it and stays.
  EXPECT_EQ(field(lineOf(ReadUserLines(), QStringLiteral("dora")), 3), QStringLiteral("2"));
  EXPECT_EQ(field(lineOf(ReadUserLines(), QStringLiteral("dora")), 4), QStringLiteral("5"));
  EXPECT_EQ(field(lineOf(ReadUserLines(), QStringLiteral("bo")), 3), QStringLiteral("1"));
  CurrentUser().userType = 2;
  // Drops the rights held in memory, so that the checks below do not rest on what the dialog left
  // there.
  ResetUserRights();
  EXPECT_TRUE(HasRight(key));
  CurrentUser().userType = 1;
  // The counter-check: the right followed type 3 to its new number and did not slip to type 1.
  EXPECT_FALSE(HasRight(key));
}

// "Behörigheter..." on the running program (only type 0 has "SYS", and
// type 0 has every right): a cancelled dialog leaves the commands as they
// are; after OK the rights are read again from the saved file and applied
// to the main window's commands.
TEST_F(rightsdialog, mainWindowFollowsTheNewRows) {
  PrepareStartFolder();
  const QString editRight = QStringLiteral("Lägga till/ändra kort");
  AnswerLogin(ui_, QStringLiteral("anna"));
  ProgramStart start = StartProgram(StartOptions());
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;
  QAction *newPerson = form.Command(QStringLiteral("btNew"));
  QAction *rights = form.Command(QStringLiteral("Behrighet1"));
  ASSERT_TRUE(newPerson && rights);
  EXPECT_TRUE(newPerson->isEnabled());
  // Works as a marker. Applying the rights for type 0 would enable the command again, so it stays
  // disabled after a cancel and is enabled after OK.
  newPerson->setEnabled(false);  // a state the rights did not give

  ui_.answerDialog(QDialog::Rejected);
  rights->trigger();
  EXPECT_FALSE(newPerson->isEnabled());

  // Type 1 loses "Lägga till/ändra kort".
  ui_.answerDialog([&editRight](QDialog *dialog) {
    auto &form = static_cast<TdlgRights &>(*dialog);
    EXPECT_EQ(form.lbBehor->currentRow(), 0);
    bool found = false;
    for (int i = 0; i < form.lvU1->topLevelItemCount(); ++i) {
      QTreeWidgetItem *item = form.lvU1->topLevelItem(i);
      if (item->text(0) != editRight) continue;
      found = true;
      // The right has to be ticked at first, or unticking it would change nothing.
      EXPECT_EQ(item->checkState(0), Qt::Checked);
      item->setCheckState(0, Qt::Unchecked);
    }
    EXPECT_TRUE(found);
    form.btOK->click();
    return form.result();
  });
  rights->trigger();
  EXPECT_TRUE(newPerson->isEnabled());  // applied again for type 0
  ASSERT_TRUE(UserRights().rows.has_value());
  // The logged-in type 0 has every right and cannot show the loss, so type 1 is tried for one
  // question and then put back.
  CurrentUser().userType = 1;
  EXPECT_FALSE(HasRight(editRight, false));  // the rows in use are the new ones
  CurrentUser().userType = 0;
  // The window is closed while the database is still open, and only then is the database closed.
  form.close();
  CloseDatabase();
}

}  // namespace
