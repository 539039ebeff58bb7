// The document template manager: the list and its preview of the card
// list's card, new, copied, edited and deleted templates through the real
// layout designer, the names it refuses, and printing a template for the
// selected card or every card of the list.
#include "tests/records/card_print_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/layout_entry.h"
#include "designer/ui/layout_manager.h"
#include "layout_engine/reader/layout_files.h"
#include "records/printing/document_manager.h"
#include "records/printing/dok_print_dialog.h"

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so tests that need the
// difference also check that the file exists.
QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next input box with text; its caption and proposal are noted
// as "caption|proposal".
void AnswerInput(UiRecorder &ui, const QString &text, QStringList *shown = nullptr) {
  // The handler runs later, when the dialog opens. It copies text but keeps the shown pointer, so
  // that list must outlive the dialog.
  ui.answerDialog([text, shown](QDialog *dialog) {
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edit"));
    // An unexpected dialog is recorded as a failure and rejected, so the test can continue instead
    // of waiting on it.
    if (!edit) {
      ADD_FAILURE() << "not an input box: " << dialog->windowTitle().toStdString();
      return int(QDialog::Rejected);
    }
    // The proposal has to be noted before setText overwrites it.
    if (shown) shown->append(dialog->windowTitle() + QLatin1Char('|') + edit->text());
    edit->setText(text);
    return int(QDialog::Accepted);
  });
}

// Answers the next designer window with "OK" or "Avbryt", after inside runs.
void AnswerDesigner(UiRecorder &ui, bool ok, std::function<void()> inside = {}) {
  ui.answerDialog([ok, inside](QDialog *dialog) {
    auto *button = dialog->findChild<QPushButton *>(ok ? QStringLiteral("btOK") : QStringLiteral("btCancel"));
    if (!button) {
      ADD_FAILURE() << "not the designer: " << dialog->windowTitle().toStdString();
      return int(QDialog::Rejected);
    }
    // The hook runs while the designer is still open and before the button is clicked, so it sees
    // the files and commands as they are during editing.
    if (inside) inside();
    button->click();
    return dialog->result();
  });
}

// Dark pixels in a rectangle of a picture.
int DarkPixels(const QImage &picture, const QRect &box) {
  // QRect's bottom and right are the last pixels inside the box, hence the inclusive loops. The
  // box must lie within the picture. Dark means a grey value in the lower half, below 128.
  int dark = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) ++dark;
  return dark;
}

// Counts the steps; cancels from the step given (0: never) and runs begun
// when the steps begin.
class ScriptedProgress : public ProgressReporter {
 public:
  void BeginCancellableSteps(const QString &text, int maximum, const QString &) override {
    caption = text;
    this->maximum = maximum;
    // The hook comes last, after the caption and maximum are stored. A test uses it to change the
    // database between the start of a run and its first step.
    if (begun) begun();
  }
  void Step(const QString &) override { ++steps; }
  // With cancelAt 1 the answer turns true after the first step. The step count is not reset when a
  // new run begins, so a test that reuses the object sets it back itself.
  bool CancelRequested() override { return cancelAt > 0 && steps >= cancelAt; }

  QString caption;
  int maximum = 0;
  int steps = 0;
  int cancelAt = 0;
  std::function<void()> begun;
};

class docmanager : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    InstallLayoutDesigner();
    // The designer in place before is handed back and kept, so that TearDown can restore it for
    // tests that follow.
    previousDesigner_ = SetDocumentDesigner({NewDocumentLayout, EditDocumentLayout});
  }
  void TearDown() override {
    SetDocumentDesigner(previousDesigner_);
    SetLayoutEditor(nullptr);
    // The reporter is a local variable of the test body and is already destroyed when TearDown
    // runs, so the pointer to it has to be dropped here.
    SetProgressReporter(nullptr);
    CardPrintTest::TearDown();
  }

  QString documentFile(const QString &name) const { return programFile(QStringLiteral("Dokument/") + name); }

  // A third card, of Olle Ek, and the list opened again on the first card.
  void addThirdCard() {
    db().execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, "
                                "TILLSTNR, ENAMN, FNAMN, PERSONNR, SIGNATUR) values "
                                "(3, 9, 1, 1, 1, 2, -1, '00044', 'Ek', 'Olle', '19500101-2222', 'lisa')"));
    // The row goes straight into the database, so the open list does not hold it until it is read
    // again.
    cards().Close();
    cards().Open();
  }

  // "Skriv ut" answered with the document printer and "Alla i listan" or
  // "Markerad"; the caption of "Alla i listan" is noted.
  void printFromDialog(TdlgDok &dialog, bool all, QString *allCaption = nullptr) {
    // The answer is queued first because the click below opens the dialog. The caption is read
    // inside the handler, while the dialog exists.
    ui_.answerDialog([all, allCaption](QDialog *d) {
      auto *box = static_cast<TdlgDokPrint *>(d);
      box->cbPrinter->setCurrentText(QStringLiteral("Dokumentskrivare"));
      if (allCaption) *allCaption = box->rbAll->text();
      (all ? box->rbAll : box->rbSelected)->setChecked(true);
      return int(QDialog::Accepted);
    });
    dialog.btPrint->click();
  }

  DocumentDesigner previousDesigner_;
};

}  // namespace

TEST_F(docmanager, OpensOnTheLastTemplateWithItsFilledPreview) {
  install();
  addSecondCard();
  ASSERT_TRUE(WriteNewDocumentTemplate(documentFile(QStringLiteral("Avisering.vxb"))));

  TdlgDok dialog;
  // The name is given in capitals on purpose: the match ignores case, and SelectedName gives the
  // file's own spelling.
  dialog.FillList(QStringLiteral("FÖLJEBREV"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dokument"));
  EXPECT_EQ(dialog.lvLayout->count(), 2);
  EXPECT_EQ(dialog.SelectedName(), QStringLiteral("Följebrev"));
  for (QAction *command : {dialog.btCopy, dialog.btEdit, dialog.btDelete}) EXPECT_TRUE(command->isEnabled());
  const QImage shown = dialog.imgPreview->pixmap().toImage();
  // The preview draws an A4 page of 210 x 297 mm at two pixels per millimetre, which gives 420 x
  // 594.
  ASSERT_EQ(shown.size(), QSize(420, 594));
  // The masks below drop the alpha byte, so just the colours are compared. The points checked lie
  // on the outermost pixels, and the white pixel at x = 1 shows that the grey frame is one pixel
  // wide on the left.
  const QRgb grey = qRgb(0xBF, 0xBF, 0xBF);
  for (const QPoint corner : {QPoint(0, 0), QPoint(419, 0), QPoint(0, 593), QPoint(419, 593), QPoint(210, 0)})
    EXPECT_EQ(shown.pixel(corner) & 0xFFFFFF, grey & 0xFFFFFF) << corner.x() << "," << corner.y();
  EXPECT_EQ(shown.pixel(1, 300) & 0xFFFFFF, 0xFFFFFFu);
  dialog.resize(760, 700);
  SaveTestShot(&dialog);

  // The holder's name fills its box (20, 55 mm; 110 x 6 mm); another card
  // gives another picture, no card an empty box.
  const QRect nameBox(40, 110, 220, 12);
  EXPECT_GT(DarkPixels(shown, nameBox), 20);
  const QImage anna = PreviewDocument(QStringLiteral("Följebrev"), &cards());
  // The preview is filled from the record the set stands on, so moving to the second card must
  // change the picture.
  cards().Next();
  const QImage per = PreviewDocument(QStringLiteral("Följebrev"), &cards());
  EXPECT_NE(anna, per);
  EXPECT_EQ(DarkPixels(PreviewDocument(QStringLiteral("Följebrev"), nullptr), nameBox), 0);

  // A template that is gone or cannot be read previews nothing, quietly.
  ASSERT_TRUE(WriteFileBytes(documentFile(QStringLiteral("Trasig.vxb")), "inget huvud\r\n"));
  EXPECT_TRUE(PreviewDocument(QStringLiteral("Borta"), &cards()).isNull());
  EXPECT_TRUE(PreviewDocument(QStringLiteral("Trasig"), &cards()).isNull());
  EXPECT_TRUE(ui_.boxes().empty());

  // Without the last template the first is chosen; an empty folder leaves
  // the commands off and the picture empty.
  dialog.FillList(QStringLiteral("Saknas"));
  EXPECT_EQ(dialog.SelectedName(), dialog.lvLayout->item(0)->text());
  // The new folder exists but is empty, so the name asked for and the fallback to the first item
  // both find nothing.
  DocumentUnit().folder = programFile(QStringLiteral("Tom"));
  QDir().mkpath(DocumentUnit().folder);
  dialog.FillList(QStringLiteral("Följebrev"));
  EXPECT_EQ(dialog.SelectedName(), QString());
  for (QAction *command : {dialog.btCopy, dialog.btEdit, dialog.btDelete}) EXPECT_FALSE(command->isEnabled());
  EXPECT_TRUE(dialog.imgPreview->pixmap().isNull());
}

TEST_F(docmanager, NewTemplateStartsAsAnA4HeaderAndGoesWhenTheDesignerIsCancelled) {
  install();
  const QByteArray letter = Bytes(documentFile(QStringLiteral("Följebrev.vxb")));
  const QString intyg = documentFile(QStringLiteral("Intyg.vxb"));
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Följebrev"));

  // Avbryt: the file written for the designer is removed again.
  QStringList shown;
  QByteArray whileDesigning;
  // Answers are used in the order they are queued: the input box opens first, then the designer.
  AnswerInput(ui_, QStringLiteral("Intyg"), &shown);
  // The file is read while the designer is open, since after Avbryt it is gone and Bytes would
  // return nothing.
  AnswerDesigner(ui_, false, [&] { whileDesigning = Bytes(intyg); });
  dialog.btNew->trigger();
  EXPECT_EQ(shown, QStringList{QStringLiteral("Ny dokumentmall|Dokument1")});
  // The starting template is one header line: tab-separated fields, sizes in millimetres with a
  // decimal comma, and a CRLF at the end.
  EXPECT_EQ(whileDesigning, QByteArray("typcsz\tver4.12\twid210,00\thei297,00\r\n"));
  EXPECT_FALSE(QFileInfo::exists(intyg));
  EXPECT_EQ(Bytes(documentFile(QStringLiteral("Följebrev.vxb"))), letter);
  EXPECT_EQ(dialog.lvLayout->count(), 1);

  // OK: listed, selected and previewed; the engine reads it as an A4 page.
  AnswerInput(ui_, QStringLiteral("Intyg"));
  AnswerDesigner(ui_, true);
  dialog.btNew->trigger();
  ASSERT_TRUE(QFileInfo::exists(intyg));
  EXPECT_EQ(dialog.lvLayout->count(), 2);
  EXPECT_EQ(dialog.SelectedName(), QStringLiteral("Intyg"));
  EXPECT_EQ(dialog.imgPreview->pixmap().size(), QSize(420, 594));
  QStringList lines;
  // After OK the file is read through the layout engine and its header fields are checked one at a
  // time, not byte for byte as above.
  ASSERT_TRUE(OpenLayoutFile(intyg, lines));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("typcsz"))) << lines.first().toStdString();
  EXPECT_TRUE(lines.first().contains(QStringLiteral("wid210,00")));
  EXPECT_TRUE(lines.first().contains(QStringLiteral("hei297,00")));
  EXPECT_EQ(Bytes(documentFile(QStringLiteral("Följebrev.vxb"))), letter);
  // Making a template also makes it the last one used.
  EXPECT_EQ(DocumentUnit().last, QStringLiteral("Intyg"));

  // Cancel or an empty answer in the input box makes nothing.
  ui_.answerDialog(QDialog::Rejected);
  dialog.btNew->trigger();
  AnswerInput(ui_, QString());
  dialog.btNew->trigger();
  // The two files are Följebrev and the Intyg made above.
  EXPECT_EQ(QDir(programFile(QStringLiteral("Dokument"))).entryList(QDir::Files).size(), 2);
}

TEST_F(docmanager, CopyProposesTheNameWithKopia) {
  install();
  const QByteArray letter = Bytes(documentFile(QStringLiteral("Följebrev.vxb")));
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Följebrev"));

  QStringList shown;
  AnswerInput(ui_, QStringLiteral("Följebrev_kopia"), &shown);
  // A cancelled designer removes the copy again, just as it removes a new template.
  AnswerDesigner(ui_, false);
  dialog.btCopy->trigger();
  EXPECT_EQ(shown, QStringList{QStringLiteral("Kopiera dokumentmall|Följebrev_kopia")});
  EXPECT_FALSE(QFileInfo::exists(documentFile(QStringLiteral("Följebrev_kopia.vxb"))));

  AnswerInput(ui_, QStringLiteral("Följebrev_kopia"));
  AnswerDesigner(ui_, true);
  dialog.btCopy->trigger();
  ASSERT_TRUE(QFileInfo::exists(documentFile(QStringLiteral("Följebrev_kopia.vxb"))));
  EXPECT_EQ(Bytes(documentFile(QStringLiteral("Följebrev.vxb"))), letter);
  EXPECT_EQ(dialog.SelectedName(), QStringLiteral("Följebrev_kopia"));
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(documentFile(QStringLiteral("Följebrev_kopia.vxb")), lines));
  // The field name comes from the source template, so finding it proves that the content was
  // copied and not replaced by an empty header.
  EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("fnamnenamn")));
}

TEST_F(docmanager, NamesThatLeaveTheFolderOrAreTakenAreAskedAgain) {
  install();
  const QByteArray letter = Bytes(documentFile(QStringLiteral("Följebrev.vxb")));
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Följebrev"));

  struct Case {
    const char *typed;
    const char *message;
  };
  // The first four would leave the folder, make a hidden file or contain a path separator, the
  // fifth is blank, and the last differs from the existing template in case alone.
  const Case cases[] = {
      {"../x", "\"../x\" kan inte användas som namn på en dokumentmall."},
      {".dold", "\".dold\" kan inte användas som namn på en dokumentmall."},
      {"a/b", "\"a/b\" kan inte användas som namn på en dokumentmall."},
      {"a\\b", "\"a\\b\" kan inte användas som namn på en dokumentmall."},
      {"  ", "\"  \" kan inte användas som namn på en dokumentmall."},
      {"följebrev", "Det finns redan en dokumentmall med detta namn. Ange ett annat namn."},
  };
  for (const Case &c : cases) {
    // The noted boxes are cleared per case, so the count of one below belongs to this name.
    ui_.clear();
    const QString typed = QString::fromUtf8(c.typed);
    QStringList shown;
    // One refused name takes three answers in order: the name, the message box, and the input box
    // that opens again.
    AnswerInput(ui_, typed, &shown);
    ui_.answerBox(IDOK);
    AnswerInput(ui_, QString(), &shown);  // the second box: given up
    dialog.btNew->trigger();
    ASSERT_EQ(ui_.boxes().size(), 1u) << c.typed;
    EXPECT_EQ(ui_.boxes().front().text, QString::fromUtf8(c.message));
    // The second box must propose the refused text again, so the user can correct it. If it did
    // not open, value(1) gives an empty string and the check fails instead of reading past the
    // list.
    EXPECT_EQ(shown.value(1), QStringLiteral("Ny dokumentmall|") + typed) << c.typed;
  }
  // Copying under a taken name is refused the same way.
  ui_.clear();
  AnswerInput(ui_, QStringLiteral("FÖLJEBREV"));
  ui_.answerBox(IDOK);
  // The input box that comes back after the refusal is closed, which ends the copy.
  ui_.answerDialog(QDialog::Rejected);
  dialog.btCopy->trigger();
  ASSERT_EQ(ui_.boxes().size(), 1u);

  EXPECT_EQ(Bytes(documentFile(QStringLiteral("Följebrev.vxb"))), letter);
  // Hidden files are listed too, or a file written for ".dold" would go unnoticed. The check on
  // x.vxb looks one level up, where "../x" would have ended.
  EXPECT_EQ(QDir(programFile(QStringLiteral("Dokument"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Följebrev.vxb")});
  EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("x.vxb"))));
}

TEST_F(docmanager, EditDeleteAndTemplatesGoneElsewhere) {
  install();
  ASSERT_TRUE(WriteNewDocumentTemplate(documentFile(QStringLiteral("Intyg.vxb"))));
  ASSERT_TRUE(WriteNewDocumentTemplate(documentFile(QStringLiteral("Kallelse.vxb"))));
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Intyg"));

  // "Ändra" is off while the designer runs; Avbryt leaves the file alone.
  const QByteArray before = Bytes(documentFile(QStringLiteral("Intyg.vxb")));
  bool offMeanwhile = false;
  // The state is read inside the designer's answer, because the command is enabled again once the
  // designer has closed.
  AnswerDesigner(ui_, false, [&] { offMeanwhile = !dialog.btEdit->isEnabled(); });
  dialog.btEdit->trigger();
  EXPECT_TRUE(offMeanwhile);
  EXPECT_TRUE(dialog.btEdit->isEnabled());
  EXPECT_EQ(Bytes(documentFile(QStringLiteral("Intyg.vxb"))), before);

  // No: kept. Yes: file and item gone.
  ui_.answerBox(IDNO);
  dialog.btDelete->trigger();
  EXPECT_TRUE(QFileInfo::exists(documentFile(QStringLiteral("Intyg.vxb"))));
  ui_.answerBox(IDYES);
  dialog.btDelete->trigger();
  EXPECT_EQ(ui_.boxes().back().text, QStringLiteral("Är du säker på att du vill ta bort denna dokumentmall?"));
  EXPECT_FALSE(QFileInfo::exists(documentFile(QStringLiteral("Intyg.vxb"))));
  // Three templates less one leaves two, and another one is selected so the commands still have a
  // target.
  EXPECT_EQ(dialog.lvLayout->count(), 2);
  EXPECT_FALSE(dialog.SelectedName().isEmpty());

  // Removed by another workstation while listed: "Ändra" and "Skriv ut"
  // say so, "Ta bort" counts it as gone.
  dialog.FillList(QStringLiteral("Kallelse"));
  // The file goes without the list being filled again, so the item is still there and selected.
  QFile::remove(documentFile(QStringLiteral("Kallelse.vxb")));
  ui_.clear();
  ui_.answerBox(IDOK);
  dialog.btEdit->trigger();
  // From here the count of boxes grows by one per command: 1 after "Ändra", 2 after "Skriv ut", 3
  // after "Ta bort".
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Failed to open ")));
  ui_.answerBox(IDOK);
  // The print dialog is still answered as usual; the missing file shows up after it, as a message
  // and no job.
  printFromDialog(dialog, false);
  EXPECT_EQ(ui_.boxes().size(), 2u);
  EXPECT_TRUE(target_->jobs().isEmpty());
  ui_.answerBox(IDYES);
  dialog.btDelete->trigger();
  // The third box is the question answered with Yes. A file that is already gone adds no error
  // message of its own.
  EXPECT_EQ(ui_.boxes().size(), 3u);
  EXPECT_EQ(dialog.lvLayout->count(), 1);
}

TEST_F(docmanager, PrintAll) {
  install();
  addSecondCard();
  addThirdCard();
  const QString copies = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + testName_;
  // Copies from an earlier run are removed first, so the folder holds just what this run prints.
  QDir(copies).removeRecursively();
  QDir().mkpath(copies);
  target_->copyFolder = copies;
  ScriptedProgress progress;
  // The reporter must stay alive while the dialog prints; TearDown clears the pointer afterwards.
  SetProgressReporter(&progress);
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Följebrev"));

  QString allCaption;
  printFromDialog(dialog, true, &allCaption);
  EXPECT_EQ(allCaption, QStringLiteral("Alla i listan (3 st)"));
  EXPECT_EQ(progress.caption, QStringLiteral("Skriver ut dokument"));
  // One step is counted per card, matching the three copies.
  EXPECT_EQ(progress.steps, 3);
  ASSERT_EQ(target_->copies.size(), 3);
  const char *names[] = {"Anna Berg", "Per Lind", "Olle Ek"};
  const char *numbers[] = {"00042", "00043", "00044"};
  for (int i = 0; i < 3; ++i) {
    const QString text = PdfText(target_->copies.at(i));
    // Copy i must hold name i and neither of the other two, which proves one card per document, in
    // list order.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(text.contains(QString::fromUtf8(names[j])), i == j) << i << names[j];
    EXPECT_TRUE(text.contains(QString::fromUtf8(numbers[i]))) << i;
  }
  EXPECT_EQ(target_->jobs().last().Printer, QStringLiteral("Dokumentskrivare"));
  // Printing walks through the list, but the record set must stand on the first card again
  // afterwards.
  EXPECT_EQ(cards().RecNo(), 1);
  EXPECT_EQ(DocumentUnit().printer, QStringLiteral("Dokumentskrivare"));
  EXPECT_EQ(DocumentUnit().last, QStringLiteral("Följebrev"));
}

TEST_F(docmanager, PrintAllStopsOnCancelAndSkipsCardsGoneMeanwhile) {
  install();
  addSecondCard();
  addThirdCard();
  ScriptedProgress progress;
  SetProgressReporter(&progress);
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Följebrev"));

  // The first card is printed and counted, steps reaches 1, and the run stops before Per's card.
  progress.cancelAt = 1;
  printFromDialog(dialog, true);
  ASSERT_EQ(target_->copies.size(), 1);
  EXPECT_TRUE(PdfText(target_->copies.at(0)).contains(QStringLiteral("Anna Berg")));

  // Per's card is deleted by another workstation once the list is read.
  progress.cancelAt = 0;
  // The counter still holds the steps of the cancelled run.
  progress.steps = 0;
  progress.begun = [this] { db().execute(QStringLiteral("delete from QzData where ID_KORT = 2")); };
  printFromDialog(dialog, true);
  // The copies add up over both runs: one from the cancelled run, then Anna and Olle. Indexes 1
  // and 2 are therefore the second run, with Per's card skipped and no stop at the gap.
  ASSERT_EQ(target_->copies.size(), 3);
  EXPECT_TRUE(PdfText(target_->copies.at(1)).contains(QStringLiteral("Anna Berg")));
  EXPECT_TRUE(PdfText(target_->copies.at(2)).contains(QStringLiteral("Olle Ek")));
}

TEST_F(docmanager, OneCardPrintsOnceAndPreviewPrintsNothing) {
  install();
  TdlgDok dialog;
  dialog.FillList(QStringLiteral("Följebrev"));

  QString allCaption;
  printFromDialog(dialog, true, &allCaption);
  EXPECT_EQ(allCaption, QStringLiteral("Alla i listan (1 st)"));
  EXPECT_EQ(target_->jobs().size(), 1);
  printFromDialog(dialog, false);
  ASSERT_EQ(target_->jobs().size(), 2);
  // The copy at index 1 belongs to the second job, the one printed with "Markerad".
  EXPECT_TRUE(PdfText(target_->copies.at(1)).contains(QStringLiteral("Anna Berg")));

  dialog.btPreview->click();
  // The preview is counted by the fixture, while the number of jobs stays at the two printed
  // above.
  EXPECT_EQ(previews_, 1);
  EXPECT_EQ(target_->jobs().size(), 2);

  // "Skrivare" changes the document printer and tray, without "Urval".
  ui_.answerDialog([](QDialog *d) {
    auto *box = static_cast<TdlgDokPrint *>(d);
    EXPECT_TRUE(box->gbSelection->isHidden());
    box->cbPrinter->setCurrentText(QStringLiteral("Kortskrivare"));
    box->cbPrinterBin->setCurrentIndex(1);
    return int(QDialog::Accepted);
  });
  dialog.btDocPrinter->click();
  EXPECT_EQ(DocumentUnit().printer, QStringLiteral("Kortskrivare"));
  // Trays are numbered from 1 and the box's entries from 0, so index 1 is stored as tray 2.
  EXPECT_EQ(DocumentUnit().tray, 2);
}
