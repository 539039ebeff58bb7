// Scanning a document into a PDF attachment from the main window's page
// "Bilagor", on both engines, with SANE's test scanners: the drop-down of
// "Lägg till", the name asked until it is free, the extension, Cancel, and
// the scan parameters written back.
#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "tests/app/attachment_window.h"
#include "tests/records/scan_answers.h"
#include "tests/support/box_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

class ScanAttachWindow : public AttachmentWindow {
 public:
  using AttachmentWindow::AttachmentWindow;

 protected:
  // Chooses the scanner in the drop-down of "Lägg till".
  void scan(const QString &scanner = kTest0) {
    OpenScannerMenu(page().pmAttachImport, page().btAttachAdd);
    ChooseScanner(page().pmAttachImport, scanner);
  }
  QString storedParams() {
    return db_->selectValue(QStringLiteral("select Value from Settings where Section = 'BildImport' and "
                                           "Name = 'Attachment scan params'"))
        .toString()
        .replace(QLatin1Char(';'), QLatin1Char('\t'));
  }
};

#define SCAN_ATTACH_CASE(Name) CARD_REGISTER_CASE_WITH(scanattach, Name, ScanAttachWindow, CaseEngines::Both)

SCAN_ATTACH_CASE(dropDownListsTheScanners) {
  {
    ScannerSources scanners("default");
    selectCard(2);
    showPage();
    EXPECT_EQ(OpenScannerMenu(page().pmAttachImport, page().btAttachAdd), (QStringList{kTest0, kTest1}));
    EXPECT_EQ(page().pmAttachImport->actions().value(0)->text(), QStringLiteral("Fil..."));
    SaveTestShot(form_.get());
    SaveTestShot(page().pmAttachImport, QStringLiteral("-menu"));
    page().pmAttachImport->hide();
  }
  // A scanner gone: no longer offered.
  ScannerSources none("none");
  EXPECT_TRUE(OpenScannerMenu(page().pmAttachImport, page().btAttachAdd).isEmpty());
  page().pmAttachImport->hide();
}

SCAN_ATTACH_CASE(namedStoredOnceAndWrittenBack) {
  ScannerSources scanners("default");
  UiRecorder ui;
  selectCard(2);  // holder 1
  showPage();
  ASSERT_TRUE(storedParams().isEmpty());

  ui.answerDialog(SaveScanAnswer(QStringLiteral("Intyg")));
  scan();
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1 and FileName = 'Intyg.pdf'")), 1);
  EXPECT_EQ(captions(), QStringList{QStringLiteral("Intyg.pdf")});
  EXPECT_TRUE(TemporaryFiles().isEmpty());
  const QString exported = ExportStored(*db_, QStringLiteral("Intyg.pdf"), dir_.path());
  EXPECT_EQ(PdfPages(exported), 1);
  EXPECT_EQ(PdfImages(exported).size(), 1);
  // The dialog's options, without "No1Bit", became the scan parameters.
  const QString params = storedParams();
  EXPECT_EQ(GetTagValue(QStringLiteral("Contrast"), params), QStringLiteral("15"));
  EXPECT_EQ(GetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), params), QStringLiteral("0"));
  EXPECT_FALSE(HasTag(QStringLiteral("No1Bit"), params));

  // The name taken: asked again with the name without its extension; the
  // names of the stored PDFs are offered.
  QString shownAgain;
  ui.answerDialog([](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgSaveScan *>(dialog);
    EXPECT_TRUE(d && d->cbName && d->cbName->findText(QStringLiteral("Intyg")) >= 0);
    return SaveScanAnswer(QStringLiteral("intyg"))(dialog);
  });
  ui.answerBox(IDOK);
  ui.answerDialog(SaveScanAnswer(QStringLiteral("Intyg.PDF"), true, QString(), &shownAgain));
  ui.answerBox(IDOK);
  ui.answerDialog(SaveScanAnswer(QStringLiteral("scanpdf")));
  scan(kTest1);
  ASSERT_EQ(ui.boxes().size(), 2u) << BoxTexts(ui);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Det finns redan en bilaga med detta namn."));
  EXPECT_EQ(shownAgain, QStringLiteral("intyg"));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 2);
  EXPECT_EQ(captions(), (QStringList{"Intyg.pdf", "scanpdf.pdf"}));

  // Another holder: "Intyg.PDF" keeps its extension.
  selectCard(3);
  showPage();
  ui.answerDialog(SaveScanAnswer(QStringLiteral("Intyg.PDF")));
  scan();
  EXPECT_EQ(rows(QStringLiteral("PersonID = 2 and FileName = 'Intyg.PDF'")), 1);

  // Cancel: nothing stored, no file left; only the dialog's mode is written.
  const QString before = storedParams();
  ui.answerDialog(SaveScanAnswer(QString(), false));
  scan();
  EXPECT_EQ(rows(QStringLiteral("PersonID = 2")), 1);
  EXPECT_TRUE(TemporaryFiles().isEmpty());
  EXPECT_EQ(storedParams(), before);
  ASSERT_TRUE(WriteSettingList(QStringLiteral("BildImport"), QStringLiteral("Attachment scan params"),
                               QStringLiteral("ColorBit=8\tSaveScanSettingsAdvanced=1")));
  ui.answerDialog([](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgSaveScan *>(dialog);
    EXPECT_TRUE(d && d->Advanced());
    if (d) d->SetAdvanced(false);
    return int(QDialog::Rejected);
  });
  scan();
  EXPECT_EQ(GetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), storedParams()), QStringLiteral("0"));
  EXPECT_EQ(GetTagKeys(storedParams()), QStringLiteral("ColorBit\tSaveScanSettingsAdvanced"));
}

// A scan that cannot be stored is told, never dropped without a word: a
// PDF that cannot be written (a folder in its place), and, on PostgreSQL,
// the register's session lost (its server ended it) while the scanner ran.
SCAN_ATTACH_CASE(failureIsTold) {
  ScannerSources scanners("default");
  UiRecorder ui;
  selectCard(2);  // holder 1
  showPage();
  const QString inTheWay = GetTempFolder() + QStringLiteral("Intyg.pdf");
  ASSERT_TRUE(QDir().mkpath(inTheWay));
  ui.answerDialog(SaveScanAnswer(QStringLiteral("Intyg")));
  ui.answerBox(IDOK);
  scan();
  ASSERT_EQ(ui.boxes().size(), 1u) << BoxTexts(ui);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Den skannade sidan kunde inte sparas som PDF-filen %1. "
                                               "Bilagan lades inte till.")
                                    .arg(QDir::toNativeSeparators(inTheWay)));
  EXPECT_EQ(ui.boxes()[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 0);
  EXPECT_TRUE(captions().isEmpty());
  ASSERT_TRUE(QDir(inTheWay).removeRecursively());
  EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(QLatin1Char(' ')).toStdString();
  if (!onPg()) return;

  ui.clear();
  db_->selectValue(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                  "pg_backend_pid() AND datname = current_database()"));
  ui.answerDialog(SaveScanAnswer(QStringLiteral("Intyg")));
  ui.answerBox(IDOK);
  scan();
  ASSERT_EQ(ui.boxes().size(), 1u) << BoxTexts(ui);
  EXPECT_EQ(ui.boxes()[0].text,
            QStringLiteral("Bilagan Intyg.pdf sparades inte: programmet har ingen förbindelse med registret."));
  EXPECT_EQ(ui.boxes()[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1")), 0);
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_TRUE(TemporaryFiles().isEmpty());
}

}  // namespace
