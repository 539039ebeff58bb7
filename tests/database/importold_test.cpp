// The import from the previous program generation: the dialog's preview of
// an old installation made by the test, and the import into the register on
// both engines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

#include "common/messages/message_boxes.h"
#include "database/card_data/old_import.h"
#include "database/ui/konvert_data.h"
#include "database/sql_helpers.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/access_fixtures.h"
#include "tests/support/old_installation.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

const QString kQuestion = QStringLiteral("Detta kommer att tömma dina befintliga databaser. Vill du fortsätta?");

QString OutputFolder(const QString &name) {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A slash in the test's name would make a further folder level, so it becomes a dot. With the
  // test's name in the path, tests of different names do not share their old installations.
  QString test = QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('.'));
  return QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/database.importold.%1/%2").arg(test, name);
}

// A file that cannot be opened gives an empty array, the same as an empty file. Where the
// difference matters, the tests ask for the file's existence instead.
QByteArray FileContent(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileContent(const QString &path, const QByteArray &bytes) {
  // Opening a file for writing does not create its folder, so the path is made first; this is what
  // brings the reports folder into being in SetUp.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class ImportCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that method. Without this check
    // the lines below would use a database that may not be there.
    if (IsSkipped() || HasFatalFailure()) return;
    // The closing slash is needed, as file names are appended directly to this string.
    reports_ = dir_.filePath(QStringLiteral("Rapporter/"));
    // A report the office already has; its content is compared after the import to show that it
    // was not overwritten.
    WriteFileContent(reports_ + QStringLiteral("Befintlig.rep"), "Kontorets egen rapport");
    // Gives the import an attachment to empty, and the failed import one to leave alone.
    db_->execute(QStringLiteral("insert into Attachments (PersonID, FileName) values (1234, 'intyg.pdf')"));
  }

  // Answers the dialog by choosing the old program with "Bläddra..." and
  // pressing OK; Check sees the filled dialog first.
  void chooseAndAccept(const QString &old, std::function<void(TdlgKonvertData &)> check = {}) {
    // The answer is only queued here and runs once the dialog is shown, after this method has
    // returned. The folder and the check are therefore captured by value.
    ui_.answerDialog([this, old, check](QDialog *dialog) {
      auto *form = dynamic_cast<TdlgKonvertData *>(dialog);
      // Some other dialog is turned down, so the import does not start and the test fails on its
      // result.
      if (!form) return int(QDialog::Rejected);
      EXPECT_FALSE(form->btOK->isEnabled());
      // The file must be queued before the click, since the click opens the file dialog and takes
      // the answer.
      ui_.answerFiles({old + QStringLiteral("Morvik.exe")});
      form->btBrowse->click();
      if (check) check(*form);
      form->btOK->click();
      // The click on OK has set the dialog's result by now. If the button is still disabled the
      // click does nothing, and the result is not an accepted one.
      return form->result();
    });
  }

  qint64 count(const QString &sql) { return db_->selectValue(sql).toLongLong(); }

  QString reports_;
  // Belongs to the fixture, so the boxes can still be read after the dialog and the import are
  // done.
  UiRecorder ui_;
};

class EmptyImportCase : public ImportCase {
 public:
  using ImportCase::ImportCase;

 protected:
  // Only the cards are left out. The attachment and the report from ImportCase::SetUp are still
  // made, and they alone do not bring up the question.
  bool withCards() const override { return false; }
};

}  // namespace

// The preview of the old installation, the import over the fixture cards
// with its summary, the pictures, the notes, the attachments emptied and the
// reports copied only where missing; the settings handed back.
CARD_REGISTER_CASE_WITH(importold, ImportsTheOldInstallation, ImportCase, CaseEngines::Both) {
  const QString old = MakeOldInstallation(OutputFolder(QStringLiteral("old")));
  chooseAndAccept(old, [this, old](TdlgKonvertData &form) {
    // The user picks Morvik.exe, but the field shows its folder, closing slash included.
    EXPECT_EQ(form.edPath->text(), old);
    EXPECT_TRUE(form.edPath->isReadOnly());
    EXPECT_TRUE(form.btOK->isEnabled());
    // The preview counts what the old database holds, repeated card included: 301 here, of which
    // 300 are imported. The margins are shown as they were written, one with a comma and one with
    // a point.
    const std::pair<QLabel *, QString> shown[] = {
        {form.lbCards, QStringLiteral("301")},
        {form.lbPersonNotes, QStringLiteral("2")},
        {form.lbCardNotes, QStringLiteral("3")},
        {form.lbCounter, QStringLiteral("00042")},
        {form.lbStatus, QStringLiteral("Ansökan")},
        {form.lbProductionDate, QStringLiteral("Senast inslagna (2017-03-01)")},
        {form.lbValidTo, QStringLiteral("Tillv.datum + 48 månader")},
        {form.lbPrinter, QStringLiteral("Kortskrivare")},
        {form.lbLeft, QStringLiteral("2,5")},
        {form.lbTop, QStringLiteral("1.5")},
        {form.lbOrientation, QStringLiteral("Liggande")},
        {form.lbPhotoMethod, QStringLiteral("Twain (scanner)")},
        {form.lbSignatureMethod, QStringLiteral("Fil")},
        {form.lbSplit, QStringLiteral("Nej")},
        {form.lbRow1, QStringLiteral("  Växjö kommun")},
        {form.lbRow2, QStringLiteral("Parkeringstillstånd")},
        {form.lbLogo, QStringLiteral("logo.jpg")},
        {form.lbReports, QStringLiteral("2")},
        {form.lbLayouts, QStringLiteral("1")},
    };
    for (const auto &[label, text] : shown) EXPECT_EQ(label->text(), text);
    EXPECT_EQ(form.pcSettings->tabText(0), QStringLiteral("Utskriftsinställningar"));
    SaveTestShot(&form);
  });
  // Answers are used in order: Yes to emptying the register, then OK to the summary.
  ui_.answerBox(IDYES);
  ui_.answerBox(IDOK);

  ImportedSettings settings;
  ASSERT_TRUE(ShowKonvertData(frmDB()->ADOConnection1, reports_, settings));

  const auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kQuestion);
  // The card numbers add up to the preview: 300 copied and 1 failed make 301. A repeated card is
  // counted as failed but does not stop the import.
  EXPECT_EQ(boxes[1].text, QStringLiteral("300 kort har kopierats OK. \r\n1 misslyckades.\r\n\r\n"
                                          "3 kortanteckningar har kopierats OK. \r\n0 misslyckades.\r\n\r\n"
                                          "2 personanteckningar har kopierats OK. \r\n0 misslyckades.\r\n\r\n"
                                          "1 foton har kopierats OK. \r\n0 misslyckades.\r\n\r\n"
                                          "2 signaturer har kopierats OK. \r\n0 misslyckades."));

  // Exactly 300 also shows that the fixture's own cards were removed and not added to.
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData")), 300);
  // Card 17 keeps its first row; the repeat was left out.
  EXPECT_EQ(db_->selectValue(QStringLiteral("select ENAMN from QzData where ID_KORT = 17")).toString(),
            QStringLiteral("Ek"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes where NoteType = 0")), 3);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes where NoteType = 1")), 2);
  // A long note must arrive whole: all 3000 characters, not cut at some shorter limit.
  EXPECT_EQ(db_->selectValue(QStringLiteral("select Data from Notes where NoteType = 0 and id = 135")).toString().size(),
            3000);
  // One photo and two signatures make two rows, as both pictures of a holder share one: 1234 has
  // photo and signature, 1235 only a signature.
  EXPECT_EQ(count(QStringLiteral("select count(*) from Images")), 2);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Images where im_ID_Person = 1234 and Photo is not null "
                                 "and Signature is not null and PhotoDate is not null")),
            1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Images where im_ID_Person = 1235 and Photo is null "
                                 "and Signature is not null and SignatureDate is not null")),
            1);
  // The bytes in the database equal those of the old file, so the picture is stored without being
  // decoded and saved anew.
  EXPECT_EQ(db_->selectValue(QStringLiteral("select Signature from Images where im_ID_Person = 1235")).toByteArray(),
            FileContent(old + QStringLiteral("image/5/3/s001235.jpg")));
  EXPECT_EQ(count(QStringLiteral("select count(*) from Attachments")), 0);
  EXPECT_GT(count(QStringLiteral("select count(*) from Log")), 300);

  EXPECT_EQ(FileContent(reports_ + QStringLiteral("Befintlig.rep")), QByteArray("Kontorets egen rapport"));
  EXPECT_EQ(FileContent(reports_ + QStringLiteral("Lista.rep")), QByteArray("Lista från version 2"));
  // The layout file ends up in the same folder as the reports.
  EXPECT_TRUE(QFileInfo::exists(reports_ + QStringLiteral("kort.vxb")));

  EXPECT_EQ(settings.lastPermitNumber, QStringLiteral("00042"));
  // The handed-back settings are values, not the texts of the preview: "Fil" becomes 4 and "Twain
  // (scanner)" 2, while "Nej" becomes false.
  EXPECT_EQ(settings.Value(QStringLiteral("Bildimport"), QStringLiteral("Signatur metod")), QVariant(4));
  EXPECT_EQ(settings.Value(QStringLiteral("Bildimport"), QStringLiteral("Foto metod")), QVariant(2));
  EXPECT_EQ(settings.Value(QStringLiteral("Bildimport"), QStringLiteral("Split")), QVariant(false));
  // Both ways of writing decimals give numbers: "2,5" becomes 2.5 and "1.5" becomes 1.5.
  EXPECT_EQ(settings.Value(QStringLiteral("Utskrift"), QStringLiteral("Vänsterkant")), QVariant(2.5));
  EXPECT_EQ(settings.Value(QStringLiteral("Utskrift"), QStringLiteral("Överkant")), QVariant(1.5));
  // The two leading blanks belong to the value and must survive. An empty group name is used for
  // settings that stand outside the named groups.
  EXPECT_EQ(settings.Value(QString(), QStringLiteral("Kommunuppgifter - KommunRad1")), QVariant(QStringLiteral("  Växjö kommun")));
  // The number behind the "Ansökan" of the preview.
  EXPECT_EQ(settings.Value(QString(), QStringLiteral("Nytt kort - Status")), QVariant(1));
  EXPECT_EQ(settings.Value(QString(), QStringLiteral("Nytt kort - Giltigt tom månader")), QVariant(48));
  EXPECT_EQ(QFileInfo(settings.logoFile).fileName(), QStringLiteral("logo.jpg"));
}

// An empty register is filled without the question.
CARD_REGISTER_CASE_WITH(importold, AsksNothingForAnEmptyRegister, EmptyImportCase, CaseEngines::Both) {
  const QString old = MakeOldInstallation(OutputFolder(QStringLiteral("old")));
  chooseAndAccept(old);
  // Only the summary is answered, and the single box below proves that no question came before it.
  ui_.answerBox(IDOK);
  ImportedSettings settings;
  ASSERT_TRUE(ShowKonvertData(frmDB()->ADOConnection1, reports_, settings));
  const auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("300 kort har kopierats OK. \r\n1 misslyckades.")));
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData")), 300);
}

// A step that fails undoes the whole import: the register keeps its cards,
// notes and attachments, and nothing is handed back. No or Cancel change
// nothing either.
CARD_REGISTER_CASE_WITH(importold, AFailedOrRefusedImportChangesNothing, ImportCase, CaseEngines::Both) {
  const qint64 notes = count(QStringLiteral("select count(*) from Notes"));
  const qint64 images = count(QStringLiteral("select count(*) from Images"));
  const qint64 attachments = count(QStringLiteral("select count(*) from Attachments"));
  // With no attachments to begin with, the comparison afterwards would be zero against zero and
  // prove nothing.
  ASSERT_GT(attachments, 0);
  // Run after each attempt. It compares with the counts taken above, and with the fixture's 15
  // cards.
  auto unchanged = [&] {
    EXPECT_EQ(count(QStringLiteral("select count(*) from QzData")), 15);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Notes")), notes);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Images")), images);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Attachments")), attachments);
  };
  OldInstallationFiles files;
  // Without the person notes the table AntP cannot be opened. The import finds this out only after
  // the question has been answered Yes, so the failure is the second box.
  files.withPersonNotes = false;
  const QString old = MakeOldInstallation(OutputFolder(QStringLiteral("old")), files);
  chooseAndAccept(old);
  ui_.answerBox(IDYES);
  ui_.answerBox(IDOK);
  ImportedSettings settings;
  EXPECT_FALSE(ShowKonvertData(frmDB()->ADOConnection1, reports_, settings));
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, QStringLiteral("Misslyckades att öppna tabellen AntP i den gamla databasen"));
  EXPECT_TRUE(settings.values.isEmpty());
  // The reports are left alone as well when the database part fails; Lista.rep is one that a
  // complete import copies.
  EXPECT_FALSE(QFileInfo::exists(reports_ + QStringLiteral("Lista.rep")));
  unchanged();

  // An old database whose long value chains back to its own page (a read
  // that once grew without end): the import stops with the reason.
  const QString damaged = MakeOldInstallation(OutputFolder(QStringLiteral("damaged")));
  ASSERT_TRUE(DamageLongValueChain(damaged + QStringLiteral("Db/MorvikEU.mdb"), ChainDamage::BackToItself));
  // Drops the boxes of the first attempt, so the count of two below belongs to the damaged
  // database alone.
  ui_.clear();
  chooseAndAccept(damaged);
  ui_.answerBox(IDYES);
  ui_.answerBox(IDOK);
  EXPECT_FALSE(ShowKonvertData(frmDB()->ADOConnection1, reports_, settings));
  boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The reader must notice that it has come back to a part it has already read, and the message
  // names the table, here AntK.
  EXPECT_EQ(boxes[1].text, QStringLiteral("Access-filen är skadad: ett långt värde i tabellen AntK pekar tillbaka på "
                                          "en del som redan lästs"));
  // The same settings object was passed both times and must still be empty, as a caller could
  // otherwise take over half of an import.
  EXPECT_TRUE(settings.values.isEmpty());
  unchanged();

  // The question answered No; the dialog cancelled.
  const QString whole = MakeOldInstallation(OutputFolder(QStringLiteral("whole")));
  ui_.clear();
  chooseAndAccept(whole);
  // After No there is neither a summary nor an error, so the question stays the only box.
  ui_.answerBox(IDNO);
  EXPECT_FALSE(ShowKonvertData(frmDB()->ADOConnection1, reports_, settings));
  EXPECT_EQ(ui_.boxes().size(), 1u);
  // Here the dialog itself is turned down, before a folder is chosen, so not even the question is
  // reached.
  ui_.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(ShowKonvertData(frmDB()->ADOConnection1, reports_, settings));
  unchanged();
}

// OK stays disabled for a folder without the old program, and for one whose
// database cannot be found or is no Access file (with the message).
CARD_REGISTER_CASE_NO_ENGINE(importold, OkStaysDisabledForUnusableFolders) {
  UiRecorder ui;
  TdlgKonvertData dialog;
  OldInstallationFiles noProgram;
  noProgram.withProgram = false;
  // Setting the text is enough to make the dialog look at the folder. The field is read-only for
  // the user, but setText still works and takes the place of the file dialog.
  dialog.edPath->setText(MakeOldInstallation(OutputFolder(QStringLiteral("noprogram")), noProgram));
  EXPECT_FALSE(dialog.btOK->isEnabled());
  // A folder without the program is passed over silently; only a database that cannot be used
  // gives a message.
  EXPECT_TRUE(ui.boxes().empty());

  // One answer for each of the two unusable databases that follow.
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  OldInstallationFiles missing;
  // A path on a server, with each backslash doubled for C++. The name is one that is not found in
  // the old folder either.
  missing.databaseName = QStringLiteral("\\\\server\\morvik\\Db\\Saknas.mdb");
  dialog.edPath->setText(MakeOldInstallation(OutputFolder(QStringLiteral("missing")), missing));
  EXPECT_FALSE(dialog.btOK->isEnabled());
  // The preview stays blank when the database cannot be opened.
  EXPECT_TRUE(dialog.lbCards->text().isEmpty());

  OldInstallationFiles notAccess;
  notAccess.databaseName = QStringLiteral("morvik.ini");
  const QString folder = MakeOldInstallation(OutputFolder(QStringLiteral("notaccess")), notAccess);
  dialog.edPath->setText(folder);
  EXPECT_FALSE(dialog.btOK->isEnabled());
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // Both messages give the name as the old installation states it, not a path on this machine, and
  // do not tell a missing file from one of the wrong kind.
  EXPECT_EQ(boxes[0].text, QStringLiteral("Kunde inte ansluta till databasen \\\\server\\morvik\\Db\\Saknas.mdb."));
  EXPECT_EQ(boxes[1].text, QStringLiteral("Kunde inte ansluta till databasen morvik.ini."));
}

// Where the old installation's names are found on this machine, and the
// picture paths of a holder.
CARD_REGISTER_CASE_NO_ENGINE(importold, FindsTheOldFiles) {
  const QString old = MakeOldInstallation(OutputFolder(QStringLiteral("old")));
  const QString database = old + QStringLiteral("Db/MorvikEU.mdb");
  // Names are matched without regard to case, and leading folders from the old machine may be
  // dropped: C:\Program\Morvik\Db\MorvikEU.mdb is found as Db/MorvikEU.mdb. The file under
  // \\server\delat is not found, although Db holds one of that name, since neither
  // delat/MorvikEU.mdb nor MorvikEU.mdb lies directly in the old folder. An empty name finds
  // nothing.
  const struct {
    const char *name;
    QString found;
  } cases[] = {
      {"Db\\MorvikEU.mdb", database},
      {"db\\morvikeu.MDB", database},
      {"\\Db\\MorvikEU.mdb", database},
      {"C:\\Program\\Morvik\\Db\\MorvikEU.mdb", database},
      {"\\\\server\\delat\\MorvikEU.mdb", QString()},
      {"C:\\logo.jpg", old + QStringLiteral("logo.jpg")},
      {"LOGO.JPG", old + QStringLiteral("logo.jpg")},
      {"Db\\Annan.mdb", QString()},
      {"", QString()},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FindOldInstallationFile(old, QString::fromUtf8(c.name)), c.found) << c.name;

  QString photo;
  QString signature;
  // The folder is asked for as IMAGE, but the paths come back in the spelling found on disk.
  EXPECT_TRUE(FindOldImageFiles(old + QStringLiteral("IMAGE"), 1234, photo, signature));
  EXPECT_EQ(photo, old + QStringLiteral("image/4/3/001234.jpg"));
  EXPECT_EQ(signature, old + QStringLiteral("image/4/3/s001234.jpg"));
  // One picture is enough for true. The photo variable still holds the path of 1234 from the call
  // before, so its being empty shows that the function clears what it does not find.
  EXPECT_TRUE(FindOldImageFiles(old + QStringLiteral("image"), 1235, photo, signature));
  EXPECT_TRUE(photo.isEmpty());
  EXPECT_EQ(signature, old + QStringLiteral("image/5/3/s001235.jpg"));
  // With neither picture the answer is false, and the signature left from 1235 is cleared too.
  EXPECT_FALSE(FindOldImageFiles(old + QStringLiteral("image"), 1236, photo, signature));
  EXPECT_TRUE(photo.isEmpty() && signature.isEmpty());
}
