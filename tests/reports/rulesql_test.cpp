/*
 * Runs rule texts of stored reports against a register of fifteen cards and checks which cards
 * they select, in what order, and with which fields. The rules pass through BuildRuleFilter into a
 * condition, BuildRuleSql turns fields, condition and sorting into a ReportQuery, and ReportRows
 * or OpenReportRecordSet runs it; SelectedIds gives a rule list's card ids and any refusal. Tests
 * that set ReportUnit() do so before building their query. Each test returns early unless ready()
 * holds.
 */
#include "tests/reports/report_fixture.h"

#include "database/record_set.h"

namespace {

class rulesql : public ReportSqlTest {};

TEST_P(rulesql, RulesSelectTheirCards) {
  if (!ready()) return;
  // A rule reads field:operator:value, and "+=" adds an alternative value. All rules of a list
  // must hold: today's date alone selects seven cards, but with the other three rules only card 10
  // remains. Cards 5, 6, 7 and 12 appear under neither date comparison.
  const struct {
    QStringList rules;
    QList<qint64> ids;
  } cases[] = {
      {{"Status:=:1", "Giltigttom:>=:{Dagens datum}", "Enamn:=:And*", "Passage:=:1+=2"}, {10}},
      {{"Fnamn:=:åsa*"}, {5}},
      {{"Enamn:=:öberg"}, {1, 2, 3, 4}},
      {{"Telefon:=:"}, {3, 4, 6, 7, 9, 10, 11, 12, 14}},
      {{"Telefon:<>:"}, {1, 2, 5, 8, 13, 15}},
      {{"Status:=:4"}, {1}},
      {{"Giltigttom:>=:{Dagens datum}"}, {2, 4, 8, 10, 13, 14, 15}},
      {{"Giltigttom:<=:{Dagens datum}"}, {1, 3, 9, 11}},
      {{"Enamn:=:O'Neil"}, {}},
      {{"Enamn:=:berg+=ärlig"}, {5, 6, 7, 8}},
      {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const auto &c : cases) {
    QString refusal;
    EXPECT_EQ(SelectedIds(c.rules, &refusal), c.ids) << c.rules.join(';').toStdString();
    // An empty id list alone could also mean a refused rule. For O'Neil this shows that the
    // apostrophe was accepted and simply matched no card.
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
  }
}

// The empty value, typed as two double quotes or as nothing, selects on a
// text column the cards whose value is empty or NULL (the card editor saves
// a field left empty as an empty text), on a number column those whose
// value is NULL; with "<>" the cards that have a value.
TEST_P(rulesql, EmptyValueIsEmptyTextOrNull) {
  if (!ready()) return;
  // Card 9 already counts as having no phone in the test above, so storing an empty text there
  // must leave both lists unchanged.
  db_->execute(QStringLiteral("update QzData set TELEFON = '' where ID_KORT = 9"));
  const QList<qint64> withoutPhone{3, 4, 6, 7, 9, 10, 11, 12, 14};
  const QList<qint64> withPhone{1, 2, 5, 8, 13, 15};
  // The empty value also works as one of several alternatives: 040-333333 adds card 8 to the nine
  // cards without a phone.
  const struct {
    QStringList rules;
    QList<qint64> ids;
  } cases[] = {
      {{"Telefon:=:\"\""}, withoutPhone},
      {{"Telefon:=:"}, withoutPhone},
      {{"Telefon:<>:\"\""}, withPhone},
      {{"Telefon:<>:"}, withPhone},
      {{"Telefon:=:040-333333+=\"\""}, {3, 4, 6, 7, 8, 9, 10, 11, 12, 14}},
      {{"DizozOvorEzuz:=:\"\""}, {3, 5, 6, 7, 12, 15}},
      {{"DizozOvorEzuz:<>:"}, {1, 2, 4, 8, 9, 10, 11, 13, 14}},
  };
  for (const auto &c : cases) {
    QString refusal;
    EXPECT_EQ(SelectedIds(c.rules, &refusal), c.ids) << c.rules.join(';').toStdString();
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
  }
}

TEST_P(rulesql, DateTypedRulesSelectTheirPeriod) {
  if (!ready()) return;
  ReportUnit().FieldTypeList = QStringLiteral("Utfardat=DateTime");
  // A year and month stand for the whole month. Three cards match "=" and eleven match "<>"; card
  // 7 is in neither list, because it has no date and is found only by (Tomt).
  EXPECT_EQ(SelectedIds({"Utfardat:=:2018-06"}), (QList<qint64>{4, 5, 15}));
  EXPECT_EQ(SelectedIds({"Utfardat:<>:2018-06"}), (QList<qint64>{1, 2, 3, 6, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(SelectedIds({"Utfardat:>=:{Dagens datum}-2"}), (QList<qint64>{5}));
  EXPECT_EQ(SelectedIds({"Utfardat:=:(Tomt)"}), (QList<qint64>{7}));
}

TEST_P(rulesql, SortingPutsEmptyFirstThenSwedishOrder) {
  if (!ready()) return;
  // Only SQLite depends on this flag; the PostgreSQL run always goes on to check the order.
  if (db_->backend() == DbBackend::SQLite && !ReportUnit().SwedishCollation)
    GTEST_SKIP() << "the register has no SWEDISH collation yet";
  const ReportQuery query = BuildRuleSql({"UtAdress"}, {}, {}, {"[UtAdress]"}, false);
  ASSERT_TRUE(query.refusal.isEmpty());
  ReportRows rows(*db_, query);
  rows.First();
  EXPECT_EQ(rows.RecordCount(), 15);
  QStringList seen;
  for (; !rows.Eof(); rows.Next()) {
    const QString value = rows.Value(QStringLiteral("utadress"));
    // Repeated addresses collapse into one entry, but each empty one is kept, so the three leading
    // empty texts stand for three cards.
    if (value.isEmpty() || seen.isEmpty() || seen.last() != value) seen.append(value);
  }
  // Å comes before Ä here. Plain code point order would put Älvgatan ahead of Åsgränd, so this
  // list tells the two orders apart.
  EXPECT_EQ(seen, QStringList({"", "", "", "Byvägen 9", "Kyrkogatan 2", "Storgatan 1", "Åsgränd 7", "Älvgatan 12",
                               "Ängsvägen 3"}));
}

TEST_P(rulesql, ReportFieldsVisibleTheRestHiddenButReadable) {
  if (!ready()) return;
  const RuleCondition condition = BuildRuleFilter({"Status:=:4"}, ReportRuleFields());
  const ReportQuery query = BuildRuleSql({"Enamn"}, {}, condition, {}, false);
  EXPECT_EQ(query.visibleFields, QStringList({"Enamn"}));
  EXPECT_TRUE(query.allFields.contains("id_person"));
  std::unique_ptr<RecordSet> set = OpenReportRecordSet(*db_, query);
  // Stops the test here if the card is missing, before the field checks below read from the
  // record.
  ASSERT_EQ(set->RecordCount(), 1);
  EXPECT_TRUE(set->FieldByName(QStringLiteral("Enamn"))->Visible());
  EXPECT_EQ(set->FieldByName(QStringLiteral("Enamn"))->Index(), 0);
  RecordField *person = set->FieldByName(QStringLiteral("ID_PERSON"));
  EXPECT_FALSE(person->Visible());
  EXPECT_EQ(person->AsString(), QStringLiteral("1"));

  // Field order follows the report, and a caption translates a coded field.
  const ReportQuery ordered = BuildRuleSql({"Status", "Fnamn", "Enamn"}, {}, condition, {}, false);
  EXPECT_EQ(ordered.visibleFields, QStringList({"Status", "Fnamn", "Enamn"}));
  ReportRows rows(*db_, ordered);
  rows.First();
  // Value gives the stored code and Text its caption; both find the field whatever the case of the
  // name.
  EXPECT_EQ(rows.Value(QStringLiteral("status")), QStringLiteral("4"));
  EXPECT_EQ(rows.Text(QStringLiteral("STATUS")), QStringLiteral("Makulerat"));
  EXPECT_EQ(rows.Value(QStringLiteral("CoAdress")), QString());
}

TEST_P(rulesql, ListReportsTakeTheCardListCondition) {
  if (!ready()) return;
  ReportUnit().ListCondition = QStringLiteral("ID_KORT IN (2, 3)");
  const RuleCondition condition = BuildRuleFilter({"Status:=:4"}, ReportRuleFields());
  // The last argument makes this a list report. The rule alone would select card 1, so two rows
  // and no bound values show that the card list's condition replaces the rule instead of being
  // combined with it.
  const ReportQuery query = BuildRuleSql({"Enamn"}, {}, condition, {}, true);
  EXPECT_TRUE(query.values.isEmpty());
  ReportRows rows(*db_, query);
  rows.First();
  EXPECT_EQ(rows.RecordCount(), 2);
}

// A NUL in a stored rule's value (no engine stores one in a text; on
// PostgreSQL it ended the statement's quoted value) is refused with the
// rule's message before anything is run.
TEST_P(rulesql, NulInAStoredRuleIsRefusedWithTheRulesMessage) {
  if (!ready()) return;
  // The second rule has its NUL in the alternative after "+=", so every alternative has to be
  // checked, not just the first.
  for (const QString &rule : {QStringLiteral("Enamn:=:A") + QChar(u'\0') + QStringLiteral("B"),
                              QStringLiteral("Enamn:=:A+=") + QChar(u'\0')}) {
    QString refusal;
    QList<qint64> ids;
    EXPECT_NO_THROW(ids = SelectedIds({rule}, &refusal));
    EXPECT_TRUE(ids.isEmpty());
    QString shown = rule;
    // The message shows the NUL as a backslash and a zero, so the expected text is built the same
    // way.
    shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
    EXPECT_EQ(refusal, QStringLiteral("Regeln \"%1\" kan inte användas: värdet innehåller ett NUL-tecken.").arg(shown));
  }
}

TEST_P(rulesql, FailedQueryKeepsTheDatabaseError) {
  if (!ready()) return;
  const ReportQuery query = BuildRuleSql({"Enamn"}, {}, {}, {}, false);
  // The query is built while the table still exists; the error must come from First(), which runs
  // it.
  db_->execute(QStringLiteral("DROP TABLE QzData"));
  ReportRows rows(*db_, query);
  try {
    rows.First();
    FAIL() << "no error";
  } catch (const DbError &error) {
    EXPECT_FALSE(error.message().isEmpty());
    EXPECT_FALSE(db_->errors().isEmpty());
  }
  // OpenReportRecordSet runs the query itself, so the call already throws.
  EXPECT_THROW(OpenReportRecordSet(*db_, query), DbError);
}

INSTANTIATE_TEST_SUITE_P(, rulesql, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
