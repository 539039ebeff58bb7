/*
 * Tests how the settings for new cards and for the issuer are calculated, loaded, stored and
 * edited in their dialogs. The shared fixture opens the register, connects the settings store to
 * it, empties the tables and resets the settings held in memory, with the clock fixed at 12 June
 * 2018. A dialog test first queues its answers in a UiRecorder and then calls the function that
 * runs the dialog; the queued answer fills in the form and clicks a button. The test then compares
 * the settings in memory with those in the store, because the two can change separately.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "database/settings/settings_store.h"
#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "common/text/program_folder.h"
#include "database/card_data/card_numbers.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "layout_engine/images/image_control.h"
#include "records/settings/new_card_settings.h"
#include "records/settings/settings_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The moment the fixture's clock is set to. The time of day is ten o'clock, while the expected
// dates carry the day alone.
double June12() {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(2018, 6, 12, 10, 0, 0, 0, value));
  return value;
}

// The program folder's own register, opened as the program opens it, with
// the settings store connected to it.
class RegisterTest : public ::testing::Test {
 protected:
  // The database must be open before the store can be given its connection, and the store must be
  // connected before the tests read or write settings. The settings states and remembered dates
  // are shared by the whole process, so they are reset here, or one test would see the values of
  // the one before. If an ASSERT fails, the test body is skipped but TearDown still runs.
  void SetUp() override {
    RegisterUnit().DatabaseDescription = DefaultDatabaseDescription();
    ASSERT_TRUE(OpenDatabase());
    connection_ = &frmDB()->ADOConnection1;
    ASSERT_TRUE(SetSettingsConnection(connection_));
    SetSettingsRedirect(true);
    connection_->execute(QStringLiteral("DELETE FROM Settings"));
    connection_->execute(QStringLiteral("DELETE FROM QzData"));
    NewCardSettingsState() = NewCardSettings{};
    IssuerSettingsState() = IssuerSettings{};
    RememberedValidFrom().clear();
    RememberedValidUntil().clear();
  }
  // The store lets go of the connection before the database closes, so it never holds one that is
  // already closed.
  void TearDown() override {
    SetSettingsConnection(nullptr);
    SetSettingsRedirect(false);
    CloseDatabase();
    RegisterUnit() = RegisterUnitState{};
  }

  // Reads the stored value as text, past the settings in memory, so a test can tell what was
  // really written.
  QString systemValue(const char *name) { return ReadSystemVar(QString::fromUtf8(name)).toString(); }

  // Borrowed from the data module, which owns it, and set once the database is open.
  DbConnection *connection_ = nullptr;
  // As members, the formats and the clock are in place before SetUp runs and are put back only
  // after TearDown.
  ScopedLocaleFormats swedish_{LocaleFormats::Swedish()};
  ScopedClock clock_{June12()};
};

using newcard = RegisterTest;
using issuer = RegisterTest;

// These casts are not checked. The answers must therefore be queued in the order in which the
// dialogs open, each for the right form.
TdlgSettingsNew *NewForm(QDialog *dialog) { return static_cast<TdlgSettingsNew *>(dialog); }
TdlgSettingsIssuer *IssuerForm(QDialog *dialog) { return static_cast<TdlgSettingsIssuer *>(dialog); }

// Makes a picture with a visible shape in the size asked for and returns its path, so the call can
// stand where the path is needed.
QString WriteImage(const QString &path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(20, 70, 160));
  QPainter painter(&image);
  painter.setBrush(QColor(250, 200, 0));
  painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
  // The painter has to finish before the image it draws on is saved.
  painter.end();
  // Saving an image does not create folders, so a path such as Logos/Kommun.png needs its folder
  // made first.
  EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  EXPECT_TRUE(image.save(path));
  return path;
}

}  // namespace

// Whole months are added and the day is then cut to the length of the month reached. 2018-08-31
// plus 13 months would be 31 September 2019 and becomes 2019-09-30; 2020-02-29 plus 48 months
// lands in a leap year and keeps its day. A start date that is empty or not in full ISO form, such
// as "2018-06-1", gives an empty result.
TEST_F(newcard, ValidUntilAddsMonthsAndClampsTheDay) {
  struct Case { const char *from; int months; const char *until; };
  const Case cases[] = {
      {"2020-02-29", 12, "2021-02-28"}, {"2020-02-29", 48, "2024-02-29"}, {"2021-01-31", 1, "2021-02-28"},
      {"2020-01-31", 1, "2020-02-29"},  {"2018-08-31", 13, "2019-09-30"}, {"2018-06-12", 60, "2023-06-12"},
      {"2018-06-12", 0, "2018-06-12"},  {"2018-06-1", 1, ""},             {"", 12, ""},
  };
  for (const Case &c : cases) {
    NewCardSettingsState().validUntilMonths = c.months;
    EXPECT_EQ(CalcValidUntil(QString::fromUtf8(c.from)), QString::fromUtf8(c.until)) << c.from << " + " << c.months;
  }
}

// Rule 0 takes today's date and remembers nothing. Rule 1 takes the date last used, which is kept
// in memory apart from the stored setting, and starts at today when there is none.
TEST_F(newcard, LastUsedDatesStartAtToday) {
  NewCardSettingsState().validFromLast = QStringLiteral("2010-01-01");  // stored, not used by the rules
  EXPECT_EQ(CalcValidFrom(), QStringLiteral("2018-06-12"));
  EXPECT_TRUE(RememberedValidFrom().isEmpty());

  NewCardSettingsState().validFromRule = 1;
  NewCardSettingsState().validUntilRule = 1;
  EXPECT_EQ(CalcValidFrom(), QStringLiteral("2018-06-12"));
  EXPECT_EQ(CalcValidUntil(QStringLiteral("2018-06-12")), QStringLiteral("2018-06-12"));
  // Asking for the date under rule 1 has also filled the remembered one.
  EXPECT_EQ(RememberedValidFrom(), QStringLiteral("2018-06-12"));
  // A remembered date with dots comes back with hyphens, and the months are not added to it.
  RememberedValidUntil() = QStringLiteral("2020.05.31");
  EXPECT_EQ(CalcValidUntil(QStringLiteral("2018-06-12")), QStringLiteral("2020-05-31"));

  // The setting holds the position in the list and not the status code: position 0 stands for code
  // 1 and position 1 for code 4.
  EXPECT_EQ(NewCardStatusCode(), 1);
  NewCardSettingsState().newCardStatus = 1;
  EXPECT_EQ(NewCardStatusCode(), 4);
}

// Goes through three rounds: an empty store, a store with unusable values, and a full round trip.
TEST_F(newcard, LoadAndStore) {
  // SetUp has emptied the settings table, so this load shows the defaults. The last start date
  // defaults to today, the last end date to nothing.
  LoadNewCardSettings();
  NewCardSettings s = NewCardSettingsState();
  EXPECT_TRUE(s.counterOn);
  EXPECT_EQ(s.newCardStatus, 0);
  EXPECT_EQ(s.validUntilMonths, 60);
  EXPECT_EQ(s.validFromLast, QStringLiteral("2018-06-12"));
  EXPECT_EQ(s.validUntilLast, QString());
  EXPECT_FALSE(s.numberAtApplication);
  EXPECT_TRUE(s.checkForUpdate);
  EXPECT_TRUE(s.autoFill);

  // Values that are no numbers or out of range give their defaults; stored
  // dates come back as they were read.
  WriteSystemVar(QStringLiteral("Nytt kort - Giltigt tom månader"), QStringLiteral("sex"));
  // 7 is a number but no status in the list, just as -1 is no rule. Both fall back to 0, and
  // "kanske" leaves the counter on. The date "igår" is the exception: it is kept as text without a
  // check.
  WriteSystemVar(QStringLiteral("Nytt kort - Status"), QStringLiteral("7"));
  WriteSystemVar(QStringLiteral("Nytt kort - Giltigt from"), QStringLiteral("-1"));
  WriteSystemVar(QStringLiteral("Nytt kort - Löpnummer"), QStringLiteral("kanske"));
  WriteSystemVar(QStringLiteral("Nytt kort - Giltigt from senast"), QStringLiteral("igår"));
  WriteSettingVar(QStringLiteral("Inställning"), QStringLiteral("Fyll på text"), QStringLiteral("x"));
  LoadNewCardSettings();
  s = NewCardSettingsState();
  EXPECT_EQ(s.validUntilMonths, 60);
  EXPECT_EQ(s.newCardStatus, 0);
  EXPECT_EQ(s.validFromRule, 0);
  EXPECT_TRUE(s.counterOn);
  EXPECT_EQ(s.validFromLast, QStringLiteral("igår"));
  EXPECT_TRUE(s.autoFill);

  // Each value differs from its default, so a setting that is not written or not read back fails
  // below.
  NewCardSettings changed;
  changed.counterOn = false;
  changed.newCardStatus = 1;
  changed.validFromRule = 1;
  changed.validFromLast = QStringLiteral("2018-01-02");
  changed.validUntilRule = 1;
  changed.validUntilMonths = 36;
  changed.validUntilLast = QStringLiteral("2021-01-02");
  changed.numberAtApplication = true;
  changed.checkForUpdate = false;
  changed.autoFill = false;
  NewCardSettingsState() = changed;
  EXPECT_TRUE(StoreNewCardSettings());
  // Numbers and switches are stored as text, with "0" for a switch that is off.
  EXPECT_EQ(systemValue("Nytt kort - Giltigt tom månader"), QStringLiteral("36"));
  EXPECT_EQ(systemValue("Nytt kort - Löpnummer"), QStringLiteral("0"));
  // Clears the settings in memory, so the values checked next can only come from the store.
  NewCardSettingsState() = NewCardSettings{};
  LoadNewCardSettings();
  s = NewCardSettingsState();
  EXPECT_FALSE(s.counterOn);
  EXPECT_EQ(s.newCardStatus, 1);
  EXPECT_EQ(s.validFromRule, 1);
  EXPECT_EQ(s.validFromLast, QStringLiteral("2018-01-02"));
  EXPECT_EQ(s.validUntilRule, 1);
  EXPECT_EQ(s.validUntilMonths, 36);
  EXPECT_EQ(s.validUntilLast, QStringLiteral("2021-01-02"));
  EXPECT_TRUE(s.numberAtApplication);
  EXPECT_FALSE(s.checkForUpdate);
  EXPECT_FALSE(s.autoFill);
}

// The store keeps the last number used, while the form shows the next one: 00041 is shown as
// 00042.
TEST_F(newcard, OkTakesTheValuesAndStoresTheCounter) {
  UiRecorder ui;
  StoreLastPermitNumber(*connection_, QStringLiteral("00041"));
  ui.answerDialog([](QDialog *dialog) {
    TdlgSettingsNew *form = NewForm(dialog);
    dialog->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Inställningar vid nytt kort"));
    EXPECT_EQ(form->etillstnr->text(), QStringLiteral("00042"));
    EXPECT_EQ(form->rbGiltTomDagens->text(), QStringLiteral("Tillv.datum +           månader"));
    EXPECT_EQ(form->eGilt->value(), 60);
    EXPECT_EQ(form->cbNewCardStatus->currentText(), QStringLiteral("Klart för tillverkning"));
    EXPECT_FALSE(form->cbNewCardStatus->itemIcon(1).isNull());
    form->etillstnr->setText(QStringLiteral("00250"));
    form->rbGiltFromSenast->setChecked(true);
    form->eGilt->setValue(36);
    // Position 1 enables ckAlwaysCnr, ticked next; at position 0 that box is disabled.
    form->cbNewCardStatus->setCurrentIndex(1);
    form->ckAlwaysCnr->setChecked(true);
    form->ckAutoFill->setChecked(false);
    SaveTestShot(dialog);
    form->btOK->click();
    return dialog->result();
  });
  // Runs the answer queued above and returns true because it clicked OK.
  EXPECT_TRUE(ExecuteSettingsNew());
  // The number typed is the next to be given out, so the store gets the one before it: 00250 - 1,
  // with the leading zeros kept.
  EXPECT_EQ(systemValue("Nytt kort - Senaste Löpnummer"), QStringLiteral("00249"));
  EXPECT_EQ(PeekNextPermitNumber(*connection_), QStringLiteral("00250"));
  const NewCardSettings &s = NewCardSettingsState();
  EXPECT_EQ(s.validFromRule, 1);
  // The end date's rule and the update check were not touched in the form and must come through
  // unchanged.
  EXPECT_EQ(s.validUntilRule, 0);
  EXPECT_EQ(s.validUntilMonths, 36);
  EXPECT_EQ(s.newCardStatus, 1);
  EXPECT_TRUE(s.numberAtApplication);
  EXPECT_FALSE(s.autoFill);
  EXPECT_TRUE(s.checkForUpdate);

  // An unchanged number leaves the counter alone; Cancel changes nothing.
  StoreLastPermitNumber(*connection_, QStringLiteral("00300"));
  ui.answerDialog([](QDialog *dialog) {
    NewForm(dialog)->eGilt->setValue(12);
    NewForm(dialog)->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(ExecuteSettingsNew());
  EXPECT_EQ(systemValue("Nytt kort - Senaste Löpnummer"), QStringLiteral("00300"));
  EXPECT_EQ(NewCardSettingsState().validUntilMonths, 12);
  // Edits one value kept in memory and one kept in the database, since Cancel has to leave both
  // alone.
  ui.answerDialog([](QDialog *dialog) {
    NewForm(dialog)->eGilt->setValue(24);
    NewForm(dialog)->etillstnr->setText(QStringLiteral("00500"));
    NewForm(dialog)->btCancel->click();
    return dialog->result();
  });
  EXPECT_FALSE(ExecuteSettingsNew());
  EXPECT_EQ(NewCardSettingsState().validUntilMonths, 12);
  EXPECT_EQ(systemValue("Nytt kort - Senaste Löpnummer"), QStringLiteral("00300"));
}

// The box ckAlwaysCnr needs both the counter and status position 1, while the number field and its
// button need only the counter.
TEST_F(newcard, CounterSwitchEnablesItsControls) {
  UiRecorder ui;
  // Starts with the box enabled and ticked, so that the change made by the counter switch can be
  // seen.
  NewCardSettingsState().newCardStatus = 1;
  NewCardSettingsState().numberAtApplication = true;
  ui.answerDialog([](QDialog *dialog) {
    TdlgSettingsNew *form = NewForm(dialog);
    EXPECT_TRUE(form->ckAlwaysCnr->isEnabled());
    EXPECT_TRUE(form->ckAlwaysCnr->isChecked());
    form->ckCounter->setChecked(false);
    EXPECT_FALSE(form->ckAlwaysCnr->isEnabled());
    EXPECT_FALSE(form->etillstnr->isEnabled());
    EXPECT_FALSE(form->btTillstnr->isEnabled());
    EXPECT_FALSE(form->lTillstnr->isEnabled());
    form->ckAlwaysCnr->setChecked(false);  // not taken over while disabled
    form->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(ExecuteSettingsNew());
  EXPECT_FALSE(NewCardSettingsState().counterOn);
  // Still true from before the dialog, although the box was cleared while it was disabled.
  EXPECT_TRUE(NewCardSettingsState().numberAtApplication);

  // With the counter on, the box follows the status.
  ui.answerDialog([](QDialog *dialog) {
    // The counter is off as the dialog opens, because the first run stored it so; switching it on
    // must enable the controls again.
    TdlgSettingsNew *form = NewForm(dialog);
    form->ckCounter->setChecked(true);
    EXPECT_TRUE(form->ckAlwaysCnr->isEnabled());
    form->cbNewCardStatus->setCurrentIndex(0);
    EXPECT_FALSE(form->ckAlwaysCnr->isEnabled());
    EXPECT_TRUE(form->etillstnr->isEnabled());
    form->btCancel->click();
    return dialog->result();
  });
  EXPECT_FALSE(ExecuteSettingsNew());
}

TEST_F(newcard, FetchOffersTheNextFreeNumber) {
  UiRecorder ui;
  // A card that already has number 00007 makes 00008 the next free one.
  connection_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, TILLSTNR) VALUES (1, 1, '00007')"));
  // The box answers are used in the order queued. The first click is answered No and leaves the
  // field as it was; the second is answered Yes and fills in 00008.
  ui.answerBox(IDNO);
  ui.answerBox(IDYES);
  ui.answerDialog([](QDialog *dialog) {
    TdlgSettingsNew *form = NewForm(dialog);
    const QString shown = form->etillstnr->text();
    form->btTillstnr->click();
    EXPECT_EQ(form->etillstnr->text(), shown);
    form->btTillstnr->click();
    EXPECT_EQ(form->etillstnr->text(), QStringLiteral("00008"));
    form->btCancel->click();
    return dialog->result();
  });
  EXPECT_FALSE(ExecuteSettingsNew());
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Nästa lediga nummer som hittades är 00008. Vill du använda det?"));
  // Only the bits for the buttons are compared, so the icon or default button does not matter
  // here.
  EXPECT_EQ(ui.boxes()[0].flags & kMbButtonMask, unsigned(MB_YESNO));
}

// A logo that already lies below the program folder is used where it is. In memory its path is
// absolute, in the store relative to that folder.
TEST_F(issuer, LogoBelowTheProgramFolderIsStoredRelative) {
  UiRecorder ui;
  // The program folder ends with its separator, so names are appended directly.
  const QString logo = WriteImage(GetProgramFolder() + QStringLiteral("Logos/Kommun.png"), 120, 60);
  IssuerSettingsState().row1 = QStringLiteral("Storby kommun");
  // Used when btKLogo opens the file dialog; the form then shows the picture in the preview.
  ui.answerFiles({logo});
  ui.answerDialog([](QDialog *dialog) {
    TdlgSettingsIssuer *form = IssuerForm(dialog);
    dialog->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Utfärdare"));
    EXPECT_TRUE(form->ImKLogo->picture().isEmpty());
    form->btKLogo->click();
    form->eKRad2->setText(QStringLiteral("Parkeringstillstånd"));
    EXPECT_FALSE(form->ImKLogo->picture().isEmpty());
    // Twice as wide as high, like the picture.
    EXPECT_EQ(form->ImKLogo->width(), 2 * form->ImKLogo->height());
    EXPECT_EQ(form->lPreviewRad1->text(), QStringLiteral("Storby kommun"));
    EXPECT_EQ(form->lPreviewRad2->text(), QStringLiteral("Parkeringstillstånd"));
    SaveTestShot(dialog);
    form->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(ExecuteSettingsIssuer());
  // The form and the file dialog are the only two calls, so no message box came up.
  ASSERT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(IssuerSettingsState().logo, logo);
  EXPECT_EQ(IssuerSettingsState().row2, QStringLiteral("Parkeringstillstånd"));
  // A copy would have landed directly in the program folder under the picture's own name.
  EXPECT_FALSE(QFile::exists(GetProgramFolder() + QStringLiteral("Kommun.png")));
  EXPECT_TRUE(StoreIssuerSettings());
  // The stored path starts at the program folder and uses backslashes, whatever separators the
  // path in memory has.
  EXPECT_EQ(systemValue("Kommunuppgifter - KommunLogo"), QStringLiteral("\\Logos\\Kommun.png"));

  // Read back: absolute again, the rows without their ini quoting.
  WriteSystemVar(QStringLiteral("Kommunuppgifter - KommunRad1"), QStringLiteral("\u00fe\"  Storby\""));
  // Forgets the values in memory, so the load has to rebuild them from the store.
  IssuerSettingsState() = IssuerSettings{};
  LoadIssuerSettings();
  // The leading mark and the quotes are removed, but the two spaces inside the quotes belong to
  // the text and stay.
  EXPECT_EQ(IssuerSettingsState().row1, QStringLiteral("  Storby"));
  EXPECT_EQ(IssuerSettingsState().row2, QStringLiteral("Parkeringstillstånd"));
  // The path read back may be spelled differently, so the test asks whether both name the same
  // file.
  EXPECT_EQ(QFileInfo(IssuerSettingsState().logo).canonicalFilePath(), QFileInfo(logo).canonicalFilePath());
}

// A logo from another folder is copied into the program folder. If a file of that name with other
// contents is there, the copy gets a number: "properties (2).cfg".
TEST_F(issuer, LogoFromElsewhereNeverReplacesAProgramFile) {
  QTemporaryDir elsewhere;
  // The program's file and the chosen one share a name but not their contents, which forces the
  // clash.
  const QString properties = GetProgramFolder() + QStringLiteral("properties.cfg");
  const QByteArray definitions = "18\t6\tHej\r\n";
  ASSERT_TRUE(WriteFileBytes(properties, definitions));
  const QString chosen = elsewhere.filePath(QStringLiteral("properties.cfg"));
  ASSERT_TRUE(WriteFileBytes(chosen, "not the definitions"));

  UiRecorder ui;
  ui.answerDialog([&chosen](QDialog *dialog) {
    IssuerForm(dialog)->eKLogo->setText(chosen);
    IssuerForm(dialog)->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(ExecuteSettingsIssuer());
  EXPECT_EQ(ReadFileBytes(properties), definitions);
  const QString copy = GetProgramFolder() + QStringLiteral("properties (2).cfg");
  EXPECT_EQ(IssuerSettingsState().logo, copy);
  EXPECT_EQ(ReadFileBytes(copy), QByteArray("not the definitions"));

  // The same file again is the copy already there; another one of that name
  // takes the next free name.
  EXPECT_EQ(TakeOverLogo(chosen), copy);
  QTemporaryDir third;
  // Both properties.cfg and the copy numbered 2 exist with other contents, so this file becomes
  // number 3.
  ASSERT_TRUE(WriteFileBytes(third.filePath(QStringLiteral("properties.cfg")), "a third file"));
  EXPECT_EQ(TakeOverLogo(third.filePath(QStringLiteral("properties.cfg"))),
            GetProgramFolder() + QStringLiteral("properties (3).cfg"));
  // A file of its own name that is not there yet is copied under that name.
  const QString logo = WriteImage(elsewhere.filePath(QStringLiteral("Vapen.png")), 40, 40);
  EXPECT_EQ(TakeOverLogo(logo), GetProgramFolder() + QStringLiteral("Vapen.png"));
  // The copy has to match byte for byte, so the picture is not saved anew in between.
  EXPECT_EQ(ReadFileBytes(GetProgramFolder() + QStringLiteral("Vapen.png")), ReadFileBytes(logo));
  // The program folder outlives the test, unlike the temporary folders, which delete themselves.
  for (const char *name : {"properties (2).cfg", "properties (3).cfg", "Vapen.png", "properties.cfg"})
    QFile::remove(GetProgramFolder() + QString::fromUtf8(name));
}

// With no file at the path there is nothing to copy or to show, but OK still keeps the path as it
// was typed.
TEST_F(issuer, MissingLogoKeepsThePathAndCancelKeepsTheValues) {
  UiRecorder ui;
  const QString missing = GetProgramFolder() + QStringLiteral("../nowhere/logo.png");
  ui.answerDialog([&missing](QDialog *dialog) {
    TdlgSettingsIssuer *form = IssuerForm(dialog);
    form->eKLogo->setText(missing);
    EXPECT_TRUE(form->ImKLogo->picture().isEmpty());
    // The form reports no shown logo although its path field has text.
    EXPECT_TRUE(form->ShownLogo().isEmpty());
    form->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(ExecuteSettingsIssuer());
  EXPECT_EQ(IssuerSettingsState().logo, missing);

  ui.answerDialog([](QDialog *dialog) {
    IssuerForm(dialog)->eKRad1->setText(QStringLiteral("Ändrad"));
    IssuerForm(dialog)->eKLogo->clear();
    IssuerForm(dialog)->btCancel->click();
    return dialog->result();
  });
  // This call returns true after Cancel as well, unlike the one for new cards, so only the
  // unchanged settings show that the edits were dropped.
  EXPECT_TRUE(ExecuteSettingsIssuer());
  EXPECT_EQ(IssuerSettingsState().logo, missing);
  EXPECT_TRUE(IssuerSettingsState().row1.isEmpty());
}
