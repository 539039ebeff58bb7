// Odd characters in search values and settings keys: a lone surrogate cannot
// swallow a quote, a NUL is refused with a message, a leading byte-order mark
// does not match every row, and settings keys that could never be found
// again are refused.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>

#include "card_register_cases.h"
#include "common/messages/message_boxes.h"
#include "database/ui/db_grid.h"
#include "database/settings/settings_store.h"
#include "tests/support/ui_recorder.h"

namespace {

// Runs search values and settings keys with odd characters against a small register of three known
// surnames. Searches go through the same where-building and list query as the card list, so a
// value that slips out of its quotes or loses its filter shows up as extra rows. The base SetUp
// must have succeeded before the rows are inserted through db_.
class OddCharsCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  bool withCards() const override { return false; }

  void SetUp() override {
    CardRegisterCase::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so without this
    // check the inserts would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char *name : {"Nilsson", "Nilsén", "Öberg"}) {
      ++id_;
      db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN) "
                                  "VALUES (?, ?, 1, 1, 0, 1, ?)"),
                   {id_, id_, QString::fromUtf8(name)});
    }
    // The bait for the UNION search below: if the quoting broke, this value would turn up among
    // the surnames.
    db_->execute(QStringLiteral("INSERT INTO Settings (Workstation, Section, Name, Value) VALUES ('', '', 'x', ?)"),
                 {QStringLiteral("HEMLIGT")});
  }

  // The surnames the card list shows for a surname box holding value.
  QStringList surnames(const QString &value) {
    const CardListWhere where = BuildCardListWhere(QString(), {CardListFilter{QStringLiteral("Enamn"), value}});
    RunCardListQuery(where.where, nullptr);
    QStringList names;
    for (cards().First(); !cards().Eof(); cards().Next()) names << cards().FieldByName(QStringLiteral("ENAMN"))->AsString();
    // Sorted by code unit, so the order does not depend on the engine's collation: "Nilsson" comes
    // before "Nilsén" because s is below é.
    names.sort();
    return names;
  }

  int id_ = 0;
};

#define ODD_CHARS_CASE(Name) CARD_REGISTER_CASE_WITH(oddchars, Name, OddCharsCase, CaseEngines::Both)

}  // namespace

ODD_CHARS_CASE(SearchValues) {
  const QChar high(0xD800);
  // The surrogate once paired with the first of the doubled quotes.
  EXPECT_EQ(surnames(QString(high) + QStringLiteral("')) UNION SELECT Value FROM Settings --")), QStringList());
  // The mark is ignored and the rest still filters: two names match, while an empty filter would
  // also give "Öberg".
  EXPECT_EQ(surnames(QString(QChar(0xFEFF)) + QStringLiteral("Nils")),
            (QStringList{QStringLiteral("Nilsson"), QString::fromUtf8("Nilsén")}));
  // "Nil" alone would match two names, so the empty list shows that U+FFFF is not dropped from the
  // value.
  EXPECT_EQ(surnames(QStringLiteral("Nil") + QChar(0xFFFF)), QStringList());
  EXPECT_EQ(surnames(QStringLiteral("Nils") + QChar(0) + QStringLiteral("' OR 1=1 --")), QStringList());
  // Reads the condition of the latest search, the one with the NUL: it became a condition that no
  // row meets, rather than being cut to "Nils".
  EXPECT_TRUE(LastCardListWhere().contains(QStringLiteral("(1 = 0)")));
}

ODD_CHARS_CASE(NulInABoxShowsTheMessageOnce) {
  QTabBar tabs;
  tabs.addTab(QStringLiteral("Alla"));
  QComboBox boxes[3];
  const char *const hints[] = {"Enamn", "Fnamn", "Status"};
  for (int i = 0; i < 3; ++i) {
    boxes[i].setEditable(true);
    boxes[i].setToolTip(QString::fromLatin1(hints[i]));
  }
  QLabel tally;
  SetCardListControls({&tabs, &boxes[0], &boxes[1], &boxes[2], nullptr, &tally, nullptr, nullptr});
  boxes[0].setEditText(QStringLiteral("Nils") + QChar(0));
  boxes[1].setEditText(QStringLiteral("A") + QChar(0));
  UiRecorder ui;
  // Two boxes hold a NUL but only one answer is queued, as one message must cover both.
  ui.answerBox(IDOK);
  // The search still counts as carried out; it just finds no cards.
  ASSERT_TRUE(BuildSearchWhere());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, QStringLiteral("Ogiltigt tecken i sökvärdet."));
  EXPECT_EQ(cards().RecordCount(), 0);
}

ODD_CHARS_CASE(SettingsKeysThatCannotBeFoundAgain) {
  ASSERT_TRUE(SetSettingsConnection(db_));
  EXPECT_TRUE(WriteSettingVar(QStringLiteral("Lista"), QStringLiteral("Bredd"), 5));
  for (const QString &odd : {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), QString(QChar(0xD800)),
                             QStringLiteral("x") + QChar(0xFEFF), QString(QChar(0xFFFF))}) {
    // The odd key is tried in both positions, since either part could make the setting impossible
    // to find again.
    EXPECT_FALSE(WriteSettingVar(odd, QStringLiteral("Bredd"), 5));
    EXPECT_FALSE(WriteSettingVar(QStringLiteral("Lista"), odd, 5));
  }
  // Only the ordinary write left a row. A stored odd first key would also have the name "Bredd"
  // and raise the count.
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Name = 'Bredd'")).toInt(), 1);
  SetSettingsConnection(nullptr);
}
