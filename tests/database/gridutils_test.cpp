// Grid and dataset helpers on the test card register (SQLite): captions,
// card grid columns and their saved layout, grid columns from lists, sorting
// by titles and list-view columns, placeholders, copying and counting.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "database/connection_string.h"
#include "database/dataset_utils.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/register/register_unit.h"
#include "database/ui/card_grid.h"
#include "database/ui/db_grid.h"
#include "database/ui/grid_utils.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"

namespace {

// Gives each test its own SQLite file with the test card register, a set open on it in ID_KORT
// order, and register settings at their defaults. The settings are global state that the caption
// and column functions read and write, so they are reset both before and after a test.
class gridutils : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUnit() = RegisterUnitState{};
    db_.open(BuildConnectionString(dir_.filePath(QStringLiteral("Kort.sqlite")), {}, {}, {}),
             DbConnection::OpenMode::Create);
    LoadCardRegister(db_);
    cards_.SetSql(QStringLiteral("select * from QzData order by ID_KORT"));
    cards_.Open();
  }
  // The main grid is a local of the test body and is gone by the time this runs, so its
  // registration is dropped here before another test could reach it.
  void TearDown() override {
    SetMainCardGrid(nullptr);
    RegisterUnit() = RegisterUnitState{};
  }

  // The shown columns, left to right, as name=width.
  static QStringList shown(const DbGrid &grid) {
    QStringList names;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
      // Visual positions follow the user's moves while model columns do not. The mapping makes the
      // list come out as it is seen on screen.
      const int logical = header->logicalIndex(visual);
      if (header->isSectionHidden(logical)) continue;
      names.append(grid.model()->headerData(logical, Qt::Horizontal, Qt::UserRole + 1).toString() +
                   QLatin1Char('=') + QString::number(header->sectionSize(logical)));
    }
    return names;
  }

  // The shown texts of one column, top row first. The field's index in the set doubles as the
  // model column, so the name must be a field of the grid's set.
  static QStringList columnTexts(const DbGrid &grid, const QString &field) {
    QStringList texts;
    const int column = grid.DataSet()->FieldByName(field)->Index();
    for (int row = 0; row < grid.model()->rowCount(); ++row)
      texts.append(grid.model()->index(row, column).data().toString());
    return texts;
  }

  // Destruction runs from the last member up: the set goes first, then the connection it points
  // to, then the directory with the database file.
  QTemporaryDir dir_;
  DbConnection db_;
  RecordSet cards_{&db_};
};

}  // namespace

TEST_F(gridutils, Captions) {
  struct Case {
    const char *column;
    const char *caption;
  };
  // Names match whatever their case ("postnrort", "Kon"), and a name without a caption, such as
  // ID_KORT or "Okänd", comes back as it was given.
  const Case captions[] = {{"ENAMN", "Efternamn"}, {"ID_KORT", "ID_KORT"}, {"postnrort", "Postnr & ort"},
                           {"Kon", "Kön"},         {"Okänd", "Okänd"}};
  for (const Case &c : captions)
    EXPECT_EQ(GetFieldCaption(QString::fromUtf8(c.column)), QString::fromUtf8(c.caption)) << c.column;
  // The other direction also ignores case and answers with the list's own spelling, "Enamn". An
  // unknown caption is returned unchanged.
  EXPECT_EQ(GetFieldNameForCaption(QStringLiteral("efternamn")), QStringLiteral("Enamn"));
  EXPECT_EQ(GetFieldNameForCaption(QStringLiteral("Ingen")), QStringLiteral("Ingen"));

  // A caption from the settings goes before the built-in one in both directions. Extra2 has no
  // entry here and keeps "Övrigt 2".
  RegisterUnit().UserFieldCaptions = QStringLiteral("Extra1=Kundnr\t");
  EXPECT_EQ(GetFieldNameForCaption(QStringLiteral("kundnr")), QStringLiteral("Extra1"));
  EXPECT_EQ(GetFieldCaption(QStringLiteral("extra1")), QStringLiteral("Kundnr"));
  EXPECT_EQ(GetFieldCaption(QStringLiteral("extra2")), QStringLiteral("Övrigt 2"));

  const QString all = GetDefaultFieldCaptions();
  EXPECT_TRUE(all.startsWith(QStringLiteral("Enamn=Efternamn\tFnamn=Förnamn\t")));
  EXPECT_TRUE(all.endsWith(QStringLiteral("\tLayout=Typ\tid_person=id_person\t")));
  // The person id is the last entry of the full list, so the shorter list plus that entry must
  // give the full one exactly, closing TAB included.
  EXPECT_EQ(GetFieldCaptionsWithoutPersonId() + QStringLiteral("id_person=id_person\t"), all);
  const QString search = GetSearchFieldCaptions();
  EXPECT_FALSE(search.contains(QStringLiteral("Status=")));
  EXPECT_FALSE(search.contains(QStringLiteral("Kon=")));
  EXPECT_TRUE(search.endsWith(QStringLiteral("\tutskrivet=Utskrivet\tLayout=Typ\t")));
  // Only the extra fields named here become choices: extra1 stays out although it was given a
  // caption above. The upper-case name still finds the entry spelled "extra2".
  RegisterUnit().ActiveExtraFields = QStringLiteral("EXTRA2");
  EXPECT_EQ(GetPersonFieldChoices(),
            QStringLiteral("Enamn=Efternamn\tFnamn=Förnamn\tPersonnr=Personnr\tCoAdress=Co Adress\t"
                           "UtAdress=Adress\tPostnrort=Postnr & ort\tTelefon=Telefon\tEpost=E-post\t"
                           "extra2=Övrigt 2\t"));
}

// With the built-in settings the card grid shows the 18 default columns with
// their widths; key and hidden columns are in the set but not shown.
TEST_F(gridutils, default_card_grid) {
  DbGrid grid;
  // The 18 widths expected below add up to 1250, so they fit into 1480 with room to spare.
  grid.resize(1480, 330);
  ASSERT_TRUE(BuildCardGridColumns(&grid, &cards_));
  EXPECT_EQ(shown(grid),
            (QStringList{"STATUS=22",     "KON=22",       "PASSAGE=22",  "LAYOUT=22",    "ENAMN=100",
                         "FNAMN=100",     "PERSONNR=75",  "COADRESS=125", "UTADRESS=125", "POSTNRORT=125",
                         "TELEFON=75",    "Epost=75",     "DIARIENR=75", "UTFARDAT=64",  "GILTIGTFRM=64",
                         "GILTIGTTOM=64", "TILLSTNR=50",  "SIGNATUR=45"}));
  // The set keeps all its 28 fields: 18 are shown, and seven of the other ten are checked by name
  // as not visible.
  EXPECT_EQ(cards_.FieldCount(), 28);
  for (const char *name : {"ID_KORT", "ID_PERSON", "PFILTER", "DizozOvorEzuz", "EXTRA1", "SKAPAT", "UTSKRIVET"})
    EXPECT_FALSE(cards_.FieldByName(QString::fromLatin1(name))->Visible()) << name;
  // The display role of a title holds the caption, while shown() reads the field name from a role
  // of its own.
  EXPECT_EQ(grid.model()->headerData(cards_.FieldByName(QStringLiteral("ENAMN"))->Index(), Qt::Horizontal).toString(),
            QStringLiteral("Efternamn"));
  EXPECT_EQ(cards_.FieldByName(QStringLiteral("GILTIGTFRM"))->DisplayLabel(), QStringLiteral("Tillverkningsdatum"));
  SaveTestShot(&grid);

  // A column added by hand is neither key nor hidden: shown, 50 wide.
  db_.execute(QStringLiteral("ALTER TABLE QzData ADD Kommun NVARCHAR(20)"));
  // The set has to be opened again before its "select *" brings in the new column, and the grid
  // columns are then built from the new field list.
  cards_.Close();
  cards_.Open();
  ASSERT_TRUE(BuildCardGridColumns(&grid, &cards_));
  EXPECT_EQ(shown(grid).last(), QStringLiteral("Kommun=50"));
  EXPECT_FALSE(BuildCardGridColumns(nullptr, &cards_));  // no main grid registered
}

// The user's moves and widths go into the settings and come back after the
// set is opened again; broken settings fall back without a message.
TEST_F(gridutils, SavedLayoutSurvivesRequery) {
  DbGrid grid;
  grid.resize(900, 200);
  // With a main grid registered, a null grid argument means this one, and the save and width
  // functions that take no grid work on it too.
  SetMainCardGrid(&grid);
  ASSERT_TRUE(BuildCardGridColumns(nullptr, &cards_));
  QHeaderView *header = grid.horizontalHeader();
  const int fnamn = cards_.FieldByName(QStringLiteral("FNAMN"))->Index();
  // moveSection counts in visual positions, hence the conversion, while resizeSection takes the
  // model column itself.
  header->moveSection(header->visualIndex(fnamn), 0);
  header->resizeSection(fnamn, 140);
  ASSERT_TRUE(SaveGridColumnLayout());
  // The order is saved as it is seen: FNAMN was moved to the front, so the former first columns,
  // STATUS and KON, follow it.
  EXPECT_TRUE(RegisterUnit().ColumnOrder.startsWith(QStringLiteral("FNAMN\tSTATUS\tKON\t")));
  EXPECT_TRUE(RegisterUnit().UserColumnWidths.contains(QStringLiteral("FNAMN=140\t")));

  cards_.Close();
  cards_.Open();
  ASSERT_TRUE(BuildCardGridColumns(nullptr, &cards_));
  EXPECT_EQ(shown(grid).first(), QStringLiteral("FNAMN=140"));
  SaveTestShot(&grid);

  // Only TELEFON=33 is usable: the others have a text, a negative number, no width or no name.
  // ENAMN and FNAMN therefore show their default of 100 below.
  RegisterUnit().UserColumnWidths = QStringLiteral("ENAMN=abc\tFNAMN=-5\tPERSONNR=\t=7\tTELEFON=33\t");
  // Empty entries, the second TELEFON and the unknown "Okänd" are passed over, which leaves
  // Telefon, Enamn, Fnamn. Case does not matter in these names.
  RegisterUnit().ColumnOrder = QStringLiteral("\tTelefon\t\tEnamn\tTELEFON\tOkänd\tFnamn");
  // Both ";" and TAB separate the names, and the empty entry between two separators hides nothing.
  RegisterUnit().HiddenColumns = QStringLiteral("Status;Kon;;Passage\tLayout");
  ASSERT_TRUE(BuildCardGridColumns(nullptr, &cards_));
  const QStringList columns = shown(grid);
  // The order list names just three usable columns, so a fourth shows that columns left out of it
  // are still displayed.
  ASSERT_GE(columns.size(), 4);
  EXPECT_EQ(columns.mid(0, 3), (QStringList{"TELEFON=33", "ENAMN=100", "FNAMN=100"}));
  EXPECT_FALSE(columns.join(QLatin1Char(' ')).contains(QStringLiteral("STATUS")));

  // Widths applied again: only columns whose width differs change.
  RegisterUnit().UserColumnWidths = QStringLiteral("ENAMN=90\t");
  EXPECT_TRUE(ApplyMainGridColumnWidths());
  EXPECT_EQ(shown(grid).at(1), QStringLiteral("ENAMN=90"));
  // TELEFON no longer has an entry in the widths, so it goes from 33 back to its default of 75.
  EXPECT_EQ(shown(grid).at(0), QStringLiteral("TELEFON=75"));

  // A grid with fewer than two columns is left alone.
  grid.SetColumns({grid.Columns().first()});
  EXPECT_FALSE(ApplyColumnWidths(&grid));
  // Kept to show that a refused save leaves the stored order as it was, so a grid cut down to one
  // column cannot overwrite the user's layout.
  const QString order = RegisterUnit().ColumnOrder;
  EXPECT_FALSE(SaveGridColumnLayout());
  EXPECT_EQ(RegisterUnit().ColumnOrder, order);
}

TEST_F(gridutils, ConfigureGridColumns) {
  DbGrid grid;
  grid.resize(600, 200);
  // Refused without a grid, and also without a set while the grid has none of its own.
  EXPECT_FALSE(ConfigureGridColumns(QString(), QString(), QString(), 40, &cards_, nullptr, false, QString()));
  EXPECT_FALSE(ConfigureGridColumns(QString(), QString(), QString(), 40, nullptr, &grid, false, QString()));

  // "*": exactly the width list's fields, in its order; ";" or TAB between
  // entries; a width that is no number gets the default; unknown names skipped.
  ASSERT_TRUE(ConfigureGridColumns(QStringLiteral("FNAMN=80;Saknas=5;enamn=x\tID_KORT"),
                                   QStringLiteral("FNAMN=Förnamn;ID_KORT=Kort"), QStringLiteral("*"), 40,
                                   &cards_, &grid, false, QStringLiteral("ID_KORT=R;FNAMN=C")));
  // FNAMN has its own width; "x" and the missing width of ID_KORT both give the default 40.
  // "enamn" is shown in the set's spelling.
  EXPECT_EQ(shown(grid), (QStringList{"FNAMN=80", "ENAMN=40", "ID_KORT=40"}));
  // The set's own fields are put in the new order too, so field indexes taken before the call no
  // longer hold. That is why ID_KORT is looked up afterwards.
  EXPECT_EQ(cards_.Field(0)->FieldName(), QStringLiteral("FNAMN"));
  EXPECT_EQ(cards_.FieldByName(QStringLiteral("ID_KORT"))->DisplayLabel(), QStringLiteral("Kort"));
  const int idKort = cards_.FieldByName(QStringLiteral("ID_KORT"))->Index();
  // "R" in the alignment list applies to the title and to the cells alike.
  EXPECT_EQ(grid.model()->headerData(idKort, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(grid.model()->index(0, idKort).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);

  // A hidden list of names; centred titles everywhere.
  ASSERT_TRUE(ConfigureGridColumns(QStringLiteral("ENAMN=70"), QString(), QStringLiteral("ID_KORT\tID_PERSON"),
                                   30, nullptr, &grid, true, QString()));
  const QStringList columns = shown(grid);
  // 28 fields less the two hidden ones. Here the width list does not limit what is shown; it puts
  // ENAMN first, and the rest follow. The null set means the one the grid already has.
  EXPECT_EQ(columns.size(), 26);
  EXPECT_EQ(columns.first(), QStringLiteral("ENAMN=70"));
  EXPECT_FALSE(columns.join(QLatin1Char(' ')).contains(QStringLiteral("ID_")));
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignHCenter | Qt::AlignVCenter);
  SaveTestShot(&grid);
}

// Three clicks on one title: ascending, descending, ascending; the sort
// column's title blue, the others in the window text colour.
TEST_F(gridutils, SortGridByClickedTitle) {
  DbGrid grid;
  ConfigureGridColumns(QStringLiteral("ENAMN=90;FNAMN=90;ID_KORT=40"), QString(), QStringLiteral("*"), 40,
                       &cards_, &grid, false, QString());
  // The signal carries the field's name, which is what the sort takes, so each title click below
  // ends in one call of SortGridByColumn.
  QObject::connect(&grid, &DbGrid::TitleClick, &grid,
                   [&grid](const QString &field) { SortGridByColumn(field, &grid); });
  // Taken after the columns are configured, since that changes the order of the fields.
  const int enamn = cards_.FieldByName(QStringLiteral("ENAMN"))->Index();
  const int id = cards_.FieldByName(QStringLiteral("ID_KORT"))->Index();
  QStringList sorts;
  QStringList firstIds;
  for (int click = 0; click < 3; ++click) {
    emit grid.horizontalHeader()->sectionClicked(id);
    sorts.append(cards_.Sort());
    firstIds.append(columnTexts(grid, QStringLiteral("ID_KORT")).first());
  }
  EXPECT_EQ(sorts, (QStringList{"ID_KORT", "ID_KORT DESC", "ID_KORT"}));
  // The register's cards are numbered 1 to 15, so the descending sort starts with 15.
  EXPECT_EQ(firstIds, (QStringList{"1", "15", "1"}));
  EXPECT_EQ(grid.model()->headerData(id, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
  EXPECT_EQ(grid.model()->headerData(enamn, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
            grid.WindowTextColor());

  // Names sort in Swedish order, descending marks the same column.
  SortGridByColumn(QStringLiteral("ENAMN"), &grid);
  // The first call sorts ascending because another column was sorted before; the repeat on the
  // same column turns it to descending.
  SortGridByColumn(QStringLiteral("ENAMN"), &grid);
  EXPECT_EQ(cards_.Sort(), QStringLiteral("ENAMN DESC"));
  // Ö is the last letter of the Swedish alphabet, so Öberg leads when descending.
  EXPECT_EQ(columnTexts(grid, QStringLiteral("ENAMN")).first().toLower(), QStringLiteral("öberg"));
  EXPECT_EQ(grid.model()->headerData(enamn, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
  // The blue mark left by the clicks on ID_KORT must be taken away when the sort moves to another
  // column.
  EXPECT_EQ(grid.model()->headerData(id, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), grid.WindowTextColor());
  grid.resize(400, 330);
  SaveTestShot(&grid);
}

TEST_F(gridutils, SortListViewByColumn) {
  QTreeWidget view;
  view.setColumnCount(3);
  // As amounts, "200" and "200,00" are equal and "1 000,50" is the largest. The last column mixes
  // integers with words.
  const char *const rows[][3] = {
      {"a", "1 000,50", "10"}, {"b", "200", "9"}, {"c", "200,00", "x"}, {"d", "5", "10"}, {"e", "200", "Äpple"},
  };
  for (const auto &row : rows)
    view.addTopLevelItem(new QTreeWidgetItem(QStringList{row[0], row[1], row[2]}));
  const auto order = [&view] {
    QString names;
    for (int i = 0; i < view.topLevelItemCount(); ++i) names += view.topLevelItem(i)->text(0);
    return names;
  };
  // The sort leaves its mark in the header item's user data: 1 for ascending, -1 for descending, 0
  // for a column not sorted by.
  const auto marks = [&view] {
    QList<int> list;
    for (int c = 0; c < 3; ++c) list.append(view.headerItem()->data(c, Qt::UserRole).toInt());
    return list;
  };
  // Amounts; equal amounts keep their order both ways.
  SortListViewByColumn(1, &view, 1, true);
  // d is 5, then b, c and e with 200 each in their first order, then a with 1000,50.
  EXPECT_EQ(order(), QStringLiteral("dbcea"));
  EXPECT_EQ(marks(), (QList<int>{0, 1, 0}));
  SortListViewByColumn(1, &view, 0, true);  // the other way
  // Not the plain reverse, which would be "aecbd": the equal amounts b, c, e stay in that order. A
  // direction of 0 turns the column's present one around.
  EXPECT_EQ(order(), QStringLiteral("abced"));
  EXPECT_EQ(marks(), (QList<int>{0, -1, 0}));
  SortListViewByColumn(1, &view, 0, true);
  EXPECT_EQ(order(), QStringLiteral("dbcea"));
  // Integers as numbers, other texts in Swedish order ignoring case.
  SortListViewByColumn(2, &view, 1, false);
  // The sort starts from the order "dbcea" left by the last one, so the two tens come out as d, a.
  // As text, "10" would have come before "9".
  EXPECT_EQ(order(), QStringLiteral("bdace"));  // d was before a
  QStringList texts;
  for (int i = 0; i < view.topLevelItemCount(); ++i) texts.append(view.topLevelItem(i)->text(2));
  EXPECT_EQ(texts, (QStringList{"9", "10", "10", "x", "Äpple"}));
  // A direction of -1 asks for descending outright, whatever was sorted before, and the mark moves
  // to this column.
  SortListViewByColumn(0, &view, -1, false);
  EXPECT_EQ(order(), QStringLiteral("edcba"));
  EXPECT_EQ(marks(), (QList<int>{-1, 0, 0}));
  SaveTestShot(&view);
}

TEST_F(gridutils, ExpandFieldPlaceholders) {
  ScopedLocaleFormats formats(LocaleFormats::Swedish());
  // The date placeholders take the current time, so the clock is fixed; the expected texts rest on
  // it being 10:00 on 2018-06-12.
  ScopedClock clock(CardFixtureToday());
  db_.execute(QStringLiteral("CREATE TABLE Extra (Id_Person INT, Namn NVARCHAR(40), Aktiv BIT, Bild BLOB)"));
  // The name holds braces, a percent code and trailing blanks, and the picture is binary. The
  // cases show the blanks cut off and the binary field giving no text.
  db_.execute(QStringLiteral("INSERT INTO Extra VALUES (12, ?, 1, ?)"),
              {QStringLiteral("Berg {Å} %7B  "), QByteArray("\xff\xd8jpeg", 6)});
  RecordSet set(&db_);
  set.SetSql(QStringLiteral("select * from Extra"));
  set.Open();
  struct Case {
    const char *text;
    const char *result;
  };
  // A placeholder runs from "{" to the next "}", so "{a{Id_Person}x" asks for an unknown field and
  // leaves "x". Unpaired and doubled braces stay as typed. In "{Id_Person:0,6}" the start 0 counts
  // from the right and fills with zeros: 12 becomes "000012". "lc1" is no number and acts like 0,
  // so "{Namn:lc1,4}" gives the last four characters, " %7B". A start too large for an integer
  // leaves the value whole.
  const Case cases[] = {
      {"Bild_{Id_Person}.jpg", "Bild_12.jpg"},
      {"{{x}} och {{Id_Person}}", "{{x}} och {{Id_Person}}"},
      {"[{Okänd}]", "[]"},
      {"{Namn}", "Berg [Å] %7B"},  // braces of a value become brackets; "%7B" stays
      {"a}b{c", "a}b{c"},
      {"a}b{Id_Person}", "a}b12"},
      {"{Id_Person:0,6}|{Id_Person[nummer]-1}", "000012|2"},
      {"{Namn:1,4}", "Berg"},
      {"{Namn:uc}|{Namn:lc1,4}", "Berg [Å] %7B| %7B"},  // no case prefixes here
      {"{a{Id_Person}x", "x"},
      {"{Aktiv}{Bild}", "1"},
      {"{Date} {Dagens datum:Date|d mmmm}", "2018-06-12 12 juni"},
      {"{NOW}", "2018-06-12 10:00"},
      {"x{crlf}y", "x\r\ny"},
      {"{Id_Person:99999999999}", "12"},
      {"ingen {slut", "ingen {slut"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ExpandFieldPlaceholders(QString::fromUtf8(c.text), &set), QString::fromUtf8(c.result)) << c.text;
  // Without a set nothing is replaced: the placeholder stays, rather than becoming empty as an
  // unknown field does.
  EXPECT_EQ(ExpandFieldPlaceholders(QStringLiteral("{Namn}"), nullptr), QStringLiteral("{Namn}"));
  // 20000 placeholders and then a brace that is never closed, which must remain at the end of the
  // result.
  const QString longText = QStringLiteral("{Id_Person}-").repeated(20000) + QStringLiteral("{");
  EXPECT_TRUE(ExpandFieldPlaceholders(longText, &set) == QStringLiteral("12-").repeated(20000) + QStringLiteral("{"));
}

TEST_F(gridutils, RecordsCopiesAndCounts) {
  // The current record as a tagged record.
  const QString record = RecordToTagString(&cards_, false);
  // Entries follow the set's field order as name=value with TABs between. Without the flag, empty
  // fields such as this card's COADRESS are left out; with it they appear with nothing after "=".
  EXPECT_TRUE(record.startsWith(QStringLiteral("ID_KORT=1\tID_PERSON=1\tPFILTER=0\tSTATUS=4\t")));
  EXPECT_FALSE(record.contains(QStringLiteral("COADRESS=")));
  EXPECT_TRUE(RecordToTagString(&cards_, true).contains(QStringLiteral("\tCOADRESS=\t")));
  RecordSet closed(&db_);
  EXPECT_EQ(RecordToTagString(&closed, true), QString());

  // Counting: ignoring case; the set keeps its place.
  cards_.MoveBy(4);
  // The old content must be replaced, not added to: the result has one count for each name and
  // value pair.
  QList<int> counts{99};
  CountMatchingRecords({QStringLiteral("ENAMN"), QStringLiteral("Saknas"), QString(), QStringLiteral("STATUS")},
                       {QStringLiteral("ÖBERG"), QStringLiteral("x"), QString(), QStringLiteral("1")}, counts, cards_);
  // Pairs go by position. An unknown field and an empty name count 0 but keep their places, so the
  // STATUS count is still the fourth.
  EXPECT_EQ(counts, (QList<int>{4, 0, 0, 5}));
  EXPECT_EQ(cards_.RecNo(), 5);

  // Copying into a target with a date-time and a date field.
  db_.execute(QStringLiteral("CREATE TABLE Kopia (ID_KORT INTEGER PRIMARY KEY AUTOINCREMENT, ENAMN NVARCHAR(30), "
                             "FNAMN NVARCHAR(30), UTFARDAT DATETIME, GILTIGTTOM DATE, STATUS INT)"));
  RecordSet target(&db_);
  target.SetSql(QStringLiteral("select * from Kopia"));
  target.Open();
  // MoveBy is relative and the set stands on card 5 after the counting, so it goes back to the
  // start first.
  cards_.First();
  cards_.MoveBy(4);  // card 5: no GILTIGTTOM
  target.Append();
  // An empty list of fields means all of them, less those in the last argument, which matches
  // FNAMN whatever its case.
  EXPECT_TRUE(CopyFieldValues(cards_, target, QString(), QStringLiteral("fnamn")));
  EXPECT_EQ(target.FieldByName(QStringLiteral("ENAMN"))->AsString(), QStringLiteral("Berg"));
  EXPECT_TRUE(target.FieldByName(QStringLiteral("FNAMN"))->IsNull());
  EXPECT_TRUE(target.FieldByName(QStringLiteral("ID_KORT"))->IsNull());  // a counter is left alone
  // The target is a date-time field, so the date gains a midnight time; the DATE field further
  // down gets the day alone.
  EXPECT_EQ(target.FieldByName(QStringLiteral("UTFARDAT"))->AsString(), QStringLiteral("2018-06-10 00:00:00"));
  EXPECT_TRUE(target.FieldByName(QStringLiteral("GILTIGTTOM"))->IsNull());  // empty text not copied
  // A second copy into the same unposted record, from card 1: only the two listed fields change,
  // and ENAMN keeps "Berg" from card 5.
  cards_.First();
  EXPECT_TRUE(CopyFieldValues(cards_, target, QStringLiteral("GILTIGTTOM\tSTATUS"), QString()));
  EXPECT_EQ(target.FieldByName(QStringLiteral("GILTIGTTOM"))->AsString(), QStringLiteral("2018-05-20"));
  EXPECT_EQ(target.FieldByName(QStringLiteral("STATUS"))->AsInteger(), 4);
  EXPECT_EQ(target.FieldByName(QStringLiteral("ENAMN"))->AsString(), QStringLiteral("Berg"));
  // False tells that no field was copied; the record stays open for the Post that follows.
  EXPECT_FALSE(CopyFieldValues(cards_, target, QStringLiteral("Saknas"), QString()));
  target.Post();
}
