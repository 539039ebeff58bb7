// The statistics counts on the test card register and on registers built
// for a case, on SQLite and PostgreSQL with today 2018-06-12.
#include <gtest/gtest.h>

#include <QMap>

#include "card_register_cases.h"
#include "common/text/tagged_records.h"
#include "database/queries/statistics.h"

namespace {

class EmptyRegisterCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  bool withCards() const override { return false; }

  // A card with the columns the counts read; NULL for an empty text.
  void addCard(int id, int status, int kon, int passage, const char *applied, const char *validFrom = nullptr,
               const char *validTo = nullptr, const char *diary = nullptr, const char *created = "2018-01-01") {
    const auto text = [](const char *value) { return value ? QVariant(QString::fromUtf8(value)) : QVariant(); };
    db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, UTFARDAT, "
                                "GILTIGTFRM, GILTIGTTOM, DIARIENR, SKAPAT) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {id, id, status, kon, passage, text(applied), text(validFrom), text(validTo), text(diary),
                  text(created)});
  }
};

#define EMPTY_REGISTER_CASE(Name) CARD_REGISTER_CASE_WITH(statistics, Name, EmptyRegisterCase, CaseEngines::Both)

// The year keys in record order, each with its breakdowns.
QStringList YearKeys() {
  QStringList keys;
  for (const char *group : {"AnsThisYear", "AvsThisYear", "GodThisYear", "TillThisYear", "LastNewYearEve"})
    for (const char *suffix : {"", "F", "P", "K", "M"}) keys << QString::fromUtf8(group) + QString::fromUtf8(suffix);
  return keys << QStringLiteral("LastNewYearEveSparr") << QStringLiteral("LastNewYearEveMak");
}

QString RecordOf(const QStringList &keys, const QList<int> &counts) {
  QString record;
  for (int i = 0; i < keys.size(); ++i) record += keys[i] + QLatin1Char('=') + QString::number(counts[i]) + QLatin1Char('\t');
  return record;
}

}  // namespace

CARD_REGISTER_CASE(statistics, CardCountsOfTheCardSet) {
  // The removed card 12 is its holder's latest: it counts in Kort,
  // Personer, Män and Passagerare, and in no status key. Card 9 is valid
  // until today (Giltiga), card 3 until yesterday (Utgångna).
  EXPECT_EQ(CountCards(), QStringLiteral("Kort=15\tPersoner=8\tKvinnor=4\tMän=4\tPassagerare=4\tFörare=3\t"
                                         "Giltiga=4\tKlara=2\tSpärrade=1\tMakulerade=0\tAnsökningar=1\tAvslag=1\t"
                                         "Utgångna=2\tDiarienr=D2018-40\t"));
  // The counts follow the register; nothing is kept between calls.
  db_->execute(QStringLiteral("UPDATE QzData SET STATUS = -1 WHERE ID_KORT = 2"));
  const QString after = CountCards();
  EXPECT_EQ(GetTagValue(QStringLiteral("Giltiga"), after), QStringLiteral("3"));
  EXPECT_EQ(GetTagValue(QStringLiteral("Personer"), after), QStringLiteral("8"));
}

CARD_REGISTER_CASE(statistics, YearOfTheCardSet) {
  // Card 14, removed but within its validity, counts on New Year's Eve.
  EXPECT_EQ(GetYearStatistics(2018), RecordOf(YearKeys(), {4, 1, 3, 2, 2,  //
                                                           0, 0, 0, 0, 0,  //
                                                           3, 1, 2, 1, 2,  //
                                                           3, 1, 2, 1, 2,  //
                                                           7, 2, 4, 5, 2,  //
                                                           1, 0}));
}

EMPTY_REGISTER_CASE(EmptyRegister) {
  EXPECT_EQ(CountCards(), QStringLiteral("Kort=0\tPersoner=0\tKvinnor=0\tMän=0\tPassagerare=0\tFörare=0\t"
                                         "Giltiga=0\tKlara=0\tSpärrade=0\tMakulerade=0\tAnsökningar=0\tAvslag=0\t"
                                         "Utgångna=0\t"));
  EXPECT_EQ(GetYearStatistics(2018), RecordOf(YearKeys(), QList<int>(27, 0)));
}

EMPTY_REGISTER_CASE(YearBounds) {
  addCard(1, 6, 0, 1, "2018-12-31");  // rejected
  addCard(2, 6, 1, 2, "2019-01-01");
  addCard(3, 2, 0, 2, "2018-12-31");  // approved
  addCard(4, 1, 1, 1, "2019-01-01");
  addCard(5, 1, 0, 2, "2017-04-01", "2017-05-01", "2019-04-30");
  addCard(6, 5, 1, 1, "2018-06-01", "2018-02-01", "2019-12-31");  // an application: not approved

  struct Expected {
    int year;
    const char *key;
    int count;
  };
  const Expected expected[] = {
      {2018, "AnsThisYear", 3},    {2019, "AnsThisYear", 2},    {2017, "AnsThisYear", 1},
      {2018, "AnsThisYearK", 2},   {2018, "AnsThisYearF", 1},   {2019, "AnsThisYearM", 2},
      {2018, "AvsThisYear", 1},    {2019, "AvsThisYear", 1},    {2018, "AvsThisYearP", 1},
      {2019, "AvsThisYearF", 1},   {2018, "GodThisYear", 1},    {2019, "GodThisYear", 1},
      {2017, "GodThisYear", 1},    {2018, "GodThisYearF", 1},   {2019, "GodThisYearP", 1},
      {2017, "TillThisYear", 1},   {2017, "TillThisYearF", 1},  {2018, "TillThisYear", 0},
      {2016, "LastNewYearEve", 0}, {2017, "LastNewYearEve", 1}, {2018, "LastNewYearEve", 1},
      {2019, "LastNewYearEve", 0}, {2018, "LastNewYearEveK", 1}, {2018, "LastNewYearEveM", 0},
  };
  QMap<int, QString> years;
  for (const int year : {2016, 2017, 2018, 2019}) years[year] = GetYearStatistics(year);
  for (const Expected &e : expected)
    EXPECT_EQ(GetTagValue(QString::fromUtf8(e.key), years[e.year]), QString::number(e.count))
        << e.year << " " << e.key;
}

EMPTY_REGISTER_CASE(DiaryNumber) {
  // The largest diary number of the cards created up to today.
  addCard(1, 1, 0, 1, nullptr, nullptr, nullptr, "40");
  addCard(2, 1, 0, 1, nullptr, nullptr, nullptr, "7x");
  addCard(3, 1, 0, 1, nullptr, nullptr, nullptr, "9", "2018-06-13");
  EXPECT_EQ(GetTagValue(QStringLiteral("Diarienr"), CountCards()), QStringLiteral("7x"));

  // When the maximum cannot be read: backwards from the last row to an
  // integer text, the first row not looked at.
  EXPECT_EQ(FallbackDiaryNumber(*db_, false), QStringLiteral("0"));
  addCard(4, 1, 0, 1, nullptr, nullptr, nullptr, "12");
  addCard(5, 1, 0, 1, nullptr, nullptr, nullptr, "abc");
  addCard(6, 1, 0, 1, nullptr, nullptr, nullptr, "");
  EXPECT_EQ(FallbackDiaryNumber(*db_, false), QStringLiteral("12"));
}

CARD_REGISTER_CASE(statistics, FailingCounts) {
  db_->execute(QStringLiteral("DROP TABLE QzData"));
  EXPECT_EQ(GetYearStatistics(2018), RecordOf(YearKeys(), QList<int>(27, -1)));
  EXPECT_EQ(CountCards(), QStringLiteral("Kort=0\tPersoner=0\tKvinnor=0\tMän=0\tPassagerare=0\tFörare=0\t"
                                         "Giltiga=0\tKlara=0\tSpärrade=0\tMakulerade=0\tAnsökningar=0\tAvslag=0\t"
                                         "Utgångna=0\tDiarienr=0\t"));
  EXPECT_EQ(FallbackDiaryNumber(*db_, false), QStringLiteral("0"));
}
