// The card list on the test card register: the WHERE text and rows of every
// status tab, the filter boxes (word search, coded columns, dates, hints that
// name no column), the tally line, the sort column, the holder's earlier
// cards, a failing query, a tab change while the list is being rebuilt, and
// the code captions of the filter boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "card_register_cases.h"
#include "database/db_error.h"
#include "database/queries/card_codes.h"
#include "database/ui/db_grid.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

const char *const kTabs[] = {"Alla",    "Personer",    "Ansökningar", "Klara för tillv.", "Giltiga",
                             "Utgångna", "Avslag",      "Spärrade",    "Makulerade",       "Förare",
                             "Passagerare", "Kvinnor", "Män",         "Borttagna"};

// The main window's card list controls, built offscreen.
class CardListCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto *layout = new QVBoxLayout(&window_);
    layout->addWidget(tabs_ = new QTabBar);
    for (const char *tab : kTabs) tabs_->addTab(QString::fromUtf8(tab));
    const char *const hints[] = {"Enamn", "Status", "GiltigtTom"};
    for (int i = 0; i < 3; ++i) {
      boxes_[i] = new QComboBox;
      boxes_[i]->setEditable(true);
      boxes_[i]->setToolTip(QString::fromUtf8(hints[i]));
      layout->addWidget(boxes_[i]);
    }
    layout->addWidget(clear_ = new QPushButton(QStringLiteral("Rensa")));
    layout->addWidget(tally_ = new QLabel);
    layout->addWidget(grid_ = new DbGrid, 3);
    layout->addWidget(earlier_ = new DbGrid, 1);
    window_.resize(900, 520);
    SetCardListControls({tabs_, boxes_[0], boxes_[1], boxes_[2], clear_, tally_, grid_, earlier_});
  }

  void selectTab(const char *caption) {
    for (int i = 0; i < tabs_->count(); ++i)
      if (tabs_->tabText(i) == QString::fromUtf8(caption)) tabs_->setCurrentIndex(i);
  }

  void filter(const char *first, const char *second = "", const char *third = "") {
    boxes_[0]->setEditText(QString::fromUtf8(first));
    boxes_[1]->setEditText(QString::fromUtf8(second));
    boxes_[2]->setEditText(QString::fromUtf8(third));
  }

  QStringList column(const char *field) {
    QStringList values;
    for (cards().First(); !cards().Eof(); cards().Next())
      values << cards().FieldByName(QString::fromUtf8(field))->AsString();
    return values;
  }

  QString tallyText() const {
    EXPECT_TRUE(waitForCardCount());
    QTextDocument document;
    document.setHtml(tally_->text());
    return document.toPlainText();
  }

  QWidget window_;
  QTabBar *tabs_ = nullptr;
  QComboBox *boxes_[3] = {};
  QPushButton *clear_ = nullptr;
  QLabel *tally_ = nullptr;
  DbGrid *grid_ = nullptr;
  DbGrid *earlier_ = nullptr;
  UiRecorder ui_;
};

#define CARD_LIST_CASE(Name) CARD_REGISTER_CASE_WITH(cardlist, Name, CardListCase, CaseEngines::Both)

}  // namespace

CARD_LIST_CASE(Tabs) {
  const QString live = QStringLiteral(" AND (status > -1)");
  struct Tab {
    const char *caption;
    const char *where;
    int rows;
  };
  const Tab tabs[] = {
      {"Alla", "", 12},
      {"Personer", "pFilter = 1", 7},
      {"Ansökningar", "( Status = 5 )", 1},
      {"Klara för tillv.", "( Status = 2 )", 2},
      {"Giltiga", "( Status = 1 and GiltigtTom >= '2018-06-12' )", 4},
      {"Utgångna", "((Status = 1 or Status = 3 or Status = 4) and ( GiltigtTom < '2018-06-12' ))", 2},
      {"Avslag", "( Status = 6 )", 1},
      {"Spärrade", "( Status = 3 and GiltigtTom >= '2018-06-12' )", 1},
      {"Makulerade", "( Status = 4 and GiltigtTom >= '2018-06-12' )", 0},
      {"Förare", "( Passage = 2 )", 6},
      {"Passagerare", "( Passage = 1 )", 5},
      {"Kvinnor", "( Kon = 0 )", 6},
      {"Män", "( Kon = 1 )", 6},
  };
  for (const Tab &tab : tabs) {
    selectTab(tab.caption);
    ASSERT_TRUE(BuildSearchWhere());
    const QString where = QString::fromUtf8(tab.where);
    EXPECT_EQ(LastCardListWhere(), where.isEmpty() ? QStringLiteral("(status > -1)") : where + live) << tab.caption;
    EXPECT_EQ(cards().RecordCount(), tab.rows) << tab.caption;
    EXPECT_EQ(grid_->model()->rowCount(), tab.rows) << tab.caption;
    EXPECT_FALSE(clear_->isEnabled());
  }
  // Removed cards only under their own tab.
  selectTab("Borttagna");
  BuildSearchWhere();
  EXPECT_EQ(LastCardListWhere(), QStringLiteral("( Status < 0 )"));
  EXPECT_EQ(column("ID_KORT"), QStringList({"11", "12", "14"}));

  // A caption that is no tab's: no tab condition; the Jet form of a tab.
  tabs_->setTabText(0, QStringLiteral("Okänd"));
  selectTab("Okänd");
  BuildSearchWhere();
  EXPECT_EQ(LastCardListWhere(), QStringLiteral("(status > -1)"));
  EXPECT_EQ(StatusTabCondition(QStringLiteral("GILTIGA"), true),
            QStringLiteral("( Status = 1 and GiltigtTom >= #2018-06-12# )"));
  EXPECT_TRUE(ui_.boxes().empty());
}

CARD_LIST_CASE(FilterBoxes) {
  // A last-name search under "Personer": one row per holder.
  selectTab("Personer");
  filter("berg");
  BuildSearchWhere();
  // The engine is also given the sort index's range to seek in (on
  // PostgreSQL in the register's own Swedish collation).
  const QString key = onPg() ? QStringLiteral("Enamn") : QStringLiteral("Enamn COLLATE SWEDISH");
  EXPECT_EQ(LastCardListWhere(),
            QStringLiteral("pFilter = 1 AND ( ( (Enamn Like 'berg%') ) ) AND (status > -1) AND (") + key +
                QStringLiteral(" >= 'ber' and ") + key + QStringLiteral(" < 'ber") + QChar(0xFFFD) +
                QStringLiteral("')"));
  EXPECT_EQ(column("ENAMN"), QStringList({"Berg", "BERG"}));
  EXPECT_TRUE(clear_->isEnabled());

  // "ö" finds Öberg and öberg on both engines.
  selectTab("Alla");
  filter("ö");
  BuildSearchWhere();
  EXPECT_EQ(column("ID_KORT"), QStringList({"1", "2", "3", "4"}));

  // A caption in the Status box searches its code; a mistyped one is text.
  filter("", "Makulerat");
  BuildSearchWhere();
  EXPECT_EQ(LastCardListWhere(), QStringLiteral("( ( (Status Like '4%') ) ) AND (status > -1)"));
  EXPECT_EQ(column("ID_KORT"), QStringList({"1"}));
  filter("", "Makulerad");
  BuildSearchWhere();
  EXPECT_EQ(cards().RecordCount(), 0);

  // A date column's box takes days, months and years.
  filter("", "", "<2018-06-12");
  BuildSearchWhere();
  EXPECT_EQ(LastCardListWhere(), QStringLiteral("( ( (GiltigtTom < '2018-06-12') ) ) AND (status > -1)"));
  EXPECT_EQ(column("ID_KORT"), QStringList({"1", "3"}));

  // Attempts to change the query stay values, or are refused.
  filter("x') or (1=1", "=1 or 1=1");
  BuildSearchWhere();
  EXPECT_EQ(cards().RecordCount(), 0);
  filter("", "=4; delete from QzData");
  BuildSearchWhere();
  EXPECT_EQ(cards().RecordCount(), 0);

  // A hint that names no column of the card table: that box is left out.
  boxes_[0]->setToolTip(QStringLiteral("Enamn) or (1=1"));
  boxes_[1]->setToolTip(QStringLiteral("Efternamn"));
  filter("x", "y", "2018");
  BuildSearchWhere();
  EXPECT_EQ(LastCardListWhere(),
            QStringLiteral("( ( (GiltigtTom >= '2018-01-01') and (GiltigtTom < '2019-01-01') ) ) AND (status > -1)"));
  EXPECT_EQ(column("ID_KORT"), QStringList({"1", "3", "9"}));
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 15);
}

// The SQLite run is named "tally" so that its picture is
// build/test-shots/database.cardlist.tally.png.
CARD_REGISTER_CASE_WITH(cardlist, tally, CardListCase, CaseEngines::BothPlainSQLite) {
  filter("ö", "", "<2022");
  BuildSearchWhere();
  EXPECT_EQ(LastCardListWhere(), QStringLiteral("( ( (Enamn Like 'ö%') )  AND  ( (GiltigtTom < '2022-01-01') ) ) "
                                                "AND (status > -1)"));
  ASSERT_EQ(cards().RecordCount(), 3);
  EXPECT_EQ(tallyText(), QStringLiteral("Antal kort: 3 · kvinnor: 2, män: 1, passagerare: 1, förare: 2"));
  EXPECT_TRUE(waitForCardCount());
  EXPECT_EQ(tally_->text(), QStringLiteral("Antal kort: <b>3</b> · kvinnor: <b>2</b>, män: <b>1</b>, "
                                           "passagerare: <b>1</b>, förare: <b>2</b>"));
  EXPECT_EQ(tally_->textFormat(), Qt::RichText);

  // The whole list, shown as the main window shows it.
  filter("");
  BuildSearchWhere();
  EXPECT_EQ(tallyText(), QStringLiteral("Antal kort: 12 · kvinnor: 6, män: 6, passagerare: 5, förare: 6"));
  window_.show();
  SaveTestShot(&window_);
}

CARD_LIST_CASE(SortColumn) {
  BuildSearchWhere();
  const struct {
    const char *sort;
    const char *firstName;
  } steps[] = {{"Enamn", "andersson"}, {"Enamn DESC", "öberg"}, {"Enamn", "andersson"}};
  for (const auto &step : steps) {
    SetCardSortField(QStringLiteral("Enamn"));
    EXPECT_EQ(cards().Sort(), QString::fromUtf8(step.sort));
    EXPECT_EQ(GetCardSortField(), QStringLiteral("Enamn"));
    cards().First();
    EXPECT_EQ(cards().FieldByName(QStringLiteral("Enamn"))->AsString().toLower(), QString::fromUtf8(step.firstName));
  }
  // The sort survives a rerun.
  SetCardSortField(QStringLiteral("Enamn"));
  BuildSearchWhere();
  EXPECT_EQ(cards().Sort(), QStringLiteral("Enamn DESC"));

  // A column the card table lacks: unsorted, no message, the text kept.
  SetCardSortField(QStringLiteral("Saknas"));
  BuildSearchWhere();
  EXPECT_EQ(cards().Sort(), QString());
  EXPECT_EQ(GetCardSortField(), QStringLiteral("Saknas"));
  EXPECT_EQ(cards().RecordCount(), 12);
  EXPECT_TRUE(ui_.boxes().empty());
}

CARD_LIST_CASE(EarlierCards) {
  EXPECT_EQ(LoadEarlierCards(8, 14), 0);
  RecordSet &earlier = frmDB()->TKortTidigare;
  EXPECT_EQ(earlier.RecordCount(), 3);
  EXPECT_EQ(earlier.RecNo(), 2);
  EXPECT_EQ(earlier.FieldByName(QStringLiteral("Id_Kort"))->AsInteger(), 14);
  ASSERT_EQ(earlier_->ColumnCount(), 6);
  const char *const fields[] = {"Status", "Layout", "TillstNr", "UTFARDAT", "GILTIGTFRM", "GILTIGTTOM"};
  const int widths[] = {20, 20, 35, 57, 57, 57};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(earlier_->Columns()[i].FieldName.compare(QString::fromUtf8(fields[i]), Qt::CaseInsensitive), 0);
    EXPECT_EQ(earlier_->Columns()[i].Width, widths[i]);
  }
  EXPECT_EQ(earlier.FieldByName(QStringLiteral("Layout"))->DisplayLabel(), QStringLiteral("Typ"));
  EXPECT_EQ(earlier.FieldByName(QStringLiteral("UTFARDAT"))->DisplayLabel(), QStringLiteral("Ansökningsdatum"));

  // A card of another holder: after the last row.
  LoadEarlierCards(8, 2);
  EXPECT_EQ(earlier.RecordCount(), 3);
  EXPECT_TRUE(earlier.Eof());
}

CARD_LIST_CASE(FailingQuery) {
  BuildSearchWhere();
  ASSERT_EQ(cards().RecordCount(), 12);
  db_->execute(QStringLiteral("ALTER TABLE QzData RENAME TO QzGone"));
  // A search that fails leaves the list as it was.
  EXPECT_THROW(BuildSearchWhere(), DbError);
  EXPECT_TRUE(cards().Active());
  EXPECT_EQ(grid_->model()->rowCount(), 12);
  EXPECT_THROW(LoadEarlierCards(1, 1), DbError);
  EXPECT_FALSE(frmDB()->TKortTidigare.Active());
  EXPECT_TRUE(ui_.boxes().empty());

  // The next search tries again.
  db_->execute(QStringLiteral("ALTER TABLE QzGone RENAME TO QzData"));
  EXPECT_TRUE(BuildSearchWhere());
  EXPECT_EQ(cards().RecordCount(), 12);
}

namespace {

// Notes the WHERE text of each search as the grid hears of its new list (once
// per search, when the search enables the list's controls again).
class OpenedQueries : public RecordSetListener {
 public:
  void recordSetAboutToChange(const RecordSetEvent &) override {}
  void recordSetChanged(const RecordSetEvent &event) override {
    if (event.change == RecordSetChange::Reset && frmDB()->TKort.Active()) wheres << LastCardListWhere();
  }
  QStringList wheres;
};

}  // namespace

CARD_LIST_CASE(reentry) {
  QObject::connect(tabs_, &QTabBar::currentChanged, [] { BuildSearchWhere(); });
  OpenedQueries opened;
  cards().AddListener(&opened);
  // The tab changes while the first search lets the message queue run.
  QTimer::singleShot(0, tabs_, [this] { selectTab("Avslag"); });
  EXPECT_TRUE(BuildSearchWhere());
  cards().RemoveListener(&opened);

  EXPECT_EQ(opened.wheres, QStringList({QStringLiteral("(status > -1)"),
                                        QStringLiteral("( Status = 6 ) AND (status > -1)")}));
  EXPECT_EQ(LastCardListWhere(), QStringLiteral("( Status = 6 ) AND (status > -1)"));
  EXPECT_EQ(cards().RecordCount(), 1);
}

CARD_REGISTER_CASE_NO_ENGINE(cardlist, CodeCaptions) {
  struct Codes {
    const char *column;
    const char *codes;
    const char *captions;
  };
  const Codes cases[] = {
      {"Status", "1\r\n3\r\n4", "Aktuellt\r\nSpärrat\r\nMakulerat"},
      {"STATUS", "-1\r\n7", "Okänt\r\nUtgånget"},
      {"Kon", "0\r\n1", "Kvinnor\r\nMän"},
      {"passage", "0\r\n1\r\n2", "Ej valt\r\nPassagerare\r\nFörare"},
      {"Layout", "-1\r\n1", "Morvik 2010\r\nMorvik 1999"},
      {"Layout", "0\r\n10", "Morvik 2003\r\n10"},
      {"LogType", "1\r\n3\r\n6", "Skapat\r\nÄndrat\r\nSpärrtjänst"},
  };
  for (const Codes &c : cases) {
    QString text = QString::fromUtf8(c.codes);
    EXPECT_TRUE(CodesToCaptions(QString::fromUtf8(c.column), text));
    EXPECT_EQ(text, QString::fromUtf8(c.captions)) << c.column;
    EXPECT_TRUE(CaptionsToCodes(QString::fromUtf8(c.column), text));
    EXPECT_EQ(text, QString::fromUtf8(c.codes)) << c.column;
  }
  // Plain replacement reaches into longer numbers; whole lines do not.
  QString status = QStringLiteral("12");
  CodesToCaptions(QStringLiteral("Status"), status);
  EXPECT_EQ(status, QStringLiteral("AktuelltEj utskrivet"));

  // Log type 4 by order mode.
  for (const bool orderMode : {true, false}) {
    RegisterUnit().OrderMode = orderMode;
    QString text = QStringLiteral("4");
    EXPECT_TRUE(CodesToCaptions(QStringLiteral("LogType"), text));
    EXPECT_EQ(text, orderMode ? QStringLiteral("Skickat") : QStringLiteral("Utskrivet"));
    EXPECT_TRUE(CaptionsToCodes(QStringLiteral("logtype"), text));
    EXPECT_EQ(text, QStringLiteral("4"));
  }

  // Any other column: false, the text untouched.
  QString other = QStringLiteral("1");
  EXPECT_FALSE(CodesToCaptions(QStringLiteral("Enamn"), other));
  EXPECT_FALSE(CaptionsToCodes(QStringLiteral("Enamn"), other));
  EXPECT_EQ(other, QStringLiteral("1"));
}
