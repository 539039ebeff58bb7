#include "layout_engine/reader/print_variables.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

using printvars = EngineTest;

TEST_F(printvars, LookupTakesTheLastLineSetReplacesTheFirst) {
  EXPECT_FALSE(Engine().PrintVariableList.has_value());
  EXPECT_EQ(GetPrintVariable("PageNo"), "");  // no list yet
  AddPrintVariable("PageNo", "1");
  AddPrintVariable("PageNo", "2");
  EXPECT_EQ(GetPrintVariable("pageno"), "2");
  SetPrintVariable("PAGENO", "9");
  EXPECT_EQ(*Engine().PrintVariableList, (QStringList{"PAGENO\t9", "PageNo\t2"}));
  EXPECT_EQ(GetPrintVariable("PageNo"), "2");
  SetPrintVariable("PageCount", "3");
  EXPECT_EQ(Engine().PrintVariableList->last(), "PageCount\t3");
  // ASCII case only: names differing in a non-ASCII letter's case differ.
  AddPrintVariable(QString::fromUtf8("Ägare"), "x");
  EXPECT_EQ(GetPrintVariable(QString::fromUtf8("äGARE")), "");
  EXPECT_EQ(GetPrintVariable(QString::fromUtf8("ÄGARE")), "x");
}

TEST_F(printvars, ValuesWithBracesExpandFromTheWholeList) {
  const QStringList lines{
      "PageNo\t3",
      "PageCount\t5",
      "Sida\tSida {PageNo} av {PageCount}",
      "Namn\tAnna",
      "Rubrik\tKort för {Namn:uc}",
      "Flik\ta\tb",
      "MedFlik\t[{Flik}]",
      "Loop\tx{Loop}",
      "NoBraces\tPage {PageNo",
  };
  struct Case {
    const char *name;
    QString expected;
  } cases[] = {
      {"sida", "Sida 3 av 5"},
      {"Rubrik", QString::fromUtf8("Kort för ANNA")},
      {"Flik", "a\tb"},        // a value holding a TAB comes back whole
      {"MedFlik", "[a=b]"},    // in the record its TAB became "="
      {"Unknown", ""},
      {"NoBraces", "Page {PageNo"},  // only one kind of brace: returned as stored
  };
  for (const Case &c : cases) EXPECT_EQ(LookupListValue(c.name, &lines, QString()), c.expected) << c.name;
  // A placeholder naming its own key ends.
  EXPECT_TRUE(LookupListValue("Loop", &lines, QString()).startsWith("x"));
  // Without a list the default comes back unexpanded; with one it expands.
  EXPECT_EQ(LookupListValue("x", nullptr, "{PageNo}"), "{PageNo}");
  EXPECT_EQ(LookupListValue("x", &lines, "{PageNo}"), "3");
  EXPECT_EQ(LookupListValueOrName("Okänd", &lines), "Okänd");
}

TEST_F(printvars, RichTextLookups) {
  EXPECT_EQ(GetPrintVariableRtf("Okänd"), "Okänd");  // no list: the name itself
  AddPrintVariable("Namn", "Anna");
  AddPrintVariable("Adress", QString("Gatan 1") + QChar(0xFF) + "Staden");
  AddPrintVariable("Brev", "Hej \\{Namn\\}, \\{Adress\\}");
  AddPrintVariable("Plain", "{Namn}");
  EXPECT_EQ(GetPrintVariableRtf("Okänd"), "Okänd");
  EXPECT_EQ(GetPrintVariable("Okänd"), "");
  EXPECT_EQ(GetPrintVariableRtf("brev"), "Hej Anna, Gatan 1\\par\rStaden");
  EXPECT_EQ(GetPrintVariableRtf("Plain"), "{Namn}");  // unescaped braces are text in rich text
  EXPECT_EQ(GetPrintVariable("Plain"), "Anna");
}

TEST_F(printvars, DbMarkers) {
  struct Case {
    const char *text;
    int width;
    const char *suffix;
    const char *cut;
    const char *removed;
  } cases[] = {
      {"Kortnr[DB]8", 8, "8", "Kortnr[DB]", "Kortnr8"},
      {"Kortnr[DB]", -1, "", "Kortnr[DB]", "Kortnr"},
      {"Kortnr[DB]x", -1, "x", "Kortnr[DB]", "Kortnrx"},
      {"Kortnr", -1, "", "Kortnr", "Kortnr"},
      {"Kortnr[db]8", -1, "", "Kortnr[db]8", "Kortnr8"},  // only removal ignores case
      {"Kortnr[DB]99999999999", -1, "99999999999", "Kortnr[DB]", "Kortnr99999999999"},
      {"Kortnr[DB]+4", 4, "+4", "Kortnr[DB]", "Kortnr+4"},
      {"Namn[DB]uc", -1, "uc", "Namn[DB]", "Namnuc"},
      {"A[db]B[DB]C", -1, "C", "A[db]B[DB]", "ABC"},
      {"A[D[DB]B]C", -1, "B]C", "A[D[DB]", "AC"},
      {"", -1, "", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GetDbMarkerWidth(c.text), c.width) << c.text;
    EXPECT_EQ(GetDbMarkerSuffix(c.text), c.suffix) << c.text;
    EXPECT_EQ(CutAfterDbMarker(c.text), c.cut) << c.text;
    EXPECT_EQ(RemoveDbMarkers(c.text), c.removed) << c.text;
  }
  EXPECT_EQ(RemoveDbMarkers(CutAfterDbMarker("Namn[DB]uc")), "Namn");
}

}  // namespace
