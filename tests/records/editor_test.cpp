// The card editor's own rules: the personal number while typed, the OK
// checks with their messages, the status list, locked inputs and view mode;
// and, on a fresh installation's register, the permit card on its card page,
// the status rules with the permit counter, the permit-number questions,
// the typing help, removed cards, the e-mail caption and the pictures.
#include "tests/records/card_print_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QDesktopServices>
#include <QTabWidget>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "database/card_data/card_numbers.h"
#include "layout_engine/view/rotate_label.h"
#include "records/editor/card_flows.h"
#include "records/editor/edit_kort.h"
#include "records/editor/editor_rules.h"
#include "tests/records/editor_answers.h"

namespace {

// Takes the URLs the desktop would open for a scheme while it lives.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by the slot's name, so "open" must stay a slot with that name in a class
  // that moc has processed.
  explicit UrlCatcher(const QString &scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "open");
  }
  // Gives the scheme back, so that links opened by later tests do not depend on this object.
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
  QStringList opened;

 public slots:
  // Keeps the percent-encoded form, which is plain ASCII, so a test sees the exact text a mail
  // program would be given.
  void open(const QUrl &url) { opened << QString::fromLatin1(url.toEncoded()); }

 private:
  QString scheme_;
};

// The texts the labels of a card panel show.
QStringList PanelTexts(const QWidget *panel) {
  QStringList texts;
  // Looks at the panel's direct children and skips those that are not rotated labels; labels
  // nested deeper are not found.
  for (QObject *child : panel->children())
    if (auto *label = dynamic_cast<TzrRotateLabel *>(child)) texts.append(label->Caption());
  return texts;
}

}  // namespace

// The tests come in two kinds. Some work on the member dialog, which has default options and pages
// and needs no register. The others call install() first, queue an answer in ui_ and start a flow,
// which shows an editor of its own; they then compare the table with what the answer did.
class editor : public CardPrintTest {
 protected:
  editor() : dialog(EditorOptions(), EditorPages()) {}
  void SetUp() override {
    CardPrintTest::SetUp();
    // These settings and remembered dates are shared by all editors and outlive a test, so a value
    // left by one test would change the defaults the next one expects.
    NewCardSettingsState() = NewCardSettings();
    RememberedValidFrom().clear();
    RememberedValidUntil().clear();
  }
  void TearDown() override {
    NewCardSettingsState() = NewCardSettings();
    CardPrintTest::TearDown();
  }
  QVariant value(const QString &sql, const QVariantList &values = {}) { return db().selectValue(sql, values); }
  void reopen() {
    cards().Close();
    cards().Open();
  }
  // The user picks a status in the list.
  static void ChooseStatus(TdlgEditKort &e, int item) {
    e.cbStatus->setCurrentIndex(item);
    // Setting the index from code is not a user's choice for Qt, which sends no activated signal
    // for it, so the editor's handler is called by hand.
    e.cbStatusChange(true);
  }

  // Declared before the dialog because members are built in that order: the editor must already
  // find the test's date when it is constructed.
  ScopedClock clock_{CardFixtureToday()};
  TdlgEditKort dialog;
};

TEST_F(editor, PersonnrTyping) {
  struct Case {
    const char *typed;
    const char *text;
    TypedSex sex;
    bool exitMessage;
  };
  // A hyphen and a sex come only with a complete number whose check digit is right. For 200101123
  // the doubled and single digits add up to 16, so the check digit is 4: 2001011234 is accepted
  // and 2001011235 is left as typed. A century in front is not part of that sum. Unfinished
  // entries of 4, 6 or 8 digits give no message on leaving the field, but ten characters with a
  // letter among them do.
  const Case cases[] = {
      {"8112189876", "811218-9876", TypedSex::Man, false},
      {"2001011234", "200101-1234", TypedSex::Man, false},  // born 2020: no century taken off
      {"2001011235", "2001011235", TypedSex::None, true},
      {"195601011231", "19560101-1231", TypedSex::Man, false},
      {"19560101-1231", "19560101-1231", TypedSex::Man, false},
      {"1956", "1956", TypedSex::None, false},
      {"560101", "560101", TypedSex::None, false},
      {"19560101", "19560101", TypedSex::None, false},
      {"81121898x6", "81121898x6", TypedSex::None, true},
  };
  for (const Case &c : cases) {
    const PersonnrTyping typed = TypePersonnr(QString::fromLatin1(c.typed));
    EXPECT_EQ(typed.text, QString::fromLatin1(c.text)) << c.typed;
    EXPECT_EQ(typed.sex, c.sex) << c.typed;
    EXPECT_EQ(!PersonnrExitMessage(QString::fromLatin1(c.typed)).isEmpty(), c.exitMessage) << c.typed;
  }
}

TEST_F(editor, StatusItemsAndDates) {
  // The way from code to list item loses information: -3 and 0 both show as the application. Going
  // back from the item therefore cannot restore the code, and a position outside the list, such as
  // 9, gives 0.
  EXPECT_EQ(StatusItemOfCode(2), kStatusItemReady);
  EXPECT_EQ(StatusItemOfCode(-3), kStatusItemApplication);
  EXPECT_EQ(StatusItemOfCode(0), kStatusItemApplication);
  EXPECT_EQ(StatusCodeOfItem(kStatusItemRejected), 6);
  EXPECT_EQ(StatusCodeOfItem(9), 0);
  EXPECT_EQ(SavedDateText(QStringLiteral("19-06-05")), QStringLiteral("2019-06-05"));
  EXPECT_EQ(SavedDateText(QStringLiteral("2019-06-05")), QStringLiteral("2019-06-05"));
  EXPECT_EQ(SavedDateText(QString()), QString());
  EXPECT_EQ(DateFieldMessage(QStringLiteral("2019-13-01"), QStringLiteral("Giltigt tom")),
            QStringLiteral("\"2019-13-01\" är inte ett korrekt datum för fältet Giltigt tom"));
}


TEST_F(editor, OkChecksInOrder) {
  UiRecorder ui;
  // The record set may be null here, since the checks stop each OK before anything is saved.
  dialog.SetMode(kEditNewPerson, nullptr);
  ui.answerBox(IDOK);
  dialog.btOKClick();
  // Each OK stops at the first check that fails and shows one box. Its answer is queued before the
  // click, and the input corrected after it lets the next OK reach the following check.
  ui.answerBox(IDOK);
  dialog.spKvinna->click();
  dialog.btOKClick();
  dialog.btDriver->click();
  dialog.eGiltigttom->setText(QStringLiteral("2019-13-01"));
  ui.answerBox(IDOK);
  dialog.btOKClick();
  // Stops the test here if a box is missing, because the lines below index into the list.
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Kön måste anges."));
  EXPECT_EQ(ui.boxes()[1].text, QStringLiteral("Förare eller passagerare måste anges."));
  EXPECT_EQ(ui.boxes()[2].text, QStringLiteral("\"2019-13-01\" är inte ett korrekt datum för fältet Giltigt tom"));
  // A new QDialog has result 0, so this shows that none of the three OKs closed the editor.
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(editor, TypingPersonnrKeyByKey) {
  UiRecorder ui;
  dialog.show();
  dialog.ePersonnr->setFocus();
  // Typed key by key, the number passes through 1956010112, which is ten digits long but would
  // need the check digit 8. It must not be taken for a finished number, or the hyphen would end up
  // in the wrong place.
  QTest::keyClicks(dialog.ePersonnr, QStringLiteral("195601011231"));
  EXPECT_EQ(dialog.ePersonnr->text(), QStringLiteral("19560101-1231"));
  EXPECT_TRUE(dialog.spMan->isChecked());
  EXPECT_TRUE(ui.boxes().empty());
  dialog.ePersonnr->clear();
  QTest::keyClicks(dialog.ePersonnr, QStringLiteral("2001011235"));
  EXPECT_TRUE(ui.boxes().empty());
  ui.answerBox(IDOK);
  // The wrong check digit is reported on leaving the field and not while typing. The handler is
  // called directly, so the test does not depend on how focus moves.
  dialog.ePersonnrExit();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktig kontrollsiffra"));
}

TEST_F(editor, LockedCardRevertsSexAndViewDisablesAll) {
  UiRecorder ui;
  // The sex has to be set before the lock, because afterwards a change is refused with a message
  // and taken back.
  dialog.spMan->setChecked(true);
  dialog.LockPermitInputs(true);
  ui.answerBox(IDOK);
  dialog.spKvinna->click();
  EXPECT_TRUE(dialog.spMan->isChecked());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Det går inte att ändra uppgifter som påverkar tillståndsnummret."));
  dialog.eEnamn->setText(QStringLiteral("Ny"));  // names stay changeable
  EXPECT_EQ(dialog.eEnamn->text(), QStringLiteral("Ny"));

  dialog.setWindowTitle(QStringLiteral("Visa kort"));
  dialog.MakeReadOnly();
  const QList<QWidget *> inputs{dialog.eEnamn,  dialog.ePersonnr, dialog.cbStatus, dialog.spMan,
                                dialog.btDriver, dialog.btGiltTom, dialog.mPerson,  dialog.mKort,
                                dialog.btOK,     dialog.eExtra1};
  for (QWidget *w : inputs)
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // Cancel must stay enabled, as it is the button left for closing the editor.
  EXPECT_TRUE(dialog.btCancel->isEnabled());
  SaveTestShot(&dialog);
}

// The sex and passage buttons change by a click, by Space, by the
// accessibility interface's "Toggle" (which emits no click) or by code: the
// editor follows their state each time.
TEST_F(editor, SexAndPassageFollowTheButtonsHoweverTheyChange) {
  const auto toggle = [](QToolButton *button) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    // Inside a lambda an ASSERT leaves just the lambda: the test goes on, but the null pointer
    // below is not used.
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  dialog.SetMode(kEditNewPerson, nullptr);
  // With an empty passage ruled out, a pressed button can be released only by pressing the other
  // one.
  dialog.SetPassageMayBeEmpty(false);
  dialog.ePersonnr->setText(QStringLiteral("8112189876"));  // a man's number
  toggle(dialog.btDriver);
  EXPECT_TRUE(dialog.lTillstnr->text().endsWith(QStringLiteral("-F"))) << dialog.lTillstnr->text().toStdString();
  toggle(dialog.btPassenger);
  EXPECT_FALSE(dialog.btDriver->isChecked());
  EXPECT_TRUE(dialog.lTillstnr->text().endsWith(QStringLiteral("-P"))) << dialog.lTillstnr->text().toStdString();
  toggle(dialog.btPassenger);  // the last pressed one stays pressed
  EXPECT_TRUE(dialog.btPassenger->isChecked());
  dialog.btDriver->setChecked(true);
  EXPECT_FALSE(dialog.btPassenger->isChecked());
  EXPECT_TRUE(dialog.lTillstnr->text().endsWith(QStringLiteral("-F"))) << dialog.lTillstnr->text().toStdString();
  const QString man = dialog.lTillstnr->text();
  // The sex button wins over the personal number: the text now has K, although the number typed
  // above is a man's.
  toggle(dialog.spKvinna);
  EXPECT_NE(dialog.lTillstnr->text(), man);
  EXPECT_TRUE(dialog.lTillstnr->text().contains(QStringLiteral("K-F"))) << dialog.lTillstnr->text().toStdString();

  // A card the block service knows keeps its passage and sex.
  UiRecorder ui;
  dialog.LockPermitInputs(true);
  ui.answerBox(IDOK);
  // The driver button was the pressed one when the lock was set. The toggle is answered with a
  // message, and both buttons must return to that state, not just the one that was toggled.
  toggle(dialog.btPassenger);
  EXPECT_TRUE(dialog.btDriver->isChecked());
  EXPECT_FALSE(dialog.btPassenger->isChecked());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Det går inte att ändra uppgifter som påverkar tillståndsnummret."));
}

TEST_F(editor, BlockedStatusShowsReasonButton) {
  dialog.SetStatusItem(kStatusItemBlocked);
  // The list gives up 68 pixels of its width while the reason button is shown beside it.
  EXPECT_EQ(dialog.cbStatus->width(), 109);
  // Asks for isHidden because the dialog itself is never shown in this test, and isVisible would
  // be false for its children in either case.
  EXPECT_FALSE(dialog.btSparrAnledning->isHidden());
  dialog.SetStatusItem(kStatusItemValid);
  EXPECT_EQ(dialog.cbStatus->width(), 177);
  EXPECT_TRUE(dialog.btSparrAnledning->isHidden());
}

TEST_F(editor, NewPersonShowsThePermitCardAndRewritesItWhileTyping) {
  // A fatal failure inside a helper ends just the helper. This wrapper ends the test too, so it
  // does not go on without a register.
  ASSERT_NO_FATAL_FAILURE(install());
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Ny person"));
    EXPECT_EQ(e.PageControl1->currentWidget(), e.tsKort);
    EXPECT_TRUE(PanelTexts(e.pFram).contains(QStringLiteral("PARKERINGSTILLSTÅND")));
    e.eFnamn->setText(QStringLiteral("Per"));
    e.eEnamn->setText(QStringLiteral("Lind"));
    e.ePersonnr->setText(QStringLiteral("8112189876"));
    e.btDriver->click();
    // The name was set in the fields and nothing has been saved, so the card can have it only by
    // following the input.
    EXPECT_TRUE(PanelTexts(e.pBak).contains(QStringLiteral("Per Lind")));
    // The barcode text: personal number, sex, layout, passage, number.
    EXPECT_TRUE(PanelTexts(e.pFram).contains(e.lTillstnr->text())) << e.lTillstnr->text().toStdString();
    EXPECT_TRUE(e.lTillstnr->text().contains(e.eTillstnr->text()));
    e.PageControl1->setCurrentWidget(e.tsKort);
    SaveTestShot(&e);
    e.PageControl1->setCurrentWidget(e.tsAnteckningar);  // remembered for the next editor
  }));
  EXPECT_FALSE(NewPersonCard());
  // The page is remembered although the editor was cancelled.
  EXPECT_EQ(EditorPageIndex(), 1);
  ui_.answerDialog(Look([](TdlgEditKort &e) { EXPECT_EQ(e.PageControl1->currentWidget(), e.tsAnteckningar); }));
  EXPECT_FALSE(NewPersonCard());
  // The page index is shared and not reset by this fixture, so it is put back for the tests that
  // expect the card page first.
  EditorPageIndex() = 0;
  // The one card from the installation; the two cancelled editors added none.
  EXPECT_EQ(value("select count(*) from QzData").toInt(), 1);
}

TEST_F(editor, StatusChangesFollowThePermitCounter) {
  ASSERT_NO_FATAL_FAILURE(install());
  const QString next = PeekNextPermitNumber(db());
  ui_.answerDialog(Look([&next](TdlgEditKort &e) {
    EXPECT_EQ(e.cbStatus->currentIndex(), kStatusItemReady);
    // The number is shown but not yet drawn, which is why the later editors in this test, opened
    // after a cancel, can expect the same one.
    EXPECT_EQ(e.eTillstnr->text(), next);
    EXPECT_EQ(e.eGiltigtfrm->text(), QStringLiteral("2018-06-12"));
    // The default validity is five years from the production date of 2018-06-12.
    EXPECT_EQ(e.eGiltigttom->text(), QStringLiteral("2023-06-12"));
    ChooseStatus(e, kStatusItemApplication);
    EXPECT_EQ(e.eTillstnr->text(), QString());
    ChooseStatus(e, kStatusItemReady);
    EXPECT_EQ(e.eTillstnr->text(), next);
    // A new production date gives a new valid-until date.
    e.eGiltigtfrm->setText(QStringLiteral("2018-07-01"));
    EXPECT_EQ(e.eGiltigttom->text(), QStringLiteral("2023-07-01"));
  }));
  EXPECT_FALSE(NewPersonCard());

  // Number at application: "Ansökan" keeps the number.
  NewCardSettingsState().numberAtApplication = true;
  NewCardSettingsState().newCardStatus = 1;
  ui_.answerDialog(Look([&next](TdlgEditKort &e) {
    EXPECT_EQ(e.cbStatus->currentIndex(), kStatusItemApplication);
    EXPECT_EQ(e.eTillstnr->text(), next);
    // An application has no production date yet, even when it already has a number.
    EXPECT_EQ(e.eGiltigtfrm->text(), QString());
    ChooseStatus(e, kStatusItemRejected);
    EXPECT_EQ(e.eTillstnr->text(), QString());
  }));
  EXPECT_FALSE(NewPersonCard());

  // The counter off: the number is the user's.
  NewCardSettingsState() = NewCardSettings();
  NewCardSettingsState().counterOn = false;
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    EXPECT_EQ(e.eTillstnr->text(), QString());
    ChooseStatus(e, kStatusItemApplication);
    ChooseStatus(e, kStatusItemReady);
    EXPECT_EQ(e.eTillstnr->text(), QString());
  }));
  EXPECT_FALSE(NewPersonCard());
}

TEST_F(editor, UsedPermitNumberQuestions) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_NO_FATAL_FAILURE(addSecondCard());
  // Change mode: another card's number is asked about; Cancel keeps the
  // editor open, OK saves.
  cards().Last();
  // Boxes take their answers in the order queued: Cancel belongs to the first OK click and OK to
  // the second.
  ui_.answerBox(IDCANCEL);
  ui_.answerBox(IDOK);
  // Confirm presses OK once, but here the editor must survive the first press, so the answer is
  // written out.
  ui_.answerDialog([](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    e.eTillstnr->setText(QStringLiteral("00042"));
    e.btOKClick();
    EXPECT_EQ(e.result(), 0);
    e.btOKClick();
    return e.result();
  });
  ASSERT_TRUE(EditCurrentCard());
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Detta löpnummer (00042) är inte unikt. Vill du spara ändå?"));
  // The first card already had 00042, so saving in spite of the question leaves two cards with
  // that number.
  EXPECT_EQ(value("select count(*) from QzData where TILLSTNR = '00042'").toInt(), 2);
  // Its own number is no question.
  db().execute(QStringLiteral("update QzData set TILLSTNR = '00043' where ID_KORT = 2"));
  reopen();
  cards().Last();
  ui_.clear();
  ui_.answerDialog(Confirm([](TdlgEditKort &) {}));
  ASSERT_TRUE(EditCurrentCard());
  EXPECT_TRUE(ui_.boxes().empty());

  // New card from a card ready for production while the counter's next
  // number P is taken: the question with P, S, S, P; Yes stores S as the
  // counter's last number and the card is saved with S, not drawn again.
  StoreLastPermitNumber(db(), QStringLiteral("00041"));
  // With 00041 as the last number drawn, the counter offers 00042. Cards 1 and 2 hold 00042 and
  // 00043, so the next free number is 00044.
  reopen();
  cards().First();
  // Drops the boxes recorded so far, so that the count below covers this flow alone.
  ui_.clear();
  ui_.answerBox(IDYES);
  // The editor still opens with the taken number; the question comes with OK, after this check.
  ui_.answerDialog(Confirm([](TdlgEditKort &e) { EXPECT_EQ(e.eTillstnr->text(), QStringLiteral("00042")); }));
  ASSERT_TRUE(NewCard());
  boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            QStringLiteral("Detta löpnummer (00042) är redan använt. Vill du använda nästa lediga nummer (00044) "
                           "istället?\r\n\r\nKlicka på \"Ja\" för att ändra till det lediga numret (00044), "
                           "klicka på \"Nej\" för att änvända detta löpnummer (00042)."));
  EXPECT_EQ(value("select TILLSTNR from QzData where ID_KORT = 3").toString(), QStringLiteral("00044"));
  // The counter moves on to the number that was used, so the next card is offered 00045 and not
  // 00044 again.
  EXPECT_EQ(ReadLastPermitNumber(db()), QStringLiteral("00044"));
}

TEST_F(editor, RemovedCardKeepsItsStatusUnlessChosen) {
  ASSERT_NO_FATAL_FAILURE(install());
  db().execute(QStringLiteral("update QzData set STATUS = -3"));
  reopen();
  ui_.answerDialog(Confirm([](TdlgEditKort &e) {
    EXPECT_EQ(e.cbStatus->currentIndex(), kStatusItemApplication);
    e.eFnamn->setText(QStringLiteral("Anna-Lena"));
  }));
  ASSERT_TRUE(EditCurrentCard());
  EXPECT_EQ(value("select STATUS from QzData").toInt(), -3);
  reopen();
  // Picks the item already shown. The index does not change, so the editor can know of the choice
  // only through its handler, and then it has to store 5.
  ui_.answerDialog(Confirm([](TdlgEditKort &e) { ChooseStatus(e, kStatusItemApplication); }));
  ASSERT_TRUE(EditCurrentCard());
  EXPECT_EQ(value("select STATUS from QzData").toInt(), 5);
  // Status 0 still saves as an application.
  db().execute(QStringLiteral("update QzData set STATUS = 0"));
  reopen();
  ui_.answerDialog(Confirm([](TdlgEditKort &) {}));
  ASSERT_TRUE(EditCurrentCard());
  EXPECT_EQ(value("select STATUS from QzData").toInt(), 5);
}

TEST_F(editor, TypingHelpForNewPersonsOnly) {
  ASSERT_NO_FATAL_FAILURE(install());
  // The address ends in a house number, and the c/o text contains both wildcards of SQL's LIKE,
  // which the checks below depend on.
  db().execute(QStringLiteral("update QzData set UTADRESS = 'Storgatan 15', COADRESS = '100%_sant'"));
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    e.show();
    e.eEnamn->setFocus();
    QTest::keyClicks(e.eEnamn, QStringLiteral("be"));
    // The typed letters stay as typed and the rest comes from the stored "Berg". The added part is
    // selected, so the next key replaces it.
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("berg"));
    EXPECT_EQ(e.eEnamn->selectedText(), QStringLiteral("rg"));
    QTest::keyClick(e.eEnamn, Qt::Key_Backspace);  // takes the proposal away
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("be"));
    // With no selection left this deletes a typed letter. Deleting must not bring a new proposal,
    // or the user could never shorten the text.
    QTest::keyClick(e.eEnamn, Qt::Key_Backspace);
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("b"));
    EXPECT_TRUE(e.FLastAutoCompleteResult.isEmpty());
    QTest::keyClicks(e.eEnamn, QStringLiteral("erg"));
    e.eEnamnExit(e.eEnamn);  // the proposal's spelling
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("Berg"));
    // The street without its house number.
    e.eUtadress->setFocus();
    QTest::keyClicks(e.eUtadress, QStringLiteral("Sto"));
    // The proposal stops after the space, so the user can type a house number straight on.
    EXPECT_EQ(e.eUtadress->text(), QStringLiteral("Storgatan "));
    // "%" and "_" are plain characters.
    e.eCoadress->setFocus();
    QTest::keyClicks(e.eCoadress, QStringLiteral("1%"));
    // Taken as a wildcard, "1%" would match the stored "100%_sant" and bring a proposal; taken as
    // text it matches nothing.
    EXPECT_EQ(e.eCoadress->text(), QStringLiteral("1%"));
    e.eCoadress->clear();
    QTest::keyClicks(e.eCoadress, QStringLiteral("100%"));
    EXPECT_EQ(e.eCoadress->text(), QStringLiteral("100%_sant"));
    // Without a proposal, leaving gives a capital first letter.
    e.eFnamn->setFocus();
    QTest::keyClicks(e.eFnamn, QStringLiteral("osten"));
    e.eEnamnExit(e.eFnamn);
    EXPECT_EQ(e.eFnamn->text(), QStringLiteral("Osten"));
  }));
  EXPECT_FALSE(NewPersonCard());

  // Changing a card: no proposals.
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    e.show();
    // The editor opens with the card's own name, so the field is emptied before the same letters
    // are typed as above.
    e.eEnamn->clear();
    e.eEnamn->setFocus();
    QTest::keyClicks(e.eEnamn, QStringLiteral("Be"));
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("Be"));
  }));
  EXPECT_FALSE(EditCurrentCard());

  // The workstation's setting off: no proposals either.
  NewCardSettingsState().autoFill = false;
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    e.show();
    e.eEnamn->setFocus();
    QTest::keyClicks(e.eEnamn, QStringLiteral("Be"));
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("Be"));
  }));
  EXPECT_FALSE(NewPersonCard());
}

TEST_F(editor, EmailCaptionOpensTheMailProgram) {
  ASSERT_NO_FATAL_FAILURE(install());
  // Has to be set before the editor is built, because the constructor decides whether the e-mail
  // row is shown. That is also why the test makes its own editors and does not use the fixture's
  // dialog.
  RegisterUnit().HasEmailColumn = true;
  UrlCatcher mail(QStringLiteral("mailto"));
  TdlgEditKort editor{EditorOptions(), EditorPages()};
  EXPECT_FALSE(editor.eEpost->isHidden());
  struct Case {
    const char *address;
    const char *opened;  // nullptr: nothing is opened
  };
  // A space and a letter outside ASCII must arrive percent-encoded, the latter as its UTF-8 bytes:
  // "å" becomes %C3%A5. An address without "@" or an empty one opens nothing.
  const Case cases[] = {
      {"anna@aby.se", "mailto:anna@aby.se"},
      {"anna berg@åby.se", "mailto:anna%20berg@%C3%A5by.se"},
      {"anna.aby.se", nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases) {
    // Emptied for each case, so that a link from the case before cannot pass for this one.
    mail.opened.clear();
    editor.eEpost->setText(QString::fromUtf8(c.address));
    QTest::mouseClick(editor.laEpost, Qt::LeftButton);
    if (c.opened)
      EXPECT_EQ(mail.opened, QStringList{QString::fromUtf8(c.opened)}) << c.address;
    else
      EXPECT_TRUE(mail.opened.isEmpty()) << c.address;
  }
  RegisterUnit().HasEmailColumn = false;
  TdlgEditKort without{EditorOptions(), EditorPages()};
  EXPECT_TRUE(without.eEpost->isHidden());
  EXPECT_TRUE(without.laEpost->isHidden());
}

TEST_F(editor, PicturesOfTheHolder) {
  ASSERT_NO_FATAL_FAILURE(install());
  // The stored photo on the right and in the card.
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    EXPECT_EQ(e.imPhoto->pixmap().toImage().pixel(10, 10), kAnnasPhoto);
    // Loading the stored pictures must not count as a change.
    EXPECT_FALSE(e.FImChanged);
  }));
  EXPECT_FALSE(EditCurrentCard());

  // A photo that does not decode: no picture, the editor works and saves.
  ASSERT_TRUE(WritePersonImageStreams(db(), 7, QByteArray("not a picture"), QByteArray()));
  ui_.answerDialog(Confirm([](TdlgEditKort &e) {
    // The pixmap is empty, not missing, and the save that follows must still go through.
    EXPECT_TRUE(e.imPhoto->pixmap().isNull());
    e.eFnamn->setText(QStringLiteral("Anna-Lena"));
  }));
  ASSERT_TRUE(EditCurrentCard());
  EXPECT_EQ(value("select FNAMN from QzData").toString(), QStringLiteral("Anna-Lena"));

  // A new signature replaces the stored one when the card is saved.
  ASSERT_TRUE(WritePersonImageStreams(db(), 7, SolidJpeg(kAnnasPhoto), QByteArray()));
  ui_.answerDialog(Confirm([](TdlgEditKort &e) {
    EXPECT_FALSE(e.FImChanged);
    e.Ejskrivkunnig1Click();
    // The flag is set by the click, before anything is saved.
    EXPECT_TRUE(e.FImChanged);
  }));
  ASSERT_TRUE(EditCurrentCard());
  QImage photo, signature;
  ASSERT_TRUE(LoadPersonImages(db(), 7, photo, signature));
  // Checked first, since size and pixel say nothing useful about a null image.
  ASSERT_FALSE(signature.isNull());
  EXPECT_EQ(signature.size(), QSize(600, 150));
  // The point near the corner must be almost white, with a grey value above 240 of 255, so it
  // belongs to the background.
  EXPECT_GT(qGray(signature.pixel(5, 5)), 0xF0);
}

TEST_F(editor, ViewModeGreysEveryControl) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("properties.cfg")), "18\t2\tA;B;\r\n19\t3\t1\t\r\n"));
  // The names are separated by tabs. They are set before the editor is built, so that its extra
  // fields are covered by the loop too.
  RegisterUnit().ActiveExtraFields = QStringLiteral("Extra1\tExtra2");
  ui_.answerDialog(Look([](TdlgEditKort &e) {
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Visa kort"));
    int checked = 0;
    for (QWidget *w : e.findChildren<QWidget *>()) {
      const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                         qobject_cast<QAbstractButton *>(w) || qobject_cast<QPlainTextEdit *>(w);
      // Skips Cancel and the inner parts that Qt creates for combo boxes and tab bars, which are
      // not inputs of the editor itself.
      if (!input || w == e.btCancel || w->parentWidget()->inherits("QComboBox") ||
          w->parentWidget()->inherits("QTabBar"))
        continue;
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
      ++checked;
    }
    // Keeps the loop from passing without having found the inputs.
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(e.btCancel->isEnabled());
    EXPECT_FALSE(e.findChild<QWidget *>(QStringLiteral("eExtra1Companion"))->isEnabled());
    SaveTestShot(&e);
  }));
  EXPECT_FALSE(ShowCard(cards()));
  // This list is shared with later tests, whose editors would otherwise get the extra fields as
  // well.
  RegisterUnit().ActiveExtraFields.clear();
}

#include "editor_test.moc"
