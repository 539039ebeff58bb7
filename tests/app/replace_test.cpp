// "Ersätt..." on the main window: the question, the replacement in the
// listed cards, the count, and the two hidden values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "commands_fixture.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/ui/window_progress_reporter.h"
#include "database/db_connection.h"
#include "database/register/data_module.h"
#include "records/register_dialogs/image_import_dialog.h"
#include "records/replace/change_value.h"
#include "tests/support/table_checksum.h"
#include "tests/support/test_support.h"

namespace {

void AnswerReplace(UiRecorder &recorder, const QString &caption, const QString &from, const QString &to) {
  recorder.answerDialog([=](QDialog *dialog) {
    auto &d = dynamic_cast<TdlgChangeValue &>(*dialog);
    d.cbFields->setCurrentIndex(d.cbFields->findText(caption));
    d.ComboBox1->setEditText(from);
    d.ComboBox2->setEditText(to);
    d.btOK->click();
    return d.result();
  });
}

QStringList BoxTexts(const UiRecorder &recorder) {
  QStringList texts;
  for (const auto &box : recorder.boxes()) texts.append(box.text);
  return texts;
}

}  // namespace

CARD_REGISTER_CASE_WITH(replace, ReplacesInTheListedCards, CommandsCase, CaseEngines::Both) {
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'Lund' where ID_KORT = 2"));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'LUND' where ID_KORT = 4"));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'lund' where ID_KORT = 13"));
  form_->CardList->btSokClick();

  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("Lund"), QStringLiteral("Malmö"));
  recorder_->answerBox(IDOK);
  recorder_->answerBox(IDOK);
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(BoxTexts(*recorder_),
            (QStringList{QStringLiteral("Ersätt i fältet \"Postnrort\"\r\n\r\nNär värdet i fältet är \"Lund\" ersätts "
                                        "det med värdet \"Malmö\"."),
                         QStringLiteral("3 poster har ändrats.")}));
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Malmö'")), 3);
  goTo(cards(), 13);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("PostNrOrt"))->AsString(), QStringLiteral("Malmö"));

  // One card; then Cancel at the question changes nothing.
  recorder_->clear();
  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("123 45 Åby"), QStringLiteral("Åby"));
  recorder_->answerBox(IDOK);
  recorder_->answerBox(IDOK);
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'x' where ID_KORT <> 1 and POSTNRORT = '123 45 Åby'"));
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(BoxTexts(*recorder_).value(1), QStringLiteral("1 post har ändrats."));
  recorder_->clear();
  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("Malmö"), QStringLiteral("Lund"));
  recorder_->answerBox(IDCANCEL);
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Malmö'")), 3);
}

CARD_REGISTER_CASE_WITH(replace, HiddenValues, CommandsCase, CaseEngines::Both) {
  AnswerReplace(*recorder_, QStringLiteral("Efternamn"), QStringLiteral("!!special"), QString());
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where PFILTER <> 0")), 0);

  AnswerReplace(*recorder_, QStringLiteral("Efternamn"), QStringLiteral("!!BildImport"), QString());
  bool opened = false;
  recorder_->answerDialog([&opened](QDialog *dialog) {
    auto &d = dynamic_cast<TdlgImportImages &>(*dialog);
    opened = d.windowTitle() == QStringLiteral("Bildimport");
    d.cbType->setCurrentIndex(2);
    EXPECT_FALSE(d.edPhotoPrefix->isEnabled());
    d.show();
    SaveTestShot(dialog);
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(recorder_->boxes().empty());
}

// "Ersätt..." of the whole value is one statement, which on a large register
// runs for long. The status window tells of the work, and the statement runs
// to its end under it: on PostgreSQL a trigger holds it three seconds.
CARD_REGISTER_CASE_WITH(replace, TheOneStatementRunsUnderTheStatusWindow, CommandsCase, CaseEngines::Both) {
  InstallWindowProgressReporter();
  struct Back {
    ~Back() { SetProgressReporter(nullptr); }
  } back;
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  db_->execute(QStringLiteral("update QzData set POSTNRORT = 'Lund' where ID_KORT in (2, 4, 13)"));
  if (onPg()) {
    db_->execute(QStringLiteral("CREATE FUNCTION slow_statement() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(3); "
                                "RETURN NULL; END $$ LANGUAGE plpgsql"));
    db_->execute(QStringLiteral(
        "CREATE TRIGGER slow_statement BEFORE UPDATE ON QzData FOR EACH STATEMENT EXECUTE FUNCTION slow_statement()"));
  }
  form_->CardList->btSokClick();

  AnswerReplace(*recorder_, QStringLiteral("Postnr & ort"), QStringLiteral("Lund"), QStringLiteral("Malmö"));
  recorder_->answerBox(IDOK);
  recorder_->answerBox(IDOK);
  DbConnection &connection = frmDB()->ADOConnection1;
  bool toldOfTheWork = false;
  connection.setStatementObserver([&](const QString &sql, const QVariantList &) {
    if (sql.startsWith(QLatin1String("UPDATE QzData"), Qt::CaseInsensitive)) toldOfTheWork = LongWorkWindowShown();
  });
  QElapsedTimer timer;
  timer.start();
  form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
  const qint64 elapsed = timer.elapsed();
  connection.setStatementObserver({});
  EXPECT_TRUE(toldOfTheWork);
  if (onPg()) EXPECT_GE(elapsed, 3000);
  EXPECT_EQ(BoxTexts(*recorder_).value(1), QStringLiteral("3 poster har ändrats."))
      << BoxTexts(*recorder_).join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Malmö'")), 3);
  EXPECT_FALSE(LongWorkWindowShown());
}

namespace {

// A logout during "Ersätt..." of "Lund" by "Malmö" in the cards listed: each
// card's change is slowed to a second or so (a trigger on the card table:
// pg_sleep on PostgreSQL, a large join on SQLite), so that the whole
// statement takes many seconds. The end is asked for as the command hands
// its first change of the cards to the engine; the statement then runs with
// the end asked for, as one under way does after a signal. The statement is
// broken off (well before it could end), everything rolled back, no message
// shown. One case per process: an end asked for is not taken back.
class ReplaceEndCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  // Every change of a card takes a second or so.
  void slowCardChanges() {
    if (onPg()) {
      db_->execute(QStringLiteral("CREATE FUNCTION slow_change() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(1); "
                                  "RETURN NEW; END $$ LANGUAGE plpgsql"));
      db_->execute(QStringLiteral(
          "CREATE TRIGGER slow_change BEFORE UPDATE ON QzData FOR EACH ROW EXECUTE FUNCTION slow_change()"));
    } else {
      db_->execute(QStringLiteral("CREATE TABLE Slow (X INTEGER)"));
      db_->execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
                                  "INSERT INTO Slow SELECT x FROM c"));
      db_->execute(QStringLiteral("CREATE TRIGGER slow_change BEFORE UPDATE ON QzData BEGIN "
                                  "SELECT count(*) FROM Slow a, Slow b, Slow c; END"));
    }
  }

  // The end asked for as the command hands its first change of the cards
  // (an UPDATE of QzData) to the engine; the command's time.
  qint64 runUntilTheEnd() {
    DbConnection &connection = frmDB()->ADOConnection1;
    bool asked = false;
    connection.setStatementObserver([&](const QString &sql, const QVariantList &) {
      if (!asked && sql.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive) &&
          sql.contains(QLatin1String("QzData"), Qt::CaseInsensitive)) {
        asked = true;
        RequestEnd();
      }
    });
    QElapsedTimer timer;
    timer.start();
    form_->Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
    const qint64 elapsed = timer.elapsed();
    connection.setStatementObserver({});
    EXPECT_TRUE(asked);
    return elapsed;
  }

  void replaceUntilTheEnd(bool rowByRow) {
    ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
    db_->execute(QStringLiteral("update QzData set POSTNRORT = 'Lund'"));
    const qint64 cardCount = count(QStringLiteral("select count(*) from QzData"));
    ASSERT_GE(cardCount, 10);
    slowCardChanges();
    form_->CardList->btSokClick();
    const QString before = TableChecksum(*db_, QStringLiteral("QzData"), QStringLiteral("ID_KORT"));

    recorder_->answerDialog([rowByRow](QDialog *dialog) {
      auto &d = dynamic_cast<TdlgChangeValue &>(*dialog);
      d.cbFields->setCurrentIndex(d.cbFields->findText(QStringLiteral("Postnr & ort")));
      d.ComboBox1->setEditText(QStringLiteral("Lund"));
      d.ComboBox2->setEditText(QStringLiteral("Malmö"));
      // Only the matching characters: the cards are changed one by one;
      // else in one statement.
      d.ckWhole->setChecked(!rowByRow);
      d.ckOnlyMatching->setChecked(rowByRow);
      d.btOK->click();
      return d.result();
    });
    recorder_->answerBox(IDOK);
    const qint64 elapsed = runUntilTheEnd();
    DbConnection &connection = frmDB()->ADOConnection1;
    // The question only: no count of changed cards, no error.
    EXPECT_EQ(BoxTexts(*recorder_).size(), 1) << BoxTexts(*recorder_).join(QLatin1Char('|')).toStdString();
    // Every card's change takes a second or more: one statement run to its
    // end would take many times this.
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Lund'")), cardCount);
    EXPECT_EQ(TableChecksum(*db_, QStringLiteral("QzData"), QStringLiteral("ID_KORT")), before);
    // The program's connection is left outside any transaction, and reads.
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(connection.selectValue(QStringLiteral("select count(*) from QzData where POSTNRORT = 'Malmö'")).toInt(),
              0);
  }
};

}  // namespace

CARD_REGISTER_CASE_WITH(replace, EndBreaksOffTheStatement, ReplaceEndCase, CaseEngines::Both) {
  replaceUntilTheEnd(false);
}

CARD_REGISTER_CASE_WITH(replace, EndBreaksOffTheCardByCardChange, ReplaceEndCase, CaseEngines::Both) {
  replaceUntilTheEnd(true);
}

// "!!special" clears every card's latest-card mark in one statement: the end
// breaks it off the same way, and every mark stays.
CARD_REGISTER_CASE_WITH(replace, EndBreaksOffTheMarkReset, ReplaceEndCase, CaseEngines::Both) {
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  db_->execute(QStringLiteral("update QzData set PFILTER = 1"));
  const qint64 cardCount = count(QStringLiteral("select count(*) from QzData"));
  ASSERT_GE(cardCount, 10);
  slowCardChanges();
  form_->CardList->btSokClick();
  const QString before = TableChecksum(*db_, QStringLiteral("QzData"), QStringLiteral("ID_KORT"));
  AnswerReplace(*recorder_, QStringLiteral("Efternamn"), QStringLiteral("!!special"), QString());
  const qint64 elapsed = runUntilTheEnd();
  EXPECT_TRUE(recorder_->boxes().empty()) << BoxTexts(*recorder_).join(QLatin1Char('|')).toStdString();
  EXPECT_LT(elapsed, 5000);
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where PFILTER = 1")), cardCount);
  EXPECT_EQ(TableChecksum(*db_, QStringLiteral("QzData"), QStringLiteral("ID_KORT")), before);
  DbConnection &connection = frmDB()->ADOConnection1;
  EXPECT_FALSE(connection.inTransaction());
  EXPECT_EQ(connection.selectValue(QStringLiteral("select count(*) from QzData where PFILTER = 0")).toInt(), 0);
}
