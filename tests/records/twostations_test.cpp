// Two workstations changing one card: each save writes only what its user
// changed, so the other's note, picture or field stays; a note, picture or
// field both changed is a conflict that the second save says, keeping its
// editor open with what its user typed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "tests/records/card_set_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/card_data/notes.h"
#include "database/card_data/person_images.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "records/editor/card_flows.h"
#include "records/settings/new_card_settings.h"
#include "tests/records/editor_answers.h"
#include "tests/support/ui_recorder.h"

namespace {

const QString kConflictText = QStringLiteral(
    "Posten har ändrats eller tagits bort av en annan användare sedan den lästes.\r\n\r\nInget sparades.");

QImage Filled(QRgb colour) {
  QImage image(60, 80, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

class twostations : public CardSetTest {
 protected:
  void SetUp() override {
    CardSetTest::SetUp();
    if (!ready()) return;
    // Made by the same caseworker today through the editor, as both
    // workstations sign with her login: only the values the two change
    // differ.
    UiRecorder ui;
    ui.answerDialog(Confirm([](TdlgEditKort &e) {
      e.eEnamn->setText(QStringLiteral("Berg"));
      e.eFnamn->setText(QStringLiteral("Anna"));
      e.eUtadress->setText(QStringLiteral("Storgatan 1"));
      e.spKvinna->click();
      e.btDriver->click();
    }));
    ASSERT_TRUE(NewPersonCardOn(*cards_));
    other_.open(GetParam() == DbBackend::PostgreSQL ? scratchConnectionString()
                                                     : BuildConnectionString(sqliteFile_, {}, {}, {}));
  }
  void TearDown() override {
    other_.close();
    CardSetTest::TearDown();
  }

  static std::unique_ptr<RecordSet> List(DbConnection &db) {
    return OpenCards(db, QStringLiteral("select * from QzData order by ID_KORT"));
  }
  QString stored(const QString &sql) { return db_->selectValue(sql).toString(); }

  DbConnection other_;  // workstation A
};

}  // namespace

// B opened the card before A saved a person note; B changes only the
// address. Before, B's save wrote the note it had loaded (none) and so
// deleted A's note without a word.
TEST_P(twostations, NoteOfTheOtherStays) {
  if (!ready()) return;
  const auto a = List(other_);
  const auto b = List(*db_);
  UiRecorder ui;
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    ui.answerDialog(Confirm([](TdlgEditKort &ea) { ea.mPerson->setPlainText(QStringLiteral("Ringer före besök.")); }));
    ASSERT_TRUE(EditCard(*a));  // A saves while B's editor is open
    e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
  }));
  EXPECT_TRUE(EditCard(*b));
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(ReadPersonNote(*db_, 1), QStringLiteral("Ringer före besök."));
  EXPECT_EQ(stored("select UTADRESS from QzData"), QStringLiteral("Lillgatan 2"));
}

// Both change the note, or both replace the photo, or both change the
// surname: B is told of the conflict, its editor stays open with its
// typing, and what A saved stays.
TEST_P(twostations, BothChangedIsAConflict) {
  if (!ready()) return;
  struct Case {
    const char *what;
    std::function<void(TdlgEditKort &)> a;  // A's change, saved first
    std::function<void(TdlgEditKort &)> b;  // B's typing
    std::function<bool(TdlgEditKort &)> bStillHolds;
    std::function<bool()> aStays;
  };
  const Case cases[] = {
      {"person note", [](TdlgEditKort &e) { e.mPerson->setPlainText(QStringLiteral("A:s anteckning")); },
       [](TdlgEditKort &e) { e.mPerson->setPlainText(QStringLiteral("B:s anteckning")); },
       [](TdlgEditKort &e) { return e.mPerson->toPlainText() == QStringLiteral("B:s anteckning"); },
       [this] { return ReadPersonNote(*db_, 1) == QStringLiteral("A:s anteckning"); }},
      {"card note emptied by B", [](TdlgEditKort &e) { e.mKort->setPlainText(QStringLiteral("A:s kortanteckning")); },
       [](TdlgEditKort &e) { e.mKort->clear(); },
       [](TdlgEditKort &e) { return e.mKort->toPlainText().isEmpty(); },
       [this] { return ReadCardNote(*db_, 1) == QStringLiteral("A:s kortanteckning"); }},
      {"surname", [](TdlgEditKort &e) { e.eEnamn->setText(QStringLiteral("Asp")); },
       [](TdlgEditKort &e) { e.eEnamn->setText(QStringLiteral("Björk")); },
       [](TdlgEditKort &e) { return e.eEnamn->text() == QStringLiteral("Björk"); },
       [this] { return stored("select ENAMN from QzData") == QStringLiteral("Asp"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    db_->execute(QStringLiteral("UPDATE QzData SET ENAMN = 'Berg'"));
    WritePersonNote(*db_, 1, QString());
    WriteCardNote(*db_, 1, QStringLiteral("Gammal"));
    const auto a = List(other_);
    const auto b = List(*db_);
    UiRecorder ui;
    bool open = false;
    ui.answerBox(IDOK);
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      ui.answerDialog(Confirm(c.a));
      EXPECT_TRUE(EditCard(*a));
      c.b(e);
      e.btOKClick();
      open = e.result() != QDialog::Accepted && c.bStillHolds(e);
      return e.result();
    });
    EXPECT_FALSE(EditCard(*b));
    EXPECT_TRUE(open);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes().front().text, kConflictText);
    EXPECT_TRUE(c.aStays());
  }
}

// Pictures: A replaced the holder's photo after B's editor opened. B's save
// of other values keeps A's pictures; B's own new photo is a conflict. The
// same holds for a new card made for the holder.
TEST_P(twostations, PicturesOfTheOther) {
  if (!ready()) return;
  ASSERT_TRUE(SavePersonImages(*db_, 1, Filled(qRgb(200, 0, 0)), Filled(qRgb(0, 0, 0))));
  const auto b = List(*db_);
  UiRecorder ui;
  const QImage fromA = Filled(qRgb(0, 200, 0));
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    ASSERT_TRUE(SavePersonImages(other_, 1, fromA, Filled(qRgb(0, 0, 0))));  // A's save
    e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
  }));
  EXPECT_TRUE(EditCard(*b));
  QImage photo, signature;
  ASSERT_TRUE(LoadPersonImages(*db_, 1, photo, signature));
  EXPECT_GT(qGreen(photo.pixel(30, 40)), 150);  // A's green photo

  bool open = false;
  ui.answerBox(IDOK);
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    EXPECT_TRUE(SavePersonImages(other_, 1, Filled(qRgb(0, 0, 200)), Filled(qRgb(0, 0, 0))));
    e.Ejskrivkunnig1Click();  // B's new (text) signature
    e.btOKClick();
    open = e.result() != QDialog::Accepted && e.FImChanged;
    return e.result();
  });
  EXPECT_FALSE(NewCardOn(*b));
  EXPECT_TRUE(open);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, kConflictText);
  ASSERT_TRUE(LoadPersonImages(*db_, 1, photo, signature));
  EXPECT_GT(qBlue(photo.pixel(30, 40)), 150);  // the blue photo of A's second save
  EXPECT_EQ(signature.width(), 60);  // A's signature, not B's text signature of 600 pixels
  EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData")).toInt(), 1);
}

// B's list shows the cards "Ej utskrivet" only. B opens the second card
// (Ek) and writes a card note; meanwhile A prints that card (its status
// changes, so it leaves B's list) and notes it. B's save is a conflict and
// the list is read again without Ek. OK once more must not write B's note
// on whichever card the list now stands on.
TEST_P(twostations, OkAgainAfterTheCardLeftTheList) {
  if (!ready()) return;
  UiRecorder made;
  made.answerDialog(Confirm([](TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Ek"));
    e.eFnamn->setText(QStringLiteral("Per"));
    e.spMan->click();
    e.btDriver->click();
  }));
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  db_->execute(QStringLiteral("UPDATE QzData SET STATUS = 2, SENAST = '2020-01-01'"));
  const auto b = OpenCards(*db_, QStringLiteral("select * from QzData where STATUS = 2 order by ID_KORT"));
  ASSERT_EQ(b->RecordCount(), 2);
  ASSERT_TRUE(b->LocateRow(QStringLiteral("ID_KORT"), 2));
  UiRecorder ui;
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  bool second = false;
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    other_.execute(QStringLiteral("UPDATE QzData SET STATUS = 1 WHERE ID_KORT = 2"));  // A prints Ek's card
    WriteCardNote(other_, 2, QStringLiteral("A: utskrivet"));
    e.mKort->setPlainText(QStringLiteral("B: om Ek"));
    e.btOKClick();  // the conflict
    e.btOKClick();  // and again
    second = e.result() == QDialog::Accepted;
    return e.result();
  });
  EditCard(*b);
  EXPECT_FALSE(second) << "the second OK saved";
  EXPECT_EQ(ReadCardNote(*db_, 1), QString()) << "Berg's card got B's note about Ek";
  EXPECT_EQ(db_->selectValue(QStringLiteral("select SENAST from QzData where ID_KORT = 1")).toString(),
            QStringLiteral("2020-01-01"));
}

// A, another caseworker, changed the surname (and so the card's signature
// and, on another day, its changed date) while B's editor was open; B
// changes only the address. B's save writes the address and keeps A's
// surname, and tells of no conflict: the columns B left are neither written
// nor compared. Before, the signature A's save had changed made B's save a
// conflict.
TEST_P(twostations, ColumnOfTheOtherStays) {
  if (!ready()) return;
  db_->execute(QStringLiteral("UPDATE QzData SET SENAST = '2020-01-01'"));
  const auto a = List(other_);
  const auto b = List(*db_);
  UiRecorder ui;
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    SetCurrentLogin(QStringLiteral("per"));
    ui.answerDialog(Confirm([](TdlgEditKort &ea) { ea.eEnamn->setText(QStringLiteral("Asp")); }));
    EXPECT_TRUE(EditCard(*a));  // A saves while B's editor is open
    SetCurrentLogin(QStringLiteral("lisa"));
    e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
  }));
  EXPECT_TRUE(EditCard(*b));
  EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text.toStdString();
  EXPECT_EQ(stored("select ENAMN from QzData"), QStringLiteral("Asp"));
  EXPECT_EQ(stored("select UTADRESS from QzData"), QStringLiteral("Lillgatan 2"));
  EXPECT_EQ(stored("select SIGNATUR from QzData"), QStringLiteral("lisa"));
  // B's list shows the card as the register holds it.
  EXPECT_EQ(b->FieldByName(QStringLiteral("ENAMN"))->AsString(), QStringLiteral("Asp"));
}

// A printed the card (its status went from 2, ready, to 1, valid) while B
// changed its address. The card keeps status 1, and the log row of B's
// change says 1, the card's status, not the 2 B's editor had read.
TEST_P(twostations, LogRowOfAChangeHasTheCardsStatus) {
  if (!ready()) return;
  db_->execute(QStringLiteral("UPDATE QzData SET STATUS = 2"));
  const auto b = List(*db_);
  UiRecorder ui;
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    other_.execute(QStringLiteral("UPDATE QzData SET STATUS = 1"));  // A prints it
    e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
  }));
  EXPECT_TRUE(EditCard(*b));
  EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text.toStdString();
  EXPECT_EQ(stored("select STATUS from QzData"), QStringLiteral("1"));
  EXPECT_EQ(stored("select status from Log where LogType = 3"), QStringLiteral("1"));
}

// A stored exactly what B then typed (the same surname, the same note):
// nothing of B's stands against A's, so B's save is no conflict.
TEST_P(twostations, SameValueAsTheOtherIsNoConflict) {
  if (!ready()) return;
  struct Case {
    const char *what;
    std::function<void(TdlgEditKort &)> type;  // by A, then by B
    std::function<bool()> stored;
  };
  const Case cases[] = {
      {"surname", [](TdlgEditKort &e) { e.eEnamn->setText(QStringLiteral("Asp")); },
       [this] { return stored("select ENAMN from QzData") == QStringLiteral("Asp"); }},
      {"person note", [](TdlgEditKort &e) { e.mPerson->setPlainText(QStringLiteral("Ringer före besök.")); },
       [this] { return ReadPersonNote(*db_, 1) == QStringLiteral("Ringer före besök."); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    db_->execute(QStringLiteral("UPDATE QzData SET ENAMN = 'Berg'"));
    WritePersonNote(*db_, 1, QString());
    const auto a = List(other_);
    const auto b = List(*db_);
    UiRecorder ui;
    ui.answerDialog(Confirm([&](TdlgEditKort &e) {
      ui.answerDialog(Confirm(c.type));
      EXPECT_TRUE(EditCard(*a));
      c.type(e);
      e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
    }));
    EXPECT_TRUE(EditCard(*b));
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text.toStdString();
    EXPECT_TRUE(c.stored());
    EXPECT_EQ(stored("select UTADRESS from QzData"), QStringLiteral("Lillgatan 2"));
  }
}

INSTANTIATE_TEST_SUITE_P(, twostations, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);
