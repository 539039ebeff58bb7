/*
 * Runs the layout command-line tool inside the test process and compares its exit code, output and
 * error text. Run gives RunLayoutctl streams that write into the fixture's strings, then resets
 * the engine so that one run cannot colour the next. In these cases 0 is success, 2 a wrong
 * command line or a layout that cannot be read, and 1 an operation that failed on the way.
 */
#include <QTextStream>

#include "common/messages/ui_hook.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

class layoutctl : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The previous hook is kept so that TearDown can put it back before the base class cleans up,
    // the reverse of the order here.
    saved_ = SetUiHook(UiHook());
  }
  void TearDown() override {
    SetUiHook(saved_);
    EngineTest::TearDown();
  }
  int Run(const QStringList &arguments) {
    out_.clear();
    err_.clear();
    QTextStream out(&out_), err(&err_);
    // The hook writes to the local err stream, so it must be replaced before this function
    // returns.
    InstallLayoutctlMessageHook(err);
    const int code = RunLayoutctl(arguments, out, err);
    // QTextStream buffers, so the strings are complete only after the flush.
    out.flush();
    err.flush();
    SetUiHook(UiHook());
    Engine().resetForTests();
    return code;
  }
  static QString Fixture(const char *name) { return FixturePath(QStringLiteral("layout/") + name); }

  QString out_, err_;
  UiHook saved_;
};

TEST_F(layoutctl, DumpPrintsLinesThenLogoEntries) {
  ASSERT_EQ(Run({"dump", Fixture("two_fim_one_block.vxb")}), 0);
  const QStringList lines = out_.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines.first().startsWith("typcsz\t"));
  EXPECT_EQ(lines.last(), "#logo\tissuer.jpg\t0\t12");

  ASSERT_EQ(Run({"dump", "--zoom", "200", Fixture("interface.vxi")}), 0);
  EXPECT_TRUE(out_.startsWith("typcsz\twid420\thei594\t\ntyplob\tlft20\ttop40\twid380\thei400\t\n")) << out_.toStdString();

  ASSERT_EQ(Run({"dump", "--first-line", Fixture("card_utf16le.vxa")}), 0);
  EXPECT_EQ(out_, "typcsz\twid85,60\thei54,00\ttblkort\t\n");
}

TEST_F(layoutctl, ExitCodesAndMessages) {
  EXPECT_EQ(Run({"dump", Fixture("oversize_count.vxb")}), 2);
  EXPECT_EQ(err_, QString::fromUtf8("Layoutfilen är skadad: ") + Fixture("oversize_count.vxb") + "\n");
  EXPECT_TRUE(out_.isEmpty());

  // A missing layout: the box's text goes to standard error.
  EXPECT_EQ(Run({"dump", Fixture("missing.vxb")}), 2);
  EXPECT_EQ(err_, "Failed to open " + Fixture("missing.vxb") + "\n");

  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({"dump"}), 2);
  EXPECT_EQ(Run({"dump", "--zoom", "x", Fixture("interface.vxi")}), 2);
  // This one names no variable file; the next asks for a kind that expr does not accept.
  EXPECT_EQ(Run({"expr", "--kind", "ftx", "x"}), 2);
  EXPECT_EQ(Run({"expr", "--vars", Fixture("card.vars"), "--kind", "lob", "x"}), 2);
  EXPECT_EQ(Run({"expr", "--vars", Fixture("none.vars"), "--kind", "ftx", "x"}), 2);
  // A value format the engine rejects is a failed operation.
  EXPECT_EQ(Run({"expr", "--vars", Fixture("card.vars"), "--kind", "dtx", "tillstnr[DB]99999999999"}), 1);
  EXPECT_TRUE(err_.contains("99999999999"));
}

TEST_F(layoutctl, ExprPrintsWhatTheObjectWouldPrint) {
  const QString vars = Fixture("card.vars");
  // The tool ends its output with a line break, so an unknown name still prints an empty line. A
  // number after [DB] limits the length: 4 cuts 4711-22 to 4711, while 12 leaves it whole. Mode 4
  // prints the field's name instead of its value.
  struct Case {
    QStringList arguments;
    QString expected;
  } cases[] = {
      {{"--kind", "ftx", "!!special:ft\"Nr \"!kd\"tillstnr\"!"}, "Nr 4711-22\n"},
      {{"--kind", "dtx", "giltigttom[DB]Date|d mmmm yyyy"}, "17 maj 2024\n"},
      {{"--kind", "dtx", "Efternamn[DB]uc"}, QString::fromUtf8("ÅSTRÖM\n")},
      {{"--kind", "dtx", "memokd"}, QString::fromUtf8("0: Första raden\n2: Tredje raden\n")},
      {{"--mode", "4", "--kind", "dtx", "memokd"}, "memokd\n"},
      {{"--kind", "pho", "tillstnr[DB]4"}, "4711\n"},
      {{"--kind", "bam", "tillstnr[DB]12"}, "4711-22\n"},
      {{"--kind", "bam", "okänd"}, "\n"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(QStringList{"expr", "--vars", vars} + c.arguments), 0) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(out_, c.expected) << c.arguments.join(' ').toStdString();
  }
}

}  // namespace
