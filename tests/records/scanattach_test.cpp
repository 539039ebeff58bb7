// Scanning a document into a PDF attachment from the card editor's page
// "Bilagor", on both engines, with SANE's test scanners: stored at once
// while a card is changed, kept pending for a new person until he is saved,
// at the resolution chosen in the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "common/users/current_user.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/ui/attachment_page.h"
#include "records/editor/card_flows.h"
#include "records/settings/new_card_settings.h"
#include "tests/database/card_register_cases.h"
#include "tests/records/editor_answers.h"
#include "tests/records/editor_pages_case.h"
#include "tests/records/scan_answers.h"
#include "tests/support/box_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the card editor's attachment page through whole scans and checks what reaches the
// register. Each case queues its answers on a UiRecorder first and then calls the flow, EditCard
// or NewPersonCardOn, which runs the queued lambda while the editor is open. Inside the lambda the
// answer to the save dialog is queued before the scanner is chosen. Once the flow has returned,
// the case compares the attachment rows and the files on disk with what the page showed.
class ScanAttachCase : public EditorPagesBase {
 public:
  using EditorPagesBase::EditorPagesBase;

 protected:
  static void showAttachments(TdlgEditKort &e) { show(e, e.tsAttachments); }
};

#define SCAN_ATTACH_CASE(Name) CARD_REGISTER_CASE_WITH(scanattach, Name, ScanAttachCase, CaseEngines::Both)

SCAN_ATTACH_CASE(storedAtOnceAtTheChosenResolution) {
  // Declared first and so destroyed last: the scanner providers outlive the recorder and the
  // editor.
  ScannerSources scanners("default");
  // A scan larger than the page at 200 dpi, so that the file keeps the
  // resolution chosen in the dialog.
  ASSERT_TRUE(WriteFileBytes(SaneConfigFolder() + QStringLiteral("/test.conf"),
                             "number_of_devices 2\nmode Color\ndepth 8\nresolution 300\n"
                             "test-picture \"Color pattern\"\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\nbr_y 200.0\n"));
  UiRecorder ui;
  ui.answerDialog(Look([&](TdlgEditKort &e) {
    showAttachments(e);
    AttachmentPage &page = *e.Attachments;
    EXPECT_EQ(OpenScannerMenu(page.pmAttachImport, page.btAttachAdd), (QStringList{kTest0, kTest1}));
    // OpenScannerMenu skips the three fixed entries, so index 3 is the first scanner.
    EXPECT_EQ(page.pmAttachImport->actions().value(3)->toolTip(), kTest0);
    // Opened again: listed once more, not twice.
    page.pmAttachImport->hide();
    EXPECT_EQ(OpenScannerMenu(page.pmAttachImport, page.btAttachAdd), (QStringList{kTest0, kTest1}));
    // Queued before ChooseScanner, whose trigger opens the dialog and returns only when the scan
    // has been dealt with.
    ui.answerDialog(SaveScanAnswer(QStringLiteral("Intyg"), true, QStringLiteral("200")));
    ChooseScanner(page.pmAttachImport, kTest1);
    EXPECT_TRUE(page.AttachmentExists(QStringLiteral("Intyg.pdf")));
    // An id of 0 or more means the last row is already in the database; a pending one has -1.
    EXPECT_GE(AttachmentItemId(page.lvAttachment->topLevelItem(page.lvAttachment->topLevelItemCount() - 1)), 0);
  }));
  // Look leaves the editor without saving, hence false, yet the row counted next exists: the
  // attachment didn't wait for the card.
  EXPECT_FALSE(EditCard(cardSet(QStringLiteral("where ID_KORT = 2"))));
  // Attachments hang on the person, not the card: card 2 belongs to person 1.
  EXPECT_EQ(rows(QStringLiteral("PersonID = 1 and FileName = 'Intyg.pdf'")), 1);
  EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(QLatin1Char(' ')).toStdString();
  const QString exported = ExportStored(*db_, QStringLiteral("Intyg.pdf"), dir_.path());
  EXPECT_EQ(PdfPages(exported), 1);
  const QList<QStringList> images = PdfImages(exported);
  ASSERT_EQ(images.size(), 1);
  // Indexes 12 and 13 are read below, so at least 14 fields are needed. The object ID column takes
  // two of them, 10 and 11, which puts x-ppi at 12 and y-ppi at 13.
  ASSERT_GE(images[0].size(), 14);
  EXPECT_EQ(images[0][12], QStringLiteral("200"));  // x-ppi: the dialog's, not 96
  EXPECT_EQ(images[0][13], QStringLiteral("200"));
}

SCAN_ATTACH_CASE(newPersonPendingUntilSaved) {
  ScannerSources scanners("default");
  UiRecorder ui;
  // Counts every attachment, to show later that nothing is added before the save and exactly one
  // row by it.
  const int before = rows(QStringLiteral("1 = 1"));
  QString pending;
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Nyman"));
    e.eFnamn->setText(QStringLiteral("Eva"));
    e.ePersonnr->setText(QStringLiteral("8112189876"));
    e.btDriver->click();
    showAttachments(e);
    AttachmentPage &page = *e.Attachments;
    OpenScannerMenu(page.pmAttachImport, page.btAttachAdd);
    ui.answerDialog(SaveScanAnswer(QStringLiteral("Ansökan")));
    ChooseScanner(page.pmAttachImport, kTest0);
    ASSERT_EQ(page.lvAttachment->topLevelItemCount(), 1);
    const QTreeWidgetItem *item = page.lvAttachment->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("Ansökan.pdf"));
    EXPECT_EQ(AttachmentItemId(item), -1);
    EXPECT_EQ(item->foreground(0).color(), QColor(Qt::blue));
    // Kept outside the lambda, as the file is looked for again after the editor has closed.
    pending = AttachmentItemPath(item);
    EXPECT_TRUE(QFile::exists(pending));
    EXPECT_EQ(rows(QStringLiteral("1 = 1")), before);
    ui.answerBox(IDOK);  // the permit number proposed is saved as it stands
  }));
  ASSERT_TRUE(NewPersonCardOn(cardSet(QString())));
  // The person just saved has the highest id.
  const qint64 person = db_->selectValue(QStringLiteral("select max(ID_PERSON) from QzData")).toLongLong();
  EXPECT_EQ(rows(QStringLiteral("PersonID = %1 and FileName = 'Ansökan.pdf'").arg(person)), 1);
  EXPECT_EQ(rows(QStringLiteral("1 = 1")), before + 1);
  // Saving moves the scan into the database and removes its pending file.
  EXPECT_FALSE(QFile::exists(pending));
}

SCAN_ATTACH_CASE(noScannerNoEntries) {
  ScannerSources scanners("none");
  UiRecorder ui;
  ui.answerDialog(Look([&](TdlgEditKort &e) {
    showAttachments(e);
    AttachmentPage &page = *e.Attachments;
    EXPECT_TRUE(OpenScannerMenu(page.pmAttachImport, page.btAttachAdd).isEmpty());
    // An empty caption list would also come from a menu with no entries at all, so the first fixed
    // entry is checked too.
    EXPECT_EQ(page.pmAttachImport->actions().value(0)->text(), QStringLiteral("Fil..."));
    page.pmAttachImport->hide();
  }));
  EditCard(cardSet(QStringLiteral("where ID_KORT = 2")));
}

}  // namespace
