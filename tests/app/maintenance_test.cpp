// The register maintenance commands on the main window: removing cards,
// packing and repairing the register, synchronising card holders.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "app/cardlist/status_tabs.h"
#include "app/main_settings.h"
#include "commands_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/messages/ui_guard.h"
#include "common/ui/status_windows.h"
#include "common/ui/window_progress_reporter.h"
#include "common/ui/window_wait_reporter.h"
#include "database/settings/settings_store.h"
#include "database/sqlite_functions.h"
#include "records/block/block_reason.h"
#include "records/register_dialogs/person_match_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"
#include "tests/app/card_holds.h"

namespace {

// Ticks the columns whose captions are given, chooses the mode and clicks
// OK.
void AnswerFindPerson(UiRecorder &recorder, const QStringList &captions, bool sure) {
  recorder.answerDialog([captions, sure](QDialog *dialog) {
    auto &find = dynamic_cast<TdlgSetFindPerson &>(*dialog);
    for (int i = 0; i < find.cklbFields->count(); ++i) {
      QListWidgetItem *item = find.cklbFields->item(i);
      item->setCheckState(captions.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    (sure ? find.rbSure : find.rbAsk)->setChecked(true);
    SaveTestShot(dialog);
    find.btOK->click();
    return find.result();
  });
}

// The steps a piece of work shows in its progress window.
class StepRecorder : public ProgressReporter {
 public:
  StepRecorder() { SetProgressReporter(this); }
  ~StepRecorder() override { SetProgressReporter(nullptr); }
  void BeginSteps(const QString &caption, int maximum) override {
    steps << caption + QStringLiteral(" /") + QString::number(maximum);
  }
  void Step(const QString &text) override { steps << text; }
  QStringList steps;
};

QByteArray FileHash(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Settings written by the commands go to the settings table.
struct SettingsInTable {
  SettingsInTable() {
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
  }
  ~SettingsInTable() {
    SetSettingsRedirect(false);
    SetSettingsConnection(nullptr);
  }
};

}  // namespace

CARD_REGISTER_CASE_WITH(maintenance, RemoveCancelledOrExpired, CommandsCase, CaseEngines::Both) {
  MainSettings settings;
  settings.Set(QStringLiteral("Databas"), QStringLiteral("Flikar"), DefaultStatusTabs() + QStringLiteral("\tBorttagna"));
  form_->CardList->ApplySettings(settings);
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Borttagna")));
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("abortperson1"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text, QStringLiteral("Det går inte att ta bort borttagna kort."));

  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  // Card 9 is valid until today: only the person can be chosen.
  goTo(cards(), 9);
  bool cardOffered = true;
  recorder_->answerDialog([&cardOffered](QDialog *dialog) {
    cardOffered = dynamic_cast<TdlgDelete &>(*dialog).rbCard->isEnabled();
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("abortperson1"))->trigger();
  EXPECT_FALSE(cardOffered);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 9")), 1);

  // Card 3 expired yesterday: removed as the current card.
  goTo(cards(), 3);
  recorder_->answerDialog([&cardOffered](QDialog *dialog) {
    auto &remove = dynamic_cast<TdlgDelete &>(*dialog);
    cardOffered = remove.rbCard->isEnabled();
    remove.rbCard->setChecked(true);
    return int(QDialog::Accepted);
  });
  form_->Command(QStringLiteral("abortperson1"))->trigger();
  EXPECT_TRUE(cardOffered);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 3")), -1);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 4")), 2);
  // The list was queried again: "Alla" lists live cards only, so the
  // removed card has left it, and "Borttagna" shows it with its new status.
  for (cards().First(); !cards().Eof(); cards().Next())
    EXPECT_NE(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), 3);
  EXPECT_EQ(cards().RecordCount(), count(QStringLiteral("select count(*) from QzData where STATUS > -1")));
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Borttagna")));
  goTo(cards(), 3);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), 3);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), -1);
}

CARD_REGISTER_CASE_WITH(maintenance, SynchronisePersonsNeedsAField, CommandsCase, CaseEngines::Both) {
  const SettingsInTable table;
  const qint64 settings = count(QStringLiteral("select count(*) from Settings"));
  AnswerFindPerson(*recorder_, {}, false);
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("miSynchronizePersons"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text,
            QStringLiteral("Minst ett kontrollfält måste väljas. Ingen synkronisering gjord."));
  EXPECT_EQ(count(QStringLiteral("select count(*) from Settings")), settings);
}

CARD_REGISTER_CASE_WITH(maintenance, SynchronisePersonsStoresItsChoice, CommandsCase, CaseEngines::Both) {
  const SettingsInTable table;
  db_->execute(QStringLiteral("update QzData set ENAMN = 'Andersson', FNAMN = 'Östen' where ID_PERSON = 8"));
  AnswerFindPerson(*recorder_, {QStringLiteral("Efternamn"), QStringLiteral("Förnamn")}, true);
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("miSynchronizePersons"))->trigger();
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Synkronisera personer - Fält")).toString(), QStringLiteral("Enamn;Fnamn"));
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Synkronisera personer - Säker träff")).toString(), QStringLiteral("1"));
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text, QStringLiteral("1 personer har synkroniserats."));
  // Holder 8's latest card 15 is the larger: holder 6's cards join him.
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where ID_PERSON = 8")), 5);
}

namespace {

// About a second of the engine's work, waited for on the window thread.
QString ASecondsWork(bool pg) {
  return pg ? QStringLiteral("SELECT pg_sleep(1)")
            : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 3000000) SELECT COUNT(*) FROM n");
}

}  // namespace

// A command chosen while the window waits for a statement (its menus answer
// meanwhile) begins once the statement, and the handler that waited for it,
// have ended, and finds the register free. Before, it ran inside the wait
// and its first statement was refused by the connection still waiting. A
// second click during the same wait does not run it twice.
CARD_REGISTER_CASE_WITH(maintenance, ACommandChosenDuringAWaitBeginsAfterIt, CommandsCase, CaseEngines::Both) {
  InstallWindowWaitReporter();
  DbConnection &connection = frmDB()->ADOConnection1;
  const QString slow = ASecondsWork(onPg());
  bool handlerEnded = false;
  bool boxAfterTheHandler = false;
  recorder_->answerBoxWith([&] {
    boxAfterTheHandler = handlerEnded;
    return 1;
  });
  bool chosen = false;
  QTimer::singleShot(100, form_.get(), [&] {
    chosen = WindowWaitUnderWay();
    QAction *pack = form_->Command(QStringLiteral("Packaochreparera1"));
    pack->trigger();
    pack->trigger();
  });
  // The handler goes on answering events a while after its statement, as
  // one that shows a box does.
  GuardUi([&] {
    connection.select(slow);
    QTest::qWait(300);
  });
  handlerEnded = true;
  ASSERT_TRUE(chosen) << "the command was not chosen during the wait";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_->boxes().empty(); }, ScaledMs(60000))) << "the pack never told its end";
  QTest::qWait(500);
  ASSERT_EQ(recorder_->boxes().size(), 1u) << "the pack ran twice";
  const UiRecorder::Call box = recorder_->boxes().front();
  EXPECT_TRUE(boxAfterTheHandler) << "the pack ran inside the wait or the handler that waited";
  EXPECT_EQ(box.flags & 0xf0, unsigned(MB_ICONINFORMATION)) << box.text.toStdString();
  EXPECT_TRUE(box.text.startsWith(onPg() ? QStringLiteral("Databasen är packad.")
                                         : QStringLiteral("Databasen är kontrollerad och packad.")))
      << box.text.toStdString();
}

// A command chosen while another command waits (its wait window offers
// "Avbryt") is not taken, so a repeated click does not run it again once
// the first has ended; chosen after it, it runs.
CARD_REGISTER_CASE_WITH(maintenance, ACommandChosenDuringAnotherCommandsWaitIsNotTaken, CommandsCase,
                        CaseEngines::Both) {
  InstallWindowWaitReporter();
  DbConnection &connection = frmDB()->ADOConnection1;
  const QString slow = ASecondsWork(onPg());
  recorder_->answerBoxWith([] { return 1; });
  QAction *pack = form_->Command(QStringLiteral("Packaochreparera1"));
  bool chosen = false;
  QTimer::singleShot(100, form_.get(), [&] {
    chosen = WindowWaitUnderWay();
    pack->trigger();
  });
  bool ran = false;
  form_->RunCommand([&] {
    connection.select(slow);
    ran = true;
  });
  ASSERT_TRUE(ran);
  ASSERT_TRUE(chosen) << "the pack was not chosen during the command's wait";
  QTest::qWait(500);
  EXPECT_TRUE(recorder_->boxes().empty()) << "the pack chosen during another command's wait ran after it: "
                                          << recorder_->boxes().front().text.toStdString();
  recorder_->clear();
  pack->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes().front().text.startsWith(onPg() ? QStringLiteral("Databasen är packad.")
                                                                : QStringLiteral("Databasen är kontrollerad och packad.")))
      << recorder_->boxes().front().text.toStdString();
}

CARD_REGISTER_CASE_WITH(maintenance, PackAndRepairReportsWhatItDid, CommandsCase, CaseEngines::Both) {
  db_->execute(QStringLiteral("update QzData set PFILTER = 0"));
  if (!onPg()) {
    // Room for the compaction to give back.
    WriteTransaction transaction(*db_);
    for (int i = 0; i < 2000; ++i)
      db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, ENAMN, UTADRESS) values (?, ?, "
                                  "'Fyllnad', 'Ett ganska långt värde för att ta plats')"),
                   {1000 + i, 1000 + i});
    transaction.commit();
    db_->execute(QStringLiteral("delete from QzData where ID_KORT >= 1000"));
  }
  const StepRecorder progress;
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("Packaochreparera1"))->trigger();

  ASSERT_EQ(recorder_->boxes().size(), 1u);
  const UiRecorder::Call box = recorder_->boxes().front();
  EXPECT_EQ(box.flags & 0xf0, unsigned(MB_ICONINFORMATION));
  // Every holder's latest card is marked again.
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where PFILTER = 1")),
            count(QStringLiteral("select count(distinct ID_PERSON) from QzData")));
  if (onPg()) {
    EXPECT_EQ(progress.steps.value(0), QStringLiteral("Packa och reparera /7"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Databasen är packad.\r\n\r\nVarje persons senaste kort är markerat."
                                                   "\r\nTabellerna QzData, Images, Notes, Attachments, Settings, Log "
                                                   "är städade och deras statistik uppdaterad (VACUUM ANALYZE); de tar ")))
        << box.text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_stat_user_tables where relname = 'qzdata' "
                                   "and last_vacuum is not null and last_analyze is not null")),
              1);
    // Packed again at once, the tables keep their size, and the sentence
    // says so in Swedish.
    recorder_->clear();
    recorder_->answerBox(1);
    form_->Command(QStringLiteral("Packaochreparera1"))->trigger();
    ASSERT_EQ(recorder_->boxes().size(), 1u);
    static const QRegularExpression same(QStringLiteral(
        "; de tar lika mycket plats som förut: [0-9\\s\\x{00A0}]+ kB\\.$"));
    const QString again = recorder_->boxes().front().text;
    EXPECT_TRUE(same.match(again).hasMatch()) << again.toStdString();
    return;
  }
  // The register is checked before and after it is compacted.
  EXPECT_EQ(progress.steps,
            (QStringList{QStringLiteral("Packa och reparera /4"), QStringLiteral("Kontrollerar databasen..."),
                         QStringLiteral("Kontrollerar personer..."), QStringLiteral("Packar databas"),
                         QStringLiteral("Kontrollerar den packade databasen...")}));
  static const QRegularExpression packed(QStringLiteral(
      "^Databasen är kontrollerad och packad\\.\r\n\r\nKontrollen före och efter packningen hittade inga fel\\. "
      "Varje persons senaste kort är markerat\\.\r\nDatabasfilen är ([0-9\\s\\x{00A0}]+) kB mindre: ([0-9\\s\\x{00A0}]+) kB i stället "
      "för ([0-9\\s\\x{00A0}]+) kB\\.$"));
  const QRegularExpressionMatch match = packed.match(box.text);
  ASSERT_TRUE(match.hasMatch()) << box.text.toStdString();
  const auto kilobytes = [&match](int n) { return match.captured(n).remove(QRegularExpression(QStringLiteral("\\D"))).toLongLong(); };
  EXPECT_GT(kilobytes(1), 0);
  EXPECT_EQ(kilobytes(1) + kilobytes(2), kilobytes(3));
  EXPECT_NEAR(double(kilobytes(2)), double(QFileInfo(sqlite_.selectValue(QStringLiteral(
                                        "SELECT file FROM pragma_database_list WHERE name = 'main'")).toString()).size()) / 1024,
              1);
}

// A register whose sort index no longer agrees with its cards (as cards
// added by a program with another collation SWEDISH leave it): the check
// finds it, and nothing is changed.
CARD_REGISTER_CASE_WITH(maintenance, PackAndRepairStopsAtAFault, CommandsCase, CaseEngines::SQLiteOnly) {
  db_->execute(QStringLiteral("update QzData set PFILTER = 0"));
  const QString file = sqlite_.selectValue(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).toString();
  {
    // Another program's SWEDISH: the reverse order.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    // It has the word index's tokenizer, as the extension gives any program.
    ASSERT_TRUE(RegisterUnicodeFunctions(other));
    sqlite3_create_collation(other, "SWEDISH", SQLITE_UTF8, nullptr,
                             [](void *, int na, const void *a, int nb, const void *b) {
                               return -QByteArray(static_cast<const char *>(a), na)
                                           .compare(QByteArray(static_cast<const char *>(b), nb));
                             });
    EXPECT_EQ(sqlite3_exec(other, "insert into QzData (ID_KORT, ID_PERSON, ENAMN) values (100, 100, 'Aronsson'); "
                                  "insert into QzData (ID_KORT, ID_PERSON, ENAMN) values (101, 101, 'Ödman')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  }
  const QByteArray before = FileHash(file) + FileHash(file + QStringLiteral("-wal"));
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("Packaochreparera1"))->trigger();

  ASSERT_EQ(recorder_->boxes().size(), 1u);
  const UiRecorder::Call box = recorder_->boxes().front();
  EXPECT_EQ(box.flags & 0xf0, unsigned(MB_ICONWARNING));
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("Databasen har fel och har inte packats; inget har ändrats.\r\n\r\n")))
      << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(QStringLiteral("idx_sort_enamn"))) << box.text.toStdString();
  EXPECT_TRUE(box.text.endsWith(QStringLiteral("läs tillbaka den senaste säkerhetskopian."))) << box.text.toStdString();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where PFILTER = 1")), 0);
  EXPECT_EQ(FileHash(file) + FileHash(file + QStringLiteral("-wal")), before);
}

namespace {

// What the progress window painted: the texts of its line and the values of
// its bar as drawn, and its title as last set.
class ProgressPaintWatch : public QObject {
 public:
  ProgressPaintWatch() { qApp->installEventFilter(this); }
  ~ProgressPaintWatch() override { qApp->removeEventFilter(this); }
  QStringList texts;  // each text painted, once
  QList<int> values;  // each bar value painted, once
  QString title;
  bool shown = false;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (auto *window = dynamic_cast<TdlgProgress *>(watched)) {
      shown = true;
      if (event->type() == QEvent::WindowTitleChange) title = window->windowTitle();
    } else if (event->type() == QEvent::Paint) {
      if (watched->objectName() == QLatin1String("lStat")) {
        const QString text = static_cast<QLabel *>(watched)->text();
        if (!text.isEmpty() && !texts.contains(text)) texts << text;
      } else if (watched->objectName() == QLatin1String("ProgressBar1")) {
        const int value = static_cast<QProgressBar *>(watched)->value();
        if (!values.contains(value)) values << value;
      }
    }
    return false;
  }
};

// The step counted in a progress window's title "Caption (n/max)"; -1.
int StepOfTitle(const QString &title) {
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\((\\d+)/\\d+\\)$")).match(title);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

// "Synkronisera personer..." shows where it is while it runs, on both
// engines: its progress window paints the cards it has come to and its bar
// fills; "Avbryt" ends the run at the card it is on, and every holder merged
// until then is merged whole (each holder's latest card, and only that one,
// carries the latest-card mark). Before, on PostgreSQL the window painted
// the first card and an empty bar for the whole run while its title
// counted on.
CARD_REGISTER_CASE_WITH(maintenance, SynchronisationShowsWhereItIs, CommandsCase, CaseEngines::Both) {
  InstallWindowProgressReporter();
  struct Back {
    ~Back() { SetProgressReporter(nullptr); }
  } back;
  db_->execute(QStringLiteral("delete from QzData"));
  // Holders whose cards share a name and number two or three at a time:
  // a merge every few cards.
  {
    WriteTransaction transaction(*db_);
    for (int i = 0; i < 6000; ++i)
      db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN, FNAMN, PERSONNR) "
                                  "values (?, ?, 1, 1, ?, 'Per', ?)"),
                   {1000 + i, 1000 + i, QStringLiteral("Namn%1").arg(i / 3, 4, 10, QLatin1Char('0')),
                    QStringLiteral("19500101-%1").arg(i / 3 % 10000, 4, 10, QLatin1Char('0'))});
    transaction.commit();
  }
  const ProgressPaintWatch watch;
  int stepAtAbort = -1;
  QTimer abort;
  QElapsedTimer sinceShown;
  QElapsedTimer sinceAbort;
  QObject::connect(&abort, &QTimer::timeout, [&] {
    TdlgProgress *window = ProgressDlg();
    if (!window || stepAtAbort >= 0) return;
    if (!sinceShown.isValid()) sinceShown.start();
    // Once it painted a few cards (or showed a while without).
    if (watch.texts.size() < 4 && sinceShown.elapsed() < ScaledMs(3000)) return;
    stepAtAbort = StepOfTitle(window->windowTitle());
    sinceAbort.start();
    window->btAbort->click();
  });
  abort.start(20);
  AnswerFindPerson(*recorder_, {QStringLiteral("Efternamn"), QStringLiteral("Förnamn"), QStringLiteral("Personnr")},
                   true);
  qint64 abortAnswered = -1;
  recorder_->answerBoxWith([&] {
    if (sinceAbort.isValid()) abortAnswered = sinceAbort.elapsed();
    return 1;
  });
  form_->Command(QStringLiteral("miSynchronizePersons"))->trigger();
  abort.stop();

  ASSERT_TRUE(watch.shown);
  EXPECT_GE(watch.texts.size(), 4) << "painted: " << watch.texts.join(QStringLiteral(" | ")).toStdString();
  EXPECT_GE(watch.values.size(), 3) << "the bar painted only " << watch.values.size() << " values";
  // Avbryt ended the run at the card it was on.
  ASSERT_GE(stepAtAbort, 1) << "Avbryt was never pressed";
  EXPECT_LE(StepOfTitle(watch.title) - stepAtAbort, 1) << watch.title.toStdString();
  EXPECT_GE(abortAnswered, 0);
  EXPECT_LT(abortAnswered, ScaledMs(1000)) << "the run ended " << abortAnswered << " ms after Avbryt";
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  const int merged = recorder_->boxes().front().text.section(QLatin1Char(' '), 0, 0).toInt();
  EXPECT_GT(merged, 0);
  EXPECT_LT(merged, 2000);
  // Every merge whole: holders of one card each or of a whole group, each
  // with its latest card marked and no other.
  EXPECT_EQ(count(QStringLiteral("select count(*) from (select ID_PERSON from QzData group by ID_PERSON "
                                 "having sum(PFILTER) <> 1 or max(case when PFILTER = 1 then ID_KORT end) <> "
                                 "max(ID_KORT)) broken")),
            0);
  EXPECT_EQ(count(QStringLiteral("select count(distinct ID_PERSON) from QzData")), 6000 - 2 * merged);
}

// "Avbryt" while the server numbers the cards in the synchronisation's
// order (one statement over every card, long on a large register): the
// progress window answers, the statement is stopped on the server and the
// run ends within a second with nothing merged. Before, the statement ran
// on the window's thread and nothing answered until it had ended.
CARD_REGISTER_CASE_WITH(maintenance, SynchronisationStopsWhileItsOrderIsBuilt, CommandsCase, CaseEngines::Both) {
  if (!onPg()) return;  // the server's sleep holds the statement
  InstallWindowProgressReporter();
  struct Back {
    ~Back() { SetProgressReporter(nullptr); }
  } back;
  db_->execute(QStringLiteral("delete from QzData"));
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN, FNAMN, PERSONNR) "
                              "select 1000 + i, 1000 + i, 1, 1, 'Namn' || (i / 3), 'Per', '19500101-' || (i / 3) "
                              "from generate_series(0, 299) i"));
  const qint64 holders = count(QStringLiteral("select count(distinct ID_PERSON) from QzData"));
  HoldCardStatements(*db_, QStringLiteral("%row_number()%"), 60, false);
  const auto building = [this] {
    return db_->selectValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                                           "pid <> pg_backend_pid() AND datname = current_database() AND "
                                           "query ILIKE '%row_number()%'"))
               .toInt() > 0;
  };
  QElapsedTimer sinceAbort;
  QTimer abort;
  QObject::connect(&abort, &QTimer::timeout, [&] {
    TdlgProgress *window = ProgressDlg();
    if (!window || sinceAbort.isValid() || !building()) return;
    sinceAbort.start();
    window->btAbort->click();
  });
  abort.start(50);
  AnswerFindPerson(*recorder_, {QStringLiteral("Efternamn"), QStringLiteral("Förnamn"), QStringLiteral("Personnr")},
                   true);
  qint64 answered = -1;
  recorder_->answerBoxWith([&] {
    if (sinceAbort.isValid()) answered = sinceAbort.elapsed();
    return 1;
  });
  QElapsedTimer run;
  run.start();
  form_->Command(QStringLiteral("miSynchronizePersons"))->trigger();
  abort.stop();
  const qint64 took = run.elapsed();
  HoldCardStatements(*db_, QString(), 0, false);

  ASSERT_TRUE(sinceAbort.isValid()) << "the progress window never answered while the server numbered the cards ("
                                    << took << " ms)";
  EXPECT_GE(answered, 0);
  EXPECT_LT(answered, ScaledMs(1000)) << "the run ended " << answered << " ms after Avbryt";
  EXPECT_FALSE(building()) << "the server still numbers the cards";
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text, QStringLiteral("0 personer har synkroniserats."));
  EXPECT_EQ(count(QStringLiteral("select count(distinct ID_PERSON) from QzData")), holders);
}
