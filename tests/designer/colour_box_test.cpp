// The colour boxes and the data-field popup of tokenised edits.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>

#include "designer/ui/colour_box.h"
#include "designer/ui/field_menu.h"
#include "tests/designer/designer_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Paints one entry onto a white picture and reads a single pixel, so an entry whose swatch is left
// unfilled comes back white. The last argument stays false for every entry sampled here.
QColor SwatchColour(const TColourCombo &box, int index) {
  QImage image(120, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  cbShapeBrushColorDrawItem(painter, image.rect(), &box, index, false);
  // Ends the painting before the pixel is read from the image.
  painter.end();
  return image.pixelColor(7, 10);  // inside the 11-pixel swatch 2 pixels in
}


}  // namespace

TEST(colourbox, ItemsIndexesAndSwatches) {
  TColourCombo box;
  ASSERT_EQ(box.count(), 18);
  // Colour values carry red in the lowest byte: 255 is red, and 0x808000 has green and blue at
  // 0x80. A value that matches no listed colour, such as 0x123456, lands on "Välj...".
  EXPECT_EQ(box.itemText(ComboColourIndex(kNoColour, &box)), QStringLiteral("(Ingen)"));
  EXPECT_EQ(box.itemText(ComboColourIndex(255, &box)), QStringLiteral("Röd"));
  EXPECT_EQ(box.itemText(ComboColourIndex(0x808000, &box)), QStringLiteral("Blågrön"));
  EXPECT_EQ(box.itemText(ComboColourIndex(0x123456, &box)), QStringLiteral("Välj..."));

  SelectColourInCombo(&box, 0x123456);
  // The hint holds the chosen colour as RRGGBB, the reverse byte order of the value: 0x123456 has
  // red 0x56, green 0x34 and blue 0x12, hence "563412". The swatch of "Välj..." is drawn from it.
  EXPECT_EQ(box.Hint(), QStringLiteral("563412"));
  EXPECT_EQ(box.currentText(), QStringLiteral("Välj..."));
  EXPECT_EQ(SwatchColour(box, box.currentIndex()), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(SwatchColour(box, ComboColourIndex(255, &box)), QColor(255, 0, 0));
  EXPECT_EQ(SwatchColour(box, 0), QColor(Qt::white));  // "(Ingen)" is not filled
  SelectColourInCombo(&box, kNoColour);
  EXPECT_TRUE(IsNoColourChosen(&box));
  EXPECT_EQ(box.Hint(), QStringLiteral("000000"));
  box.setHint(QStringLiteral("GG0000"));  // not a colour: drawn black
  EXPECT_EQ(SwatchColour(box, box.count() - 1), QColor(0, 0, 0));
  // 00FF00 reads the same in both byte orders, so this line shows that a listed colour is found
  // from hex, not which end red is at.
  SelectColourInComboHex(&box, QStringLiteral("00FF00"));
  EXPECT_EQ(box.currentText(), QStringLiteral("Gröngul"));
  EXPECT_FALSE(IsNoColourChosen(&box));
  EXPECT_EQ(ColourFromCombo(&box, 0), 0x00FF00);

  // With the second argument true the list has four entries more, from index 1 on, so list colours
  // must be looked up by value and not by a fixed index.
  TColourCombo corners(nullptr, true);
  ASSERT_EQ(corners.count(), 22);
  EXPECT_EQ(corners.itemText(1), QStringLiteral("#1:Nere till vänster"));
  EXPECT_EQ(corners.itemText(ComboColourIndex(0, &corners)), QStringLiteral("Svart"));
  // Entries 2 and 0 both give kNoColour; a caller that has to tell them apart needs the index as
  // well.
  corners.setCurrentIndex(2);
  EXPECT_EQ(ColourFromCombo(&corners, 0), kNoColour);
  corners.setCurrentIndex(0);
  EXPECT_EQ(ColourFromCombo(&corners, 0), kNoColour);

  corners.resize(200, 24);
  corners.show();
  corners.showPopup();
  // Runs the event loop so that the popup is painted before its window is captured.
  QTest::qWait(50);
  SaveTestShot(corners.view()->window());
  corners.hidePopup();
}

TEST(colourbox, ChooseOpensTheColourDialog) {
  UiRecorder ui;
  TColourCombo box;
  box.setCurrentIndex(box.count() - 1);
  QColor preset;
  // The answer is set up before ColourFromCombo, which runs the dialog and returns only when it is
  // closed. The preset is kept for checking afterwards.
  ui.answerDialog([&preset](QDialog *d) {
    auto *dialog = static_cast<QColorDialog *>(d);
    preset = dialog->currentColor();
    dialog->setCurrentColor(QColor(0, 0, 255));
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    return dialog->result();
  });
  bool cancelled = true;
  // The value passed in is the dialog's starting colour: 0x0080FF opens as red FF, green 80, blue
  // 00. The blue picked comes back as 0xFF0000 and is stored in the hint as "0000FF".
  EXPECT_EQ(ColourFromCombo(&box, 0x0080FF, &cancelled), 0xFF0000);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(preset, QColor(0xFF, 0x80, 0x00));
  EXPECT_EQ(box.Hint(), QStringLiteral("0000FF"));

  ui.answerDialog([](QDialog *d) {
    d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    return d->result();
  });
  // Cancelling returns the value passed in and leaves the hint from the first choice alone.
  EXPECT_EQ(ColourFromCombo(&box, 0x0080FF, &cancelled), 0x0080FF);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(box.Hint(), QStringLiteral("0000FF"));
  ASSERT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(ui.calls().at(0).dialogClass, QStringLiteral("QColorDialog"));
}

TEST(fieldmenu, ItemsFollowTheCaretTheSelectionAndTheClipboard) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("Namn {Fnamn} x"));
  TInsertFieldMenu menu(&edit);
  menu.SetTarget(&edit);

  // Position 7 lies between "F" and "n" inside the braces. The items' states are worked out in
  // pmInsertFieldPopup, so it is called again after each move of the caret or change of the
  // clipboard.
  PlaceCaret(edit, 7);
  menu.pmInsertFieldPopup();
  EXPECT_FALSE(menu.miInsertField->isEnabled());
  EXPECT_TRUE(menu.miEditField->isEnabled());
  EXPECT_TRUE(menu.miDeleteField->isEnabled());
  EXPECT_FALSE(menu.miCut->isEnabled());

  PlaceCaret(edit, 2);
  menu.pmInsertFieldPopup();
  EXPECT_TRUE(menu.miInsertField->isEnabled());
  EXPECT_FALSE(menu.miEditField->isEnabled());
  EXPECT_FALSE(menu.miDeleteField->isEnabled());
  menu.miDeleteField->trigger();  // outside a token: nothing happens
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("Namn {Fnamn} x"));

  QApplication::clipboard()->clear();
  menu.pmInsertFieldPopup();
  EXPECT_FALSE(menu.miPaste->isEnabled());
  QApplication::clipboard()->setText(QStringLiteral("klipp"));
  menu.pmInsertFieldPopup();
  EXPECT_TRUE(menu.miPaste->isEnabled());
  menu.miPaste->trigger();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("Naklippmn {Fnamn} x"));

  // The paste put five characters before the token, so its brace moved from 5 to 10 and 12 is
  // inside it. Deleting takes the braces too and leaves the blanks on both sides.
  PlaceCaret(edit, 12);
  menu.pmInsertFieldPopup();
  menu.miDeleteField->trigger();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("Naklippmn  x"));
}

TEST(fieldmenu, DataFieldItemsInsertTheirTokens) {
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("a b c"));
  TInsertFieldMenu menu(&edit);
  menu.SetTarget(&edit);
  menu.FillDataFieldMenu(QStringLiteral("Förnamn[DB]\tOrt[DB]\t"));
  // Filling twice must replace the entries, not add to them: "(Inget)" and two fields make three,
  // and the closing tab adds no empty one.
  menu.FillDataFieldMenu(QStringLiteral("Förnamn[DB]\tOrt[DB]\t"));
  const QList<QAction *> items = menu.miDataFields->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items.at(0)->text(), QStringLiteral("(Inget)"));
  EXPECT_EQ(items.at(2)->statusTip(), QStringLiteral("Ort[DB]"));

  PlaceCaret(edit, 1);
  items.at(0)->trigger();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("a{} b c"));
  QTextCursor cursor = edit.textCursor();
  // Selects the "b" at 4 to 5 in "a{} b c"; the inserted token replaces the selection.
  cursor.setPosition(4);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  items.at(2)->trigger();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("a{} {Ort[DB]} c"));

  TInsertFieldMenu plain(&edit, false);  // the track editor's: no field submenu
  EXPECT_EQ(plain.miDataFields, nullptr);
  // Nothing is checked afterwards: the call just has to return although miDataFields is null.
  plain.FillDataFieldMenu(QStringLiteral("X\t"));
}
