// Card ids, holder ids and permit numbers: the counter in a counter file
// and in the system value, free numbers and suggestions, the barcode text,
// and new cards posted by several workstations at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "card_data_fixture.h"
#include "common/text/date_time_value.h"
#include "common/text/log_file.h"
#include "database/card_data/card_numbers.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "tests/support/time_scale.h"

namespace {

// The counter file of one test; the setting is cleared afterwards.
class CounterFile {
 public:
  // Only sets the path; no file is made here, so a test that wants the "no file" case simply
  // writes nothing. The setting is global, so two of these objects must not live at the same time.
  CounterFile() : path_(dir_.filePath(QStringLiteral("lopnr.txt"))) { SetPermitCounterFile(path_); }
  // Runs before dir_ removes its folder. An empty path sends the following tests back to the
  // system value; without it they would go on using a file in a deleted folder.
  ~CounterFile() { SetPermitCounterFile(QString()); }
  const QString &path() const { return path_; }
  // Gives the text before the first CR LF, or the whole content when there is none.
  QString firstLine() const {
    return QString::fromLatin1(ReadFileBytes(path_)).section(QStringLiteral("\r\n"), 0, 0);
  }

 private:
  // Must stay declared before path_, whose initializer already uses this folder.
  QTemporaryDir dir_;
  QString path_;
};

}  // namespace

MORVIK_CARD_DATA_SUITE(ids);

TEST_P(ids, CounterFile) {
  // The text is cut to five characters before it is counted up: "1234567" becomes 12345 and then
  // 12346. The result is cut again, so 99999 + 1 = 100000 comes out as 10000. Text that is no
  // number, or a negative one, counts as 0 and gives 00001.
  const struct {
    const char *name;
    const char *content;  // nullptr: no file
    const char *next;
  } cases[] = {
      {"41", "00041", "00042"},
      {"no file", nullptr, "00001"},
      {"empty", "", "00001"},
      {"no integer", "abc\r\n00041\r\n", "00001"},
      {"negative", "-5", "00001"},
      {"short", "41\r\n", "00042"},
      {"too long: cut to five", "1234567", "12346"},
      {"CR LF and more lines", "00041\r\n00099\r\n", "00042"},
      {"byte-order mark", "\xEF\xBB\xBF" "00041\r\n", "00042"},
      {"the end of five digits", "99999", "10000"},
  };
  emptyRegister();
  // The functions ask for a connection even when a counter file is set. The check on Settings at
  // the end of the test shows that the counter is not stored through it.
  DbConnection &unused = *db_;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, so no case sees the counter or lock file of the one
    // before.
    const CounterFile file;
    // The test is on the pointer: an empty text still writes a file of no bytes, only nullptr
    // leaves the file out.
    if (c.content) ASSERT_TRUE(WriteFileBytes(file.path(), QByteArray(c.content)));
    const QByteArray before = ReadFileBytes(file.path());
    // Peeking must neither create the file nor change a byte of it. That is why the content was
    // read beforehand and is compared again below.
    EXPECT_EQ(PeekNextPermitNumber(unused), QString::fromLatin1(c.next));
    EXPECT_EQ(QFile::exists(file.path()), c.content != nullptr);
    EXPECT_EQ(ReadFileBytes(file.path()), before);

    EXPECT_EQ(NextPermitNumber(unused, true), QString::fromLatin1(c.next));
    EXPECT_EQ(file.firstLine(), QString::fromLatin1(c.next));
    // The lock is a file beside the counter and must be gone once the number is handed out, or the
    // next draw would find it held.
    EXPECT_FALSE(QFile::exists(file.path() + QStringLiteral(".lock")));
  }
  // With a counter file the system value is not the counter.
  EXPECT_EQ(count(QStringLiteral("Settings")), 0);
}

TEST_P(ids, CounterFileStore) {
  emptyRegister();
  DbConnection &unused = *db_;
  const CounterFile file;
  // Takes the next number to hand out and stores the one before it: 00100 is kept as 00099, so
  // that the next draw gives 00100. StoreLastPermitNumber, below, stores the given number itself.
  SetLastPermitNumber(unused, QStringLiteral("00100"));
  EXPECT_EQ(file.firstLine(), QStringLiteral("00099"));
  EXPECT_EQ(NextPermitNumber(unused, true), QStringLiteral("00100"));
  // The file always holds five characters.
  StoreLastPermitNumber(unused, QStringLiteral("7"));
  EXPECT_EQ(file.firstLine(), QStringLiteral("00007"));
  StoreLastPermitNumber(unused, QStringLiteral("1234567"));
  EXPECT_EQ(file.firstLine(), QStringLiteral("12345"));
}

TEST_P(ids, CounterFileLocking) {
  emptyRegister();
  DbConnection &unused = *db_;
  {
    SCOPED_TRACE("a lock left by a process that is gone is taken over");
    const CounterFile file;
    // The lock written next carries this machine's host name, because QLockFile can check whether
    // a pid is still running only on its own host. The pid is chosen so high that no process
    // should have it.
    ASSERT_TRUE(WriteFileBytes(file.path(), "00041\r\n"));
    // QLockFile's own content: pid, application name, host name.
    ASSERT_TRUE(WriteFileBytes(file.path() + QStringLiteral(".lock"),
                               "2147483000\nmorvik\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    EXPECT_EQ(NextPermitNumber(unused, true), QStringLiteral("00042"));
    EXPECT_EQ(file.firstLine(), QStringLiteral("00042"));
  }
  {
    SCOPED_TRACE("a counter that cannot be stored hands out no number");
    QTemporaryDir dir;
    // The folder is never made, so neither the counter nor a lock beside it can be written.
    SetPermitCounterFile(dir.filePath(QStringLiteral("missing-folder/lopnr.txt")));
    // Caught by hand because the message is checked too; ADD_FAILURE reports the case where
    // nothing is thrown. Only the start of the message is compared, as the text after it gives the
    // cause.
    try {
      NextPermitNumber(unused, true);
      ADD_FAILURE() << "no error";
    } catch (const PermitCounterError &error) {
      EXPECT_TRUE(error.message().startsWith(QStringLiteral("Kunde inte räkna upp löpnumret: ")))
          << error.what();
    }
    EXPECT_THROW(StoreLastPermitNumber(unused, QStringLiteral("5")), PermitCounterError);
    // No CounterFile object clears the setting in this block, so it is done here for the tests
    // that follow.
    SetPermitCounterFile(QString());
  }
}

TEST_P(ids, PermitBarcodeText) {
  // The parts after the number are the two-digit birth year with the sex letter, then the passage.
  // A man is M; a woman is F in layout 1 and K in layouts 0 and -1. Passage 2 adds -F, 1 adds -P
  // and 0 adds nothing. The leading 1234 is there for an empty personnr too, so it does not come
  // from the personnr; only the year is then missing.
  const struct {
    const char *personnr;
    bool man;
    int layout, passage;
    const char *expected;
  } cases[] = {
      {"19560101-1234", true, 0, 2, "1234-00042-56M-F"},
      {"19560101-1234", false, 0, 2, "1234-00042-56K-F"},
      {"19560101-1234", false, 1, 2, "1234-00042-56F-F"},
      {"19560101-1234", true, 1, 2, "1234-00042-56M-F"},
      {"560101-1234", false, -1, 1, "1234-00042-56K-P"},
      {"560101-1234", true, 0, 0, "1234-00042-56M"},
      {"0501011234", true, 0, 0, "1234-00042-05M"},
      {"", true, 0, 0, "1234-00042-M"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatPermitBarcodeText(QString::fromLatin1(c.personnr), c.man, c.layout, c.passage,
                                      QStringLiteral("00042")),
              QString::fromLatin1(c.expected));
  }
}

namespace {

const QString kCounterName = QStringLiteral("Nytt kort - Senaste Löpnummer");

// The system value's rows: an empty Workstation and Section.
QVariant SystemCounter(DbConnection &db) {
  // Reads the stored text itself. ReadLastPermitNumber would pad it to five digits and give 00000
  // for a missing row, which would hide what is really in the table.
  return db.selectValue(QStringLiteral(
      "select Value from Settings where Workstation = '' and Section = '' and Name = ?"),
                        {kCounterName});
}

void SetSystemCounter(DbConnection &db, const QString &value) {
  // Clears the rows of all workstations too, so that the tests can expect exactly one row in
  // Settings afterwards.
  db.execute(QStringLiteral("delete from Settings"));
  db.execute(QStringLiteral("insert into Settings (Workstation, Section, Name, Value) values ('', '', ?, ?)"),
             {kCounterName, value});
}

// A new card row for PostNewCard.
std::unique_ptr<RecordSet> NewCard(DbConnection &db, const QString &lastName) {
  auto cards = std::make_unique<RecordSet>(&db);
  // A condition that is never true gives the columns without any rows, so the appended row is the
  // only one. It is returned unposted and with its ids and permit number unset, for the test or
  // PostNewCard to fill in.
  cards->SetSql(QStringLiteral("select * from QzData where 1 = 2"));
  cards->Open();
  cards->Append();
  cards->FieldByName(QStringLiteral("ENAMN"))->SetValue(lastName);
  cards->FieldByName(QStringLiteral("STATUS"))->SetValue(0);
  return cards;
}

NewCardNumbers Numbers(bool newHolder, bool draw) {
  NewCardNumbers numbers;
  numbers.newHolder = newHolder;
  numbers.drawPermitNumber = draw;
  return numbers;
}

}  // namespace

TEST_P(ids, EmptyRegister) {
  // Before the tables exist the queries fail.
  EXPECT_EQ(GetMaxCardId(*db_), 0);
  EXPECT_EQ(GetMaxPersonId(*db_), 0);
  // A failed query must not report a number as free, or it could be given to a second card.
  EXPECT_FALSE(PermitNumberIsFree(*db_, QStringLiteral("00001"), -1));
  emptyRegister();
  // Despite the name this is the largest id plus one, the id PostNewCard gives the next card: 1
  // for an empty table. The 0 above therefore stands apart as the sign of a failed query.
  EXPECT_EQ(GetMaxCardId(*db_), 1);
  EXPECT_EQ(GetMaxPersonId(*db_), 1);
  EXPECT_EQ(LatestCardPermitNumber(*db_), QString());
  EXPECT_EQ(MaxPermitNumber(*db_), QStringLiteral("00000"));
  // The suggestion is worked out from the numbers on the cards, while ReadLastPermitNumber and
  // PeekNextPermitNumber go by the counter. They agree here only because both start from nothing.
  EXPECT_EQ(SuggestNextPermitNumber(*db_), QStringLiteral("00001"));
  EXPECT_EQ(ReadLastPermitNumber(*db_), QStringLiteral("00000"));
  EXPECT_EQ(PeekNextPermitNumber(*db_), QStringLiteral("00001"));
  // None of the calls so far may create the counter's row; the first draw below does that.
  EXPECT_EQ(count(QStringLiteral("Settings")), 0);
  EXPECT_EQ(NextPermitNumber(*db_, true), QStringLiteral("00001"));
  EXPECT_EQ(SystemCounter(*db_).toString(), QStringLiteral("00001"));
  // Another workstation continues from the stored counter.
  EXPECT_EQ(NextPermitNumber(other(), true), QStringLiteral("00002"));
  EXPECT_EQ(NextPermitNumber(*db_, true), QStringLiteral("00003"));
  EXPECT_EQ(ReadLastPermitNumber(other()), QStringLiteral("00003"));
  EXPECT_EQ(count(QStringLiteral("Settings")), 1);
}

TEST_P(ids, SystemValueCounter) {
  emptyRegister();
  // Blanks around a number are ignored. Unlike in the counter file, the stored text is not cut
  // before counting: 123456 + 1 = 123457, and the first five characters give 12345, where the
  // file's rule would have given 12346.
  const struct {
    const char *stored, *next;
  } cases[] = {
      {"", "00001"},      {"   ", "00001"},  {" 42 ", "00043"}, {"abc", "00001"},
      {"00041", "00042"}, {"99999", "10000"}, {"-3", "00001"},  {"123456", "12345"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    SetSystemCounter(*db_, QString::fromUtf8(c.stored));
    EXPECT_EQ(PeekNextPermitNumber(*db_), QString::fromLatin1(c.next));
    // Peeking leaves the stored text exactly as it was, blanks and all; only the draw below
    // replaces it with five digits.
    EXPECT_EQ(SystemCounter(*db_).toString(), QString::fromUtf8(c.stored));
    EXPECT_EQ(NextPermitNumber(*db_, true), QString::fromLatin1(c.next));
    EXPECT_EQ(SystemCounter(*db_).toString(), QString::fromLatin1(c.next));
    EXPECT_EQ(count(QStringLiteral("Settings")), 1);
  }
  // A stored text that is no number is written to the program's log.
  EXPECT_TRUE(SessionLogList().join(QLatin1Char('\n')).contains(QStringLiteral("\"abc\"")));

  // The name is found ignoring case; a workstation's row of that name is not
  // the system value.
  db_->execute(QStringLiteral("delete from Settings"));
  db_->execute(QStringLiteral("insert into Settings (Workstation, Section, Name, Value) values "
                              "('PC1', '', ?, '00500'), ('', '', 'NYTT KORT - SENASTE LÖPNUMMER', '00041')"),
               {kCounterName});
  EXPECT_EQ(ReadLastPermitNumber(*db_), QStringLiteral("00041"));
  EXPECT_EQ(NextPermitNumber(*db_, true), QStringLiteral("00042"));
  // The workstation's own row must be neither read nor counted up: the draw went from 00041 to
  // 00042 and left 00500 alone.
  EXPECT_EQ(value(QStringLiteral("select Value from Settings where Workstation = 'PC1'")).toString(),
            QStringLiteral("00500"));

  // The width of the given next number is kept.
  SetLastPermitNumber(*db_, QStringLiteral("1000"));
  EXPECT_EQ(value(QStringLiteral("select Value from Settings where Workstation = ''")).toString(),
            QStringLiteral("0999"));
  // Only the stored text keeps the width of four. Reading pads 0999 to 00999, and the next draw
  // stores and returns five digits again.
  EXPECT_EQ(ReadLastPermitNumber(*db_), QStringLiteral("00999"));
  EXPECT_EQ(NextPermitNumber(*db_, true), QStringLiteral("01000"));
  StoreLastPermitNumber(*db_, QStringLiteral("77"));
  EXPECT_EQ(NextPermitNumber(*db_, true), QStringLiteral("00078"));
}

TEST_P(ids, FreeAndSuggestedNumbers) {
  cardRegister();
  // The largest card id is 15 and the largest holder id 8; both functions return one more.
  EXPECT_EQ(GetMaxCardId(*db_), 16);
  EXPECT_EQ(GetMaxPersonId(*db_), 9);
  EXPECT_EQ(LatestCardPermitNumber(*db_), QStringLiteral("00015"));
  EXPECT_EQ(MaxPermitNumber(*db_), QStringLiteral("00015"));
  EXPECT_EQ(SuggestNextPermitNumber(*db_), QStringLiteral("00016"));

  // cardId is the card that asks, and its own number counts as free: 00014 sits on card 4, so it
  // is free for card 4 and taken for 3, 0 and -1. The text must match exactly, so "00014 " with a
  // trailing blank is another number. An empty number is always free.
  const struct {
    const char *number;
    qint64 cardId;
    bool free;
  } cases[] = {
      {"00014", 4, true},   {"00014", -1, false}, {"00014", 3, false}, {"00014", 0, false},
      {"", -1, true},       {"00099", -1, true},  {"00003", 11, true}, {"00003", -1, false},
      {"0'1", -1, true},    {"00014 ", -1, true}, {"123456789012", 4, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(PermitNumberIsFree(*db_, QString::fromUtf8(c.number), c.cardId), c.free);
  }

  // The latest card's number + 1 is taken (card 2 holds 00009): the number
  // after the largest is suggested.
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, TILLSTNR) values (16, 9, '00008')"));
  EXPECT_EQ(LatestCardPermitNumber(*db_), QStringLiteral("00008"));
  EXPECT_EQ(SuggestNextPermitNumber(*db_), QStringLiteral("00016"));
  // Short numbers are padded; a latest card without a number falls back to
  // the largest.
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, TILLSTNR) values (17, 9, '20')"));
  EXPECT_EQ(LatestCardPermitNumber(*db_), QStringLiteral("00020"));
  EXPECT_EQ(MaxPermitNumber(*db_), QStringLiteral("00020"));
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON) values (18, 9)"));
  EXPECT_EQ(LatestCardPermitNumber(*db_), QString());
  EXPECT_EQ(SuggestNextPermitNumber(*db_), QStringLiteral("00021"));
  // A largest number that is no number counts as 0, and 00001 is taken.
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, TILLSTNR) values (19, 9, 'X0001')"));
  // The largest number is chosen by comparing text, where a letter comes after the digits, so
  // X0001 beats 00020.
  EXPECT_EQ(MaxPermitNumber(*db_), QStringLiteral("X0001"));
  // Card 19 is also the latest card, so both ways lead from X0001 to 00001. With that number
  // taken, an empty text says that there is no suggestion.
  EXPECT_EQ(SuggestNextPermitNumber(*db_), QString());
}

TEST_P(ids, BarcodeOfACard) {
  cardRegister();
  const struct {
    int card;
    const char *expected;
  } cases[] = {
      {2, "1234-00009-45K-F"},  // a woman, passage 2, layout 0
      {9, "1234-00006-70M-F"},  // a man, layout 1
      {8, "1234-00005-60K"},    // passage 0
      {5, "1234--80K-P"},       // no number yet
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.card);
    RecordSet cards(db_);
    cards.SetSql(QStringLiteral("select * from QzData where ID_KORT = ?"), {c.card});
    cards.Open();
    EXPECT_EQ(GetPermitBarcodeText(cards), QString::fromLatin1(c.expected));
  }
}

TEST_P(ids, PostNewCard) {
  cardRegister();
  // Well above the largest number on a card, 00015, so that the 00042 below can only have come
  // from the counter.
  SetSystemCounter(*db_, QStringLiteral("00041"));
  {
    SCOPED_TRACE("a new holder with a drawn number");
    auto cards = NewCard(*db_, QStringLiteral("Ny"));
    PostNewCard(*cards, Numbers(true, true));
    // The record set itself shows the new ids and number after posting; the query further down
    // checks that they also reached the table.
    EXPECT_EQ(cards->State(), DataSetState::Browse);
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ID_KORT"))->AsInteger(), 16);
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ID_PERSON"))->AsInteger(), 9);
    EXPECT_EQ(cards->FieldByName(QStringLiteral("TILLSTNR"))->AsString(), QStringLiteral("00042"));
    EXPECT_EQ(value(QStringLiteral("select TILLSTNR from QzData where ID_KORT = 16 and ID_PERSON = 9")).toString(),
              QStringLiteral("00042"));
    EXPECT_EQ(SystemCounter(*db_).toString(), QStringLiteral("00042"));
  }
  {
    SCOPED_TRACE("a card of a known holder: given ids and number stay");
    auto cards = NewCard(*db_, QStringLiteral("Berg"));
    cards->FieldByName(QStringLiteral("ID_PERSON"))->SetValue(3);
    cards->FieldByName(QStringLiteral("ID_KORT"))->SetValue(40);
    cards->FieldByName(QStringLiteral("TILLSTNR"))->SetValue(QStringLiteral("00500"));
    PostNewCard(*cards, Numbers(false, false));
    EXPECT_EQ(value(QStringLiteral("select ID_PERSON from QzData where ID_KORT = 40")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select TILLSTNR from QzData where ID_KORT = 40")).toString(),
              QStringLiteral("00500"));
    // With drawPermitNumber off the counter is not touched, so the next drawn number is still
    // 00043.
    EXPECT_EQ(SystemCounter(*db_).toString(), QStringLiteral("00042"));
  }
  {
    SCOPED_TRACE("a failing insert stores nothing and keeps the counter");
    auto cards = NewCard(*db_, QStringLiteral("Dubbel"));
    // Card 1 exists already, and a given card id is kept, so the insert breaks the key after the
    // numbers have been worked out.
    cards->FieldByName(QStringLiteral("ID_KORT"))->SetValue(1);
    EXPECT_THROW(PostNewCard(*cards, Numbers(true, true)), DbError);
    // The row stays open for editing, and the values PostNewCard had filled in are taken out
    // again. Otherwise a second try would treat them as given and keep them.
    EXPECT_EQ(cards->State(), DataSetState::Insert);
    EXPECT_TRUE(cards->FieldByName(QStringLiteral("ID_PERSON"))->IsNull());
    EXPECT_TRUE(cards->FieldByName(QStringLiteral("TILLSTNR"))->IsNull());
    EXPECT_EQ(SystemCounter(*db_).toString(), QStringLiteral("00042"));
    // The 15 cards of the register and the two posted above.
    EXPECT_EQ(count(QStringLiteral("QzData")), 17);
    // Mended, the same row posts with the next numbers.
    cards->FieldByName(QStringLiteral("ID_KORT"))->Clear();
    PostNewCard(*cards, Numbers(true, true));
    // One more than card 40 from the block above. The permit number is 00043 without a gap,
    // because the failed attempt did not use it up.
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ID_KORT"))->AsInteger(), 41);
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ID_PERSON"))->AsInteger(), 10);
    EXPECT_EQ(cards->FieldByName(QStringLiteral("TILLSTNR"))->AsString(), QStringLiteral("00043"));
  }
  {
    SCOPED_TRACE("a counter file that cannot be written stores no card");
    QTemporaryDir dir;
    SetPermitCounterFile(dir.filePath(QStringLiteral("missing-folder/lopnr.txt")));
    auto cards = NewCard(*db_, QStringLiteral("Fil"));
    EXPECT_THROW(PostNewCard(*cards, Numbers(true, true)), PermitCounterError);
    EXPECT_TRUE(cards->FieldByName(QStringLiteral("ID_KORT"))->IsNull());
    EXPECT_EQ(count(QStringLiteral("QzData")), 18);
    // With the file in place the next card takes its number from the file.
    SetPermitCounterFile(dir.filePath(QStringLiteral("lopnr.txt")));
    ASSERT_TRUE(WriteFileBytes(PermitCounterFile(), "00041\r\n"));
    PostNewCard(*cards, Numbers(true, true));
    EXPECT_EQ(cards->FieldByName(QStringLiteral("TILLSTNR"))->AsString(), QStringLiteral("00042"));
    EXPECT_EQ(QString::fromLatin1(ReadFileBytes(PermitCounterFile())).left(5), QStringLiteral("00042"));
    // While a counter file is set the system value stands still, at the 00043 of the last draw
    // without a file.
    EXPECT_EQ(SystemCounter(*db_).toString(), QStringLiteral("00043"));
    SetPermitCounterFile(QString());
  }
}

namespace {

// Four workstations post 25 new holders each at the same moment.
void PostFromFourWorkstations(const QString &connectionString, const QString &counterFile) {
  QTemporaryDir dir;
  // Every worker is given this path, but the file is written only when all four processes run, so
  // that none gets a head start.
  const QString start = dir.filePath(QStringLiteral("start"));
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < 4; ++i) {
    auto worker = std::make_unique<QProcess>();
    worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker->start(QStringLiteral(MORVIK_NEW_CARD_WORKER),
                  {connectionString, counterFile, QStringLiteral("25"), start});
    // A failed assertion returns from this function only, and the calling test goes on. The
    // QProcess objects are destroyed on the way out, which kills workers still running.
    ASSERT_TRUE(worker->waitForStarted(ScaledMs(30000)));
    workers.push_back(std::move(worker));
  }
  ASSERT_TRUE(WriteFileBytes(start, "go"));
  for (auto &worker : workers) {
    ASSERT_TRUE(worker->waitForFinished(ScaledMs(300000)));
    EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker->exitCode(), 0);
  }
}

// 100 cards, each with an id, a holder and a permit number of its own.
void ExpectHundredDistinctCards(DbConnection &db) {
  // COUNT(DISTINCT ...) skips nulls, so 100 in each column means that no two cards share a value
  // and that no card lacks one.
  const DbRows rows = db.select(QStringLiteral(
      "SELECT COUNT(*), COUNT(DISTINCT ID_PERSON), COUNT(DISTINCT ID_KORT), COUNT(DISTINCT TILLSTNR) FROM QzData"));
  ASSERT_EQ(rows.rows.size(), 1);
  for (const QVariant &counted : rows.rows.first()) EXPECT_EQ(counted.toInt(), 100);
}

}  // namespace

TEST_P(ids, concurrentSystemValue) {
  emptyRegister();
  PostFromFourWorkstations(connectionString(), QString());
  ExpectHundredDistinctCards(*db_);
  // 100 draws from an empty register must end at exactly 00100. A lower value would mean a number
  // given twice, a higher one a number drawn and lost.
  EXPECT_EQ(ReadLastPermitNumber(*db_), QStringLiteral("00100"));
  EXPECT_EQ(MaxPermitNumber(*db_), QStringLiteral("00100"));
}

TEST_P(ids, concurrentCounterFile) {
  emptyRegister();
  QTemporaryDir dir;
  const QString counterFile = dir.filePath(QStringLiteral("lopnr.txt"));
  PostFromFourWorkstations(connectionString(), counterFile);
  ExpectHundredDistinctCards(*db_);
  EXPECT_EQ(ReadFileBytes(counterFile), QByteArray("00100\r\n"));
  EXPECT_EQ(count(QStringLiteral("Settings")), 0);
}
