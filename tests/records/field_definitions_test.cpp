/*
 * Checks how the tab-separated field definition file is read, changed and written back, and how a
 * single property string is interpreted. One group of tests writes a file in the program folder,
 * opens it with FieldDefinitions and compares the lookups, or the bytes left after Save. Save
 * works on what Open loaded and unloads it again, so a further save needs a new Open. What the
 * form shows is passed to Save as a FieldPanelState built by hand, so no editor is needed. The
 * other tests call the helpers for names, counters, dates, lists and random digits directly.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "records/fields/field_definitions.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The definition files have a different name in each test, so none of them reads what another has
// left in the folder.
QString ProgramFile(const QString &name) { return TestProgramFolder() + QLatin1Char('/') + name; }

// Latin-1 and Windows-1252 agree on å, ä and ö, which is all these lines need. They differ in the
// range 0x80 to 0x9F, so a character such as "€" would not survive here. Each line gets a CRLF,
// the last one too.
QByteArray Cp1252Lines(const QStringList &lines) {
  QByteArray bytes;
  for (const QString &line : lines) bytes += line.toLatin1() + "\r\n";
  return bytes;
}

// Builds what a field's companion hands to Save: the field's name, the kind of control, its
// property string and, for lists and radio groups, the items it shows.
FieldCompanion Companion(const char *field, FieldCompanionKind kind, const QString &property,
                         const QStringList &items = {}) {
  return {QString::fromUtf8(field), kind, property, items};
}

// Sets a time far in the past, so that a rewrite shows clearly whatever the file system's time
// resolution is. A failed ASSERT leaves only this helper, and the calling test goes on.
void SetOldModificationTime(const QString &path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
}

QDateTime ModificationTime(const QString &path) { return QFileInfo(path).lastModified(); }

}  // namespace

// Writes one line of each form and looks each up by name. The property string is the line after
// the name and its tab, so "19\t1\t0\t1\tFIN\t" gives "1\t0\t1\tFIN\t", whose field 3, counted
// from 0, is "FIN".
TEST(fielddefs, EveryWrittenFormReadsBack) {
  const QString path = ProgramFile(QStringLiteral("forms.cfg"));
  struct Form { const char *line; int type; int field; const char *value; };
  // The last rows are the edge cases. Attributes after the type, as in "2:lab=Färg;vis=0", don't
  // disturb the type 2. An empty or non-numeric type reads as 0, and a name without a tab is still
  // found, with an empty property.
  const Form forms[] = {
      {"18\t0\t", 0, 1, ""},
      {"19\t1\t0\t1\tFIN\t", 1, 3, "FIN"},
      {"20\t1\t1\t0\t", 1, 1, "1"},
      {"Rullmeny\t2\tRöd;Grön;Blå;", 2, 1, "Röd;Grön;Blå;"},
      {"Alias\t2\t1:Ja;0:Nej\t3", 2, 2, "3"},
      {"Giltig\t3\t3\t36", 3, 2, "36"},
      {"Dagar\t3\t3\td30", 3, 2, "d30"},
      {"Idag\t3\t1\t", 3, 1, "1"},
      {"Nummer\t4\t0001\t0\t\\raknare.txt\t1", 4, 3, "\\raknare.txt"},
      {"Val\t5\tA;B;C\t1", 5, 2, "1"},
      {"Text\t6\tStandard", 6, 1, "Standard"},
      {"Slump\t7\t6", 7, 1, "6"},
      {"Kryss\t8\tJa;Nej\t1", 8, 1, "Ja;Nej"},
      {"Not\t9\t", 9, 0, "9"},
      {"Farg\t2:lab=Färg;vis=0\tRöd;", 2, 0, "2:lab=Färg;vis=0"},
      {"Tom\t\tx", 0, 1, "x"},
      {"Ord\tabc\t", 0, 0, "abc"},
      {"UtanTab", 0, 0, ""},
  };
  QStringList lines;
  for (const Form &f : forms) lines << QString::fromUtf8(f.line);
  // No "Header" line: the first line is a field line like the others.
  ASSERT_TRUE(WriteFileBytes(path, Cp1252Lines(lines)));

  FieldDefinitions definitions;
  definitions.Open(path);
  EXPECT_TRUE(definitions.IsLoaded());
  EXPECT_EQ(definitions.HeaderRecord(), QString());
  for (const Form &f : forms) {
    // The name is looked up in capitals, for example RULLMENY for "Rullmeny", which shows that the
    // lookup ignores case.
    const QString name = GetTabField(0, QString::fromUtf8(f.line));
    QString property;
    ASSERT_TRUE(definitions.FindPropertyString(name.toUpper(), property)) << f.line;
    EXPECT_EQ(GetFieldType(property), f.type) << f.line;
    EXPECT_EQ(GetTabField(f.field, property), QString::fromUtf8(f.value)) << f.line;
  }
  QString property;
  EXPECT_FALSE(definitions.FindPropertyString(QStringLiteral("21"), property));
  EXPECT_TRUE(property.isEmpty());

  // The line ends may also be lone LFs; the bytes are Windows-1252.
  ASSERT_TRUE(WriteFileBytes(path, "Header\treq=18\t\n18\t2:lab=F\xe4rg\tA;B;\n"));
  // Opening again replaces what was loaded before: "18" now has the new file's property. The
  // header record is the first line without its leading "Header" and tab, and it is not found as a
  // field.
  definitions.Open(path);
  EXPECT_EQ(definitions.HeaderRecord(), QStringLiteral("req=18\t"));
  ASSERT_TRUE(definitions.FindPropertyString(QStringLiteral("18"), property));
  EXPECT_EQ(property, QStringLiteral("2:lab=Färg\tA;B;"));
  EXPECT_FALSE(definitions.FindPropertyString(QStringLiteral("Header"), property));

  // A missing file: no definitions, but loaded.
  definitions.Open(ProgramFile(QStringLiteral("missing.cfg")));
  EXPECT_TRUE(definitions.IsLoaded());
  EXPECT_FALSE(definitions.FindPropertyString(QStringLiteral("18"), property));
}

// A tag set on the box wins over its object name, so eExtra2 gives "19". Without a tag the name
// comes from the object name: the leading "ed" is dropped and "__2E__" is expected as "-".
TEST(fielddefs, FieldNamesFromBoxes) {
  QLineEdit tagged;
  tagged.setObjectName(QStringLiteral("eExtra2"));
  tagged.setProperty(kFieldTagProperty, 19);
  EXPECT_EQ(GetFieldName(&tagged), QStringLiteral("19"));
  QLineEdit named;
  named.setObjectName(QStringLiteral("edF__2E__rg"));
  EXPECT_EQ(GetFieldName(&named), QStringLiteral("F-rg"));
}

// The header's frm tag holds entries of the form name:format, separated by semicolons. With the
// second argument true the name matches in any case, so "NAMN" finds "Namn:3", while "namn" with
// false gives 0. A format that is not a number, as in "20:x", gives 0 just like a field without an
// entry.
TEST(fielddefs, CaseFormatsInTheHeader) {
  const QString path = ProgramFile(QStringLiteral("formats.cfg"));
  ASSERT_TRUE(WriteFileBytes(path, "Header\treq=18;20\tunq=19\tfrm=18:1;Namn:3;20:x;\t\r\n18\t0\t\r\n"));
  FieldDefinitions definitions;
  definitions.Open(path);
  EXPECT_EQ(definitions.GetFieldFormat(QStringLiteral("18"), false), 1);
  EXPECT_EQ(definitions.GetFieldFormat(QStringLiteral("namn"), false), 0);
  EXPECT_EQ(definitions.GetFieldFormat(QStringLiteral("NAMN"), true), 3);
  EXPECT_EQ(definitions.GetFieldFormat(QStringLiteral("20"), true), 0);
  EXPECT_EQ(definitions.GetFieldFormat(QStringLiteral("19"), true), 0);

  // A new entry goes last and format 0 removes one. From "18:1;Namn:3;20:x;" the first call makes
  // "18:1;Namn:3;20:x;19:2;" and the second takes away "18:1;". The entry "20:x" stays as it was,
  // and so does the req tag.
  definitions.SetFieldFormat(QStringLiteral("19"), 2);
  definitions.SetFieldFormat(QStringLiteral("18"), 0);
  EXPECT_EQ(GetTagValue(QStringLiteral("frm"), definitions.HeaderRecord()), QStringLiteral("Namn:3;20:x;19:2;"));
  EXPECT_EQ(GetTagValue(QStringLiteral("req"), definitions.HeaderRecord()), QStringLiteral("18;20"));
  EXPECT_EQ(definitions.GetFieldFormat(QStringLiteral("19"), false), 2);
  // Removing the last entry removes the tag.
  definitions.SetFieldFormat(QStringLiteral("Namn"), 0);
  definitions.SetFieldFormat(QStringLiteral("20"), 0);
  definitions.SetFieldFormat(QStringLiteral("19"), 0);
  EXPECT_FALSE(HasTag(QStringLiteral("frm"), definitions.HeaderRecord()));
}

// Gives Save a panel that says the same as the file. The radio group's property reads "A;B"
// without the file's closing semicolon, and this must still count as unchanged.
TEST(fielddefs, UnchangedDefinitionsLeaveTheFileAlone) {
  UiRecorder ui;
  const QString path = ProgramFile(QStringLiteral("unchanged.cfg"));
  const QByteArray bytes = Cp1252Lines({QStringLiteral("Header\treq=18\t"), QStringLiteral("18\t6\tHej"),
                                        QStringLiteral("19\t2\tRöd;Grön;\t"), QStringLiteral("20\t8\tJa;Nej\t1"),
                                        QStringLiteral("Val\t5\tA;B;\t0")});
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  SetOldModificationTime(path);
  const QDateTime before = ModificationTime(path);

  FieldDefinitions definitions;
  definitions.Open(path);
  FieldPanelState panel;
  panel.setUpFields = QStringList{QStringLiteral("18"), QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("Val")};
  panel.companions = {
      Companion("18", FieldCompanionKind::Panel, QStringLiteral("6\tHej")),
      Companion("19", FieldCompanionKind::PickList, QStringLiteral("2\tRöd;Grön;\t"),
                {QStringLiteral("Röd"), QStringLiteral("Grön")}),
      Companion("20", FieldCompanionKind::CheckBox, QStringLiteral("8\tJa;Nej\t1")),
      Companion("Val", FieldCompanionKind::RadioGroup, QStringLiteral("5\tA;B\t0"), {QStringLiteral("A"), QStringLiteral("B")}),
  };
  // True means that the file is right as it stands, not that it was written. The definitions are
  // unloaded in this case too, which is why the second Save below returns false.
  EXPECT_TRUE(definitions.Save(panel));
  EXPECT_FALSE(definitions.IsLoaded());
  EXPECT_EQ(ReadFileBytes(path), bytes);
  // Equal bytes alone would not reveal a rewrite with the same content, but the old modification
  // time does.
  EXPECT_EQ(ModificationTime(path), before);
  EXPECT_TRUE(ui.calls().empty());
  // Nothing loaded: nothing written, false.
  EXPECT_FALSE(definitions.Save(panel));
}

// Covers the rules of writing back in one file. A field that is not set up keeps its loaded line,
// a set-up field takes its companion's property, and one without a companion loses its line. New
// fields go last.
TEST(fielddefs, WriteBackKeepsHiddenFieldsAndTheLoadedOrder) {
  UiRecorder ui;
  const QString path = ProgramFile(QStringLiteral("rebuilt.cfg"));
  // "Gammal" has no box at all, and "20" is defined twice. The file has no header line, so the one
  // expected below comes from SetFieldFormat alone.
  ASSERT_TRUE(WriteFileBytes(path, Cp1252Lines({QStringLiteral("18\t6\tHej"), QStringLiteral("Gammal\t7\t4"),
                                                 QStringLiteral("19\t7\t4"), QStringLiteral("20\t2:lab=Färg\tA;B;\t"),
                                                 QStringLiteral("21\t1\t0\t0\t"), QStringLiteral("20\t2\tX;")})));
  FieldDefinitions definitions;
  definitions.Open(path);
  definitions.SetFieldFormat(QStringLiteral("20"), 1);
  // Box 19 is hidden (not set up); box 21 is set up and now has no companion;
  // "Datum" is a new definition.
  FieldPanelState panel;
  panel.setUpFields = QStringList{QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("datum")};
  panel.companions = {
      Companion("18", FieldCompanionKind::Panel, QStringLiteral("6\tHej du")),
      Companion("20", FieldCompanionKind::PickList, QStringLiteral("2:lab=Färg\tA;B;\t"),
                {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Ny")}),
      Companion("datum", FieldCompanionKind::Panel, QStringLiteral("3\t3\t36")),
  };
  EXPECT_TRUE(definitions.Save(panel));
  // Field 18 takes its new text, Gammal and 19 stay, and 20 gains "Ny;" from its list. Field 21 is
  // gone, as is the second line for 20, while datum is added at the end with the spelling the
  // panel gave it.
  const QByteArray expected = QByteArray("Header\tfrm=20:1;\t\r\n") + "18\t6\tHej du\r\n" + "Gammal\t7\t4\r\n" +
                              "19\t7\t4\r\n" + "20\t2:lab=F\xe4rg\tA;B;Ny;\t\r\n" + "datum\t3\t3\t36\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_TRUE(ui.calls().empty());

  // An alias pick list keeps its alias list whatever it shows.
  definitions.Open(path);
  FieldPanelState aliasPanel;
  aliasPanel.setUpFields = QStringList{QStringLiteral("18")};
  aliasPanel.companions = {Companion("18", FieldCompanionKind::PickList, QStringLiteral("2\t1:Ja;0:Nej\t3"),
                                     {QStringLiteral("Ja"), QStringLiteral("Nej")})};
  const QStringList lines = definitions.RebuildLines(aliasPanel);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.at(1), QStringLiteral("18\t2\t1:Ja;0:Nej\t3"));
}

// The header has no tags and the one field has no companion, so no line is left to write. Save
// then removes the file instead of leaving an empty one, and reports success.
TEST(fielddefs, NoDefinitionsLeftDeletesTheFile) {
  const QString path = ProgramFile(QStringLiteral("deleted.cfg"));
  ASSERT_TRUE(WriteFileBytes(path, "Header\t\r\n18\t6\tHej\r\n"));
  FieldDefinitions definitions;
  definitions.Open(path);
  EXPECT_EQ(definitions.HeaderRecord(), QString());
  FieldPanelState panel;
  panel.setUpFields = QStringList{QStringLiteral("18")};
  EXPECT_TRUE(definitions.Save(panel));
  EXPECT_FALSE(QFile::exists(path));
}

// Makes the write fail halfway by limiting the file size. The old file is 8 bytes and fits under
// the limit, while the new text of 200 characters does not.
TEST(fielddefs, AFailedWriteKeepsTheOldFile) {
  UiRecorder ui;
  const QString path = ProgramFile(QStringLiteral("limited.cfg"));
  const QByteArray old = "18\t6\tA\r\n";
  ASSERT_TRUE(WriteFileBytes(path, old));
  FieldDefinitions definitions;
  definitions.Open(path);
  FieldPanelState panel;
  panel.setUpFields = QStringList{QStringLiteral("18")};
  panel.companions = {Companion("18", FieldCompanionKind::Panel, QStringLiteral("6\t") + QString(200, QLatin1Char('x')))};

  // Files may not grow beyond 16 bytes while the definitions are written.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is ignored
  // the write fails with an error instead, and that is the case Save has to handle.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, as an ordinary process could not raise
  // it again afterwards.
  rlimit limited = saved;
  limited.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The message box opens inside Save, so its answer must be queued first.
  ui.answerBox(IDOK);
  const bool saved_ok = definitions.Save(panel);
  // The limit holds for the whole process, the test's own output included. It is lifted before the
  // first check, since a failing ASSERT would leave the test with the limit still in force.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_FALSE(definitions.IsLoaded());
  EXPECT_EQ(ReadFileBytes(path), old);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("Error: Failed to save properties (")));
  // The number in the brackets is the system's error code and varies, so only 0 is ruled out: it
  // would mean that the cause was lost before the message was made.
  EXPECT_NE(ui.boxes()[0].text, QStringLiteral("Error: Failed to save properties (0)"));
  EXPECT_EQ(ui.boxes()[0].flags & kMbIconMask, unsigned(MB_ICONERROR));
  // No temporary file is left beside it.
  const QStringList leftovers = QDir(TestProgramFolder()).entryList({QStringLiteral("limited.cfg*")}, QDir::Files | QDir::Hidden);
  // The pattern also finds hidden files and names with something added after "limited.cfg", so the
  // file itself must be the one match.
  EXPECT_EQ(leftovers, QStringList{QStringLiteral("limited.cfg")});
}

// The stored path has backslashes, a leading backslash and another case than the disk. It must
// still lead to Raknare/nummer.txt under the program folder, also where file names are
// case-sensitive.
TEST(fielddefs, CounterFiles) {
  ASSERT_TRUE(QDir(TestProgramFolder()).mkpath(QStringLiteral("Raknare")));
  const QString stored = QStringLiteral("\\raknare\\NUMMER.txt");
  EXPECT_EQ(ReadCounterFile(stored), QStringLiteral("0001"));  // missing
  ASSERT_TRUE(WriteFileBytes(ProgramFile(QStringLiteral("Raknare/nummer.txt")), ""));
  EXPECT_EQ(ReadCounterFile(stored), QStringLiteral("0001"));  // empty
  ASSERT_TRUE(WriteFileBytes(ProgramFile(QStringLiteral("Raknare/nummer.txt")), "0042\r\n0099\r\n"));
  // Only the first line counts, and it is returned as text, so the leading zeros remain.
  EXPECT_EQ(ReadCounterFile(stored), QStringLiteral("0042"));
  // The number in the counter file, 0042, goes before the 0007 in the property. Without a file
  // name the property's own number is used.
  EXPECT_EQ(GetCounterValue(QStringLiteral("4\t0007\t0\t") + stored + QStringLiteral("\t")), QStringLiteral("0042"));
  EXPECT_EQ(GetCounterValue(QStringLiteral("4\t0007\t0\t\t1")), QStringLiteral("0007"));

  // Writing replaces the whole content: the second line, 0099, is gone afterwards. Reading the
  // file under its name on disk shows that no second file was made with the stored spelling.
  EXPECT_TRUE(WriteCounterFile(stored, QStringLiteral("0100")));
  EXPECT_EQ(ReadFileBytes(ProgramFile(QStringLiteral("Raknare/nummer.txt"))), QByteArray("0100\r\n"));

  // "..\" reaches the program folder's parent.
  const QString parentFile = QDir(TestProgramFolder() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("morvik-counter-test.txt"));
  ASSERT_TRUE(WriteFileBytes(parentFile, "0555\n"));
  EXPECT_EQ(ReadCounterFile(QStringLiteral("..\\morvik-counter-test.txt")), QStringLiteral("0555"));
  // This file lies outside the program folder, so the test removes it itself. The check before it
  // is an EXPECT, so a failure still gets here.
  QFile::remove(parentFile);
}

// Fixes the date format and the clock at 2018-06-12, so that the suggested dates can be written
// out as text.
TEST(fielddefs, SuggestedDates) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  double today = 0;
  ASSERT_TRUE(TryEncodeDateTimeParts(2018, 6, 12, 10, 0, 0, 0, today));
  ScopedClock clock(today);
  struct Case { const char *property; const char *date; };
  // The field after the type chooses the rule: 0 suggests nothing, 1 today, 2 the date given and 3
  // today plus an offset. A plain number counts months, so 36 gives 2021-06-12, and "d30" counts
  // days and gives 2018-07-12. An empty offset, or "d" alone, gives today, while an offset that is
  // not a number gives nothing.
  const Case cases[] = {
      {"3\t1\t", "2018-06-12"},     {"3\t2\t2017-01-01", "2017-01-01"}, {"3\t2\t", ""},
      {"3\t3\t36", "2021-06-12"},   {"3\t3\td30", "2018-07-12"},         {"3\t3\td", "2018-06-12"},
      {"3\t3\t", "2018-06-12"},     {"3\t3\t1", "2018-07-12"},           {"3\t0\t", ""},
      {"3\t3\tx", ""},              {"3\t3\tdx", ""},                    {"3\t", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DefaultDateValue(QString::fromUtf8(c.property)), QString::fromUtf8(c.date)) << c.property;
}

TEST(fielddefs, AliasAndValueLists) {
  // Entries are value:alias. The list holds two full pairs, a value without an alias and a value
  // whose alias is empty. In the last two cases, and for a value not in the list, the value stands
  // as its own alias.
  const QString aliases = QStringLiteral("1:Ja;0:Nej;2;3:");
  EXPECT_EQ(AliasOfValue(QStringLiteral("1"), aliases), QStringLiteral("Ja"));
  EXPECT_EQ(AliasOfValue(QStringLiteral("0"), aliases), QStringLiteral("Nej"));
  EXPECT_EQ(AliasOfValue(QStringLiteral("3"), aliases), QStringLiteral("3"));
  EXPECT_EQ(AliasOfValue(QStringLiteral("9"), aliases), QStringLiteral("9"));
  // Case is ignored and the first match wins, so "ja" finds "JA:Yes" although a later entry is
  // spelled exactly so.
  EXPECT_EQ(AliasOfValue(QStringLiteral("ja"), QStringLiteral("JA:Yes;ja:No")), QStringLiteral("Yes"));
  EXPECT_EQ(AliasDisplayList(aliases + QLatin1Char(';')),
            (QStringList{QStringLiteral("Ja"), QStringLiteral("Nej"), QStringLiteral("2"), QStringLiteral("3")}));
  // The index counts from 0, so 1 is the entry "0:Nej" and gives "0". The four entries have the
  // indexes 0 to 3, and both 4 and -1 give an empty string.
  EXPECT_EQ(GetAliasValue(1, aliases), QStringLiteral("0"));
  EXPECT_EQ(GetAliasValue(2, aliases), QStringLiteral("2"));
  EXPECT_EQ(GetAliasValue(4, aliases), QString());
  EXPECT_EQ(GetAliasValue(-1, aliases), QString());

  EXPECT_EQ(SemicolonListToLines(QStringLiteral("Röd;Grön;Blå;")),
            (QStringList{QStringLiteral("Röd"), QStringLiteral("Grön"), QStringLiteral("Blå")}));
  // An empty item between two semicolons is kept, while the closing semicolon only ends the last
  // item and adds none.
  EXPECT_EQ(SemicolonListToLines(QStringLiteral("a;;b")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
  EXPECT_EQ(LinesToSemicolonList({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a;b;"));
}

// Zero and negative lengths give an empty string.
TEST(fielddefs, RandomDigits) {
  EXPECT_EQ(RandomDigits(0), QString());
  EXPECT_EQ(RandomDigits(-3), QString());
  const QString digits = RandomDigits(2000);
  ASSERT_EQ(digits.length(), 2000);
  for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1)) {
    // Each digit comes up roughly a tenth of the time.
    const int count = digits.count(c);
    // Of 2000 digits about 200 of each are expected, with a standard deviation of about 13. The
    // bounds 100 and 320 lie more than seven deviations away, so chance will practically never
    // fail the test.
    EXPECT_GT(count, 100) << QString(c).toStdString();
    EXPECT_LT(count, 320) << QString(c).toStdString();
  }
  EXPECT_TRUE(digits.contains(QRegularExpression(QStringLiteral("^[0-9]+$"))));
}
