/*
 * Checks the text form of a report definition in both directions: bytes are parsed into a
 * ReportDefinition, its members compared, and the definition turned back into text. Other tests
 * read damaged input, derive the output kind from PrintOut, map report names to file paths, and
 * save into a temporary folder to check encoding and failed writes. The last test replays stored
 * fuzz inputs through parse, write and parse again. The tests share no state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/text/errors.h"
#include "reports/report_definition.h"
#include "tests/support/test_support.h"

namespace {

TEST(definition, ExampleFilesReadAndWriteBackUnchanged) {
  const QByteArray first = ReadFileBytes(FixturePath(QStringLiteral("reports/Giltiga kort.rep")));
  ASSERT_FALSE(first.isEmpty());
  const ReportDefinition valid = ParseReportDefinition(first);
  EXPECT_EQ(valid.Fields, QStringList({"Enamn", "Fnamn", "tillstnr", "Giltigttom"}));
  EXPECT_EQ(valid.Sorting, QStringList({"[Enamn]", "[Fnamn]"}));
  // Parsing keeps a rule as one string with field, operator and value split by colons. The date
  // placeholder stays as text here.
  EXPECT_EQ(valid.Rules, QStringList({"Status:=:1", "Giltigttom:>=:{Dagens datum}"}));
  EXPECT_EQ(valid.ColumnWidths, QStringList({"Enamn=140"}));
  EXPECT_EQ(valid.PrintOut, QStringLiteral("Method=Printer;Printer=Kontorsskrivare"));
  EXPECT_EQ(valid.Layout, QStringLiteral("Standard"));
  EXPECT_FALSE(valid.CurrentDataset);
  EXPECT_EQ(ReportOutputKind(valid), 0);
  // Comparing bytes also pins key order, line ends and which keys are left out.
  EXPECT_EQ(ReportDefinitionText(valid), first);

  const QByteArray second = ReadFileBytes(FixturePath(QStringLiteral("reports/Lista.rep")));
  const ReportDefinition list = ParseReportDefinition(second);
  EXPECT_EQ(list.Fields, QStringList({"Enamn", "Fnamn", "Personnr"}));
  EXPECT_TRUE(list.Rules.isEmpty());
  EXPECT_TRUE(list.CurrentDataset);
  EXPECT_EQ(ReportOutputKind(list), 1);
  EXPECT_EQ(ReportDefinitionText(list), second);
}

TEST(definition, EmptyDamagedAndOddFilesReadWithoutThrowing) {
  const ReportDefinition empty = ParseReportDefinition(QByteArray());
  EXPECT_TRUE(empty.Fields.isEmpty());
  EXPECT_TRUE(empty.Rules.isEmpty());
  EXPECT_TRUE(empty.Sorting.isEmpty());
  EXPECT_TRUE(empty.Layout.isEmpty());
  EXPECT_EQ(ReportOutputKind(empty), -1);

  // Keys ignore case, the first line of a key wins, a value keeps later "=",
  // unknown keys are read past and dropped on save, binary garbage is text.
  static const char oddText[] =
      "fields=Enamn\r\nFIELDS=Fnamn\r\nPrintOut=Method=File\r\nColor=red\r\n\x01\xff\xfe garbage\r\n"
      "ColumnWidths=Enamn=abc\r\nno equals sign\n\0trailing=1";
  // The explicit length keeps the embedded NUL and the text behind it, which a length found by
  // strlen would cut off. The 1 taken away is the literal's own terminator.
  const QByteArray odd(oddText, sizeof(oddText) - 1);
  const ReportDefinition read = ParseReportDefinition(odd);
  EXPECT_EQ(read.Fields, QStringList({"Enamn"}));
  EXPECT_EQ(read.PrintOut, QStringLiteral("Method=File"));
  EXPECT_EQ(read.ColumnWidths, QStringList({"Enamn=abc"}));
  const QByteArray saved = ReportDefinitionText(read);
  EXPECT_FALSE(saved.contains("Color")) << saved.constData();
  // The writer uses its own key order: ColumnWidths comes before PrintOut although it was read
  // after it. Empty Rules and Sorting get no line, while an empty Layout does.
  EXPECT_TRUE(saved.startsWith("Fields=Enamn\r\nColumnWidths=Enamn=abc\r\nPrintOut=Method=File\r\nLayout=\r\n"))
      << saved.constData();
}

// Only an empty PrintOut gives -1. File output needs Method=File, in either case, and a text
// without a Method counts as printer output.
TEST(definition, OutputKinds) {
  const struct {
    const char *printOut;
    int kind;
  } cases[] = {{"", -1},
               {"Method=File", 1},
               {"method=FILE", 1},
               {"Method=Printer", 0},
               {"Method=Printer;Printer=x", 0},
               {"Printer=x", 0}};
  for (const auto &c : cases) {
    ReportDefinition definition;
    definition.PrintOut = QString::fromUtf8(c.printOut);
    EXPECT_EQ(ReportOutputKind(definition), c.kind) << c.printOut;
  }
}

TEST(definition, NamesFoundIgnoringCaseAndNeverPaths) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("Lista A.rep")), "Layout=Standard\r\n"));
  // The result carries the spelling found on disk, so a lookup in other letters leads to the
  // existing file and not to a second one.
  EXPECT_EQ(ReportFilePath(dir.path(), QStringLiteral("lista a")), dir.filePath(QStringLiteral("Lista A.rep")));
  // A new report keeps its own spelling.
  EXPECT_EQ(ReportFilePath(dir.path(), QStringLiteral("Ny")), dir.filePath(QStringLiteral("Ny.rep")));
  // A refused name gives an empty path. The last entry holds a real tab character between "tab"
  // and "here".
  for (const char *name : {"", ".", "..", "../x", "a/b", "a\\b", "x:y", "tab\there"})
    EXPECT_TRUE(ReportFilePath(dir.path(), QString::fromUtf8(name)).isEmpty()) << name;
}

TEST(definition, TextOutsideWindows1252IsSavedAsUtf8WithMark) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Polska.rep"));
  ReportDefinition definition;
  definition.Rules = {QStringLiteral("Fnamn:=:Łukasz*"), QStringLiteral("Enamn:=:Åberg")};
  definition.PrintOut = QStringLiteral("Method=Printer");
  definition.Layout = QStringLiteral("Standard");
  SaveReportDefinition(file, definition);
  const QByteArray bytes = ReadFileBytes(file);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // A question mark is what a lossy conversion would leave in place of the Ł.
  EXPECT_FALSE(bytes.contains('?'));
  EXPECT_EQ(LoadReportDefinition(file).Rules, definition.Rules);

  // Text Windows-1252 holds stays single-byte without a mark.
  definition.Rules = {QStringLiteral("Enamn:=:Åberg")};
  SaveReportDefinition(file, definition);
  // The literal is split because a hex escape runs on through hex digits, and "be" would otherwise
  // be read as part of it.
  EXPECT_TRUE(ReadFileBytes(file).startsWith("Rules=Enamn:=:\xC5" "berg\r\n"));
}

TEST(definition, FailedSaveThrowsAndChangesNothing) {
  QTemporaryDir dir;
  // A regular file where the report folder should be.
  const QString notAFolder = dir.filePath(QStringLiteral("Rapporter"));
  ASSERT_TRUE(WriteFileBytes(notAFolder, "x"));
  ReportDefinition definition;
  definition.Layout = QStringLiteral("Standard");
  // The path leads through a regular file, so no folder can be made there.
  EXPECT_THROW(SaveReportDefinition(notAFolder + QStringLiteral("/A.rep"), definition), FileError);
  EXPECT_EQ(ReadFileBytes(notAFolder), QByteArray("x"));

  // A folder in the file's place: the folder stays.
  const QString folderInPlace = dir.filePath(QStringLiteral("B.rep"));
  ASSERT_TRUE(QDir().mkpath(folderInPlace));
  EXPECT_THROW(SaveReportDefinition(folderInPlace, definition), FileError);
  EXPECT_TRUE(QFileInfo(folderInPlace).isDir());
}

}  // namespace

namespace {

// Every seed and every input that once found a fault reads and writes back
// without failing.
TEST(definition, FuzzInputsReplay) {
  QStringList files;
  for (const QString &folder : {QStringLiteral(MORVIK_SOURCE_DIR "/fuzz/corpus/report_definition"),
                                FixturePath(QStringLiteral("fuzz-regressions/report_definition"))})
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) files.append(file.absoluteFilePath());
  // Without this count, folders that were not found would leave the loop empty and the test green.
  EXPECT_GE(files.size(), 3);
  for (const QString &file : files) {
    const ReportDefinition read = ParseReportDefinition(ReadFileBytes(file));
    // The second parse reads what the writer made of the first result, so odd input must still be
    // written in a form the parser takes.
    EXPECT_NO_THROW(ParseReportDefinition(ReportDefinitionText(read))) << file.toStdString();
  }
}

}  // namespace
