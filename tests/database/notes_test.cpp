// Card notes, holder notes and block reasons in the table "Notes".
#include <gtest/gtest.h>

#include "card_data_fixture.h"
#include "common/text/date_time_value.h"
#include "database/card_data/notes.h"
#include "database/record_set.h"

MORVIK_CARD_DATA_SUITE(notes);

TEST_P(notes, CardNotes) {
  emptyRegister();
  const ScopedLocaleFormats us(UsFormats());
  const ScopedClock clock(FixedMoment());
  SetCurrentLogin(QStringLiteral("o'Neil"));
  const QString text = QStringLiteral("  Ring 'Åsa' \"först\"\r\nÄndrad av Ö\\");

  EXPECT_TRUE(WriteCardNote(*db_, 5, text));
  EXPECT_EQ(ReadCardNote(*db_, 5), text);
  EXPECT_EQ(ReadNote(*db_, kCardNote, 5), text);
  EXPECT_EQ(ReadPersonNote(*db_, 5), QString());
  RecordSet row(db_);
  row.SetSql(QStringLiteral("select * from Notes"));
  row.Open();
  ASSERT_EQ(row.RecordCount(), 1);
  EXPECT_EQ(row.FieldByName(QStringLiteral("NoteType"))->AsInteger(), kCardNote);
  EXPECT_EQ(row.FieldByName(QStringLiteral("id"))->AsInteger(), 5);
  EXPECT_EQ(row.FieldByName(QStringLiteral("NoteUser"))->AsString(), QStringLiteral("o'Neil"));
  EXPECT_EQ(row.FieldByName(QStringLiteral("NoteDate"))->AsString(), QStringLiteral("2018-06-12 10:15:30"));

  // A second write keeps one row; another workstation reads it.
  EXPECT_TRUE(WriteCardNote(*db_, 5, QStringLiteral("Ny")));
  EXPECT_EQ(ReadCardNote(other(), 5), QStringLiteral("Ny"));
  EXPECT_EQ(count(QStringLiteral("Notes")), 1);

  // Blanks delete the note; with nothing left to delete it is still done.
  EXPECT_TRUE(WriteCardNote(*db_, 5, QStringLiteral(" \t ")));
  EXPECT_EQ(count(QStringLiteral("Notes")), 0);
  EXPECT_TRUE(WriteCardNote(*db_, 5, QStringLiteral("   ")));
  EXPECT_TRUE(WriteCardNote(*db_, 5, QString()));
  EXPECT_EQ(count(QStringLiteral("Notes")), 0);
}

TEST_P(notes, NotesByType) {
  emptyRegister();
  // WriteNote reports an empty text with no note as nothing done.
  EXPECT_FALSE(WriteNote(*db_, kBlockReasonNote, 7, QString()));
  EXPECT_TRUE(WriteNote(*db_, kBlockReasonNote, 7, QStringLiteral("Polisanmälan\r\nStulet")));
  EXPECT_TRUE(WritePersonNote(*db_, 7, QStringLiteral("Holder")));
  EXPECT_TRUE(WriteCardNote(*db_, 7, QStringLiteral("Card")));
  EXPECT_EQ(ReadNote(*db_, kBlockReasonNote, 7), QStringLiteral("Polisanmälan\r\nStulet"));
  EXPECT_EQ(ReadPersonNote(*db_, 7), QStringLiteral("Holder"));
  EXPECT_EQ(ReadCardNote(*db_, 7), QStringLiteral("Card"));
  EXPECT_TRUE(WriteNote(*db_, kBlockReasonNote, 7, QStringLiteral("  ")));
  EXPECT_EQ(ReadNote(*db_, kBlockReasonNote, 7), QString());
  EXPECT_EQ(count(QStringLiteral("Notes")), 2);

  // A long text is kept whole.
  QString longText;
  for (int i = 0; i < 10000; ++i) longText += QStringLiteral("Åäö'\r\n1234");
  EXPECT_TRUE(WritePersonNote(*db_, 8, longText));
  EXPECT_EQ(ReadPersonNote(*db_, 8), longText);
}

TEST_P(notes, WithoutTheTable) {
  // The readers of a card or holder note pass the error on; the general
  // reader and writer answer quietly.
  EXPECT_THROW(ReadCardNote(*db_, 1), DbError);
  EXPECT_THROW(WritePersonNote(*db_, 1, QStringLiteral("x")), DbError);
  EXPECT_EQ(ReadNote(*db_, kCardNote, 1), QString());
  EXPECT_FALSE(WriteNote(*db_, kCardNote, 1, QStringLiteral("x")));
}
