// Document templates: the list of the document folder, the document printer
// asked for once and stored, a preview that goes on as a print, and the
// dialog that chooses printer, tray and selection.
#include "tests/records/card_print_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include "records/printing/dok_print_dialog.h"

namespace {

// Nothing is added to the shared fixture; the class just gives these tests a suite name of their
// own.
class documents : public CardPrintTest {};

}  // namespace

TEST_F(documents, TemplateListOfTheDocumentFolder) {
  install();
  EXPECT_EQ(GetDocumentTemplateList(), QStringLiteral("Följebrev"));
  // The upper-case extension must count as a template too, and the text file must not.
  WriteFileBytes(programFile(QStringLiteral("Dokument/Kallelse.VXB")), "typcsz\twid210,00\thei297,00\t\r\n");
  WriteFileBytes(programFile(QStringLiteral("Dokument/notes.txt")), "x");
  QStringList names = GetDocumentTemplateList().split(QLatin1Char('\t'));
  // The names are sorted because the order in which the folder is listed is not part of what is
  // tested.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Följebrev", "Kallelse"}));
  // A folder that does not exist gives an empty list, not an error.
  DocumentUnit().folder = programFile(QStringLiteral("Saknas"));
  EXPECT_EQ(GetDocumentTemplateList(), QString());
}

TEST_F(documents, FirstPrintAsksForThePrinterOnceAndStoresIt) {
  install();
  const QString params = QStringLiteral("Layout=Följebrev\t");

  // A cancelled question prints nothing and stores no printer, so the next call has to ask again.
  ui_.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(PrintDocuments(&cards(), params));
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Dokument"), QStringLiteral("Skrivare"), QString()), QString());

  ui_.answerDialog([](QDialog *dialog) {
    auto *box = static_cast<TdlgDokPrint *>(dialog);
    EXPECT_TRUE(box->gbSelection->isHidden());
    box->cbPrinter->setCurrentText(QStringLiteral("Dokumentskrivare"));
    box->cbPrinterBin->setCurrentIndex(1);
    SaveTestShot(dialog);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(PrintDocuments(&cards(), params));
  // No answer is queued for this second print: it must use the printer stored by the first. The
  // two calls counted below are the cancelled dialog and the accepted one.
  ASSERT_TRUE(PrintDocuments(&cards(), params));
  EXPECT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls().back().dialogClass, QStringLiteral("TdlgDokPrint"));
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Dokument"), QStringLiteral("Skrivare"), QString()),
            QStringLiteral("Dokumentskrivare"));
  // The second entry, index 1, is stored as tray number 2 and reaches the job as the same number.
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Dokument"), QStringLiteral("Skrivarfack"), QString()), QStringLiteral("2"));
  EXPECT_EQ(DocumentUnit().printer, QStringLiteral("Dokumentskrivare"));
  ASSERT_EQ(target_->jobs().size(), 2);
  EXPECT_EQ(target_->jobs().last().Printer, QStringLiteral("Dokumentskrivare"));
  EXPECT_EQ(target_->jobs().last().Options.Tray, 2);
  const QString text = PdfText(pdf_);
  for (const char *part : {"Anna Berg", "00042", "2019-05-31", "Storgatan 5", "123 45 Åby", "Lisa Handläggare",
                           "0123-456 78", "Åby kommun"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

TEST_F(documents, PreviewGoesOnAsAPrintMissingTemplatesDoNot) {
  install();
  // With a printer already set, the printer question does not come up and the preview is the first
  // thing shown.
  DocumentUnit().printer = QStringLiteral("Dokumentskrivare");
  previewAnswer_ = PreviewAnswer::Print;
  ASSERT_TRUE(PrintDocuments(&cards(), QStringLiteral("Layout=Följebrev\tLocation=1\t")));
  EXPECT_EQ(previews_, 1);
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Printer, QStringLiteral("Dokumentskrivare"));
  // The offer to print must be switched off again once the preview has closed.
  EXPECT_FALSE(PreviewOffersPrint());

  previewAnswer_ = PreviewAnswer::Close;
  // A preview that is just closed also returns true, so the result does not tell whether a job was
  // sent; the job count does.
  ASSERT_TRUE(PrintDocuments(&cards(), QStringLiteral("Layout=Följebrev\tLocation=1\t")));
  EXPECT_EQ(target_->jobs().size(), 1);

  // A template that is gone counts as not printed; a name that leaves the
  // document folder is not opened at all.
  ui_.answerBox(1);
  EXPECT_FALSE(PrintDocuments(&cards(), QStringLiteral("Layout=Borttagen\t")));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Failed to open ")));
  // The refusal is silent: the box count stays at the one from the missing template above. An
  // empty name is refused in the same way.
  for (const char *name : {"../Layout/morvikFP", "..", ""})
    EXPECT_FALSE(PrintDocuments(&cards(), QStringLiteral("Layout=") + QString::fromUtf8(name))) << name;
  EXPECT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(target_->jobs().size(), 1);
}

TEST_F(documents, DokPrintDialogChoices) {
  PdfFilePrinter many = Printer("Fackskrivare");
  many.Trays.clear();
  // The trays are named after their numbers, so the text in the box shows directly which number
  // was chosen.
  for (int i = 1; i <= 15; ++i) many.Trays.append(QStringLiteral("Fack %1").arg(i));
  // The new target replaces the fixture's, so its copy folder has to be set again before it is
  // installed.
  target_ = std::make_shared<KeepingPrintTarget>(pdf_, QList<PdfFilePrinter>{Printer("Dokumentskrivare"), many});
  target_->copyFolder = folder_;
  SetPrintTarget(target_);

  // "Urval" with the list's count; the tray kept by number across printers;
  // "Markerad" makes the count 1.
  QString printer = QStringLiteral("fackskrivare");
  int tray = 2;
  int count = 1234;
  ui_.answerDialog([](QDialog *dialog) {
    auto *box = static_cast<TdlgDokPrint *>(dialog);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Skriv ut dokument"));
    // The thousands are grouped with a no-break space, so 1234 shows as 1 234.
    EXPECT_EQ(box->rbAll->text(), QStringLiteral("Alla i listan (1\u00A0234 st)"));
    EXPECT_TRUE(box->rbSelected->isChecked());
    EXPECT_EQ(box->cbPrinter->currentText(), QStringLiteral("Fackskrivare"));
    EXPECT_EQ(box->cbPrinterBin->currentText(), QStringLiteral("Fack 2"));
    box->cbPrinter->setCurrentText(QStringLiteral("Dokumentskrivare"));
    // Tray 2 is "Fack 2" on one printer and "Kortfack" on the other: the number is kept, not the
    // name.
    EXPECT_EQ(box->cbPrinterBin->currentText(), QStringLiteral("Kortfack"));
    SaveTestShot(dialog);
    return int(QDialog::Accepted);
  });
  // All three arguments are both input and output, and the dialog's choices are read back from
  // them.
  ASSERT_TRUE(ExecuteDokPrint(printer, tray, count));
  EXPECT_EQ(printer, QStringLiteral("Dokumentskrivare"));
  EXPECT_EQ(tray, 2);
  EXPECT_EQ(count, 1);

  // "Alla i listan" keeps the count; tray 15, the form source, is kept as 0;
  // a printer that is not there starts on the selected one.
  ASSERT_TRUE(SelectPrinter(QStringLiteral("Fackskrivare")));
  printer = QStringLiteral("Borta");
  tray = 15;
  count = 3;
  ui_.answerDialog([](QDialog *dialog) {
    auto *box = static_cast<TdlgDokPrint *>(dialog);
    EXPECT_EQ(box->cbPrinter->currentText(), QStringLiteral("Fackskrivare"));
    EXPECT_EQ(box->cbPrinterBin->currentText(), QStringLiteral("Fack 15"));
    box->rbAll->setChecked(true);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(ExecuteDokPrint(printer, tray, count));
  EXPECT_EQ(printer, QStringLiteral("Fackskrivare"));
  // Tray 15 is shown as "Fack 15" but handed back as 0, so the value returned can differ from the
  // one passed in.
  EXPECT_EQ(tray, 0);
  EXPECT_EQ(count, 3);

  // Cancel changes nothing.
  ui_.answerDialog(QDialog::Rejected);
  // The variables still hold the previous results, so a cancelled dialog must leave "Fackskrivare"
  // and 3 in place.
  EXPECT_FALSE(ExecuteDokPrint(printer, tray, count));
  EXPECT_EQ(printer, QStringLiteral("Fackskrivare"));
  EXPECT_EQ(count, 3);
}
