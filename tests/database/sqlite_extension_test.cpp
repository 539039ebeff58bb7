// The loadable extension morvik-sqlite in Debian's sqlite3 shell: a register
// written by the program, whose sort indexes use the collation SWEDISH, can
// be checked and edited there, and the shell's functions answer as the
// program's connections do.
#include <gtest/gtest.h>

#include <QCollator>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "common/text/text_helpers.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

struct ShellRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Debian's sqlite3 on the file with the SQL, the extension loaded first when
// asked.
ShellRun Sqlite3(const QString &file, const QString &sql, bool loadExtension) {
  QStringList arguments{QStringLiteral("-batch")};
  if (loadExtension) arguments << QStringLiteral("-cmd") << QStringLiteral(".load " MORVIK_SQLITE_EXTENSION_FILE);
  arguments << file << sql;
  QProcess shell;
  shell.start(QStringLiteral(MORVIK_SQLITE3), arguments);
  ShellRun run;
  if (!shell.waitForFinished(ScaledMs(60000))) return run;
  run.exitCode = shell.exitCode();
  run.out = QString::fromUtf8(shell.readAllStandardOutput());
  run.err = QString::fromUtf8(shell.readAllStandardError());
  return run;
}

class sqlite_extension : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
    DbConnection db;
    db.open(BuildConnectionString(file_, {}, {}, {}), DbConnection::OpenMode::Create);
    ASSERT_TRUE(CreateRegister(db));
    WriteTransaction transaction(db);
    for (int i = 0; i < names_.size(); ++i)
      db.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, ENAMN, FNAMN, PFILTER, STATUS) "
                                "values (?, ?, ?, 'Test', 1, 1)"),
                 {i + 1, i + 1, names_.at(i)});
    transaction.commit();
    db.close();
  }

  // The surnames in the register, read through the program's own connection
  // in the order of the sort index.
  QStringList SurnamesInIndexOrder() {
    DbConnection db;
    db.open(BuildConnectionString(file_, {}, {}, {}));
    QStringList names;
    for (const QVariantList &row :
         db.select(QStringLiteral("select ENAMN from QzData indexed by idx_sort_enamn "
                                  "order by ENAMN collate SWEDISH, ID_KORT"))
             .rows)
      names << row.at(0).toString();
    return names;
  }

  QTemporaryDir dir_;
  QString file_;
  QStringList names_{QStringLiteral("Öberg"),   QStringLiteral("åkesson"), QStringLiteral("Zorn"),
                     QStringLiteral("ängel"),   QStringLiteral("Åberg"),   QStringLiteral("Eriksson"),
                     QStringLiteral("édouard"), QStringLiteral("Müller"),  QStringLiteral("mattsson"),
                     QStringLiteral("Ödman"),   QStringLiteral("ärlig"),   QStringLiteral("andersson"),
                     QStringLiteral("Yngve"),   QStringLiteral("ÖSTLUND"), QStringLiteral("Zetterlund")};
};

}  // namespace

TEST_F(sqlite_extension, ShellChecksAndEditsARegisterOfTheProgram) {
  // Without the extension the shell cannot even check the register.
  const ShellRun plain = Sqlite3(file_, QStringLiteral("PRAGMA integrity_check"), false);
  EXPECT_NE(plain.exitCode, 0);
  EXPECT_TRUE(plain.err.contains(QStringLiteral("no such collation sequence: SWEDISH"))) << plain.err.toStdString();

  const ShellRun check = Sqlite3(file_, QStringLiteral("PRAGMA integrity_check"), true);
  EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
  EXPECT_EQ(check.out.trimmed(), QStringLiteral("ok"));

  // Surnames changed in the shell go where the program's collation puts them.
  const ShellRun edit = Sqlite3(
      file_,
      QStringLiteral("UPDATE QzData SET ENAMN = 'Aronsson' WHERE ID_KORT = 1;"
                     "UPDATE QzData SET ENAMN = 'öhman' WHERE ID_KORT = 3;"
                     "UPDATE QzData SET ENAMN = 'Ängström' WHERE ID_KORT = 6;"
                     "PRAGMA integrity_check;"),
      true);
  EXPECT_EQ(edit.exitCode, 0) << edit.err.toStdString();
  EXPECT_EQ(edit.out.trimmed(), QStringLiteral("ok"));
  QStringList expected = names_;
  expected[0] = QStringLiteral("Aronsson");
  expected[2] = QStringLiteral("öhman");
  expected[5] = QStringLiteral("Ängström");
  std::stable_sort(expected.begin(), expected.end(),
                   [](const QString &a, const QString &b) { return SwedishCollator().compare(a, b) < 0; });
  EXPECT_EQ(SurnamesInIndexOrder(), expected);
  DbConnection db;
  db.open(BuildConnectionString(file_, {}, {}, {}));
  EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(sqlite_extension, ShellFunctionsAnswerAsTheProgramsConnection) {
  const QStringList expressions{
      QStringLiteral("upper('åäö éü straße Ödmark')"),
      QStringLiteral("lower('ÅÄÖ ÉÜ ÖDMARK')"),
      QStringLiteral("ucase('öl'), lcase('ÖL')"),
      QStringLiteral("upper(NULL) IS NULL, lower(NULL) IS NULL"),
      QStringLiteral("'ÅSA' LIKE 'ås%', 'Åsa' LIKE 'Ä%', 'ÉMILE' LIKE '_mile'"),
      QStringLiteral("'Öst_a' LIKE 'öst\\_%' ESCAPE '\\', 'Östra' LIKE 'öst\\_%' ESCAPE '\\'"),
      // An escaped letter matches in either case, as an unescaped one does.
      QStringLiteral("'ABC' LIKE 'a!bc' ESCAPE '!', 'abc' LIKE 'A!BC' ESCAPE '!', 'ÅÄÖ' LIKE 'å!ä_' ESCAPE '!', "
                     "'åäö' LIKE '!Å!Ä!Ö' ESCAPE '!', 'a%' LIKE 'A!%' ESCAPE '!', 'ab' LIKE 'A!%' ESCAPE '!'"),
      QStringLiteral("like('_ä%', 'BÄR'), like('%ü', 'MÜ')"),
      QStringLiteral("'Ängel' < 'Zorn' COLLATE SWEDISH, 'Åberg' < 'ärlig' COLLATE SWEDISH, "
                     "'åkesson' = 'ÅKESSON' COLLATE SWEDISH, 'Müller' < 'Mattsson' COLLATE SWEDISH"),
  };
  const ShellRun shell =
      Sqlite3(QStringLiteral(":memory:"), QStringLiteral("SELECT ") + expressions.join(QStringLiteral(";\nSELECT ")),
              true);
  ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
  const QStringList lines = shell.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), expressions.size()) << shell.out.toStdString();

  DbConnection db;
  db.open(BuildConnectionString(file_, {}, {}, {}));
  for (int i = 0; i < expressions.size(); ++i) {
    const DbRows rows = db.select(QStringLiteral("SELECT ") + expressions.at(i));
    QStringList values;
    for (const QVariant &value : rows.rows.value(0)) values << value.toString();
    EXPECT_EQ(lines.at(i), values.join(QLatin1Char('|'))) << expressions.at(i).toStdString();
  }
  // The shell's own functions would have left these as they were.
  EXPECT_EQ(lines.at(0), QStringLiteral("ÅÄÖ ÉÜ STRASSE ÖDMARK"));
  EXPECT_EQ(lines.at(4), QStringLiteral("1|0|1"));
  EXPECT_EQ(lines.at(6), QStringLiteral("1|1|1|1|1|0"));
}

// The collation compares the UTF-8 texts of the register as they lie in its
// records, in exactly the order of the Swedish collator on the UTF-16 text
// SQLite makes of them, which is the order the sort indexes of every earlier
// version were built in: names, case and accents, texts longer than a
// comparison keeps on its stack, and bytes that are no well-formed UTF-8
// (a lone lead or continuation byte, an encoded surrogate, U+FFFE, an
// overlong form, a code point beyond U+10FFFF).
TEST_F(sqlite_extension, CollationOrdersTheStoredBytesAsTheCollatorOrdersTheirText) {
  DbConnection db;
  db.open(BuildConnectionString(file_, {}, {}, {}));
  db.execute(QStringLiteral("CREATE TABLE Texts (id INT, t TEXT)"));
  const QStringList hex = {"41", "61", "C385", "C3A5", "C384", "C3A4", "C396", "C3B6", "C3BC", "79", "7A",
                           "C3", "80", "41C3", "4180", "C38541", "EDA080", "EDB080", "EFBFBE", "EFBFBF", "C080",
                           "E08080", "F09F9880", "F4908080", "F8888080", "41CC8A", "61CC8A", "C3A9", "65CC81",
                           "", "20", "2D", "30", "39", "EFBFBD", "E284AB"};
  int id = 0;
  for (const QString &bytes : hex)
    db.execute(QStringLiteral("INSERT INTO Texts VALUES (?, CAST(X'%1' AS TEXT))").arg(bytes), {++id});
  for (const QString &name : names_) db.execute(QStringLiteral("INSERT INTO Texts VALUES (?, ?)"), {++id, name});
  // Beyond the stack buffers: long texts that differ only at the end.
  for (const QString &end : {QStringLiteral("b"), QStringLiteral("Å"), QStringLiteral("a"), QStringLiteral("ä")})
    db.execute(QStringLiteral("INSERT INTO Texts VALUES (?, ?)"), {++id, QString(300, QChar(0x00f6)) + end});
  // The text SQLite makes of each value for a UTF-16 reader (the driver
  // reads them so), ordered by the collator, equal ones by id.
  QList<QPair<QString, int>> texts;
  for (const QVariantList &row : db.select(QStringLiteral("SELECT t, id FROM Texts")).rows)
    texts.append({row.at(0).toString(), row.at(1).toInt()});
  std::stable_sort(texts.begin(), texts.end(), [](const QPair<QString, int> &a, const QPair<QString, int> &b) {
    const int order = SwedishCollator().compare(a.first, b.first);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  QList<int> expected;
  for (const auto &text : texts) expected << text.second;
  QList<int> sorted;
  for (const QVariantList &row : db.select(QStringLiteral("SELECT id FROM Texts ORDER BY t COLLATE SWEDISH, id")).rows)
    sorted << row.at(0).toInt();
  EXPECT_EQ(sorted, expected);
  // And in the shell, through the extension.
  db.close();
  const ShellRun shell = Sqlite3(file_, QStringLiteral("SELECT group_concat(id, ' ') FROM (SELECT id FROM Texts "
                                                       "ORDER BY t COLLATE SWEDISH, id)"),
                                 true);
  ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
  QStringList ids;
  for (const int one : expected) ids << QString::number(one);
  EXPECT_EQ(shell.out.trimmed(), ids.join(QLatin1Char(' ')));
}
