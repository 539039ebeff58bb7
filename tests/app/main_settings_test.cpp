/*
 * Checks how the program's settings are read at start, chosen among their sources and written back
 * when the main window closes. Most tests prepare a start folder, log in through StartAs and then
 * compare CurrentMainSettings or a new ReadMainSettings with values stored in the database.
 * Closing the window is what stores filters, columns and folders, and it needs an open register.
 * Window placement and the column texts are tested directly, without starting the program.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "database/settings/settings_store.h"
#include "common/text/program_folder.h"
#include "database/card_data/card_numbers.h"
#include "database/register/data_module.h"
#include "records/settings/new_card_settings.h"
#include "database/ui/db_grid.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The login answer is queued before StartProgram, which shows the dialog while it runs. Call
// PrepareStartFolder first; a second call in the same folder acts as a restart and finds what the
// first run stored.
ProgramStart StartAs(UiRecorder &recorder, const QString &login = QStringLiteral("anna")) {
  AnswerLogin(recorder, login);
  return StartProgram(StartOptions());
}

// The same input for each direct read, so differences between two reads come from the stored
// values alone.
MainSettingsContext Context() { return {kMainWindowDesignSize, false, false}; }

DbGridColumn Column(const char *name, int width) {
  DbGridColumn column;
  column.FieldName = QString::fromUtf8(name);
  column.Width = width;
  return column;
}

}  // namespace

TEST(settings, FreshWorkstationGetsTheDefaults) {
  PrepareStartFolder();
  UiRecorder recorder;
  ProgramStart start = StartAs(recorder);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;
  EXPECT_EQ(form.pos(), QPoint(0, 0));
  EXPECT_EQ(form.size(), kMainWindowDesignSize);
  // The tooltip holds the field name a filter works on; the first filter has none. These are also
  // the names stored as "Filter 2" and "Filter 3" when the window closes.
  EXPECT_EQ(form.cbFilter[0]->toolTip(), QString());
  EXPECT_EQ(form.cbFilter[1]->toolTip(), QStringLiteral("Enamn"));
  EXPECT_EQ(form.cbFilter[2]->toolTip(), QStringLiteral("Tillstnr"));
  const MainSettings &settings = CurrentMainSettings();
  // The default is one text with TAB between the parts; eight parts means seven TABs.
  EXPECT_EQ(settings.Text(QStringLiteral("Databas"), QStringLiteral("Flikar")).split('\t').size(), 8);
  EXPECT_TRUE(settings.Boolean(QString(), QStringLiteral("Leta efter uppdatering vid uppstart")));
  EXPECT_EQ(settings.Integer(QString(), QStringLiteral("Nytt kort - Giltigt tom månader")), 60);
  EXPECT_EQ(settings.Text(QStringLiteral("BildImport"), QStringLiteral("Attachment scan params")),
            QStringLiteral("ColorBit=8\tBrightness=-10\tContrast=15"));
  // Not in order mode: the print section is read, the order section is not.
  EXPECT_TRUE(settings.Has(QStringLiteral("Utskrift"), QStringLiteral("Skrivare")));
  EXPECT_FALSE(settings.Has(QStringLiteral("Internet"), QStringLiteral("SendMethod")));
}

// Adds one source at a time, weakest first: built-in default, system value, the workstation's own
// value. A MainSettings does not follow later writes, so the settings are read again after each
// step.
TEST(settings, ChainsOfSources) {
  PrepareStartFolder();
  UiRecorder recorder;
  ProgramStart start = StartAs(recorder);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  const QString folder = GetProgramFolder();

  // Nothing stored: the program folder's subfolders; "Senast filmapp" follows the report folder.
  MainSettings settings = ReadMainSettings(Context());
  EXPECT_EQ(settings.Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter")), folder + QStringLiteral("Rapporter\\"));
  EXPECT_EQ(settings.Text(QStringLiteral("Rapport"), QStringLiteral("Senast filmapp")), folder + QStringLiteral("Rapporter\\"));
  EXPECT_EQ(settings.Text(QStringLiteral("Special"), QStringLiteral("CounterFile")), QString());

  // System values: the counter file as it stands, the report folder expanded.
  ASSERT_TRUE(WriteSystemVar(QStringLiteral("Löpnummerfil"), QStringLiteral("\\Counter\\nr.txt")));
  // A leading backslash means "below the program folder": the stored "\Delade\Rapp\" is read as
  // the folder followed by "Delade/Rapp/". The built-in default above keeps its backslash at the
  // end instead.
  ASSERT_TRUE(WriteSystemVar(QStringLiteral("Sökväg - Rapporter"), QStringLiteral("\\Delade\\Rapp\\")));
  settings = ReadMainSettings(Context());
  EXPECT_EQ(settings.Text(QStringLiteral("Special"), QStringLiteral("CounterFile")), QStringLiteral("\\Counter\\nr.txt"));
  EXPECT_EQ(settings.Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter")), folder + QStringLiteral("Delade/Rapp/"));
  EXPECT_EQ(settings.Text(QStringLiteral("Rapport"), QStringLiteral("Senast filmapp")), folder + QStringLiteral("Delade/Rapp/"));

  // The workstation's own values come first.
  ASSERT_TRUE(WriteSettingVar(QStringLiteral("Special"), QStringLiteral("CounterFile"), QStringLiteral("\\Eget.txt")));
  ASSERT_TRUE(WriteSettingVar(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), QStringLiteral("\\Mina\\")));
  settings = ReadMainSettings(Context());
  // The same setting is treated differently by source: from the system values the counter file
  // comes back untouched, from the workstation it is expanded to a path in the program folder.
  EXPECT_EQ(settings.Text(QStringLiteral("Special"), QStringLiteral("CounterFile")), folder + QStringLiteral("Eget.txt"));
  EXPECT_EQ(settings.Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter")), folder + QStringLiteral("Mina/"));
}

// Bad values are written during a first run and read by a second, since the conversion being
// tested happens at start. The log is emptied beforehand so that its lines can be counted.
TEST(settings, ValuesThatDoNotConvertTakeTheirDefaults) {
  PrepareStartFolder();
  ASSERT_TRUE(WriteFileBytes(GetProgramFolder() + QStringLiteral("log.txt"), QByteArray()));
  {
    // The inner scope ends the first run, with its recorder and window, before the second begins.
    UiRecorder recorder;
    ProgramStart start = StartAs(recorder);
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    ASSERT_TRUE(WriteSettingVar(QStringLiteral("Utskrift"), QStringLiteral("Vänsterkant"), QStringLiteral("abc")));
    // Not a bad value: a decimal comma is accepted, so this reads as 1.5 and adds nothing to the
    // count in the log.
    ASSERT_TRUE(WriteSettingVar(QStringLiteral("Utskrift"), QStringLiteral("Överkant"), QStringLiteral("1,5")));
    ASSERT_TRUE(WriteSettingVar(QStringLiteral("Utseende"), QStringLiteral("Top"), QStringLiteral("x")));
    ASSERT_TRUE(WriteSettingVar(QStringLiteral("Inställning"), QStringLiteral("Fyll på text"), QStringLiteral("ja")));
    ASSERT_TRUE(WriteSystemVar(QStringLiteral("Nytt kort - Löpnummer"), QStringLiteral("nej")));
    // Values whose owners exist reach them at start.
    ASSERT_TRUE(WriteSystemVar(QStringLiteral("Löpnummerfil"), QStringLiteral("/srv/nr.txt")));
    ASSERT_TRUE(WriteSystemVar(QStringLiteral("Kommunuppgifter - KommunRad1"), QStringLiteral("Testkommun")));
    // The window is destroyed rather than closed with close(), because closing stores settings of
    // its own and could replace the values just written.
    start.window.reset();
    CloseDatabase();
  }
  UiRecorder recorder;
  ProgramStart again = StartAs(recorder);
  ASSERT_EQ(again.outcome, StartOutcome::Running);
  const MainSettings &settings = CurrentMainSettings();
  EXPECT_EQ(settings.Decimal(QStringLiteral("Utskrift"), QStringLiteral("Vänsterkant")), 0.0);
  EXPECT_EQ(settings.Decimal(QStringLiteral("Utskrift"), QStringLiteral("Överkant")), 1.5);
  EXPECT_EQ(settings.Integer(QStringLiteral("Utseende"), QStringLiteral("Top")), 0);
  EXPECT_TRUE(settings.Boolean(QStringLiteral("Inställning"), QStringLiteral("Fyll på text")));
  // The stored text was "nej", so true can only be the default. "ja" above gives true as well, but
  // it too is logged as not converted.
  EXPECT_TRUE(settings.Boolean(QString(), QStringLiteral("Nytt kort - Löpnummer")));
  EXPECT_EQ(PermitCounterFile(), QStringLiteral("/srv/nr.txt"));
  EXPECT_EQ(IssuerSettingsState().row1, QStringLiteral("Testkommun"));
  const QString log = QString::fromLatin1(ReadFileBytes(GetProgramFolder() + QStringLiteral("log.txt")));
  // One entry for each value that did not convert: "abc", "x", "ja" and "nej".
  EXPECT_EQ(log.count(QStringLiteral("standardv")), 4) << log.toStdString();
  EXPECT_TRUE(recorder.boxes().empty());
}

// A window is moved only when no part of it lies on a screen. The one at x -400 is 800 wide, so
// its right half is still visible and it stays. The one at -2000 ends at -1200, touches nothing,
// and goes to the primary's corner with its size kept.
TEST(settings, PositionOffEveryScreenMovesToThePrimary) {
  const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  const QRect primary(0, 0, 1920, 1040);
  EXPECT_EQ(PlaceOnScreens(QRect(2000, 100, 800, 600), screens, primary), QRect(2000, 100, 800, 600));
  EXPECT_EQ(PlaceOnScreens(QRect(-400, 50, 800, 600), screens, primary), QRect(-400, 50, 800, 600));
  EXPECT_EQ(PlaceOnScreens(QRect(5000, 3000, 800, 600), screens, primary), QRect(0, 0, 800, 600));
  EXPECT_EQ(PlaceOnScreens(QRect(-2000, -2000, 800, 600), screens, primary), QRect(0, 0, 800, 600));
}

// Widths are stored only where they differ from the built-in ones, so "Enamn" at 140 is written
// and at 100 is not, with names compared ignoring case. Every entry ends with a TAB, including the
// last. The order text has TABs only between names and leaves some columns out, "Id_Kort" among
// them.
TEST(settings, ColumnWidthsAndOrder) {
  // Enamn's built-in width is 100; a column without one is always stored.
  EXPECT_EQ(StoreColumnWidths({Column("Status", 22), Column("Enamn", 140), Column("Tillstnr", 50)}),
            QStringLiteral("Enamn=140\t"));
  EXPECT_EQ(StoreColumnWidths({Column("Status", 22), Column("ENAMN", 100), Column("Extra1", 64)}),
            QStringLiteral("Extra1=64\t"));
  EXPECT_EQ(StoreColumnOrder({Column("Tillstnr", 50), Column("Id_Kort", 0), Column("ID_PERSON", 0),
                              Column("Enamn", 100), Column("pfilter", 0), Column("DizozOvorEzuz", 0)}),
            QStringLiteral("Tillstnr\tEnamn"));
}

TEST(settings, close) {
  PrepareStartFolder(QString());
  WriteProgramIni(QStringLiteral("[Kund]\r\nKommunkod=0180\r\nKommunnamn=Testkommun\r\n"));  // default register
  UiRecorder recorder;
  ProgramStart start = StartAs(recorder);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  DbGrid *grid = start.window->DBGrid1;
  // "Id_Kort" is given a real width here to show that the two texts differ: it is missing from the
  // stored order but present among the stored widths.
  grid->SetColumns({Column("Tillstnr", 50), Column("Enamn", 140), Column("Id_Kort", 10)});
  start.window->close();
  EXPECT_TRUE(QFile::exists(GetProgramFolder() + QStringLiteral("Db/Morvik.sqlite")));
  MainSettings settings = ReadMainSettings(Context());
  EXPECT_EQ(settings.Integer(QStringLiteral("Utseende"), QStringLiteral("Top")), 0);
  EXPECT_EQ(settings.Integer(QStringLiteral("Utseende"), QStringLiteral("Left")), 0);
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Utseende"), QStringLiteral("Filter 2"), QString()), QStringLiteral("Enamn"));
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Utseende"), QStringLiteral("Filter 3"), QString()), QStringLiteral("Tillstnr"));
  // Semicolons separate the names when read this way, whereas StoreColumnOrder returns them with
  // TABs.
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Databas"), QStringLiteral("Ordning"), QString()), QStringLiteral("Tillstnr;Enamn"));
  // A column without a built-in width is always stored.
  EXPECT_EQ(ReadSettingList(QStringLiteral("Databas"), QStringLiteral("Bredd"), QString()),
            QStringLiteral("Enamn=140\tId_Kort=10\t"));
  // Stored relative to the program folder, with the leading backslash, although the setting is a
  // full path while the program runs.
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), QString()), QStringLiteral("\\Rapporter\\"));

  // Narrowed back to its built-in width, the entry goes at the next close.
  recorder.clear();
  ProgramStart again = StartAs(recorder);
  ASSERT_EQ(again.outcome, StartOutcome::Running);
  // "Id_Kort" is no longer in the grid and "Enamn" is back at 100, so nothing is left to store.
  // The empty text must replace the old one, or the earlier widths would return at the next start.
  again.window->DBGrid1->SetColumns({Column("Enamn", 100)});
  again.window->close();
  EXPECT_EQ(ReadSettingList(QStringLiteral("Databas"), QStringLiteral("Bredd"), QString()), QString());
  EXPECT_TRUE(recorder.boxes().empty());
}

// With the register closed there is nowhere to store settings, and closing the window must then
// pass without a message.
TEST(settings, ClosingWithTheRegisterClosedWritesNothing) {
  PrepareStartFolder();
  UiRecorder recorder;
  ProgramStart start = StartAs(recorder);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  start.window->move(40, 30);
  // Has to come before close(), which would otherwise store the settings as usual.
  CloseDatabase();
  start.window->close();
  EXPECT_TRUE(recorder.boxes().empty());
  ASSERT_TRUE(OpenDatabase());
  // An ordinary close stores "Enamn" under this key, so getting the fallback "none" back shows
  // that nothing was written.
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Utseende"), QStringLiteral("Filter 2"), QStringLiteral("none")),
            QStringLiteral("none"));
}

// When the new program cannot be started, this one has to carry on: RestartProgram returns false
// after one message, the window stays visible and the lock file is still in place.
TEST(settings, FailedRestartKeepsTheWindow) {
  PrepareStartFolder();
  UiRecorder recorder;
  ProgramStart start = StartAs(recorder);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  recorder.answerBox(1);
  EXPECT_FALSE(RestartProgram(*start.window, GetProgramFolder() + QStringLiteral("no-such-program"), {}));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Programmet behöver startas om."));
  EXPECT_TRUE(start.window->isVisible());
  EXPECT_TRUE(QFile::exists(SingleInstanceLockPath()));
}
