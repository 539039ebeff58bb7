// The card commands through the card editor, the notes page's two edit
// buttons and the statistics panel, on the test card register.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSemaphore>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "app/cardlist/card_pages.h"
#include "app/commands/block_service_link.h"
#include "app/commands/statistics_panel.h"
#include "common/ui/edit_text_dialog.h"
#include "app/main_settings.h"
#include "commands_fixture.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/locale_formats.h"
#include "common/worker_thread.h"
#include "database/card_data/notes.h"
#include "database/ui/card_list_controls.h"
#include "records/settings/new_card_settings.h"
#include "tests/records/editor_answers.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// Records the cards the block-service link was asked about while it lives.
class SyncCalls {
 public:
  // The hook keeps a pointer to this object, so the object has to stay in place until its
  // destructor has run. The check that was installed before is kept for the way back.
  SyncCalls() {
    previous_ = SetCardSyncCheck([this](RecordSet &cards) {
      ids.append(cards.FieldByName(QStringLiteral("id_kort"))->AsInteger());
      return false;
    });
  }
  // Putting the earlier check back ends the use of the captured pointer before the list of ids is
  // destroyed.
  ~SyncCalls() { SetCardSyncCheck(previous_); }
  // Ids stand in the order of the calls and repeats are kept, so the size is the number of calls
  // and last() is the latest one.
  QList<qint64> ids;

 private:
  CardSyncCheck previous_;
};

// Answers the note editor with Text (OK).
void AnswerNote(UiRecorder &recorder, const QString &text) {
  // The text is captured by value because the answer runs when a dialog opens, after this function
  // has returned.
  recorder.answerDialog([text](QDialog *dialog) {
    auto *editor = dynamic_cast<TdlgGenEditText *>(dialog);
    // Any other dialog is rejected, so the text cannot end up in the wrong window. The int() casts
    // give both returns one type, which the lambda's deduced return type needs.
    if (!editor) return int(QDialog::Rejected);
    editor->Memo1->setPlainText(text);
    return int(QDialog::Accepted);
  });
}

class CardCommandsCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    // These settings live outside the fixture, so a value left by an earlier test would otherwise
    // carry over into this one.
    NewCardSettingsState() = NewCardSettings();
    // The card set's numbers were not drawn from the register's counter.
    NewCardSettingsState().counterOn = false;
  }
  void TearDown() override {
    // Both settings objects outlive the test. The notes test, for one, stores editor sizes in the
    // main settings, which are dropped here.
    NewCardSettingsState() = NewCardSettings();
    CurrentMainSettings() = MainSettings();
    CommandsCase::TearDown();
  }

  // findChild gives null for an unknown name, and callers use the result unchecked, so the name
  // must match the form's object name exactly. The same holds for label() and memo().
  QWidget *page(const char *name) { return form_->findChild<QWidget *>(QString::fromLatin1(name)); }
  QLabel *label(const char *name) { return form_->findChild<QLabel *>(QString::fromLatin1(name)); }
  QPlainTextEdit *memo(const char *name) { return form_->findChild<QPlainTextEdit *>(QString::fromLatin1(name)); }
  // New cards get rising numbers, so the highest one is the card made last.
  qint64 maxCardId() { return count(QStringLiteral("select max(ID_KORT) from QzData")); }
};

#define CARD_COMMANDS_CASE(Name) COMMANDS_TEST_WITH(Name, CardCommandsCase)

}  // namespace

CARD_COMMANDS_CASE(cardsNewEditAndCopyThroughTheEditor) {
  SyncCalls sync;
  // The main window hides the notes page (as a user's rights may): the
  // editor hides its own.
  form_->PageControl1->setTabVisible(form_->PageControl1->indexOf(page("tsAnt")), false);
  // Starts as true so that the later expectation of false also proves that the answer ran.
  bool editorNotesShown = true;
  recorder_->answerDialog(Confirm([&editorNotesShown](TdlgEditKort &e) {
    editorNotesShown = e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tsAnteckningar));
    e.eEnamn->setText(QStringLiteral("Holm"));
    e.eFnamn->setText(QStringLiteral("Ida"));
    e.ePersonnr->setText(QStringLiteral("8112189876"));
    e.btDriver->click();
  }));
  // A dash is no count, so a label that still shows it has not been written since.
  label("LAPers")->setText(QStringLiteral("-"));
  form_->Command(QStringLiteral("btNew"))->trigger();
  const qint64 newCard = maxCardId();
  EXPECT_EQ(newCard, 16);
  EXPECT_EQ(value(QStringLiteral("select ENAMN from QzData where ID_KORT = 16")).toString(), QStringLiteral("Holm"));
  EXPECT_FALSE(editorNotesShown);
  // Comparing the whole list proves one single call, for the new card and no other.
  EXPECT_EQ(sync.ids, QList<qint64>{16});
  // The figures are counted on another thread, so the label may be read only after this wait.
  ASSERT_TRUE(WaitForInfoFigures(*form_));
  EXPECT_NE(label("LAPers")->text(), QStringLiteral("-")) << "the statistics are refreshed";

  // "Ändra" on Karin Lind's card: written, the card view loaded again.
  form_->PageControl1->setTabVisible(form_->PageControl1->indexOf(page("tsAnt")), true);
  goTo(cards(), 13);
  // Earlier steps have loaded the view too, so the count is compared with this starting point and
  // must grow by exactly one.
  const int loads = form_->CardList->Pages().Loads();
  recorder_->answerDialog(Confirm([&editorNotesShown](TdlgEditKort &e) {
    editorNotesShown = e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tsAnteckningar));
    e.eUtadress->setText(QStringLiteral("Torget 1"));
  }));
  form_->Command(QStringLiteral("ndrakort1"))->trigger();
  EXPECT_TRUE(editorNotesShown);
  EXPECT_EQ(value(QStringLiteral("select UTADRESS from QzData where ID_KORT = 13")).toString(),
            QStringLiteral("Torget 1"));
  EXPECT_EQ(form_->CardList->Pages().Loads(), loads + 1);
  EXPECT_EQ(sync.ids.last(), 13);

  // "Nytt kort" from the list's pop-up: a new card for the same holder.
  goTo(cards(), 13);
  recorder_->answerDialog(Confirm([](TdlgEditKort &) {}));
  form_->Command(QStringLiteral("miCopy"))->trigger();
  EXPECT_EQ(maxCardId(), 17);
  // count() simply reads one integer here: the holder's number, 8, which the copy must have taken
  // over from card 13.
  EXPECT_EQ(count(QStringLiteral("select ID_PERSON from QzData where ID_KORT = 17")), 8);
  EXPECT_EQ(sync.ids.last(), 17);

  // A cancelled editor writes nothing, asks the link nothing and leaves the
  // statistics alone.
  const qint64 logRows = count(QStringLiteral("select count(*) from Log"));
  // A count still running for the copied card could overwrite the dash set next, so it has to
  // finish first.
  ASSERT_TRUE(WaitForInfoFigures(*form_));
  label("LAPers")->setText(QStringLiteral("-"));
  // One rejection is queued for each command, just before the command that opens the dialog.
  for (const char *command : {"btNew", "btEdit", "btCopy"}) {
    recorder_->answerDialog(QDialog::Rejected);
    form_->Command(QString::fromLatin1(command))->trigger();
  }
  EXPECT_EQ(maxCardId(), 17);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Log")), logRows);
  // Still the three calls from above: 16, 13 and 17.
  EXPECT_EQ(sync.ids.size(), 3);
  // Gives a refresh that was started by mistake the time to reach the label before it is checked.
  ASSERT_TRUE(WaitForInfoFigures(*form_));
  EXPECT_EQ(label("LAPers")->text(), QStringLiteral("-"));
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());
}

CARD_COMMANDS_CASE(cardsShowEarlierCard) {
  // Anna Öberg's earlier cards, standing on her cancelled card 1.
  goTo(cards(), 2);
  LoadEarlierCards(1, 1);
  const qint64 logRows = count(QStringLiteral("select count(*) from Log"));
  QStringList shown;
  // Each opening is reduced to one string of title, number and OK button state, such as one
  // beginning "Visa kort|00001|", so that the openings can be compared as a whole.
  const auto look = [&shown](TdlgEditKort &e) {
    shown << e.windowTitle() + QLatin1Char('|') + e.eTillstnr->text() + QLatin1Char('|') +
                 (e.btOK->isVisible() && e.btOK->isEnabled() ? QStringLiteral("ok") : QStringLiteral("no ok"));
  };
  // One answer for each way in: the menu command, the button and the double click in the grid.
  for (int i = 0; i < 3; ++i) recorder_->answerDialog(Look(look));
  form_->Command(QStringLiteral("miVisaKort"))->trigger();
  form_->findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->click();
  const QModelIndex cell = form_->DBGrid2->model()->index(0, 0);
  // Emitting the signal directly avoids depending on where the row is drawn.
  emit form_->DBGrid2->doubleClicked(cell);
  // Stops the test here if an opening is missing, because first() below needs a non-empty list.
  ASSERT_EQ(shown.size(), 3);
  for (const QString &entry : shown) EXPECT_EQ(entry, shown.first());
  EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Visa kort|00001|"))) << shown.first().toStdString();
  EXPECT_EQ(count(QStringLiteral("select count(*) from Log")), logRows);
}

CARD_COMMANDS_CASE(notesLandOnTheShownCardAndHolder) {
  // The card view shows Karin Lind's card 15 (her latest); then the main
  // list moves to another card before the view follows.
  goTo(cards(), 15);
  form_->CardList->Pages().LoadCardView();
  EXPECT_EQ(memo("mKort")->property("tag").toString(), QStringLiteral("15"));
  // From here the list stands on card 2 while the view still shows card 15, so a note saved by the
  // list's position would land on the wrong card.
  goTo(cards(), 2);

  AnswerNote(*recorder_, QStringLiteral("Kortet hämtas av dottern."));
  form_->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
  EXPECT_EQ(value(QStringLiteral("select Data from Notes where NoteType = ? and id = 15"), {kCardNote}).toString(),
            QStringLiteral("Kortet hämtas av dottern."));
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes where id = 2")), 0);
  EXPECT_EQ(memo("mKort")->toPlainText(), QStringLiteral("Kortet hämtas av dottern."));
  EXPECT_EQ(form_->CardList->Pages().PageIcon(page("tsAnt")), kNotesIcon);

  // The person note goes to the main list's holder, and the editor's size
  // is remembered.
  CurrentMainSettings().Set(QStringLiteral("Utseende"), QStringLiteral("Ändra anteckning - bredd"), 600);
  // Width and height differ, so swapped values would be noticed.
  CurrentMainSettings().Set(QStringLiteral("Utseende"), QStringLiteral("Ändra anteckning - höjd"), 400);
  QSize opened;
  recorder_->answerDialog([&opened](QDialog *dialog) {
    opened = dialog->size();
    // The cast to a reference throws if another kind of dialog opens, where a pointer cast would
    // give null.
    dynamic_cast<TdlgGenEditText &>(*dialog).Memo1->setPlainText(QStringLiteral("Rullstol."));
    // The new size differs from the stored 600 by 400, so finding 640 and 420 afterwards proves
    // that the size was saved on closing.
    dialog->resize(640, 420);
    return int(QDialog::Accepted);
  });
  form_->findChild<QPushButton *>(QStringLiteral("btEditMotAnt"))->click();
  EXPECT_EQ(opened, QSize(600, 400));
  // Holder 1 belongs to card 2, where the list stands, although the card note above went to card
  // 15.
  EXPECT_EQ(ReadNote(*db_, kPersonNote, 1), QStringLiteral("Rullstol."));
  EXPECT_EQ(CurrentMainSettings().Integer(QStringLiteral("Utseende"), QStringLiteral("Ändra anteckning - bredd")), 640);
  EXPECT_EQ(CurrentMainSettings().Integer(QStringLiteral("Utseende"), QStringLiteral("Ändra anteckning - höjd")), 420);

  // Unchanged texts write nothing; emptied notes give the empty icon.
  const qint64 notes = count(QStringLiteral("select count(*) from Notes"));
  recorder_->answerDialog(QDialog::Rejected);
  form_->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes")), notes);
  AnswerNote(*recorder_, QString());
  form_->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
  // The icon is checked only after both the card note and the person note have been emptied.
  AnswerNote(*recorder_, QString());
  form_->findChild<QPushButton *>(QStringLiteral("btEditMotAnt"))->click();
  EXPECT_EQ(ReadNote(*db_, kCardNote, 15), QString());
  EXPECT_EQ(form_->CardList->Pages().PageIcon(page("tsAnt")), kNoNotesIcon);
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());

  // A write that fails is shown; the memo keeps what was typed.
  if (onPg()) return;
  db_->execute(QStringLiteral("CREATE TRIGGER no_notes BEFORE INSERT ON Notes BEGIN SELECT RAISE(ABORT, 'nej'); END"));
  // Saving may insert a row or update an existing one, so both ways are made to fail.
  db_->execute(QStringLiteral("CREATE TRIGGER no_note_edits BEFORE UPDATE ON Notes BEGIN SELECT RAISE(ABORT, 'nej'); END"));
  AnswerNote(*recorder_, QStringLiteral("Ny text"));
  recorder_->answerBox(1);
  form_->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
  // front() below needs at least one box, hence the assertion that stops the test.
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes().front().text.startsWith(QStringLiteral("Anteckningen kunde inte sparas.")));
  EXPECT_EQ(memo("mKort")->toPlainText(), QStringLiteral("Ny text"));
  EXPECT_EQ(form_->CardList->Pages().PageIcon(page("tsAnt")), kNotesIcon);
}

CARD_COMMANDS_CASE(statsCurrentStateOnlyForToday) {
  const QString today = FormatDatePicture(CurrentLocaleFormats().shortDateFormat, Today());
  const char *const currentState[] = {"LASt1", "LASt2", "LASt3", "LASt4", "LASt5", "LASt6", "LASt8"};
  // The panel takes its day from this tool tip, so setting it chooses the day to count for.
  form_->lDate->setToolTip(today);
  form_->btUpdateInfo->trigger();
  ASSERT_TRUE(WaitForInfoFigures(*form_));
  for (const char *name : currentState) EXPECT_NE(label(name)->text(), QStringLiteral("?")) << name;
  EXPECT_EQ(label("LASt3")->text(), QStringLiteral("1"));  // Märta Ärlig's blocked card
  const QString persons = label("LAPers")->text();
  const QString cardsShown = label("LAKort")->text();
  // toInt() gives 0 for any text that is not a plain number, so this also rules out "?" and an
  // empty label. A text with a thousands separator would give 0 as well, so the card set must stay
  // below 1000 persons.
  EXPECT_NE(persons.toInt(), 0);

  form_->lDate->setToolTip(QStringLiteral("2018-06-11"));
  form_->btUpdateInfo->trigger();
  ASSERT_TRUE(WaitForInfoFigures(*form_));
  for (const char *name : currentState) EXPECT_EQ(label(name)->text(), QStringLiteral("?")) << name;
  // Only the current state depends on the day being today; these totals must match the ones saved
  // above.
  EXPECT_EQ(label("LAPers")->text(), persons);
  EXPECT_EQ(label("LAKort")->text(), cardsShown);
}

// The info panel's counts run on a thread of their own: a request returns
// while its count still runs, and an earlier request that ends later never
// replaces the figures of a later one.
TEST(commands, infoCountsShowTheLatestRequest) {
  InfoPanelCounts counts;
  // Starts without permits, so the first count blocks in acquire() until the test releases it.
  // That fixes the order of the two endings without relying on timing.
  QSemaphore firstMayEnd;
  QStringList shown;
  const auto show = [&shown](const QString &record) { shown << record; };
  counts.Request(
      QString(),
      [&firstMayEnd](DbConnection &) {
        firstMayEnd.acquire();
        return QStringLiteral("first");
      },
      show);
  // Reaching this line already shows that Request() does not wait for its count, which cannot end
  // yet.
  EXPECT_TRUE(counts.Pending());
  counts.Request(QString(), [](DbConnection &) { return QStringLiteral("second"); }, show);
  // The loop below has to process events for the result to arrive. The scaled limit of 60000 ms
  // turns a lost result into a failed expectation instead of a hang.
  QElapsedTimer waited;
  waited.start();
  while (counts.Pending() && waited.elapsed() < ScaledMs(60000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The second count gets through while the first is still blocked, so neither waits for the
  // other.
  EXPECT_EQ(shown, QStringList{QStringLiteral("second")});
  firstMayEnd.release();
  // The first job uses the semaphore by reference, so it must have ended before the locals go out
  // of scope.
  ASSERT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
  // Handles whatever the late job has posted, so that a wrongly shown "first" would be in the list
  // before the last check.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, QStringList{QStringLiteral("second")});
  EXPECT_FALSE(counts.Pending());
}

TEST(commands, statsCountTexts) {
  // Taken from the current formats so that the expected texts hold under any locale.
  const QChar group = CurrentLocaleFormats().thousandSeparator;
  // The record is made of name=value fields with a tab after each. It mixes plain numbers with a
  // non-number and an empty value, both of which must become "0".
  const LabelTexts texts = CardCountTexts(QStringLiteral("Personer=12345\tKort=x\tKvinnor=\tMän=7\tGiltiga=2500\t"), true);
  const auto text = [&texts](const char *name) {
    for (const auto &[label, shown] : texts)
      if (label == QLatin1String(name)) return shown;
    // Differs from "0", so a label that is missing cannot pass for a count of zero.
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(text("LAPers"), QStringLiteral("12") + group + QStringLiteral("345"));
  EXPECT_EQ(text("LAKort"), QStringLiteral("0"));
  EXPECT_EQ(text("LAKvin"), QStringLiteral("0"));
  EXPECT_EQ(text("LAMan"), QStringLiteral("7"));
  // Giltiga feeds the label LASt1, and 2500 is grouped as 2, separator, 500.
  EXPECT_EQ(text("LASt1"), QStringLiteral("2") + group + QStringLiteral("500"));
  // An empty year record changes no label.
  EXPECT_TRUE(YearStatisticsTexts(QString(), QStringLiteral("2017")).isEmpty());
}
