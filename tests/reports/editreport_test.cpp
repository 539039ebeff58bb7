// The report definition editor over the card register: opening and saving
// definitions, the preview, the red line, the column drags and the layout
// manager.
#include "tests/reports/report_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "database/record_set.h"
#include "database/ui/db_grid.h"
#include "designer/ui/layout_entry.h"
#include "designer/ui/layout_manager.h"
#include "designer/ui/linjalx.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "reports/ui/edit_report.h"
#include "reports/ui/edit_rule.h"
#include "tests/support/ui_recorder.h"

namespace {

// Runs the report editor against a prepared report folder, once for each database backend. A test
// puts a definition into the folder, queues its answers to the dialogs in a UiRecorder, calls
// EditReport and then compares the saved bytes. Tests return at once when ready() is false,
// because SetUp then stopped before setting printers and layout.
class editreport : public ReportSqlTest {
 protected:
  void SetUp() override {
    // The base goes first: ready() and the folders used below depend on it.
    ReportSqlTest::SetUp();
    if (!ready()) return;
    PdfFilePrinter test;
    PdfFilePrinter office;
    // This is the printer name stored in Giltiga kort.rep, so that report finds its printer in the
    // list.
    office.Name = QStringLiteral("Kontorsskrivare");
    SetPrintTarget(std::make_shared<PdfFilePrintTarget>(reportDir_.filePath(QStringLiteral("out.pdf")),
                                                        QList<PdfFilePrinter>{test, office}));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"),
                            folder_ + QStringLiteral("Rapport.vxl")));
  }
  void TearDown() override {
    // The print target is set globally and would otherwise carry over into the next test, with a
    // path inside this test's folder.
    SetPrintTarget(nullptr);
    ReportSqlTest::TearDown();
  }

  // A failed ASSERT in here only leaves this helper, and the calling test goes on.
  void CopyExample(const char *example, const QString &name) {
    ASSERT_TRUE(WriteFileBytes(folder_ + name + QStringLiteral(".rep"),
                               ReadFileBytes(FixturePath(QStringLiteral("reports/") + QLatin1String(example)))));
  }
  QByteArray Saved(const QString &name) { return ReadFileBytes(folder_ + name + QStringLiteral(".rep")); }

  // EditReport with the editor answered by Answer (its result).
  int Edit(const QString &name, const std::function<int(TdlgEditReport *)> &answer, UiRecorder &recorder,
           const QString &newName = QString()) {
    // The answer is queued before EditReport opens the dialog. It is held by reference, so it has
    // to run before this function returns.
    recorder.answerDialog([&](QDialog *dialog) { return answer(static_cast<TdlgEditReport *>(dialog)); });
    // The tests below get -1 for a cancelled editor, 0 for printer output and 1 for file output.
    return EditReport(name, newName);
  }
};

// Clicks the button instead of just returning Accepted, so that the editor's own save runs. When
// saving fails, the result is not Accepted.
int Ok(TdlgEditReport *editor) {
  editor->btOK->click();
  return editor->result();
}

// Gives the field list in its current order, with "+" before a marked field and "-" before an
// unmarked one, so one comparison covers both order and marks.
QStringList CheckList(const TdlgEditReport *editor) {
  QStringList items;
  for (int i = 0; i < editor->cklFields->count(); ++i)
    items.append((editor->cklFields->item(i)->checkState() == Qt::Checked ? "+" : "-") +
                 editor->cklFields->item(i)->text());
  return items;
}

// The field's index in the dataset serves as the header's logical section, which stays the same
// when a column is dragged; visualIndex() gives the place on screen. The grid needs a dataset that
// has the field.
int Section(TdlgEditReport *editor, const QString &field) {
  return editor->DBGrid1->DataSet()->FindField(field)->Index();
}

// Asks the model for the colour, so nothing has to be painted. A title without a background gives
// an invalid colour, which differs from the shadow colour.
QColor TitleBackground(TdlgEditReport *editor, const QString &field) {
  return editor->DBGrid1->model()->headerData(Section(editor, field), Qt::Horizontal, Qt::BackgroundRole).value<QColor>();
}

}  // namespace

TEST_P(editreport, ExamplesOpenPreviewAndSaveUnchanged) {
  if (!ready()) return;
  CopyExample("Giltiga kort.rep", QStringLiteral("Giltiga kort"));
  CopyExample("Lista.rep", QStringLiteral("Lista"));
  // Taken before the editor opens, as the reference for what OK writes back.
  const QByteArray first = Saved(QStringLiteral("Giltiga kort"));
  const QByteArray second = Saved(QStringLiteral("Lista"));
  UiRecorder recorder;
  EXPECT_EQ(Edit(QStringLiteral("Giltiga kort"),
                 [&](TdlgEditReport *editor) {
                   EXPECT_EQ(editor->windowTitle(), QStringLiteral("Ändra rapport - Giltiga kort"));
                   EXPECT_EQ(editor->laStat->text(), QStringLiteral("3 poster"));
                   EXPECT_EQ(editor->DBGrid1->DataSet()->RecordCount(), 3);
                   EXPECT_TRUE(editor->rbRules->isChecked());
                   // The definition stores [Enamn] and [Fnamn]; the boxes show the captions of
                   // those fields.
                   EXPECT_EQ(editor->cbSort1->currentText(), QStringLiteral("Efternamn"));
                   EXPECT_EQ(editor->cbSort2->currentText(), QStringLiteral("Förnamn"));
                   EXPECT_EQ(editor->cbPrinter->currentText(), QStringLiteral("Kontorsskrivare"));
                   EXPECT_EQ(editor->cbLayout->currentText(), QStringLiteral("Standard - (Rapport.vxl)"));
                   EXPECT_EQ(editor->lvRules->topLevelItemCount(), 2);
                   EXPECT_EQ(editor->lvRules->topLevelItem(0)->text(1), QStringLiteral("= (lika med)"));
                   // The stored status code 1 is shown as a word, and the column name Giltigttom
                   // by its caption in the next row.
                   EXPECT_EQ(editor->lvRules->topLevelItem(0)->text(2), QStringLiteral("Giltigt"));
                   EXPECT_EQ(editor->lvRules->topLevelItem(1)->text(0), QStringLiteral("Giltigt tom"));
                   const QStringList items = CheckList(editor);
                   // The report's own fields come first, marked and in stored order. The first
                   // field outside the report follows them unmarked.
                   EXPECT_EQ(items.mid(0, 5), QStringList({"+Efternamn", "+Förnamn", "+TillstNr", "+Giltigt tom",
                                                           "-Personnr"}));
                   // Hidden fields, moved fields and captions.
                   QHeaderView *header = editor->DBGrid1->horizontalHeader();
                   EXPECT_EQ(header->visualIndex(Section(editor, "Enamn")), 0);
                   // Enamn takes its width from ColumnWidths=Enamn=140. Fnamn has no entry there
                   // and gets 100.
                   EXPECT_EQ(header->sectionSize(Section(editor, "Enamn")), 140);
                   EXPECT_EQ(header->sectionSize(Section(editor, "Fnamn")), 100);
                   EXPECT_TRUE(header->isSectionHidden(Section(editor, "Personnr")));
                   EXPECT_EQ(editor->DBGrid1->model()->headerData(Section(editor, "tillstnr"), Qt::Horizontal),
                             QStringLiteral("TillstNr"));
                   editor->show();
                   SaveTestShot(editor);
                   return Ok(editor);
                 },
                 recorder),
            0);
  EXPECT_EQ(Saved(QStringLiteral("Giltiga kort")), first);
  EXPECT_EQ(Edit(QStringLiteral("Lista"),
                 [&](TdlgEditReport *editor) {
                   EXPECT_TRUE(editor->rbCurrentDS->isChecked());
                   // Rules have no part in a report on the current dataset, so no new one can be
                   // added.
                   EXPECT_FALSE(editor->btNew->isEnabled());
                   // Entry 1 of the printer box is output to file, as the saved Method=File shows
                   // in the next test.
                   EXPECT_EQ(editor->cbPrinter->currentIndex(), 1);
                   return Ok(editor);
                 },
                 recorder),
            1);
  EXPECT_EQ(Saved(QStringLiteral("Lista")), second);
  EXPECT_TRUE(recorder.boxes().empty());
}

TEST_P(editreport, OutputChoicesCancelAndChangedWidths) {
  if (!ready()) return;
  CopyExample("Giltiga kort.rep", QStringLiteral("R"));
  const QByteArray before = Saved(QStringLiteral("R"));
  UiRecorder recorder;
  EXPECT_EQ(Edit(QStringLiteral("R"),
                 [](TdlgEditReport *editor) {
                   editor->cbPrinter->setCurrentIndex(1);
                   // The changed printer choice must be lost with the cancel: the result is -1 and
                   // the file keeps its bytes.
                   return int(QDialog::Rejected);
                 },
                 recorder),
            -1);
  EXPECT_EQ(Saved(QStringLiteral("R")), before);
  EXPECT_EQ(Edit(QStringLiteral("R"),
                 [](TdlgEditReport *editor) {
                   editor->cbPrinter->setCurrentIndex(1);
                   return Ok(editor);
                 },
                 recorder),
            1);
  EXPECT_TRUE(Saved(QStringLiteral("R")).contains("PrintOut=Method=File\r\n"));
  EXPECT_EQ(Edit(QStringLiteral("R"),
                 [](TdlgEditReport *editor) {
                   // Entry 0 is the default printer, saved as Method=Printer without a name.
                   editor->cbPrinter->setCurrentIndex(0);
                   QHeaderView *header = editor->DBGrid1->horizontalHeader();
                   header->resizeSection(Section(editor, "Fnamn"), 120);
                   // Enamn goes from 140 back to 100, the width of a column without an entry. Only
                   // Fnamn, now 120, is left to store, and the line end in the check below shows
                   // that nothing follows it.
                   header->resizeSection(Section(editor, "Enamn"), 100);
                   return Ok(editor);
                 },
                 recorder),
            0);
  const QByteArray saved = Saved(QStringLiteral("R"));
  EXPECT_TRUE(saved.contains("PrintOut=Method=Printer\r\n")) << saved.constData();
  EXPECT_TRUE(saved.contains("ColumnWidths=Fnamn=120\r\n")) << saved.constData();
}

TEST_P(editreport, MissingLayoutsFieldsAndPrinters) {
  if (!ready()) return;
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("Kort.vxb"), "typcsz\t\r\n"));
  // The first layout does not exist. The second does, but its type is not among those the layout
  // box offers. Both fall back to the first entry, the standard layout.
  for (const char *layout : {"Borta.vxl", "Kort.vxb"}) {
    WriteReport(QStringLiteral("R"), QByteArray("Fields=Enamn;Skonummer;Fnamn\r\nPrintOut=Method=Printer;Printer=Gammal\r\n"
                                                "Layout=") +
                                         layout + "\r\n");
    UiRecorder recorder;
    recorder.answerBox(IDOK);
    EXPECT_EQ(Edit(QStringLiteral("R"),
                   [](TdlgEditReport *editor) {
                     EXPECT_EQ(editor->cbLayout->currentIndex(), 0);
                     EXPECT_EQ(editor->cbPrinter->currentText(), QStringLiteral("(Standardskrivare)"));
                     return Ok(editor);
                   },
                   recorder),
              0);
    // Only the missing field is reported; the printer and the layout are replaced without a
    // message.
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes().front().text,
              QStringLiteral("Fälten Skonummer saknas bland tillgängliga fält och har tagist bort från rapporten."));
    // OK stores the replacements, so the unknown field, the old printer name and the old layout
    // are gone from the file.
    EXPECT_EQ(Saved(QStringLiteral("R")), QByteArray("Fields=Enamn;Fnamn\r\nPrintOut=Method=Printer\r\nLayout=Standard\r\n"));
  }
}

TEST_P(editreport, RulesThroughTheRuleEditorAndBack) {
  if (!ready()) return;
  WriteReport(QStringLiteral("R"), "Fields=Enamn;Passage\r\nRules=Status:=:0;pFilter:=:1\r\nLayout=Standard\r\n");
  UiRecorder recorder;
  // The rule editor is asked from inside the report editor: its answer
  // comes second.
  recorder.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditReport *>(dialog);
    // Code 0 has no word of its own here and is shown as the number, unlike code 1.
    EXPECT_EQ(editor->lvRules->topLevelItem(0)->text(2), QStringLiteral("0"));
    EXPECT_FALSE(editor->btEdit->isEnabled());
    // The click returns only after the rule editor has been answered, so the new row can be
    // counted on the next line.
    editor->btNew->click();
    EXPECT_EQ(editor->lvRules->topLevelItemCount(), 3);
    EXPECT_TRUE(editor->btEdit->isEnabled());
    return Ok(editor);
  });
  recorder.answerDialog([](QDialog *dialog) {
    auto *rule = static_cast<TdlgEditRule *>(dialog);
    rule->cbField->setCurrentIndex(rule->cbField->findText(QStringLiteral("Gäller för")));
    // Semicolons separate rules in the file, so a value with several parts is stored with "+="
    // between them: 1;2 becomes 1+=2.
    rule->edValue->setText(QStringLiteral("1;2"));
    rule->btOK->click();
    return rule->result();
  });
  EXPECT_EQ(EditReport(QStringLiteral("R")), 0);
  // Status:=:0 is written as pFilter:=:1. The loaded pFilter rule follows unchanged, and the two
  // equal rules are both kept.
  EXPECT_TRUE(Saved(QStringLiteral("R")).contains("Rules=pFilter:=:1;pFilter:=:1;Passage:=:1+=2\r\n"))
      << Saved(QStringLiteral("R")).constData();

  // A new recorder starts with empty queues, so nothing from the first round can answer the
  // second.
  UiRecorder again;
  again.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditReport *>(dialog);
    EXPECT_EQ(editor->lvRules->topLevelItem(2)->text(0), QStringLiteral("Gäller för"));
    // Reading turns the stored 1+=2 back into the form the user typed.
    EXPECT_EQ(editor->lvRules->topLevelItem(2)->text(2), QStringLiteral("1;2"));
    // A status rule edited to "Spärrat" is stored as its code.
    editor->lvRules->setCurrentItem(editor->lvRules->topLevelItem(0));
    editor->btEdit->click();
    EXPECT_EQ(editor->lvRules->topLevelItem(0)->text(2), QStringLiteral("Spärrat"));
    // Deleting asks first: No keeps the row, Yes removes it.
    editor->lvRules->setCurrentItem(editor->lvRules->topLevelItem(1));
    // The two clicks use up the queued box answers in order, first IDNO and then IDYES.
    editor->btDelete->click();
    EXPECT_EQ(editor->lvRules->topLevelItemCount(), 3);
    editor->btDelete->click();
    EXPECT_EQ(editor->lvRules->topLevelItemCount(), 2);
    return Ok(editor);
  });
  again.answerDialog([](QDialog *dialog) {
    auto *rule = static_cast<TdlgEditRule *>(dialog);
    rule->cbField->setCurrentIndex(rule->cbField->findText(QStringLiteral("Status")));
    rule->cbStatus->setCurrentIndex(2);
    rule->btOK->click();
    return rule->result();
  });
  again.answerBox(IDNO);
  again.answerBox(IDYES);
  EXPECT_EQ(EditReport(QStringLiteral("R")), 0);
  // Row 0 became Status with code 3, the second pFilter row was deleted, and the Passage rule came
  // through untouched.
  EXPECT_TRUE(Saved(QStringLiteral("R")).contains("Rules=Status:=:3;Passage:=:1+=2\r\n"))
      << Saved(QStringLiteral("R")).constData();
  ASSERT_EQ(again.boxes().size(), 2u);
  EXPECT_EQ(again.boxes().front().text, QStringLiteral("Är du säker på att du vill ta bort denna regel?"));
}

TEST_P(editreport, RefusedRuleShowsInPlaceOfTheGridAndSaves) {
  if (!ready()) return;
  // The part before the first colon is no field name, so the query is refused.
  WriteReport(QStringLiteral("R"), "Rules=Enamn]) OR 1=1 --:=:x\r\nLayout=Standard\r\n");
  UiRecorder recorder;
  EXPECT_EQ(Edit(QStringLiteral("R"),
                 [](TdlgEditReport *editor) {
                   // isHidden() tells whether the widget itself was hidden, also while the dialog
                   // is not on screen. isVisible() would then be false for the grid and the label
                   // alike.
                   EXPECT_TRUE(editor->DBGrid1->isHidden());
                   EXPECT_FALSE(editor->laQueryRefusal->isHidden());
                   EXPECT_TRUE(editor->laQueryRefusal->text().startsWith(
                       QStringLiteral("Regeln \"Enamn]) OR 1=1 --:=:x\" kan inte användas")))
                       << editor->laQueryRefusal->text().toStdString();
                   // A refused rule leaves the grid without a dataset, so Section() must not be
                   // called here.
                   EXPECT_EQ(editor->DBGrid1->DataSet(), nullptr);
                   return Ok(editor);
                 },
                 recorder),
            0);
  // A refusal stops the preview but not OK, and the rule is kept exactly as it was read.
  EXPECT_TRUE(Saved(QStringLiteral("R")).contains("Rules=Enamn]) OR 1=1 --:=:x\r\n"));
}

TEST_P(editreport, RedLineAndGreyColumns) {
  if (!ready()) return;
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("Etiketter.vxe"), "typcsz\t\r\n"));
  CopyExample("Giltiga kort.rep", QStringLiteral("R"));
  UiRecorder recorder;
  Edit(QStringLiteral("R"),
       [](TdlgEditReport *editor) {
         // The window is shown first so that the layout gives the widgets the positions compared
         // below.
         editor->show();
         EXPECT_EQ(editor->FRedLinePos, 720);
         EXPECT_FALSE(editor->paColPrintLine->isHidden());
         // The line's place counts from the left edge of the ruler, not of the dialog.
         EXPECT_EQ(editor->paColPrintLine->x() - editor->Linjalx1->x(), 720);
         const QColor shadow = editor->palette().color(QPalette::Dark);
         EXPECT_NE(TitleBackground(editor, "Fnamn"), shadow);
         // Kept to show that resizing a column recolours the grid without running the query again.
         const int queries = editor->QueryCount;
         // Enamn takes 140, so Fnamn now ends at 140 + 600 = 740, past the line at 720, and turns
         // grey. The next column starts at 740 and is grey as well, while Enamn ends at 140 and is
         // not.
         editor->DBGrid1->horizontalHeader()->resizeSection(Section(editor, "Fnamn"), 600);
         EXPECT_EQ(TitleBackground(editor, "Fnamn"), shadow);
         EXPECT_EQ(TitleBackground(editor, "tillstnr"), shadow);
         EXPECT_NE(TitleBackground(editor, "Enamn"), shadow);
         EXPECT_EQ(editor->DBGrid1->model()->data(editor->DBGrid1->model()->index(0, Section(editor, "Fnamn")),
                                                   Qt::BackgroundRole)
                       .value<QColor>(),
                   shadow);
         editor->DBGrid1->horizontalHeader()->resizeSection(Section(editor, "Fnamn"), 100);
         EXPECT_NE(TitleBackground(editor, "Fnamn"), shadow);
         EXPECT_EQ(editor->QueryCount, queries);
         editor->cbLayout->setCurrentIndex(editor->cbLayout->findText(QStringLiteral("Etiketter.vxe")));
         // This layout has no red line: the position 9999 goes with a hidden line.
         EXPECT_EQ(editor->FRedLinePos, 9999);
         EXPECT_TRUE(editor->paColPrintLine->isHidden());
         editor->cbLayout->setCurrentIndex(0);
         EXPECT_EQ(editor->FRedLinePos, 720);
         return int(QDialog::Rejected);
       },
       recorder);
  // The width has a decimal comma and is multiplied by four, and a half rounds to the even number.
  // A position of 0 falls back to 720, which is why 0,125 gives the same result as 180,00.
  EXPECT_EQ(RedLinePosOfWidth(QStringLiteral("180,00")), 720);
  EXPECT_EQ(RedLinePosOfWidth(QStringLiteral("0,125")), 720);  // 0.5 rounds to 0
  EXPECT_EQ(RedLinePosOfWidth(QStringLiteral("0,375")), 2);    // 1.5 rounds to 2
  EXPECT_EQ(RedLinePosOfWidth(QString()), 9999);
}

TEST_P(editreport, ColumnDragMovesTheFieldItCarries) {
  if (!ready()) return;
  CopyExample("Giltiga kort.rep", QStringLiteral("R"));
  UiRecorder recorder;
  Edit(QStringLiteral("R"),
       [](TdlgEditReport *editor) {
         // Fnamn unmarked: the marks are interleaved.
         editor->cklFields->item(1)->setCheckState(Qt::Unchecked);
         QHeaderView *header = editor->DBGrid1->horizontalHeader();
         // Unmarking hides the column, but the field keeps its place in the order.
         EXPECT_TRUE(header->isSectionHidden(Section(editor, "Fnamn")));
         // Giltigt tom dragged onto Efternamn.
         header->moveSection(header->visualIndex(Section(editor, "Giltigttom")),
                             header->visualIndex(Section(editor, "Enamn")));
         // Giltigttom takes the place of Enamn, and the three fields it passed move down one step.
         // The missing mark has to follow Fnamn from row 1 to row 2.
         EXPECT_EQ(CheckList(editor).mid(0, 5),
                   QStringList({"+Giltigt tom", "+Efternamn", "-Förnamn", "+TillstNr", "-Personnr"}));
         EXPECT_EQ(editor->FieldOrder.mid(0, 4), QStringList({"Giltigttom", "Enamn", "Fnamn", "tillstnr"}));
         // Row i of the list and entry i of FieldOrder must name the same field, since marks are
         // read from one and fields from the other.
         for (int i = 0; i < editor->cklFields->count(); ++i)
           EXPECT_EQ(editor->cklFields->item(i)->text(), ReportFieldCaption(editor->FieldOrder.at(i)));
         // The buttons move the field with its mark too.
         editor->cklFields->setCurrentRow(2);
         editor->btUp->click();
         EXPECT_EQ(CheckList(editor).mid(0, 3), QStringList({"+Giltigt tom", "-Förnamn", "+Efternamn"}));
         // visualIndex() counts hidden sections too, so Enamn is at 2 behind the hidden Fnamn.
         EXPECT_EQ(header->visualIndex(Section(editor, "Enamn")), 2);
         return Ok(editor);
       },
       recorder);
  // Fnamn stands between Giltigttom and Enamn in the order but is unmarked, so it is left out.
  EXPECT_TRUE(Saved(QStringLiteral("R")).startsWith("Fields=Giltigttom;Enamn;tillstnr\r\n"));
}

TEST_P(editreport, UnmarkingEveryFieldSavesNoFields) {
  if (!ready()) return;
  CopyExample("Lista.rep", QStringLiteral("R"));
  UiRecorder recorder;
  Edit(QStringLiteral("R"),
       [](TdlgEditReport *editor) {
         for (int i = 0; i < editor->cklFields->count(); ++i) editor->cklFields->item(i)->setCheckState(Qt::Unchecked);
         return Ok(editor);
       },
       recorder);
  // With no field marked the Fields line is dropped altogether, not written empty.
  EXPECT_EQ(Saved(QStringLiteral("R")), QByteArray("PrintOut=Method=File\r\nLayout=Standard\r\nCurrentDataset=1\r\n"));
}

TEST_P(editreport, FolderOrFileThatCannotBeWrittenKeepsTheDialogOpen) {
  if (!ready()) return;
  // A folder in the place of the definition file.
  ASSERT_TRUE(QDir().mkpath(folder_ + QStringLiteral("R.rep")));
  UiRecorder recorder;
  recorder.answerBox(IDOK);
  EXPECT_EQ(Edit(QStringLiteral("R"),
                 [](TdlgEditReport *editor) {
                   editor->btOK->click();
                   // The save failed, so OK must not have closed the editor. The rejection
                   // returned next is what ends it, giving -1.
                   EXPECT_NE(editor->result(), int(QDialog::Accepted));
                   return int(QDialog::Rejected);
                 },
                 recorder),
            -1);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_TRUE(recorder.boxes().front().text.startsWith(QStringLiteral("Rapporten kunde inte sparas: ")))
      << recorder.boxes().front().text.toStdString();
  EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("R.rep")).isDir());

  // A regular file in the place of the report folder.
  ASSERT_TRUE(WriteFileBytes(reportDir_.filePath(QStringLiteral("fil")), "x"));
  // The path runs through the regular file made above, so the report folder cannot be created.
  const QString blocked = reportDir_.filePath(QStringLiteral("fil/Rapporter/"));
  SetReportFolderSource([blocked] { return blocked; });
  UiRecorder second;
  second.answerBox(IDOK);
  EXPECT_EQ(Edit(QStringLiteral("Ny"),
                 [](TdlgEditReport *editor) {
                   editor->btOK->click();
                   EXPECT_NE(editor->result(), int(QDialog::Accepted));
                   return int(QDialog::Rejected);
                 },
                 second),
            -1);
  ASSERT_EQ(second.boxes().size(), 1u);
  // Here creating the folder already fails, and the message differs from the one for a file that
  // cannot be written.
  EXPECT_TRUE(second.boxes().front().text.startsWith(QStringLiteral("Kan inte skapa katalog ")))
      << second.boxes().front().text.toStdString();
  EXPECT_TRUE(QFileInfo(reportDir_.filePath(QStringLiteral("fil"))).isFile());
}

TEST_P(editreport, layoutManagerCopiesTheStandardAndSelectsTheNewLayout) {
  if (!ready()) return;
  // Removes the copy made by SetUp, so the standard layout has to come from the program folder.
  QFile::remove(folder_ + QStringLiteral("Rapport.vxl"));
  // The program folder's standard layout, as the first start leaves it.
  const QString standard = GetProgramFolder() + QStringLiteral("Rapporter/Rapport.vxl");
  // True only if this test made the file itself. An existing one ends the chain at the first
  // condition and is not deleted afterwards.
  const bool made = !QFileInfo::exists(standard) && QDir().mkpath(GetProgramFolder() + QStringLiteral("Rapporter")) &&
                    QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"), standard);
  std::vector<LayoutEditRequest> requests;
  // Takes the place of the layout editor: it records the request and puts a layout at the asked
  // path, as a finished edit would. The previous editor is kept to be set back at the end.
  const LayoutEditor previous = SetLayoutEditor([&](const LayoutEditRequest &request) {
    requests.push_back(request);
    return QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"), request.saveFile);
  });
  UiRecorder recorder;
  QString types;
  QStringList listed;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditReport *>(dialog);
    // Opens the layout manager, which in turn opens the name dialog. The three answers are queued
    // in that order, and both inner dialogs are done when the click returns.
    editor->btEditLayout->click();
    for (int i = 0; i < editor->cbLayout->count(); ++i) listed.append(editor->cbLayout->itemText(i));
    EXPECT_EQ(editor->cbLayout->currentText(), QStringLiteral("Lista B.vxl"));
    EXPECT_EQ(editor->FRedLinePos, 720);
    return Ok(editor);
  });
  recorder.answerDialog([&](QDialog *dialog) {
    auto *manager = static_cast<TdlgManageLayoutsSimple *>(dialog);
    // Copied out because the manager is only there while its dialog is being answered.
    types = manager->FTypes;
    // The standard layout must be back in the report folder by the time the manager opens.
    EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("Rapport.vxl")).isFile());
    manager->btNewClick();
    // Closing the manager this way does not undo the new layout; the editor still selects it.
    return int(QDialog::Rejected);
  });
  recorder.answerDialog([](QDialog *dialog) {
    auto *name = static_cast<TdlgNewLayout *>(dialog);
    // The name is given without an extension, and the first type adds .vxl.
    name->edName->setText(QStringLiteral("Lista B"));
    name->cbTypes->setCurrentIndex(0);
    name->btOK->click();
    return name->result();
  });
  EXPECT_EQ(EditReport(QStringLiteral("R")), 0);
  SetLayoutEditor(previous);
  if (made) QFile::remove(standard);
  EXPECT_EQ(types, QStringLiteral("vxl\tvxe"));
  EXPECT_EQ(listed, QStringList({"Standard - (Rapport.vxl)", "Lista B.vxl"}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].saveFile, folder_ + QStringLiteral("Lista B.vxl"));
  const QStringList lines = requests[0].dataFieldsText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // The layout editor gets one caption=field pair on each line, in field order.
  EXPECT_EQ(lines.value(0), QStringLiteral("Efternamn=Enamn"));
  EXPECT_TRUE(lines.contains(QStringLiteral("TillstNr=tillstnr")));
  // The last four entries are report values, not columns, and use the same text on both sides.
  EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({"Rapportnamn=Rapportnamn", "Antal poster=Antal poster",
                                                      "Dagens datum=Dagens datum",
                                                      "Dagens datum och tid=Dagens datum och tid"}));
  EXPECT_TRUE(Saved(QStringLiteral("R")).contains("Layout=Lista B.vxl\r\n"));
}

// The empty prefix leaves the suite name as it is, and BackendName makes the suffix that tells the
// two runs apart.
INSTANTIATE_TEST_SUITE_P(, editreport, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);
