// The values a permit card and its documents are filled from.
#include "tests/records/card_print_fixture.h"

#include "database/card_data/notes.h"
#include "records/printing/card_field_values.h"

namespace {

// Stands for one line break in a value: a note "rad 1\r\nrad 2" is expected as "rad 1", this
// character, "rad 2".
const QString kMark(QChar(0x00FF));

// The engine's print variables as (name, value) pairs.
NamedValues PrintVariables() {
  // An unset variable list gives no pairs, so a test then fails on the missing names. Only the
  // first tab splits a line, and any further tab stays in the value. A line without a tab becomes
  // both name and value, because left(-1) and mid(0) each return the whole text.
  NamedValues lines;
  for (const QString &line : Engine().PrintVariableList.value_or(QStringList())) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    lines.append({line.left(tab), line.mid(tab + 1)});
  }
  return lines;
}

// Keeps order and duplicates, so comparing the result with a list checks the order of the lines
// and catches a name that appears twice.
QStringList Names(const NamedValues &lines) {
  QStringList names;
  for (const auto &line : lines) names.append(line.first);
  return names;
}

// The value of the line of that name; "<none>" without one.
QString ValueOf(const NamedValues &lines, const QString &name) {
  // The first line of that name wins, and the case of the letters counts. A line that is there
  // with an empty value gives an empty string, which keeps it apart from a line that is missing.
  for (const auto &line : lines)
    if (line.first == name) return line.second;
  return QStringLiteral("<none>");
}

// Gives these tests their own suite name and adds nothing to the fixture.
class fieldvalues : public CardPrintTest {};

}  // namespace

// Builds the values from the record the set stands on, first for the woman's card and then, after
// Next(), for the man's.
TEST_F(fieldvalues, FixtureCardFillsThePrintVariables) {
  install();
  addSecondCard();
  // The two notes cover all three kinds of line break. "\r\n" must give one mark and not two, and
  // a lone "\r" or "\n" gives one each.
  ASSERT_TRUE(WritePersonNote(db(), 7, QStringLiteral("rad 1\r\nrad 2\r\nrad 3")));
  ASSERT_TRUE(WriteCardNote(db(), 1, QStringLiteral("a\rb\nc")));
  // Both engine lists start with an old entry, so the checks below show that building replaces
  // what was there. The fixed texts must end up set but empty, and "gammal" must be gone from the
  // print variables.
  Engine().FixedTextList = QStringList{QStringLiteral("gammal\tvärde")};
  AddPrintVariable(QStringLiteral("gammal"), QStringLiteral("värde"));
  // "idag" and "Dagens datum" come from the clock, so it has to stay fixed while the values are
  // built.
  const ScopedClock clock(CardFixtureToday());

  BuildCardFieldValues(&cards());
  const NamedValues lines = PrintVariables();
  EXPECT_TRUE(Engine().FixedTextList.has_value() && Engine().FixedTextList->isEmpty());

  // The columns first, in the set's order, without the four that have lines
  // of their own; then the fixed names in their order.
  QStringList columns;
  // The names are read from the set itself, so a new ordinary column in the fixture needs no
  // change here.
  for (int i = 0; i < cards().FieldCount(); ++i) {
    const QString name = cards().Field(i)->FieldName();
    if (!QStringList{"TILLSTNR", "GILTIGTTOM", "KON", "PASSAGE"}.contains(name, Qt::CaseInsensitive))
      columns.append(name);
  }
  const QStringList fixed = {"passage", "tillstnr", "streckkod", "kommunkod", "kommunnamn", "kommunqzeurad1",
                             "kommunqzeurad2", "giltigttom", "realgiltigttom", "fnamnenamn", "birthyear",
                             "kommunlogo", "löpnummer", "län", "kommunid", "kon", "idag", "Dagens datum",
                             "Notes.Person", "Notes.Card", "User.Signature", "User.Name", "User.Mail",
                             "User.Phone"};
  // Comparing the whole list finds a missing, extra, doubled or misplaced line in one step.
  EXPECT_EQ(Names(lines), columns + fixed);

  // The permit number is put together from other values: code 1234, number 00042, "56K" from the
  // birth year 1956 and the sex, and F for Förare. The bar code is code and number without
  // separators, 1234 + 00042. The code also splits into län 12 and kommunid 34.
  const QList<QPair<const char *, QString>> expected = {
      {"ENAMN", "Berg"},
      {"STATUS", "2"},
      {"LAYOUT", "-1"},
      {"UTSKRIVET", ""},
      {"passage", "Förare"},
      {"tillstnr", "1234-00042-56K-F"},
      {"streckkod", "123400042"},
      {"kommunkod", "1234"},
      {"kommunnamn", "Åby"},
      {"kommunqzeurad1", "Åby kommun"},
      {"kommunqzeurad2", "Socialförvaltningen"},
      {"giltigttom", "31-MAJ-2019"},
      {"realgiltigttom", "2019-05-31"},
      {"fnamnenamn", "Anna Berg"},
      {"birthyear", "1956"},
      {"löpnummer", "00042"},
      {"län", "12"},
      {"kommunid", "34"},
      {"kon", "K"},
      {"idag", "2018-06-12"},
      {"Dagens datum", "2018-06-12"},
      {"Notes.Person", "rad 1" + kMark + "rad 2" + kMark + "rad 3"},
      {"Notes.Card", "a" + kMark + "b" + kMark + "c"},
      {"User.Signature", "lisa"},
      {"User.Name", "Lisa Handläggare"},
      {"User.Mail", "lisa@aby.se"},
      {"User.Phone", "0123-456 78"},
  };
  for (const auto &entry : expected)
    EXPECT_EQ(ValueOf(lines, QString::fromUtf8(entry.first)), entry.second) << entry.first;
  EXPECT_EQ(ValueOf(lines, QStringLiteral("gammal")), QStringLiteral("<none>"));

  // The man of layout 1, a passenger.
  cards().Next();
  // The lists are rebuilt for the new record, while the pairs read earlier are a copy and stay as
  // they were.
  BuildCardFieldValues(&cards());
  const NamedValues man = PrintVariables();
  EXPECT_EQ(ValueOf(man, QStringLiteral("tillstnr")), QStringLiteral("1234-00043-40M-P"));
  EXPECT_EQ(ValueOf(man, QStringLiteral("passage")), QStringLiteral("Passagerare"));
  EXPECT_EQ(ValueOf(man, QStringLiteral("Notes.Person")), QString());
}

// Calls the rules directly with made-up inputs, so combinations the fixture's cards do not have
// can be tried without a database.
TEST_F(fieldvalues, RulesOfTheDerivedLines) {
  struct Case {
    int layout;
    bool isMan;
    int passage;
    const char *validUntil;
    const char *code;
    const char *kon, *giltigttom, *passageLine, *lan, *kommunid;
  };
  // Layouts -1 and 0 write a woman as K and the date with a month name; layout 1 writes F and
  // keeps the ISO form. A man is M in both. "20190531" is read as a date, but "2019-5-31" is not
  // and leaves giltigttom empty. Passage 2 is Förare and 1 Passagerare, while 0 and 3 give no line
  // at all. A code shorter than four characters fills län first: "12" leaves kommunid empty.
  const Case cases[] = {
      {-1, false, 2, "2019-05-31", "1234", "K", "31-MAJ-2019", "Förare", "12", "34"},
      {0, false, 1, "20190531", "1234", "K", "31-MAJ-2019", "Passagerare", "12", "34"},
      {1, false, 2, "2019-05-31", "1234", "F", "2019-05-31", "Förare", "12", "34"},
      {1, true, 0, "2019-05-31", "1234", "M", "2019-05-31", "<none>", "12", "34"},
      {-1, true, 3, "2019-5-31", "12", "M", "", "<none>", "12", ""},
      {0, false, 0, "inget datum", "1", "K", "", "<none>", "1", ""},
      {-1, false, 0, "", "", "K", "", "<none>", "", ""},
  };
  for (const Case &c : cases) {
    CardFieldInputs in;
    in.layout = c.layout;
    in.isMan = c.isMan;
    in.passage = c.passage;
    in.validUntil = QString::fromUtf8(c.validUntil);
    in.municipalityCode = QString::fromUtf8(c.code);
    in.permitNumber = QStringLiteral("00042");
    // The columns Kon and giltigtTom carry values that must not show up: the lines come from isMan
    // and validUntil instead. Their mixed case checks that such columns are dropped whatever their
    // spelling, which leaves ENAMN as the first line.
    in.columns = {{QStringLiteral("Kon"), QStringLiteral("9")}, {QStringLiteral("giltigtTom"), QStringLiteral("x")},
                  {QStringLiteral("ENAMN"), QStringLiteral("Berg")}};
    const NamedValues lines = CardFieldValueLines(in);
    const std::string where = QStringLiteral("layout %1 man %2 passage %3 %4 %5")
                                  .arg(c.layout).arg(c.isMan).arg(c.passage).arg(in.validUntil, in.municipalityCode)
                                  .toStdString();
    EXPECT_EQ(ValueOf(lines, QStringLiteral("kon")), QString::fromUtf8(c.kon)) << where;
    EXPECT_EQ(ValueOf(lines, QStringLiteral("giltigttom")), QString::fromUtf8(c.giltigttom)) << where;
    // The date is passed on as it was given, even "inget datum", which giltigttom leaves empty.
    EXPECT_EQ(ValueOf(lines, QStringLiteral("realgiltigttom")), in.validUntil) << where;
    EXPECT_EQ(ValueOf(lines, QStringLiteral("passage")), QString::fromUtf8(c.passageLine)) << where;
    EXPECT_EQ(ValueOf(lines, QStringLiteral("län")), QString::fromUtf8(c.lan)) << where;
    EXPECT_EQ(ValueOf(lines, QStringLiteral("kommunid")), QString::fromUtf8(c.kommunid)) << where;
    // The code is not padded: "12" gives "1200042", and an empty code just "00042".
    EXPECT_EQ(ValueOf(lines, QStringLiteral("streckkod")), in.municipalityCode + QStringLiteral("00042")) << where;
    // The columns with lines of their own never appear under their own names.
    EXPECT_EQ(Names(lines).first(), QStringLiteral("ENAMN")) << where;
  }
  // Only "\r" followed by "\n" counts as one break. "\r\n\r\n" therefore gives two marks, and so
  // does the reversed pair "\n\r".
  EXPECT_EQ(LayoutLineBreaks(QStringLiteral("a\r\n\r\nb\n\rc")), "a" + kMark + kMark + "b" + kMark + kMark + "c");
}

// The fields come as one text of tab-separated name=caption entries, which the tag functions take
// apart.
TEST_F(fieldvalues, AvailableDataFields) {
  install();
  // With a known label both captions can be checked: realgiltigttom takes the label itself, and
  // the column gets it with " special" added.
  cards().FieldByName(QStringLiteral("GILTIGTTOM"))->SetDisplayLabel(QStringLiteral("Giltigt tom"));
  const QString fields = GetAvailableDataFields(&cards());
  QStringList keys = GetTagKeys(fields).split(QLatin1Char('\t'), Qt::SkipEmptyParts);

  for (const char *hidden : {"ID_KORT", "ID_PERSON", "PFILTER", "DizozOvorEzuz"})
    EXPECT_FALSE(keys.contains(QString::fromUtf8(hidden), Qt::CaseInsensitive)) << hidden;
  // The unformatted date has to stand directly before the column it belongs to.
  const qsizetype real = keys.indexOf(QStringLiteral("realgiltigttom"));
  ASSERT_GE(real, 0);
  EXPECT_EQ(keys.at(real + 1).toUpper(), QStringLiteral("GILTIGTTOM"));
  EXPECT_EQ(GetTagValue(QStringLiteral("realgiltigttom"), fields), QStringLiteral("Giltigt tom"));
  EXPECT_EQ(GetTagValue(QStringLiteral("GILTIGTTOM"), fields), QStringLiteral("Giltigt tom special"));
  EXPECT_EQ(GetTagValue(QStringLiteral("ENAMN"), fields), cards().FieldByName(QStringLiteral("ENAMN"))->DisplayLabel());
  EXPECT_EQ(keys.mid(keys.size() - 9),
            (QStringList{"Notes.Person", "Notes.Card", "Dagens datum", "kommunkod", "kommunnamn", "User.Signature",
                         "User.Name", "User.Mail", "User.Phone"}));
  EXPECT_EQ(GetTagValue(QStringLiteral("User.Mail"), fields), QStringLiteral("Handläggare.E-post"));
  // Every other column under its own name.
  EXPECT_EQ(keys.size(), cards().FieldCount() - 4 + 1 + 9);
}

// Ties the list offered for card layouts to the lines a card is printed with, so a value added to
// one but not the other fails here.
TEST_F(fieldvalues, CardLayoutDataFieldsOfferEveryCardValue) {
  install();
  cards().FieldByName(QStringLiteral("GILTIGTTOM"))->SetDisplayLabel(QStringLiteral("Giltigt tom"));
  const QString documentFields = GetAvailableDataFields(&cards());
  const QString fields = CardLayoutDataFields(&cards());
  // The document fields come first, unchanged.
  EXPECT_TRUE(fields.startsWith(documentFields));
  EXPECT_EQ(GetTagValue(QStringLiteral("GILTIGTTOM"), fields), QStringLiteral("Giltigt tom special"));
  // Every value a card is printed with has a field, but the key columns.
  CardFieldInputs inputs;
  // Only the names matter here, so the columns get empty values.
  for (int i = 0; i < cards().FieldCount(); ++i) inputs.columns.append({cards().Field(i)->FieldName(), QString()});
  // Passage 0 gives no passage line, and its field would then go unchecked.
  inputs.passage = 2;
  for (const auto &line : CardFieldValueLines(inputs)) {
    const bool key = QStringList{"ID_KORT", "ID_PERSON", "PFILTER", "DizozOvorEzuz"}.contains(line.first,
                                                                                              Qt::CaseInsensitive);
    // Checks both directions: a key column must not be offered, and any other value must be.
    EXPECT_EQ(HasTag(line.first, fields), !key) << line.first.toStdString();
  }
  // Each under a caption a person reads, none the value's bare name, no
  // two alike (the designer keeps one field per caption).
  const struct {
    const char *name;
    const char *caption;
  } captions[] = {{"streckkod", "Streckkod"},
                  {"kommunqzeurad1", "Utfärdare rad 1"},
                  {"kommunqzeurad2", "Utfärdare rad 2"},
                  {"löpnummer", "Löpnummer"},
                  {"fnamnenamn", "Förnamn och efternamn"},
                  {"birthyear", "Födelseår"},
                  {"kommunlogo", "Kommunens logotyp"}};
  for (const auto &c : captions)
    EXPECT_EQ(GetTagValue(QString::fromUtf8(c.name), fields), QString::fromUtf8(c.caption)) << c.name;
  QStringList seen;
  for (const QString &entry : fields.split(u'\t', Qt::SkipEmptyParts)) {
    // The caption is all that follows the first equals sign, so it may contain further ones.
    const QString name = entry.section(u'=', 0, 0), caption = entry.section(u'=', 1);
    EXPECT_FALSE(caption.isEmpty()) << name.toStdString();
    // The bare name of a value that is no column ("birthyear") is no caption;
    // a column's label, a phrase or a capitalised word is.
    if (caption == name && !name.contains(u' ') && !cards().FindField(name))
      ADD_FAILURE() << "no caption: " << name.toStdString();
    // Captions that differ only in case count as alike.
    EXPECT_FALSE(seen.contains(caption, Qt::CaseInsensitive)) << caption.toStdString();
    seen.append(caption);
  }
}
