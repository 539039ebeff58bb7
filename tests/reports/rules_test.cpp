/*
 * Checks how stored report rules of the form "field:operator:value" become an SQL condition with a
 * "?" for each value and a separate list of the values in the same order. CardFields supplies the
 * known columns, which decide whether a field is accepted and how its name is spelled, and the
 * column types, which decide between text and date comparison. Tests with date macros hold the
 * clock at 2018-06-12 while they build the condition. A rule that cannot be used gives a refusal
 * and no condition at all. Sorting and the quoting of names are checked at the end.
 */
#include <gtest/gtest.h>

#include "common/text/date_time_value.h"
#include "reports/report_rules.h"
#include "tests/support/test_support.h"

namespace {

// The clock has a time of day on purpose: "{Dagens datum}" must still give the plain day
// 2018-06-12.
double June12() { return QDateTimeToDateTime(QDateTime(QDate(2018, 6, 12), QTime(10, 0))); }

// Without a type list every column is compared as text. The list holds Name=Type pairs separated
// by TABs, and only columns typed as DateTime get date ranges.
RuleFields CardFields(const QString &typeList = QString()) {
  RuleFields fields;
  fields.columns = {"Enamn",    "Fnamn",      "Personnr",   "Passage", "CoAdress", "UtAdress", "Postnrort",
                    "Telefon",  "Epost",      "Diarienr",   "Utfardat", "Giltigtfrm", "Giltigttom", "tillstnr",
                    "Status",   "Kon",        "Layout",     "id_person", "PFILTER"};
  fields.fieldTypeList = typeList;
  return fields;
}

// Turns the bound values into strings so that number and order can be compared with a table row in
// one step.
QStringList Texts(const QVariantList &values) {
  QStringList texts;
  for (const QVariant &value : values) texts.append(value.toString());
  return texts;
}

// One rule of each kind: a code, a date macro, a wildcard and two alternatives. "And*" becomes
// LIKE with "AND%", and "1+=2" becomes two comparisons joined by OR, in parentheses so that the
// surrounding AND does not split them.
const QStringList kWorkedExample = {"Status:=:1", "Giltigttom:>=:{Dagens datum}", "Enamn:=:And*",
                                    "Passage:=:1+=2"};

TEST(rules, WorkedExampleBindsEveryValue) {
  ScopedClock clock(June12());
  RuleFields fields = CardFields();
  fields.jet = true;
  RuleCondition jet = BuildRuleFilter(kWorkedExample, fields);
  EXPECT_EQ(jet.text,
            "UCASE([Status]) = ? AND UCASE([Giltigttom]) >= ? AND UCASE([Enamn]) LIKE ? AND "
            "(UCASE([Passage]) = ? OR UCASE([Passage]) = ?)");
  EXPECT_EQ(Texts(jet.values), QStringList({"1", "2018-06-12%", "AND%", "1", "2"}));
  EXPECT_TRUE(jet.refusal.isEmpty());

  fields.jet = false;
  RuleCondition plain = BuildRuleFilter(kWorkedExample, fields);
  // The two dialects may differ in nothing but the name of the upper-case function.
  EXPECT_EQ(plain.text, QString(jet.text).replace("UCASE", "UPPER"));
  // With no quote mark in the text, no value has been written into the SQL; all of them travel in
  // the list.
  EXPECT_FALSE(plain.text.contains('\''));
}

TEST(rules, TextRulesTable) {
  ScopedClock clock(June12());
  // Wildcards and "+=" count only with "=": "<>" takes "A*" and "1+=2" literally. Quotation marks
  // around a value are removed, and an empty alternative, as in "Ann+=+=Bo", asks for null. A
  // number after a macro needs a sign and counts in the macro's own unit: "{Denna månad}-6" goes
  // from June 2018 to "2017-12-%", while in "{Dagens datum} 3" the 3 is ignored.
  const struct {
    QStringList rules;
    const char *text;
    QStringList values;
  } cases[] = {
      {{}, "", {}},
      {{"Enamn:=:A_b"}, "UPPER([Enamn]) LIKE ?", {"A_B"}},
      {{"Enamn:<>:A*"}, "UPPER([Enamn]) <> ?", {"A*"}},
      {{"Enamn:=:\"Ann\""}, "UPPER([Enamn]) = ?", {"ANN"}},
      {{"Enamn:=:O'Neil"}, "UPPER([Enamn]) = ?", {"O'NEIL"}},
      {{"Passage:<>:1+=2"}, "UPPER([Passage]) <> ?", {"1+=2"}},
      {{"Enamn:=:Ann+=+=Bo"},
       "(UPPER([Enamn]) = ? OR UPPER([Enamn]) is null OR UPPER([Enamn]) = ?)",
       {"ANN", "BO"}},
      {{"Enamn:=: \"Ann*\" +=b_c"}, "(UPPER([Enamn]) LIKE ? OR UPPER([Enamn]) LIKE ?)", {"ANN%", "B_C"}},
      {{"Giltigttom:>=:{dagens datum}+3"}, "UPPER([Giltigttom]) >= ?", {"2018-06-15%"}},
      {{"Giltigttom:=:{Dagens datum} 3"}, "UPPER([Giltigttom]) LIKE ?", {"2018-06-12%"}},
      {{"Giltigttom:=:{Denna månad}"}, "UPPER([Giltigttom]) LIKE ?", {"2018-06-%"}},
      {{"Giltigttom:=:{Denna månad}-6"}, "UPPER([Giltigttom]) LIKE ?", {"2017-12-%"}},
      {{"Utfardat:=:{Detta år}+1"}, "UPPER([Utfardat]) LIKE ?", {"2019-%"}},
      {{"Giltigttom:<=:{Denna nyårsafton}"}, "UPPER([Giltigttom]) <= ?", {"2018-12-31"}},
      {{"Telefon:=:"}, "UPPER([Telefon]) is null", {}},
      // Mend: "<>" with nothing means a value is there.
      {{"Telefon:<>:"}, "UPPER([Telefon]) is not null", {}},
      // Operators in any case and spacing; names in the table's spelling.
      {{"enamn: like :b%"}, "UPPER([Enamn]) LIKE ?", {"B%"}},
      {{"ENAMN:not  like:B%"}, "UPPER([Enamn]) NOT LIKE ?", {"B%"}},
      // An empty field adds nothing, and no dangling " AND " either (mend).
      {{"::x", "Enamn:=:A"}, "UPPER([Enamn]) = ?", {"A"}},
      {{"Enamn:=:A", "::x"}, "UPPER([Enamn]) = ?", {"A"}},
      {{"pFilter:=:1"}, "UPPER([PFILTER]) = ?", {"1"}},
  };
  for (const auto &c : cases) {
    // No type list is passed, so Giltigttom and Utfardat are matched as text, by the start of the
    // date: a day, month or year macro ends in "%", as in "2018-06-%".
    const RuleCondition condition = BuildRuleFilter(c.rules, CardFields());
    EXPECT_TRUE(condition.refusal.isEmpty()) << c.rules.join(';').toStdString() << ": " << condition.refusal.toStdString();
    EXPECT_EQ(condition.text, QString::fromUtf8(c.text)) << c.rules.join(';').toStdString();
    EXPECT_EQ(Texts(condition.values), c.values) << c.rules.join(';').toStdString();
  }
}

TEST(rules, DateTypedRulesTable) {
  ScopedClock clock(June12());
  // Utfardat is now a date column, so its rules no longer use UPPER or LIKE but compare with the
  // limits of a period.
  const RuleFields fields = CardFields(QStringLiteral("Utfardat=DateTime\tEnamn=String"));
  // A value names a period, a day, month or year, that runs from its first day up to but not
  // including the first day after it. "> 2018-05" therefore starts at 2018-06-01, "<= 2016-02"
  // ends before 2016-03-01, and "=" needs both limits. With the upper limit left out, a time late
  // on the last day still belongs to the period.
  const struct {
    const char *rule;
    const char *text;
    QStringList values;
  } cases[] = {
      {"Utfardat:=:{Detta år}-1", "([Utfardat] >= ?) and ([Utfardat] < ?)", {"2017-01-01", "2018-01-01"}},
      {"Utfardat:>:2018-05", "([Utfardat] >= ?)", {"2018-06-01"}},
      {"Utfardat:>:2018-12", "([Utfardat] >= ?)", {"2019-01-01"}},
      {"Utfardat:<:2018-01", "([Utfardat] < ?)", {"2018-01-01"}},
      {"Utfardat:<=:2016-02", "([Utfardat] < ?)", {"2016-03-01"}},
      {"Utfardat:>=:2018", "([Utfardat] >= ?)", {"2018-01-01"}},
      {"Utfardat:<:2018", "([Utfardat] < ?)", {"2018-01-01"}},
      {"Utfardat:=:2018-06-12", "([Utfardat] >= ?) and ([Utfardat] < ?)", {"2018-06-12", "2018-06-13"}},
      {"Utfardat:>:2018-06-12", "([Utfardat] >= ?)", {"2018-06-13"}},
      {"Utfardat:<:2018-03-01", "([Utfardat] < ?)", {"2018-03-01"}},
      {"Utfardat:=:{Dagens datum}+1", "([Utfardat] >= ?) and ([Utfardat] < ?)", {"2018-06-13", "2018-06-14"}},
      {"Utfardat:=:{Denna nyårsafton}", "([Utfardat] >= ?) and ([Utfardat] < ?)", {"2018-12-31", "2019-01-01"}},
      // Mend: "<>" leaves the period out instead of selecting it.
      {"Utfardat:<>:2018-05", "NOT (([Utfardat] >= ?) and ([Utfardat] < ?))", {"2018-05-01", "2018-06-01"}},
      {"Utfardat:=:(Tomt)", "([Utfardat] is null)", {}},
      {"Utfardat:<>:(empty)", "([Utfardat] is not null)", {}},
  };
  for (const auto &c : cases) {
    const RuleCondition condition = BuildRuleFilter({QString::fromUtf8(c.rule)}, fields);
    EXPECT_TRUE(condition.refusal.isEmpty()) << c.rule << ": " << condition.refusal.toStdString();
    EXPECT_EQ(condition.text, QString::fromUtf8(c.text)) << c.rule;
    EXPECT_EQ(Texts(condition.values), c.values) << c.rule;
  }
}

TEST(rules, RefusalsNameTheRuleAsStored) {
  ScopedClock clock(June12());
  const RuleFields fields = CardFields(QStringLiteral("Utfardat=DateTime"));
  // The message quotes the rule exactly as stored, then the reason: no such date, as with 30
  // February or month 13, an unknown field, or an operator that is not allowed.
  const struct {
    QStringList rules;
    const char *message;
  } cases[] = {
      {{"Utfardat:>:2018-02-30"},
       "Regeln \"Utfardat:>:2018-02-30\" kan inte användas: \"2018-02-30\" är inte ett giltigt datum."},
      {{"Utfardat:=:2018-13"}, "Regeln \"Utfardat:=:2018-13\" kan inte användas: \"2018-13\" är inte ett giltigt datum."},
      {{"Utfardat:=:igår"}, "Regeln \"Utfardat:=:igår\" kan inte användas: \"igår\" är inte ett giltigt datum."},
      {{"Utfardat:=:1' OR 1=1-"},
       "Regeln \"Utfardat:=:1' OR 1=1-\" kan inte användas: \"1' OR 1=1-\" är inte ett giltigt datum."},
      {{"Enamn:=:A", "Enamn]) OR 1=1 --:=:x"},
       "Regeln \"Enamn]) OR 1=1 --:=:x\" kan inte användas: fältet finns inte i kortregistret."},
      {{"Saknas:=:x"}, "Regeln \"Saknas:=:x\" kan inte användas: fältet finns inte i kortregistret."},
      {{"Status:= '1' OR '1'='1:x"},
       "Regeln \"Status:= '1' OR '1'='1:x\" kan inte användas: villkoret \"= '1' OR '1'='1\" är inte tillåtet."},
      {{"Status::1"}, "Regeln \"Status::1\" kan inte användas: villkoret \"\" är inte tillåtet."},
  };
  for (const auto &c : cases) {
    const RuleCondition condition = BuildRuleFilter(c.rules, fields);
    EXPECT_EQ(condition.refusal, QString::fromUtf8(c.message));
    // One bad rule refuses the whole list. "Enamn:=:A" is fine by itself but leaves nothing behind
    // when the rule after it is refused; a condition without the refused rule would select too
    // many cards.
    EXPECT_TRUE(condition.text.isEmpty());
    EXPECT_TRUE(condition.values.isEmpty());
  }
}

TEST(rules, SortClausePerEngine) {
  RuleFields fields = CardFields();
  fields.textColumns = {"Enamn", "UtAdress"};
  // Fields may come with or without brackets, with blanks around them and in any case; the clause
  // takes the spelling from the columns, so " [utadress] " becomes [UtAdress].
  const QStringList sorting = {"[Enamn]", "Status", " [utadress] "};
  // Only the text columns get the Swedish collation, so Status goes without.
  EXPECT_EQ(BuildSortClause(sorting, fields, DbBackend::SQLite, true).text,
            "Order By [Enamn] COLLATE SWEDISH NULLS FIRST, [Status] NULLS FIRST, [UtAdress] COLLATE SWEDISH NULLS FIRST");
  EXPECT_EQ(BuildSortClause(sorting, fields, DbBackend::PostgreSQL, true).text,
            "Order By [Enamn] NULLS FIRST, [Status] NULLS FIRST, [UtAdress] NULLS FIRST");
  // SQL Server has no NULLS FIRST but already puts nulls first in ascending order. PostgreSQL
  // would put them last, so there it has to be written out.
  EXPECT_EQ(BuildSortClause(sorting, fields, DbBackend::SqlServer, true).text,
            "Order By [Enamn], [Status], [UtAdress]");
  EXPECT_TRUE(BuildSortClause({}, fields, DbBackend::SQLite, true).text.isEmpty());
  // An entry must be a column name and nothing else. Even "[Enamn] DESC" is refused, so a report
  // cannot ask for descending order this way.
  for (const char *bad : {"DELETE FROM QzData", "[Enamn]]; DROP TABLE QzData; --", "[Enamn] DESC"})
    EXPECT_EQ(BuildSortClause({QString::fromUtf8(bad)}, fields, DbBackend::SQLite, true).refusal,
              QStringLiteral("Sorteringen \"%1\" kan inte användas: fältet finns inte i kortregistret.").arg(bad));
}

TEST(rules, QuoteIdentifierAndUpperFunction) {
  EXPECT_EQ(QuoteIdentifier("Enamn", "[", "]"), "[Enamn]");
  // A dot separates table and column, and each part gets its own brackets; one pair around the
  // whole would name a single column with a dot in it. An empty name stays empty instead of
  // becoming "[]".
  EXPECT_EQ(QuoteIdentifier("QzData.Enamn", "[", "]"), "[QzData].[Enamn]");
  EXPECT_EQ(QuoteIdentifier("", "[", "]"), "");
  EXPECT_EQ(UpperFunctionName(true), "UCASE");
  EXPECT_EQ(UpperFunctionName(false), "UPPER");
}

}  // namespace
