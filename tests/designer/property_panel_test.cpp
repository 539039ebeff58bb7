// The designer's property panel: the page of a selection, what the pages
// show of the selected objects and what their controls write back.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/core/design_pictures.h"
#include "designer/core/property_values.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/property_panel.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// A window on a card layout of the given lines.
struct PanelWindow {
  // Writes a one-card layout into the temporary program folder and opens it through the window, as
  // a user would. The lines passed in follow the card line, so the first of them is object 0.
  explicit PanelWindow(const QString &lines) {
    // Picture lines name logo.jpg without a folder, so the file is put beside the layout before
    // the layout is opened.
    QFile::copy(FixturePath(QStringLiteral("img/logo.jpg")), program.path() + QStringLiteral("/logo.jpg"));
    const QString file = program.path() + QStringLiteral("/p.vxa");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write("typcsz\tver4.20\twid85,60\thei54,00\t\r\n" + lines.toUtf8());
    // Closing flushes the bytes to disk; OpenLayout reads the file by its path.
    out.close();
    window.OpenLayout(file);
  }
  DesignLayout &layout() { return window.document().layout(); }
  DesignObject &object(int index) { return *layout().objects.at(size_t(index)); }
  // Reads the object's raw key text, not parsed fields such as font or penWidth. A control has to
  // change both, so the tests check them separately.
  QString key(int index, const char *name) { return FindTagValueExact(QLatin1String(name), object(index).keyText); }
  // Adds to the selection and does not replace it. A test that selects a second time calls
  // ClearObjectRegistry first.
  void select(const QVector<int> &indexes) {
    for (int index : indexes) window.document().SelectObject(object(index).id);
  }
  // The page numbers used in these tests: 0 for no selection or mixed kinds, 1 text, 3 shape, 4
  // card, 5 barcode, 7 data field, 8 pictures, 9 rich text.
  int page() const { return window.nbObjVal->currentIndex(); }
  // Members are built in this order and destroyed in reverse: the folder exists before the window
  // opens a file in it, and the window is gone before the folder is.
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  TMain window;
};

const char *const kPlainText = "typftx\tlft2\ttop2\twid30\thei5\tang0\tfnmArial\tfsz3\tfsp9\tfst0\tcol0\tfxs0\tdatEtt\r\n";
// Differs from kPlainText in style, colour and place, so selecting both gives mixed bold and mixed
// colour but the same font and size.
const char *const kBoldText = "typftx\tlft2\ttop10\twid30\thei5\tang0\tfnmArial\tfsz3\tfsp9\tfst1\tcol255\tfxs0\tdatTva\r\n";
const char *const kShape = "typshp\tlft40\ttop2\twid20\thei10\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n";

// Joins the lines with nothing between them, so each line must bring its own line end.
QString Lines(std::initializer_list<const char *> lines) {
  QString text;
  for (const char *line : lines) text += QString::fromUtf8(line);
  return text;
}

// Types key by key and ends with Return, so the value goes through the edit's own signals; setText
// alone would not commit it.
void TypeInto(QLineEdit *edit, const QString &text) {
  edit->clear();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so the
// signal is emitted by hand to reach the panel's handler.
void Choose(QComboBox *box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// The text must match a list entry exactly. If it is not there, the ASSERT leaves this helper
// only: the test is marked as failed but its next lines still run.
void Choose(QComboBox *box, const QString &text) {
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  Choose(box, index);
}

}  // namespace

// The page goes by the kind of the objects and not by the page they would share. Objects 2 and 4
// each belong on page 8, yet together they give page 0 because one is typfim and the other typpho;
// objects 2 and 3 are both typfim and keep page 8.
TEST(panel, PageFollowsTheKindsOfTheSelection) {
  PanelWindow w(Lines({kPlainText, kShape, "typfim\tlft2\ttop20\twid10\thei10\trat0\tang0\tdatlogo.jpg\r\n",
                       "typfim\tlft20\ttop20\twid10\thei10\trat0\tang0\tdatlogo.jpg\r\n",
                       "typpho\tlft40\ttop20\twid10\thei12\tknd34\tang0\t\r\n"}));
  const struct {
    QVector<int> selection;
    int page;
  } cases[] = {{{}, 0}, {{0}, 1}, {{1}, 3}, {{0, 1}, 0}, {{2, 4}, 0}, {{2, 3}, 8}, {{4}, 8}};
  for (const auto &c : cases) {
    // Without this the objects of the earlier cases would stay selected, and single selections
    // would turn into mixed ones.
    w.window.document().ClearObjectRegistry();
    w.select(c.selection);
    EXPECT_EQ(w.page(), c.page) << "selection of " << c.selection.size();
  }
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("image_page"));
}

TEST(panel, MixedBoldFollowsTheCurrentObject) {
  PanelWindow w(Lines({kPlainText, kBoldText}));
  w.select({0, 1});
  ASSERT_EQ(w.page(), 1);
  // Object 0 has fst0 and object 1 has fst1, so the button stays up and carries the property
  // "mixed". Italic is off in both, which is agreement and not a mix.
  EXPECT_FALSE(w.window.nbObjVal->toBold->isChecked());
  EXPECT_TRUE(w.window.nbObjVal->toBold->property("mixed").toBool());
  EXPECT_FALSE(w.window.nbObjVal->toItalic->property("mixed").toBool());
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("text_page_mixed"));

  // The mixed button is up, so one click presses it and turns bold on for the whole selection,
  // including the object that was bold already.
  w.window.nbObjVal->toBold->click();
  EXPECT_EQ(w.object(0).font.style, 1);
  EXPECT_EQ(w.object(1).font.style, 1);
  EXPECT_TRUE(w.window.document().IsModified());
  const auto *label = dynamic_cast<TzrRotateLabel *>(w.window.pCard->ControlOf(w.object(0).id));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->font().bold());
  // The tabs on both sides make the match cover the whole value, so fst10 would not pass for fst1.
  EXPECT_TRUE(ObjectToText(w.layout(), w.object(0)).contains(QLatin1String("\tfst1\t")));
}

TEST(panel, FontSizeKeepsItsTextAndShowsItsTrueHeight) {
  // 9,5 points are 13,4 card pixels at 100 % and 26,8 at 200 %, as printed.
  for (const auto &c : {std::pair{100, -13}, std::pair{200, -27}}) {
    PanelWindow w(Lines({kPlainText}));
    // The zoom is set before the size is typed because the pixel height is worked out for the zoom
    // in force: 13,4 rounds to 13 and 26,8 to 27, stored as negative heights.
    w.window.document().SetDesignerZoom(c.first);
    w.select({0});
    ASSERT_EQ(w.window.nbObjVal->cbFontSize->currentText(), QStringLiteral("9"));
    TypeInto(w.window.nbObjVal->cbFontSize->lineEdit(), QStringLiteral("9,5"));
    // The key keeps the text as typed, decimal comma included, and does not depend on the zoom;
    // only the height in pixels does.
    EXPECT_EQ(w.key(0, "fsp"), QStringLiteral("9,5")) << c.first;
    EXPECT_EQ(w.object(0).font.height, c.second) << c.first;
    const auto *label = dynamic_cast<TzrRotateLabel *>(w.window.pCard->ControlOf(w.object(0).id));
    EXPECT_EQ(label->FontHeight(), c.second);
    EXPECT_TRUE(ObjectToText(w.layout(), w.object(0)).contains(QLatin1String("\tfsp9,5\t")));
  }
}

TEST(panel, LargerFontFitsTheTextOnTheEdgeItStandsOn) {
  // A 0 degree text keeps its top, a 180 degree text its bottom; both become
  // as thick as the new font and as long as their text.
  for (const int angle : {0, 180}) {
    SCOPED_TRACE(angle);
    // The box starts at 5 by 2, too small for the text at 24 points, so both sides have to change.
    PanelWindow w(QStringLiteral("typftx\tlft10\ttop20\twid5\thei2\tang%1\tfnmArial\tfsz3\tfsp9\tfst0\tcol0\tfxs0\tdatEn text\r\n")
                      .arg(angle));
    w.select({0});
    const QRect before = w.object(0).bounds;
    TypeInto(w.window.nbObjVal->cbFontSize->lineEdit(), QStringLiteral("24"));
    const QRect after = w.object(0).bounds;
    // Measured with the object's font after the change, so the expected size follows the fonts of
    // the machine and no pixel numbers are fixed here.
    const QFontMetrics metrics(DesignQFont(w.object(0).font));
    EXPECT_EQ(after.height(), metrics.height() + 1);
    EXPECT_EQ(after.width(), metrics.horizontalAdvance(QStringLiteral("En text")));
    if (angle == 0) {
      EXPECT_EQ(after.topLeft(), before.topLeft());
    } else {
      // Turned by 180 degrees, the text begins at the lower right corner of its box. That corner
      // stays put while the box grows up and to the left.
      EXPECT_EQ(after.bottom(), before.bottom());
      EXPECT_EQ(after.right(), before.right());
    }
    // The control on the card has to follow the object's new bounds, or the card would show the
    // old box.
    EXPECT_EQ(w.window.pCard->ControlOf(w.object(0).id)->geometry(), after);
  }
}

// A refused entry gives one message and leaves key text, parsed values, modified mark and undo
// history as they were. "1e9" does parse as a number, so it gets the range message and not the one
// for invalid numbers.
TEST(panel, NumbersThatAreNoneWriteNothing) {
  UiRecorder ui;
  PanelWindow w(Lines({kPlainText, kShape}));
  const struct {
    int object;
    const char *typed;
    const char *message;
  } cases[] = {{0, "abc", "\"abc\" är inte ett giltigt tal."},
               {0, "-3", "Värdet är utanför det tillåtna intervallet."},
               {0, "1e9", "Värdet är utanför det tillåtna intervallet."},
               {1, "x,1", "\"x,1\" är inte ett giltigt tal."},
               {1, "-3", "Värdet är utanför det tillåtna intervallet."}};
  for (const auto &c : cases) {
    w.window.document().ClearObjectRegistry();
    w.select({c.object});
    const QString before = w.object(c.object).keyText;
    const int height = w.object(c.object).font.height, pen = w.object(c.object).penWidth;
    // Boxes from the case before are dropped so that exactly one is counted. The answer is set
    // before typing, because Return is what brings up the message.
    ui.clear();
    ui.answerBox(IDOK);
    QLineEdit *box = c.object == 0 ? w.window.nbObjVal->cbFontSize->lineEdit() : w.window.nbObjVal->seShapeLine;
    TypeInto(box, QString::fromUtf8(c.typed));
    // An ASSERT, since the next line reads the first box.
    ASSERT_EQ(ui.boxes().size(), 1u) << c.typed;
    EXPECT_EQ(ui.boxes()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(w.object(c.object).keyText, before) << c.typed;
    EXPECT_EQ(w.object(c.object).font.height, height);
    EXPECT_EQ(w.object(c.object).penWidth, pen);
  }
  // Checked once after all cases: neither selecting the objects nor the refused entries leave a
  // trace in the document.
  EXPECT_FALSE(w.window.document().IsModified());
  EXPECT_EQ(w.window.document().undoHistory().Count(), 0);
  EXPECT_FALSE(w.window.Undo1->isEnabled());
}

// Compares the saved text of one object before a change, after it, after undo and after redo.
// Changes marked as not recorded must alter the text but add no undo entry.
TEST(panel, PropertyChangesAreUndoneOneEntryEach) {
  PanelWindow w(Lines({kPlainText, kShape, "typcrd\tlft0\ttop0\twid85,6\thei54\t\r\n",
                       "typbam\tlft2\ttop30\twid40\thei10\tbtpCode39\tdat123\r\n",
                       "typbam\tlft50\ttop30\twid12\thei12\tbtpDataMatrix\tdxt0\tdatDM\r\n",
                       "typdfl\tlft10\ttop10\twid50\tbcl-16777211\tfnmArial\tfsz2,75\tfst0\tcol0\tdatFNAMN\r\n"}));
  const struct {
    int object;
    // The changes run later, from the loop, once their object is selected; they act on whatever
    // the panel shows at that moment.
    std::function<void()> change;
    bool recorded;
  } cases[] = {
      {0, [&w] { w.window.nbObjVal->toBold->click(); }, true},
      {0, [&w] { TypeInto(w.window.nbObjVal->cbFontSize->lineEdit(), QStringLiteral("14")); }, true},
      {1, [&w] { TypeInto(w.window.nbObjVal->seShapeLine, QStringLiteral("1")); }, true},
      {1, [&w] { w.window.nbObjVal->tShapeEllips->click(); }, true},
      {2, [&w] { w.window.nbObjVal->btCardBak->click(); }, true},
      {2, [&w] { Choose(w.window.nbObjVal->cbCardType, 0); }, true},
      {3, [&w] { Choose(w.window.nbObjVal->cbBarType, QStringLiteral("Code128")); }, true},
      {4, [&w] { Choose(w.window.nbObjVal->cbBarCodeDatamatrixSize, QStringLiteral("36 x 16")); }, false},
      {4, [&w] { Choose(w.window.nbObjVal->cbBarCodeDatamatrixType, 2); }, false},
      {5, [&w] { w.window.nbObjVal->ckIFLabel->click(); }, false},
  };
  // All cases share one window and each ends with its change in place, so a later case on the same
  // object starts from there: the size of object 0 is changed while it is bold. For that reason
  // the text and the entry count are read anew for each case.
  for (const auto &c : cases) {
    w.window.document().ClearObjectRegistry();
    w.select({c.object});
    const QString before = ObjectToText(w.layout(), w.object(c.object));
    const int entries = w.window.document().undoHistory().Count();
    c.change();
    const QString after = ObjectToText(w.layout(), w.object(c.object));
    ASSERT_NE(after, before) << c.object;
    if (!c.recorded) {
      EXPECT_EQ(w.window.document().undoHistory().Count(), entries) << after.toStdString();
      continue;
    }
    // Exactly one more entry: a control that wrote two keys as two entries would need two undos
    // and fail here.
    ASSERT_EQ(w.window.document().undoHistory().Count(), entries + 1) << after.toStdString();
    ASSERT_TRUE(w.window.Undo1->isEnabled());
    EXPECT_TRUE(w.window.Undo1->text().startsWith(QStringLiteral("Ångra ändra"))) << w.window.Undo1->text().toStdString();
    w.window.Undo1->trigger();
    EXPECT_EQ(ObjectToText(w.layout(), w.object(c.object)), before) << after.toStdString();
    w.window.Redo1->trigger();
    EXPECT_EQ(ObjectToText(w.layout(), w.object(c.object)), after);
  }
}

TEST(panel, LineWidthThinLinesAndTheArrows) {
  PanelWindow w(Lines({kShape}));
  w.select({0});
  ASSERT_EQ(w.page(), 3);
  EXPECT_EQ(w.window.nbObjVal->seShapeLine->text(), QStringLiteral("0,25"));
  TypeInto(w.window.nbObjVal->seShapeLine, QStringLiteral("0,1"));
  EXPECT_EQ(w.key(0, "psz"), QStringLiteral("0,1"));
  // A thin line still gets a pen of one pixel; a typed 0 gives a pen width of 0.
  EXPECT_EQ(w.object(0).penWidth, 1);
  EXPECT_EQ(static_cast<TExShape *>(w.window.pCard->ControlOf(w.object(0).id))->Pen().width(), 1);
  TypeInto(w.window.nbObjVal->seShapeLine, QStringLiteral("0"));
  EXPECT_EQ(w.object(0).penWidth, 0);

  // The arrows step by 0,05. Down from 0,03 would pass below zero, so the text stays; up gives
  // 0,08, which is also written to the key.
  TypeInto(w.window.nbObjVal->seShapeLine, QStringLiteral("0,03"));
  w.window.nbObjVal->udShapeLineDown->click();
  EXPECT_EQ(w.window.nbObjVal->seShapeLine->text(), QStringLiteral("0,03"));
  w.window.nbObjVal->udShapeLineUp->click();
  EXPECT_EQ(w.window.nbObjVal->seShapeLine->text(), QStringLiteral("0,08"));
  EXPECT_EQ(w.key(0, "psz"), QStringLiteral("0,08"));

  w.window.nbObjVal->tShapeEllips->click();
  EXPECT_EQ(w.object(0).figure, 1);
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("shape_page"));
}

// The chk key is one more than the list index, with 0 for no check digit: chk2 shows entry 1, and
// choosing entry 0 writes 1.
TEST(panel, CheckDigitShownAndWritten) {
  PanelWindow w(Lines({"typbam\tlft2\ttop2\twid40\thei10\tbtpCode128\tchk2\tdattillstnr[DB]\r\n"}));
  w.select({0});
  ASSERT_EQ(w.page(), 5);
  EXPECT_EQ(w.window.nbObjVal->ckBarCheck->checkState(), Qt::Checked);
  EXPECT_TRUE(w.window.nbObjVal->cbBarCheckType->isEnabled());
  EXPECT_EQ(w.window.nbObjVal->cbBarCheckType->currentText(), QStringLiteral("Mod 10 Weight 3,1,3..."));
  EXPECT_EQ(w.window.nbObjVal->cbBarType->currentText(), QStringLiteral("Code128"));
  Choose(w.window.nbObjVal->cbBarCheckType, 0);
  EXPECT_EQ(w.key(0, "chk"), QStringLiteral("1"));
  // Clearing the box writes 0 and disables the list, since there is no check digit left to choose
  // a type for.
  w.window.nbObjVal->ckBarCheck->click();
  EXPECT_EQ(w.key(0, "chk"), QStringLiteral("0"));
  EXPECT_FALSE(w.window.nbObjVal->cbBarCheckType->isEnabled());
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("barcode_page"));
}

// Ean13 is not in the list, so the box falls back to its first entry. That is display only:
// writing another key keeps btp, and just a choice in the type box itself replaces it.
TEST(panel, UnknownBarcodeTypeShowsTheFirstAndIsKept) {
  PanelWindow w(Lines({"typbam\tlft2\ttop2\twid40\thei10\tbtpEan13\tdat123\r\n"}));
  w.select({0});
  EXPECT_EQ(w.window.nbObjVal->cbBarType->currentText(), QStringLiteral("Code39"));
  w.window.nbObjVal->ckBarCheck->click();
  EXPECT_EQ(w.key(0, "chk"), QStringLiteral("1"));
  EXPECT_EQ(w.key(0, "btp"), QStringLiteral("Ean13"));
  Choose(w.window.nbObjVal->cbBarType, QStringLiteral("QrCode"));
  EXPECT_EQ(w.key(0, "btp"), QStringLiteral("QrCode"));
}

TEST(panel, DataMatrixListsWriteTheCurrentObjectOnly) {
  PanelWindow w(Lines({"typbam\tlft2\ttop2\twid12\thei12\tbtpDataMatrix\tdxtx\tdxw16\tdxh16\tdatDM\r\n",
                       "typbam\tlft20\ttop2\twid30\thei30\tbtpQrCode\tlbkTab\tdatQR\r\n"}));
  const QString before = w.object(0).keyText;
  w.select({0});
  EXPECT_EQ(w.object(0).keyText, before);  // filling writes no key
  // The value x of dxt is no number and is shown as entry 3, while the key keeps its x.
  EXPECT_EQ(w.window.nbObjVal->cbBarCodeDatamatrixType->currentIndex(), 3);
  EXPECT_EQ(w.window.nbObjVal->cbBarCodeDatamatrixSize->currentText(), QStringLiteral("16 x 16"));
  // The entry text gives width first: 36 goes to dxw and 16 to dxh.
  Choose(w.window.nbObjVal->cbBarCodeDatamatrixSize, QStringLiteral("36 x 16"));
  EXPECT_EQ(w.key(0, "dxw"), QStringLiteral("36"));
  EXPECT_EQ(w.key(0, "dxh"), QStringLiteral("16"));
  // Auto is stored as the absence of both size keys, not as a value in them.
  Choose(w.window.nbObjVal->cbBarCodeDatamatrixSize, QStringLiteral("Auto"));
  EXPECT_FALSE(w.object(0).keyText.contains(QLatin1String("dxw")));
  EXPECT_FALSE(w.object(0).keyText.contains(QLatin1String("dxh")));
  Choose(w.window.nbObjVal->cbBarCodeDatamatrixType, 1);
  EXPECT_EQ(w.key(0, "dxt"), QStringLiteral("1"));
  // The choices above have changed keys, yet these lists set no modified mark; this fits the undo
  // test, where they add no entry.
  EXPECT_FALSE(w.window.document().IsModified());

  w.window.document().ClearObjectRegistry();
  const QString qr = w.object(1).keyText;
  w.select({1});
  // Tab is not offered in the line break list, so the box shows Cr, but filling the page must
  // leave lbkTab in the object.
  EXPECT_EQ(w.object(1).keyText, qr);
  EXPECT_EQ(w.window.nbObjVal->cbBarLineBreak->currentText(), QStringLiteral("Cr"));
  Choose(w.window.nbObjVal->cbBarLineBreak, QStringLiteral("CrLf"));
  EXPECT_EQ(w.key(1, "lbk"), QStringLiteral("CrLf"));
}

// Without bak and ang keys the card counts as front side and upright. The buttons write bak1 for
// the back and ang270 for left.
TEST(panel, CardObjectSizeSideAndOrientation) {
  PanelWindow w(Lines({"typcrd\tlft0\ttop0\twid85,6\thei54\t\r\n", "typcrd\tlft0\ttop0\twid86\thei54\tbak1\tang45\t\r\n"}));
  w.select({0});
  ASSERT_EQ(w.page(), 4);
  EXPECT_EQ(w.window.nbObjVal->cbCardType->currentIndex(), 3);
  EXPECT_TRUE(w.window.nbObjVal->btCardFram->isChecked());
  EXPECT_TRUE(w.window.nbObjVal->btCardUp->isChecked());
  w.window.nbObjVal->btCardBak->click();
  EXPECT_EQ(w.key(0, "bak"), QStringLiteral("1"));
  w.window.nbObjVal->btCardLeft->click();
  EXPECT_EQ(w.key(0, "ang"), QStringLiteral("270"));
  Choose(w.window.nbObjVal->cbCardType, 0);
  // The card is drawn at 4 pixels per unit at 100 %, so 100,00 wide gives 400 pixels. The size is
  // written back to the key with two decimals.
  EXPECT_EQ(w.object(0).bounds.size(), QSize(400, 328));
  EXPECT_EQ(w.key(0, "wid"), QStringLiteral("100,00"));

  w.window.document().ClearObjectRegistry();
  const QString before = w.object(1).keyText;
  w.select({1});
  // A width of 86 is matched apart from 85,6, which was entry 3. An angle of 45 fits none of the
  // orientation buttons, and showing the page must not correct it.
  EXPECT_EQ(w.window.nbObjVal->cbCardType->currentIndex(), 4);
  EXPECT_TRUE(w.window.nbObjVal->btCardBak->isChecked());
  EXPECT_EQ(w.object(1).keyText, before);
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("card_page"));
}

TEST(panel, ColourMenuAutomaticAndOther) {
  UiRecorder ui;
  PanelWindow w(Lines({kBoldText}));
  w.select({0});
  QMenu *menu = w.window.nbObjVal->pmFontColor;
  // Sixteen colours, then Automatisk and Välj..., in the order compared below. The rich text test
  // relies on the same positions when it passes 9 and 17.
  ASSERT_EQ(menu->actions().size(), 18);
  // The standard colours by their Swedish names, as the colour boxes show them.
  QStringList captions;
  for (QAction *action : menu->actions()) captions << action->text();
  EXPECT_EQ(captions, (QStringList{"Svart", "Rödgul", "Grön", "Olivgrön", "Marinblå", "Lila", "Blågrön", "Grå",
                                   "Ljusgrå", "Röd", "Gröngul", "Gul", "Blå", "Magenta", "Turkos", "Vit",
                                   "Automatisk", "Välj..."}));
  // Gives nullptr for a caption that is not in the menu, and the callers trigger the result
  // directly, so use only captions from the list above.
  const auto item = [menu](const char *caption) {
    for (QAction *action : menu->actions())
      if (action->text() == QString::fromUtf8(caption)) return action;
    return static_cast<QAction *>(nullptr);
  };
  QColor preset;
  // Runs while the dialog is open. The panel hands over the object's colour in the first custom
  // colour, which is read here before the dialog is cancelled.
  ui.answerDialog([&preset](QDialog *) {
    preset = QColorDialog::customColor(0);
    return int(QDialog::Rejected);
  });
  item("Välj...")->trigger();
  EXPECT_EQ(preset, QColor(255, 0, 0));  // col 255: red in the low byte
  EXPECT_EQ(w.object(0).font.color, 255);

  ui.answerDialog([](QDialog *dialog) {
    static_cast<QColorDialog *>(dialog)->setCurrentColor(QColor(0x12, 0x34, 0x56));
    return int(QDialog::Accepted);
  });
  item("Välj...")->trigger();
  // Colours are stored with red in the low byte and blue in the high one, so red 0x12, green 0x34,
  // blue 0x56 becomes 0x563412.
  EXPECT_EQ(w.object(0).font.color, 0x563412);

  item("Automatisk")->trigger();
  EXPECT_EQ(w.object(0).font.color, kAutomaticColour);
  EXPECT_TRUE(ObjectToText(w.layout(), w.object(0)).contains(QLatin1String("\tcol-16777208\t")));
  item("Marinblå")->trigger();
  // Navy has only blue, 0x80, which lands in the high byte.
  EXPECT_EQ(w.object(0).font.color, 0x800000);
}

TEST(panel, ColourDialogAskedOnceForTheWholeSelection) {
  UiRecorder ui;
  PanelWindow w(Lines({kPlainText, kBoldText}));
  w.select({0, 1});
  ASSERT_EQ(w.page(), 1);
  QAction *other = w.window.nbObjVal->pmFontColor->actions().constLast();
  ASSERT_EQ(other->text(), QStringLiteral("Välj..."));
  const struct {
    int answer;
    qint64 first, second;
  } cases[] = {{QDialog::Rejected, 0, 255}, {QDialog::Accepted, 0x563412, 0x563412}};
  for (const auto &c : cases) {
    int asked = 0;
    ui.answerDialog([&asked, &c](QDialog *dialog) {
      ++asked;
      // The colour is set for either answer, so the cancelled case proves that a colour picked and
      // then dismissed is not written.
      static_cast<QColorDialog *>(dialog)->setCurrentColor(QColor(0x12, 0x34, 0x56));
      return c.answer;
    });
    other->trigger();
    EXPECT_EQ(asked, 1) << "answer " << c.answer;
    EXPECT_EQ(w.object(0).font.color, c.first) << "answer " << c.answer;
    EXPECT_EQ(w.object(1).font.color, c.second) << "answer " << c.answer;
  }
}

TEST(panel, DataFieldPageWritesKeysAndMarksTheLayout) {
  PanelWindow w(Lines({"typdfl\tlft10\ttop10\twid50\tbcl-16777211\tfnmArial\tfsz2,75\tfst0\tcol0\tdatFNAMN\r\n"}));
  w.select({0});
  ASSERT_EQ(w.page(), 7);
  // The line has no fsp key, so the size shown comes from fsz: 2,75 times 4 pixels is 11, listed
  // as 8 points.
  EXPECT_EQ(w.window.nbObjVal->cbIFFontSize->currentText(), QStringLiteral("8"));  // 11 pixels at 100 %
  EXPECT_EQ(w.window.nbObjVal->ckIFLabel->checkState(), Qt::Unchecked);
  w.window.nbObjVal->ckIFLabel->click();
  EXPECT_EQ(w.key(0, "lon"), QStringLiteral("1"));
  TypeInto(w.window.nbObjVal->edIFFixedText, QStringLiteral("Fornamn"));
  EXPECT_EQ(w.key(0, "lfx"), QStringLiteral("Fornamn"));
  TypeInto(w.window.nbObjVal->cbIFFontSize->lineEdit(), QStringLiteral("12"));
  EXPECT_EQ(w.object(0).font.height, -16);
  EXPECT_TRUE(w.window.document().IsModified());
  // Ties the two keys together in the saved text: lon comes directly before lfx, each with its own
  // tab.
  EXPECT_TRUE(ObjectToText(w.layout(), w.object(0)).contains(QLatin1String("\tlon1\tlfxFornamn\t")));
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("if_page"));
}

TEST(panel, RichTextToolBarWorksOnTheSelectedCharacters) {
  UiRecorder ui;
  // In RTF the size after \fs is in half points, so \fs20 is 10 points.
  PanelWindow w(Lines({"typrtf\tlft3\ttop3\twid40\thei8\tdat{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                       "Rik text\\par}\r\n"}));
  w.select({0});
  ASSERT_EQ(w.page(), 9);
  EXPECT_FALSE(w.window.nbObjVal->cbRtfFontSize->isEnabled());  // until the caret is placed in the editor
  QTextEdit *editor = w.window.pCard->RtfEditorOf(w.object(0).id);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->contextMenuPolicy(), Qt::CustomContextMenu);  // the data-field popup
  QTextCursor cursor = editor->textCursor();
  // A cursor without a selection reports the format of the character before it. Position 5
  // therefore reads the t of "text", outside the selected "Rik", and position 2 reads the i inside
  // it.
  cursor.setPosition(5);
  const double untouched = cursor.charFormat().fontPointSize();
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  // textCursor returned a copy, so the selection reaches the editor only here. Moving the local
  // cursor afterwards to read formats leaves the editor's selection alone.
  editor->setTextCursor(cursor);
  Choose(w.window.nbObjVal->cbRtfFontSize, QStringLiteral("10"));
  cursor.setPosition(2);
  // The list shows 10 while the editor holds 11: sizes are converted between the two, as the last
  // test checks for the whole range.
  EXPECT_EQ(cursor.charFormat().fontPointSize(), 11);
  cursor.setPosition(5);
  EXPECT_EQ(cursor.charFormat().fontPointSize(), untouched);
  // A size that is no number: the message, the characters as they were.
  ui.clear();
  ui.answerBox(IDOK);
  w.window.nbObjVal->cbRtfFontSize->setEditText(QStringLiteral("abc"));
  // Setting the edit text sends no activated signal, so it is emitted with the index unchanged;
  // the panel has to read the typed text and not the list entry.
  emit w.window.nbObjVal->cbRtfFontSize->activated(w.window.nbObjVal->cbRtfFontSize->currentIndex());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("\"abc\" är inte ett giltigt tal."));
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().fontPointSize(), 11);

  // The colour dialog starts from the characters' colour; a cancel keeps it.
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
  const QColor before = editor->textCursor().charFormat().foreground().color();
  QColor preset;
  ui.answerDialog([&preset](QDialog *) {
    preset = QColorDialog::customColor(0);
    return int(QDialog::Rejected);
  });
  // 17 is the position of Välj... in the colour menu, so this call opens the dialog; 9 below is
  // Röd and is applied without one.
  w.window.nbObjVal->Black1Click(17, w.window.nbObjVal->tbRtfColor);
  EXPECT_EQ(preset, before);
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().foreground().color(), before);
  w.window.nbObjVal->Black1Click(9, w.window.nbObjVal->tbRtfColor);
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
  // Changed characters are a changed text: the layout has something to save.
  EXPECT_TRUE(w.window.document().IsModified());
}

TEST(panel, Code128LayoutSavedFromThePanel) {
  PanelWindow w(Lines({"typbam\tlft4\ttop3\twid50\thei14\tbtpCode39\tdattillstnr[DB]\r\n"}));
  w.select({0});
  Choose(w.window.nbObjVal->cbBarType, QStringLiteral("Code128"));
  EXPECT_EQ(w.key(0, "btp"), QStringLiteral("Code128"));
  w.window.show();
  const QString shot = SaveTestShot(&w.window);
  // The saved layout is put beside the screenshot, in the folder that SaveTestShot reports.
  const QString saved = QFileInfo(shot).absolutePath() + QStringLiteral("/designer.panel.code128_saved.vxa");
  ASSERT_TRUE(w.window.saveToFile(saved));
  // The pieces searched for are plain ASCII, so reading the bytes as Latin-1 finds them whatever
  // the encoding of the rest.
  const QString text = QString::fromLatin1(ReadFileBytes(saved));
  EXPECT_TRUE(text.contains(QLatin1String("\tbtpCode128\t"))) << text.toStdString();
  // The data, not changed, is written as it was read.
  EXPECT_TRUE(text.contains(QLatin1String("\tdattillstnr[DB]"))) << text.toStdString();
}

TEST(panel, ValuesOfTheBoxes) {
  // The conversion rounds to other numbers, so each size from 1 to 400 must come back as itself;
  // otherwise a size chosen in the box would be shown as another one.
  for (int size = 1; size <= 400; ++size) EXPECT_EQ(ShownRtfFontSize(RtfSizeToEditor(size)), size) << size;
  EXPECT_EQ(ShownRtfFontSize(11), 10);
  EXPECT_EQ(RtfSizeToEditor(10), 11);

  const struct {
    const char *text;
    bool up;
    const char *next;  // nullptr: no change
  } steps[] = {{"0,25", true, "0,30"}, {"0,03", false, nullptr}, {"0,05", false, "0,00"}, {"x", true, nullptr}};
  for (const auto &s : steps) {
    const std::optional<QString> next = StepLineWidth(QString::fromUtf8(s.text), s.up);
    EXPECT_EQ(next.has_value(), s.next != nullptr) << s.text;
    // Compares only when both sides have a value; a mismatch in presence has been reported by the
    // line above.
    if (next && s.next) EXPECT_EQ(*next, QString::fromUtf8(s.next));
  }
  QString error;
  EXPECT_EQ(ReadPanelFontSize(QStringLiteral("1638"), &error), 1638.0);
  // Some number parsers accept "nan", so it is tested that no such value gets through as a font
  // size.
  EXPECT_FALSE(ReadPanelFontSize(QStringLiteral("nan"), &error));
  EXPECT_FALSE(ReadPanelFontSize(QString(), &error));
  // The error text quotes what was typed, here nothing, and belongs to the latest failed call.
  EXPECT_EQ(error, QStringLiteral("\"\" är inte ett giltigt tal."));
  EXPECT_EQ(ReadPanelLineWidth(QStringLiteral("0"), &error), 0.0);
  EXPECT_EQ(ExtraSpaceValue(QStringLiteral("x")), 0);

  const struct {
    const char *chk;
    bool has;
    int item;
  } checks[] = {{"", false, 0}, {"0", false, 0}, {"1", true, 0}, {"2", true, 1}, {"99", true, 0}, {"x", true, 0}};
  // Only an empty value and 0 mean no check digit. The second argument is the number of list
  // entries: with two, 2 gives entry 1, while 99 and x lie outside and fall back to entry 0.
  for (const auto &c : checks) {
    EXPECT_EQ(HasCheckDigit(QLatin1String(c.chk)), c.has) << c.chk;
    EXPECT_EQ(CheckTypeIndex(QLatin1String(c.chk), 2), c.item) << c.chk;
  }
  EXPECT_EQ(BarcodeTypeOfItem(5, QStringLiteral("DataMatrix")), QStringLiteral("DataMatrix"));
  // An entry that maps to no known type falls back to Code39, the first in the list.
  EXPECT_EQ(BarcodeTypeOfItem(9, QStringLiteral("Other")), QStringLiteral("Code39"));
  // A size that cannot be read selects the first entry; 48 by 16 is the last one.
  EXPECT_EQ(DataMatrixSizeIndex(QStringLiteral("x"), QStringLiteral("16")), 0);
  EXPECT_EQ(DataMatrixSizeIndex(QStringLiteral("48"), QStringLiteral("16")), DataMatrixSizeItems().size() - 1);
  // The size in pixels is matched with the zoom taken into account: 85,6 by 54 is 342 by 216 at
  // 100 % and 685 by 432 at 200 %, and both are entry 3.
  EXPECT_EQ(CardSizeEntry(QSize(342, 216), 1.0), 3);
  EXPECT_EQ(CardSizeEntry(QSize(685, 432), 2.0), 3);
  EXPECT_EQ(CardOrientationIndex(QStringLiteral("45")), -1);
}
