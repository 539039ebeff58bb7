// The layout properties dialog's pages, the label-sheet and list dialogs
// with the column dialog, new label and list layouts through the entry
// function, printed by the engine, and the sheet and list drawings the
// window shows behind the objects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "designer/core/label_sheet.h"
#include "designer/core/layout_document.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/label_sheet_dialog.h"
#include "designer/ui/layout_props_dialog.h"
#include "designer/ui/list_props_dialog.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "tests/designer/layout_props_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/layout_engine/print_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/report_print.h"

namespace {

// Pixels of the preview that are not the frame's ground.
int DrawnPixels(const QLabel *preview, const QColor &ground) {
  // A label without a pixmap gives a null image of 0 x 0 pixels, so the loops do not run and the
  // count is 0, the same as for a preview of plain ground.
  const QImage image = preview->pixmap().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) != ground ? 1 : 0;
  return n;
}

}  // namespace

// --- Layout properties dialog -------------------------------------------

TEST(cardsize, SizePresetsOrientationAndOwnSize) {
  // The edits are compared as texts with a decimal comma, so the formats are set before the dialog
  // exists and hold until the test ends.
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  TdlgCardSize dialog;
  dialog.SetLaySize(QStringLiteral("210"), QStringLiteral("297"));
  EXPECT_EQ(dialog.cbSize->currentText(), QStringLiteral("A4"));
  EXPECT_TRUE(dialog.rbPort->isChecked());
  // The size comes with a decimal point although the dialog shows commas. The width is the larger
  // side here, 85.5 against 54, which checks Liggande; 210 x 297 above checked the upright button.
  dialog.SetLaySize(QStringLiteral("85.5"), QStringLiteral("54"));
  EXPECT_EQ(dialog.cbSize->currentText(), QStringLiteral("CR80"));
  EXPECT_TRUE(dialog.rbLand->isChecked());
  dialog.SetLaySize(QStringLiteral("100"), QStringLiteral("50"));
  EXPECT_EQ(dialog.cbSize->currentText(), QStringLiteral("Egen"));
  EXPECT_EQ(dialog.eWidth->text(), QStringLiteral("100,00"));
  EXPECT_EQ(dialog.eHeight->text(), QStringLiteral("50,00"));
  EXPECT_TRUE(dialog.rbLand->isChecked());  // kept

  // A preset has two sides, and the checked orientation decides which one is the width: lying
  // gives 82 x 50, and the click on rbPort below swaps them to 50 x 82. The edits are locked while
  // a preset is chosen.
  dialog.cbSize->setCurrentIndex(1);  // Kortinlaga, Liggande checked
  EXPECT_EQ(dialog.eWidth->text(), QStringLiteral("82,00"));
  EXPECT_EQ(dialog.eHeight->text(), QStringLiteral("50,00"));
  EXPECT_FALSE(dialog.eWidth->isEnabled());
  dialog.rbPort->click();
  EXPECT_EQ(dialog.eWidth->text(), QStringLiteral("50,00"));
  EXPECT_EQ(dialog.eHeight->text(), QStringLiteral("82,00"));
  // Egen keeps the numbers of the preset shown last, here 50 x 82, and only changes what can be
  // edited: the two sides open, and the orientation buttons lock.
  dialog.cbSize->setCurrentIndex(3);  // Egen
  EXPECT_TRUE(dialog.eWidth->isEnabled());
  EXPECT_TRUE(dialog.eHeight->isEnabled());
  EXPECT_FALSE(dialog.rbPort->isEnabled());
  EXPECT_FALSE(dialog.rbLand->isEnabled());
  EXPECT_EQ(dialog.eWidth->text(), QStringLiteral("50,00"));

  // Only "Storlek" and "Bakgrund" are offered.
  QStringList offered;
  // A hidden tab still counts in count(), so each one has to be asked whether it is visible.
  for (int i = 0; i < dialog.PageControl1->count(); ++i)
    if (dialog.PageControl1->isTabVisible(i)) offered << dialog.PageControl1->tabText(i);
  EXPECT_EQ(offered, QStringList({QStringLiteral("Storlek"), QStringLiteral("Bakgrund")}));
  Lay(&dialog);
  SaveTestShot(&dialog, QStringLiteral("Storlek"));
}

// The background is first picked through the file button and then changed by typing. eBG holds the
// bare name and ImBGHint the full path of the picture looked at, and each step checks which of
// name, path, colour and preview moves. The steps build on each other, so their order matters.
TEST(cardsize, BackgroundNameAndPreview) {
  PropsFiles files;
  UiRecorder ui;
  QImage picture(400, 200, QImage::Format_RGB32);
  picture.fill(QColor(0x20, 0x60, 0xA0));
  const QString file = files.File(QStringLiteral("bakgrund.png"));
  ASSERT_TRUE(picture.save(file));
  TdlgCardSize dialog;
  dialog.eBGHint = files.program.path();
  // The answer is queued before the click, because the file dialog opens and is answered inside
  // click().
  ui.answerFiles({file});
  dialog.SpeedButton3->click();
  EXPECT_EQ(dialog.eBG->text(), QStringLiteral("bakgrund.png"));
  EXPECT_EQ(dialog.ImBGHint, file);
  const QSize shown = dialog.ImBG->pixmap().size();
  // 400 x 200 is reduced by 0.45 on both sides: 400 x 0.45 = 180 and 200 x 0.45 = 90.
  EXPECT_EQ(shown, QSize(180, 90));  // reduced into the preview, proportions kept
  dialog.PageControl1->setCurrentWidget(dialog.tsBackground);
  Lay(&dialog);
  SaveTestShot(&dialog, QStringLiteral("Bakgrund"));

  // Another name typed: neither the file looked at nor the preview change.
  dialog.eBG->setText(QStringLiteral("annan.png"));
  // The test never writes annan.png, yet its name is not expected in grey: the picture looked at
  // is still bakgrund.png, which exists at this point.
  EXPECT_EQ(dialog.ImBGHint, file);
  EXPECT_EQ(dialog.ImBG->pixmap().size(), shown);
  EXPECT_NE(dialog.eBG->palette().color(QPalette::Text), QColor(128, 128, 128));
  // Once the file is gone its name shows grey; the preview stays.
  QFile::remove(file);
  // Removing the file tells the edit nothing. setText signals a change only when the text differs,
  // which it does here because annan.png stood in the edit.
  dialog.eBG->setText(QStringLiteral("bakgrund.png"));
  EXPECT_EQ(dialog.eBG->palette().color(QPalette::Text), QColor(128, 128, 128));
  EXPECT_EQ(dialog.ImBG->pixmap().size(), shown);
  // Emptied: the preview is cleared.
  dialog.eBG->clear();
  EXPECT_TRUE(dialog.ImBG->pixmap().isNull());

  // A damaged picture is not loaded.
  ASSERT_TRUE(WriteFileBytes(file, QByteArray("\x89PNG trasig")));
  // The edit was emptied above, so this is a change again and the file is tried. The preview was
  // null before the attempt and has to stay null.
  dialog.eBG->setText(QStringLiteral("bakgrund.png"));
  EXPECT_TRUE(dialog.ImBG->pixmap().isNull());
}

// The template list has three kinds of entry: no template, one with a file and one without. The
// preview is judged by counting pixels that differ from the window colour, and the colour of the
// combo box text tells whether a file stands behind the choice.
TEST(cardsize, TemplatePreviews) {
  PropsFiles files;
  UiRecorder ui;
  TdlgCardSize dialog;
  dialog.cbMouldHint = FixturePath(QStringLiteral("designer/"));
  // Adding items to an empty combo box selects the first, so FormShow below starts on "[Ingen]".
  // That entry has no file and is grey, like "saknas".
  dialog.cbMould->addItems({QStringLiteral("[Ingen]"), QStringLiteral("template"), QStringLiteral("saknas")});
  dialog.cbBack->addItem(QStringLiteral("[Ingen]"));
  dialog.FormShow();
  const QColor ground = dialog.palette().color(QPalette::Window);
  EXPECT_EQ(DrawnPixels(dialog.imMall, ground), 0);
  EXPECT_EQ(dialog.cbMould->palette().color(QPalette::Text), QColor(128, 128, 128));
  dialog.cbMould->setCurrentIndex(1);
  // A lower bound is enough: it tells a drawn template from a plain preview without depending on
  // the exact rendering.
  EXPECT_GT(DrawnPixels(dialog.imMall, ground), 200);
  EXPECT_NE(dialog.cbMould->palette().color(QPalette::Text), QColor(128, 128, 128));
  // A dialog that has just been made offers only Storlek and Bakgrund, as the size test shows, so
  // the page with the templates is offered before it is made current.
  dialog.OfferPages(true, true, false, false);
  dialog.PageControl1->setCurrentWidget(dialog.tsPrintType);
  Lay(&dialog);
  SaveTestShot(&dialog, QStringLiteral("Utskrift"));
  dialog.cbMould->setCurrentIndex(2);  // no such file: a plain preview, grey
  EXPECT_EQ(DrawnPixels(dialog.imMall, ground), 0);
  EXPECT_EQ(dialog.cbMould->palette().color(QPalette::Text), QColor(128, 128, 128));
}

// --- Label sheet ----------------------------------------------------------

TEST(labelsheet, DialogOpensOnTheSettingsAndStoresThem) {
  PropsFiles files;
  UiRecorder ui;
  // The function runs while the dialog is open, and what it returns is the dialog's result. It
  // must be queued before ShowLabelSheetDialog, which does not return until the dialog is closed.
  ui.answerDialog([](QDialog *d) {
    auto *dialog = As<TdlgEtikProp>(d);
    EXPECT_TRUE(dialog->rbA4Portrait->isChecked());
    EXPECT_EQ(dialog->eColumns->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->eRows->text(), QStringLiteral("7"));
    for (QLineEdit *margin : {dialog->eTop, dialog->eLeft, dialog->eBottom, dialog->eRight})
      EXPECT_EQ(margin->text(), QStringLiteral("0"));
    Lay(d);
    SaveTestShot(d);
    dialog->btOK->click();
    return dialog->result();
  });
  ASSERT_TRUE(ShowLabelSheetDialog());
  // A millimetre is 4 pixels and the margins are 0, so a cell is 210 x 4 / 3 = 280 wide and 297 x
  // 4 / 7 = 169.71 high.
  EXPECT_DOUBLE_EQ(CurrentLabelSheetSettings().CellWidth, 280.0);
  EXPECT_NEAR(CurrentLabelSheetSettings().CellHeight, 169.71, 0.005);

  ui.answerDialog([](QDialog *d) {
    auto *dialog = As<TdlgEtikProp>(d);
    dialog->eTop->setText(QStringLiteral("20"));
    dialog->eLeft->setText(QStringLiteral("10"));
    dialog->eRight->setText(QStringLiteral("10"));
    dialog->eBottom->setText(QStringLiteral("10"));
    // The sheet type follows the two sides after each change. 297 x 297 is neither A4 form, so
    // rbOther is checked and the sides open; once the height is 210 the sheet is A4 lying and the
    // sides lock again.
    dialog->eWidth->setText(QStringLiteral("297"));
    EXPECT_TRUE(dialog->rbOther->isChecked());
    EXPECT_TRUE(dialog->eWidth->isEnabled());
    dialog->eHeight->setText(QStringLiteral("210"));
    EXPECT_TRUE(dialog->rbA4Landscape->isChecked());
    EXPECT_FALSE(dialog->eWidth->isEnabled());
    EXPECT_FALSE(dialog->eHeight->isEnabled());
    dialog->rbA4Portrait->click();
    EXPECT_EQ(dialog->eWidth->text(), QStringLiteral("210"));
    dialog->btOK->click();
    return dialog->result();
  });
  ASSERT_TRUE(ShowLabelSheetDialog());
  // This is a reference to the shared settings, not a copy, so the checks after the third dialog
  // read through it what that dialog stored.
  const LabelSheetSettings &sheet = CurrentLabelSheetSettings();
  EXPECT_EQ(sheet.LeftPx, 40);
  // The margins are taken off before the division: (840 - 40 - 40) / 3 = 253.33 across, and (1188
  // - 80 - 40) / 7 = 152.57 down, with the top margin of 20 mm as 80 pixels.
  EXPECT_NEAR(sheet.CellWidth, 253.33, 0.005);
  EXPECT_NEAR(sheet.CellHeight, 152.57, 0.005);

  // Refused: the message, the dialog stays, nothing changes; then emptied
  // margins are stored as "0".
  ui.answerDialog([&ui](QDialog *d) {
    auto *dialog = As<TdlgEtikProp>(d);
    // The first three break the rule of whole numbers from 1 and share one message. The last is a
    // valid number, but a left margin of 300 mm leaves nothing of a sheet 210 mm wide.
    const struct {
      QLineEdit *edit;
      const char *text;
    } faults[] = {{dialog->eColumns, "0"}, {dialog->eRows, "2,5"}, {dialog->eRows, "x"}, {dialog->eLeft, "300"}};
    for (const auto &fault : faults) {
      const QString was = fault.edit->text();
      fault.edit->setText(QLatin1String(fault.text));
      // The message box opens inside the click on OK, so its answer has to be waiting before the
      // click.
      ui.answerBox(IDOK);
      dialog->btOK->click();
      EXPECT_NE(dialog->result(), int(QDialog::Accepted)) << fault.text;
      // The old text is put back so that the next fault is the only one in the dialog and its
      // message can be told apart.
      fault.edit->setText(was);
    }
    dialog->eTop->clear();
    dialog->btOK->click();
    return dialog->result();
  });
  ASSERT_TRUE(ShowLabelSheetDialog());
  QStringList texts;
  for (const auto &box : ui.boxes()) texts << box.text;
  EXPECT_EQ(texts, QStringList({QStringLiteral("Kolumner och rader ska vara heltal, minst 1."),
                                QStringLiteral("Kolumner och rader ska vara heltal, minst 1."),
                                QStringLiteral("Kolumner och rader ska vara heltal, minst 1."),
                                QStringLiteral("Marginalerna är större än arket.")}));
  // The top margin was 20 after the second dialog, so "0" shows that the emptied edit was stored.
  // The left margin is still 10: the refused 300 left no trace.
  EXPECT_EQ(sheet.MarginTop, QStringLiteral("0"));
  EXPECT_EQ(sheet.MarginLeft, QStringLiteral("10"));
}

// A label layout is made through EditLayoutEx, which opens the sheet dialog and then the window,
// saved with one data text in the first label, and printed by the engine from the saved file. The
// answers are used in the order they are queued, so the sheet dialog's comes first.
TEST(labelsheet, NewLabelLayoutPrintedByTheEngine) {
  PropsFiles files;
  const QString saved = files.File(QStringLiteral("etiketter.vxe"));
  {
    UiRecorder ui;
    QSize card;
    ui.answerDialog([](QDialog *d) {
      As<TdlgEtikProp>(d)->btOK->click();
      return d->result();
    });
    ui.answerDialog([&](QDialog *d) {
      auto *window = As<TMain>(d);
      // The size is copied out here because the window belongs to EditLayoutEx and cannot be asked
      // after the call returns.
      card = window->pCard->size();
      // The first label gets the name.
      TextToObject(window->document().layout(),
                   QStringLiteral("typdtx\tlft10,00\ttop10,00\twid50,00\thei6,00\tfnmArial\tfsp10\tfst0\tcol0\tdatNamn[DB]\t"));
      // TextToObject adds the text to the layout only; ShowLayout brings the window in line with
      // it before the shot.
      window->document().ShowLayout();
      Lay(d);
      SaveTestShot(d, QStringLiteral("window"));
      window->btOK->click();
      return window->result();
    });
    ASSERT_TRUE(EditLayoutEx(QString(), saved, QString(), QString(), QString(), nullptr, nullptr, QString()));
    // The card is the whole sheet and not one label: 210 x 4 = 840 and 297 x 4 = 1188.
    EXPECT_EQ(card, QSize(840, 1188));
  }
  EnginePrint engine;
  FileRows rows;
  // The caption is the name in the text's datNamn[DB], which is how a row's value finds its place
  // in the label.
  rows.Captions = {QStringLiteral("Namn")};
  // 21 rows fill the 3 x 7 labels of one sheet exactly, hence the single page expected below.
  for (int i = 1; i <= 21; ++i) rows.Rows.append({QStringLiteral("Etikett %1").arg(i)});
  ASSERT_TRUE(PrintLabelRows(saved, PrintAtMode::Printer, rows));
  const QString pdf = engine.Keep(QStringLiteral("designer.labelsheet.printed_by_engine.pdf"));
  EXPECT_EQ(PdfPageCount(pdf), 1);
  const QString text = PdfText(pdf);
  for (int i = 1; i <= 21; ++i) EXPECT_TRUE(text.contains(QStringLiteral("Etikett %1").arg(i))) << i;
}

// --- List layouts ---------------------------------------------------------

TEST(listprops, PaperSizeButtons) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  TdlgListProp dialog;
  SetListPaperSize(dialog, QStringLiteral("297"), QStringLiteral("210"));
  EXPECT_TRUE(dialog.rbA4Landscape->isChecked());
  EXPECT_EQ(dialog.cbOrient->currentText(), QStringLiteral("Liggande"));
  EXPECT_EQ(dialog.eWidth->text(), QStringLiteral("297"));
  EXPECT_FALSE(dialog.eWidth->isEnabled());
  // Only 7 mm short of A4, which is enough to make it a size of its own: the sides open and are
  // written with two decimals, while the A4 sides stand without.
  SetListPaperSize(dialog, QStringLiteral("210"), QStringLiteral("290"));
  EXPECT_TRUE(dialog.rbOther->isChecked());
  EXPECT_EQ(dialog.eHeight->text(), QStringLiteral("290,00"));
  EXPECT_TRUE(dialog.eWidth->isEnabled());
  // The sides are compared as numbers, so "210.0" is the same as 210, and the point is read
  // although the formats in force use a comma.
  SetListPaperSize(dialog, QStringLiteral("210.0"), QStringLiteral("297"));
  EXPECT_TRUE(dialog.rbA4Portrait->isChecked());
  EXPECT_EQ(dialog.cbOrient->currentText(), QStringLiteral("Stående"));
}

// Columns are added and changed through the column dialog, opened from the list dialog. A new
// column proposes the first field not used yet and the width of the column before it, so the
// second round depends on what the first one stored.
TEST(listprops, ColumnsHeadingsAndWidths) {
  PropsFiles files;
  UiRecorder ui;
  TdlgListProp dialog;
  dialog.FListDataFields = {QStringLiteral("Fnamn"), QStringLiteral("Enamn"), QStringLiteral("Ort")};
  dialog.rbColFixed->click();
  ui.answerDialog([&](QDialog *d) {
    auto *column = As<TdlgEditCol>(d);
    EXPECT_EQ(column->windowTitle(), QStringLiteral("Ny kollumn"));
    EXPECT_EQ(column->ComboBox1->currentText(), QStringLiteral("Fnamn"));
    EXPECT_EQ(column->Edit1->text(), QStringLiteral("40,00"));
    // Typed key by key, because setText would put the text in without the checks made on typing.
    // The two characters are separators: TAB parts the entries in ColumnFields, and ";" parts them
    // in the layout's list line.
    QTest::keyClicks(column->edDisplay, QStringLiteral("Na;m\tn"));
    EXPECT_EQ(column->edDisplay->text(), QStringLiteral("Namn"));  // ";" and TAB are not taken
    column->Edit1->setText(QStringLiteral("35,5"));
    Lay(d);
    SaveTestShot(d, QStringLiteral("column"));
    column->btOK->click();
    return column->result();
  });
  dialog.btNew->click();
  ASSERT_EQ(dialog.lvCol->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.lvCol->topLevelItem(0)->text(0), QStringLiteral("Fnamn=Namn"));
  EXPECT_EQ(dialog.lvCol->topLevelItem(0)->text(1), QStringLiteral("35,5"));
  ui.answerDialog([&](QDialog *d) {
    auto *column = As<TdlgEditCol>(d);
    EXPECT_EQ(column->ComboBox1->currentText(), QStringLiteral("Enamn"));
    EXPECT_EQ(column->Edit1->text(), QStringLiteral("35,5"));
    // A column of width 0 is refused with one message and the dialog stays open, so the same
    // dialog can be corrected to 30 and confirmed.
    column->Edit1->setText(QStringLiteral("0"));
    ui.answerBox(IDOK);
    column->btOK->click();
    EXPECT_NE(column->result(), int(QDialog::Accepted));
    column->Edit1->setText(QStringLiteral("30"));
    column->btOK->click();
    return column->result();
  });
  dialog.btNew->click();
  ASSERT_EQ(dialog.lvCol->topLevelItemCount(), 2);
  // Without a heading of its own the column is listed by its field alone, with no "=". The edit
  // below shows the same when the heading is cleared: "Fnamn=Namn" becomes "Ort".
  EXPECT_EQ(dialog.lvCol->topLevelItem(1)->text(0), QStringLiteral("Enamn"));
  EXPECT_EQ(ui.boxes().size(), 1u);

  // Edit without a selection does nothing; edit of the first column.
  dialog.lvCol->clearSelection();
  dialog.btEditClick();
  dialog.lvCol->topLevelItem(0)->setSelected(true);
  ui.answerDialog([](QDialog *d) {
    auto *column = As<TdlgEditCol>(d);
    EXPECT_EQ(column->windowTitle(), QStringLiteral("Ändra kollumn"));
    EXPECT_EQ(column->ComboBox1->currentText(), QStringLiteral("Fnamn"));
    EXPECT_EQ(column->edDisplay->text(), QStringLiteral("Namn"));
    column->ComboBox1->setCurrentIndex(2);
    column->edDisplay->clear();
    column->btOK->click();
    return column->result();
  });
  dialog.btEdit->click();
  EXPECT_EQ(dialog.lvCol->topLevelItem(0)->text(0), QStringLiteral("Ort"));
  EXPECT_EQ(dialog.lvCol->topLevelItem(0)->text(1), QStringLiteral("35,5"));
}

// The column width can be typed or set by dragging a marker along a ruler of 4 pixels to the
// millimetre. Both ways must agree, so the test types a width and reads the position, then drags
// and reads the width.
TEST(listprops, MarkerRulerAndTimer) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  TdlgEditCol dialog;
  Lay(&dialog);
  // With the timer stopped, the only ticks are the direct calls below, so the width grows by a
  // known amount.
  dialog.Timer1->stop();
  // Typed 12,5 mm: the point at 50 pixels.
  dialog.Edit1->setText(QStringLiteral("12,5"));
  EXPECT_EQ(dialog.MarkerPosition(), 50);
  // The marker's point lies 5 pixels into its picture, so the picture itself starts at 45.
  EXPECT_EQ(dialog.Image1->x() + 5, 50);
  // Dragged to 200 pixels: 50,00 mm.
  dialog.Edit1->setText(QStringLiteral("0"));
  const int grip = 6;
  dialog.Image1MouseDown(grip);
  // The mouse position counts from the marker's own left edge. The distance to move is the wanted
  // left edge, 200 - 5 less what is scrolled, minus the present one. The grip is added because the
  // marker was taken hold of 6 pixels in.
  dialog.Image1MouseMove(grip + (200 - 5 - dialog.ScrollPosition()) - dialog.MarkerLeft());
  EXPECT_EQ(dialog.MarkerPosition(), 200);
  EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("50,00"));
  // Held at the right edge, each tick adds 10 mm.
  dialog.Image1MouseMove(grip + 2000);
  const double first = dialog.Edit1->text().replace(u',', u'.').toDouble();
  dialog.Timer1Timer();
  EXPECT_DOUBLE_EQ(dialog.Edit1->text().replace(u',', u'.').toDouble(), first + 10);
  dialog.Timer1Timer();
  EXPECT_DOUBLE_EQ(dialog.Edit1->text().replace(u',', u'.').toDouble(), first + 20);
  dialog.Image1MouseUp();
  SaveTestShot(&dialog);
}

// The dialog is opened on values put straight into the shared list settings, and its OK writes
// them back there. The first round checks that what was not touched survives, the second that a
// change of column mode and font size is stored.
TEST(listprops, DialogStoresColumnsLinesAndColours) {
  PropsFiles files;
  UiRecorder ui;
  ListLayoutSettings &list = CurrentListLayoutSettings();
  list.PageWidth = QStringLiteral("210");
  list.PageHeight = QStringLiteral("297");
  list.MarginLeft = list.MarginTop = list.MarginRight = list.MarginBottom = QStringLiteral("10");
  list.HeaderFontSize = list.RowFontSize = QStringLiteral("11");
  // Fields and widths are two parallel lists, each entry ended by a TAB: the first width belongs
  // to the first field.
  list.ColumnFields = QStringLiteral("Fnamn=Namn\t");
  list.ColumnWidths = QStringLiteral("35,5\t");
  // The dialog shows this colour as entry 16 of the combo box, and OK must give back the same
  // number and not one taken from the list.
  list.LineColor = 1193046;
  list.HideTable = true;
  ui.answerDialog([](QDialog *d) {
    auto *dialog = As<TdlgListProp>(d);
    EXPECT_TRUE(dialog->rbColFixed->isChecked());
    EXPECT_EQ(dialog->lvCol->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->cbLinesColor->currentIndex(), 16);
    EXPECT_TRUE(dialog->gbOther->isHidden());
    Lay(d);
    SaveTestShot(d);
    // An emptied line width is not refused; it is stored as 0,25.
    dialog->cbLinesSize->setEditText(QString());
    dialog->btOK->click();
    return dialog->result();
  });
  ASSERT_TRUE(ShowListPropDialog(QStringLiteral("Fnamn\tOrt\t")));
  EXPECT_EQ(list.LineColor, 1193046);
  EXPECT_EQ(list.LineWidth, QStringLiteral("0,25"));
  EXPECT_EQ(list.ColumnFields, QStringLiteral("Fnamn=Namn\t"));
  EXPECT_EQ(list.ColumnWidths, QStringLiteral("35,5\t"));
  DesignLayout layout;
  // ListLine takes the colour from the shared settings: the layout passed here is a new one with
  // nothing set.
  EXPECT_TRUE(ListLine(layout).contains(QStringLiteral("\tpcl1193046\t")));

  ui.answerDialog([&ui](QDialog *d) {
    auto *dialog = As<TdlgListProp>(d);
    dialog->rbColVariable->click();
    dialog->cbRowFontSize->setEditText(QStringLiteral("x"));
    ui.answerBox(IDOK);
    dialog->btOK->click();
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));
    dialog->cbRowFontSize->setEditText(QStringLiteral("12"));
    dialog->btOK->click();
    return dialog->result();
  });
  ASSERT_TRUE(ShowListPropDialog(QString()));
  EXPECT_EQ(ui.boxes().size(), 1u);
  // Variable columns have no list of their own, so fields and widths are both emptied; one left
  // behind would no longer match the other.
  EXPECT_EQ(list.ColumnFields, QString());
  EXPECT_EQ(list.ColumnWidths, QString());
  EXPECT_EQ(list.RowFontSize, QStringLiteral("12"));
  // 12 points at 96 pixels to the inch are 12 x 96 / 72 = 16 pixels. The minus sign follows the
  // Windows convention for a height that measures the characters and not the whole line.
  EXPECT_EQ(list.RowFont.height, -16);
}

TEST(listprops, NewListLayoutCancelledSavedAndPrinted) {
  PropsFiles files;
  const QString saved = ShotsFolder() + QStringLiteral("/designer.listprops.new_list_saved.vxl");
  // The file lies in the shots folder, where an earlier run may have left one. Without the removal
  // the checks could read that older file.
  QFile::remove(saved);
  {
    UiRecorder ui;
    TMain window;
    ui.answerDialog(int(QDialog::Rejected));
    window.layoutCommands->NyLista1Click();
    EXPECT_FALSE(window.layoutCommands->FLayPropEdited);

    QSize card;
    // Kept outside the next function because it is queued from inside it and runs only after that
    // function has returned.
    const auto showWindow = [&](QDialog *d) {
      auto *main = As<TMain>(d);
      card = main->pCard->size();
      Lay(d);
      SaveTestShot(d, QStringLiteral("window"));
      main->btOK->click();
      return main->result();
    };
    ui.answerDialog([&](QDialog *d) {
      auto *dialog = As<TdlgListProp>(d);
      dialog->eLeft->setText(QStringLiteral("20,00"));
      dialog->eTop->setText(QStringLiteral("20,00"));
      // Two fixed columns, each on the field proposed.
      dialog->rbColFixed->click();
      for (int i = 0; i < 2; ++i) {
        // Queued while the list dialog is open, one for each click on btNew. The window's answer
        // is queued after both, since the answers are used in order.
        ui.answerDialog([](QDialog *c) {
          As<TdlgEditCol>(c)->btOK->click();
          return c->result();
        });
        dialog->btNew->click();
      }
      dialog->btOK->click();
      ui.answerDialog(showWindow);
      return dialog->result();
    });
    ASSERT_TRUE(EditLayoutEx(QString(), saved, QString(), QStringLiteral("Namn\r\nOrt"), QString(), nullptr, nullptr,
                             QString()));
    EXPECT_EQ(card, QSize(840, 1188));
  }
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(saved, lines));
  ASSERT_GE(lines.size(), 2);
  // The area is the page less its margins: 210 - 20 - 10 = 180 wide and 297 - 20 - 10 = 267 high.
  // Each column holds the field proposed and the width of 40,00 mm that came with it.
  for (const char *entry : {"typlob\t", "\tlft20,00\t", "\ttop20,00\t", "\twid180,00\t", "\thei267,00\t",
                            "\tcnmNamn[DB];Ort[DB];\t", "\tcwd40,00;40,00;\t"})
    EXPECT_TRUE(lines[1].contains(QLatin1String(entry))) << entry;

  EnginePrint engine;
  FileRows rows;
  rows.Captions = {QStringLiteral("Namn"), QStringLiteral("Ort")};
  rows.Rows = {{QStringLiteral("Anna Andersson"), QStringLiteral("Umeå")},
               {QStringLiteral("Bo Berg"), QStringLiteral("Luleå")},
               {QStringLiteral("Cecilia Ek"), QStringLiteral("Kiruna")}};
  ASSERT_TRUE(PrintListRows(saved, PrintAtMode::Printer, rows));
  const QString pdf = engine.Keep(QStringLiteral("designer.listprops.printed_by_engine.pdf"));
  const QString text = PdfText(pdf);
  for (const char *expected : {"Namn", "Ort", "Anna Andersson", "Bo Berg", "Kiruna"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// --- Drawings in the window -------------------------------------------------

TEST(sheetdrawing, NewLayoutsDrawTheirSheetAndPage) {
  PropsFiles files;
  UiRecorder ui;
  {
    TMain window;
    ui.answerDialog([](QDialog *d) {
      auto *dialog = As<TdlgEtikProp>(d);
      dialog->eTop->setText(QStringLiteral("20"));
      for (QLineEdit *edit : {dialog->eLeft, dialog->eRight, dialog->eBottom}) edit->setText(QStringLiteral("10"));
      dialog->btOK->click();
      return dialog->result();
    });
    window.layoutCommands->Nyetikettlayout1Click();
    ASSERT_TRUE(window.layoutCommands->FLayPropEdited);
    const QImage sheet = window.pCard->imBG->picture().toImage();
    SaveTestShot(sheet, QStringLiteral("labels"));
    ASSERT_EQ(sheet.size(), QSize(840, 1188));
    // The lines stand at the left margin, 40, and then every 253.33 pixels: 293, 547 and 800.
    // Across the sheet they start at 80 and follow every 152.57 pixels down to 1148. The bounds
    // are about half the length probed, so lines with gaps pass.
    for (int x : {40, 293, 547, 800}) EXPECT_GE(BlackInColumn(sheet, x, 300, 1000), 340) << x;
    for (int y : {80, 233, 385, 538, 690, 843, 995, 1148}) EXPECT_GE(BlackInRow(sheet, y, 300, 790), 240) << y;
    // The first point lies in the left margin and the second inside the first label; both have the
    // same grey ground.
    EXPECT_EQ(sheet.pixelColor(20, 600), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(sheet.pixelColor(150, 150), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(IsBlack(sheet.pixel(293, 150)));
    EXPECT_EQ(window.document().layout().background, QString());  // the drawing is no background reference
  }
  {
    TMain window;
    ui.answerDialog([](QDialog *d) {
      d->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
      return d->result();
    });
    window.layoutCommands->NyLista1Click();
    const QImage page = window.pCard->imBG->picture().toImage();
    SaveTestShot(page, QStringLiteral("list"));
    // Nearly all of the 900 pixels probed must be black, so unlike the label sheet's lines these
    // have to be unbroken.
    for (int x : {320, 560}) EXPECT_GE(BlackInColumn(page, x, 200, 1100), 890) << x;
    int lines = 0;
    // A row of pixels counts as a line when more than 200 are black between 82 and 318, inside the
    // first column. The range stops short of the column line at 320, which would add a black pixel
    // to every row.
    for (int y = 81; y < 1148; ++y) lines += BlackInRow(page, y, 82, 318) > 200 ? 1 : 0;
    // The heading line and a line under every row; rco is the number of
    // rows drawn.
    const int rows = lines - 1;
    EXPECT_EQ(CurrentListLayoutSettings().RowsPerPage, rows);
    EXPECT_GT(rows, 30);
  }
}

// The drawing must come from the opened file and not from settings left by an earlier dialog. The
// label sheet is checked against its 3 x 8 grid, the list by the ink of its headings and its first
// column line.
TEST(sheetdrawing, OpenedLayoutsDrawTheirOwnGridAndHeadings) {
  PropsFiles files;
  UiRecorder ui;
  // A label dialog of other values first: the opened layout draws its own.
  CurrentLabelSheetSettings().Columns = 5;
  // The cells are worked out as well, so the leftover settings are complete. Five columns without
  // side margins would put lines at 168, 336, 504 and 672, none of them where the opened sheet
  // must have its own.
  ComputeLabelSheetCells(CurrentLabelSheetSettings());
  TMain window;
  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("layout/sheet_3x8.vxe"))));
  const QImage sheet = window.pCard->imBG->picture().toImage();
  SaveTestShot(sheet, QStringLiteral("sheet_3x8"));
  for (int x : {280, 560}) EXPECT_GE(BlackInColumn(sheet, x, 300, 1000), 340) << x;
  for (int y : {184, 327, 470, 614, 758, 901, 1044}) EXPECT_GE(BlackInRow(sheet, y, 300, 790), 240) << y;

  TMain list;
  ASSERT_TRUE(list.OpenLayout(FixturePath(QStringLiteral("designer/list.vxl"))));
  const QImage page = list.pCard->imBG->picture().toImage();
  SaveTestShot(page, QStringLiteral("list"));
  // The headings "Förnamn" and "Efternamn" at the top of the area, left
  // of the first column line at 40 + 160.
  const int top = 80;
  int ink = 0;
  // The area probed leaves out the frame at 40 and 80 and the column line at 200, so the ink
  // counted is that of the heading text.
  for (int y = top + 1; y < top + 20; ++y)
    for (int x = 42; x < 199; ++x) ink += IsBlack(page.pixel(x, y)) ? 1 : 0;
  EXPECT_GT(ink, 20);
  EXPECT_GE(BlackInColumn(page, 200, 300, 1000), 690);
}

// A list's rows per page (rco), which the print pages the list by: written
// as read while the list is shown, whatever the page drawn on this screen
// holds; the rows the page holds once the list's properties are confirmed.
TEST(listprops, RowsPerPageChangeOnlyWithTheProperties) {
  PropsFiles files;
  UiRecorder ui;
  const QString file = files.File(QStringLiteral("Rapport.vxl"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"), file));
  // A copy takes over the permissions of its source, which may be read-only, and the test saves
  // over this file twice.
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // Opens the file anew at each call, so it tells what was saved and not what the window holds.
  // The list line is found by its typ; without one the result is empty and the comparisons fail.
  const auto rco = [&file] {
    QStringList lines;
    EXPECT_TRUE(OpenLayoutFile(file, lines));
    for (const QString &line : lines)
      if (GetLayValue(QStringLiteral("typ"), line) == QLatin1String("lob")) return GetLayValue(QStringLiteral("rco"), line);
    return QString();
  };
  ASSERT_EQ(rco(), QStringLiteral("50"));
  TMain window;
  ASSERT_TRUE(window.OpenLayout(file));
  Lay(&window);
  EXPECT_EQ(CurrentListLayoutSettings().RowsPerPage, 50);  // shown, its page drawn: still as read
  ASSERT_TRUE(window.saveToFile(file));
  EXPECT_EQ(rco(), QStringLiteral("50"));

  ui.answerDialog([](QDialog *d) {
    As<TdlgListProp>(d)->btOK->click();
    return d->result();
  });
  // For a list layout this opens the list's properties, answered by the function queued above. OK
  // alone, with nothing changed, is enough to have the rows counted again.
  window.layoutCommands->CardSize1Click();
  const int rows = CurrentListLayoutSettings().RowsPerPage;
  // The exact number depends on the fonts of the machine, so the test asks only that it has
  // changed and is sensible, and then that the file holds the same number as the settings.
  EXPECT_NE(rows, 50);  // the A4 page of 255 mm holds more rows of its font here
  EXPECT_GT(rows, 1);
  ASSERT_TRUE(window.saveToFile(file));
  EXPECT_EQ(rco(), QString::number(rows));
}
