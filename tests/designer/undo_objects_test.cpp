// Undo of property changes of design objects: what the history keeps of an
// object is what its control on the card shows; pictures keep their whole
// key text, barcode pictures and texts of every kind are put back, on the
// record and on its control.
#include <gtest/gtest.h>

#include "common/text/tagged_records.h"
#include "designer/core/barcode_image.h"
#include "designer/core/designer_document.h"
#include "designer/ui/card_surface_view.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/designer/designer_window_support.h"

namespace {

// Records a property change of the one object, selected, made by change.
void Change(CommandDocument &d, int id, const std::function<void(DesignObject &)> &change) {
  // The registry is emptied first, so that the change concerns this one object whatever an earlier
  // call left selected. Capture must come before ChangeObject and RecordLayoutChange after it: the
  // entry spans the states on either side, and both calls must name the same UndoKind.
  d.document.ClearObjectRegistry();
  d.document.SelectObject(id);
  d.document.CaptureUndoState(int(UndoKind::Property));
  d.document.ChangeObject(id, change, ObjectChange::Properties);
  d.document.RecordLayoutChange(int(UndoKind::Property));
}

// Brings the label's alignment to the number the snapshot holds: right is 1, centre 2, and
// anything else falls through to 0. The line with "alicenter" below therefore compares 2 with 2.
int AlignmentCode(TAlignment alignment) { return alignment == taRightJustify ? 1 : alignment == taCenter ? 2 : 0; }

}  // namespace

// Four lines give objects 0 to 3: a text, two shapes and a card. Each snapshot is compared with
// the control built for the same record, so a value converted differently on the two sides fails
// here.
TEST(undo, SnapshotOfARecordIsWhatItsControlShows) {
  CommandDocument d(QStringLiteral(
      "typctx\tlft1,00\ttop1,00\twid30,00\thei5,00\tfnmLiberation Serif\tfsz4,00\tfst3\tcol255\talicenter\tdatNamn\t\r\n"
      "typshp\tlft1,00\ttop10,00\twid20,00\thei10,00\tbcl9190430\tpcl65280\tpsz0,50\tknd1\t\r\n"
      "typshp\tlft30,00\ttop10,00\twid20,00\thei10,00\tbcl-1\tpcl-1\tpsz0,25\tknd0\t\r\n"
      "typcrd\tlft1,00\ttop30,00\twid85,60\thei54,00\t\r\n"));
  // Stops the test here, since the lookups by index below need all four objects.
  ASSERT_EQ(d.layout().objects.size(), 4u);
  const DesignObject &text = d.object(0);
  const auto *label = dynamic_cast<TzrRotateLabel *>(d.surface.ControlOf(text.id));
  ASSERT_NE(label, nullptr);
  const PropertySnapshot t = ObjectPropertySnapshot(text, 1);
  EXPECT_EQ(t.fontName, label->font().family());
  EXPECT_EQ(t.fontSize, label->FontHeight());
  EXPECT_EQ(t.bold, label->font().bold());
  EXPECT_EQ(t.italic, label->font().italic());
  EXPECT_EQ(t.fontColour, RgbToColorValue(label->FontColor.rgb()));
  EXPECT_EQ(t.alignment, AlignmentCode(label->Alignment));
  EXPECT_EQ(t.caption, label->Caption());
  EXPECT_EQ(t.keyText, text.keyText);
  // The comparisons above would also hold if record and control had both fallen back to the same
  // defaults. These two pin the values of the line itself: fst3 is bold and italic together, and
  // col255 stays 255.
  EXPECT_TRUE(t.bold && t.italic);
  EXPECT_EQ(t.fontColour, 255);

  // Shapes with and without a pen and a brush; a card object's size.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    const auto *shape = dynamic_cast<TExShape *>(d.surface.ControlOf(d.object(i).id));
    ASSERT_NE(shape, nullptr);
    const PropertySnapshot s = ObjectPropertySnapshot(d.object(i), 3);
    // Object 2 has -1 for both pen and brush colour, object 1 real colours. Both go through the
    // same conversion, so the snapshot must hold for "no colour" the number that the control's own
    // pen and brush give back.
    EXPECT_EQ(s.penColour, RgbToColorValue(shape->Pen().color().rgb()));
    EXPECT_EQ(s.penWidth, shape->Pen().width());
    EXPECT_EQ(s.brushColour, RgbToColorValue(shape->Brush().color().rgb()));
    EXPECT_EQ(s.shapeType, int(shape->Shape()));
  }
  const PropertySnapshot card = ObjectPropertySnapshot(d.object(3), 4);
  EXPECT_EQ(QSize(card.width, card.height), d.surface.ControlOf(d.object(3).id)->size());
}

TEST(undo, FixedPictureGetsItsWholeKeyTextBack) {
  CommandDocument d(QStringLiteral("typfim\tlft10,00\ttop10,00\twid20,00\thei10,00\trat1\tdat%1\t\r\n")
                        .arg(FixturePath(QStringLiteral("img/logo.jpg"))));
  const int id = d.object(0).id;
  // A copy, so it still holds the text from before the change when the record's own keyText is
  // altered and put back.
  const QString keyText = d.object(0).keyText;
  auto *logo = dynamic_cast<ImageControl *>(d.surface.ControlOf(id));
  ASSERT_NE(logo, nullptr);
  Change(d, id, [&keyText](DesignObject &picture) {
    // The new value is added behind the old text and closed by its own tab. Undo must therefore
    // take away exactly "trp1\t" and leave the path and the other values as they were.
    picture.keyText = keyText + QStringLiteral("trp1\t");
    picture.transparent = true;
  });
  // The control has to be transparent before Undo; otherwise the check that Undo turns it off
  // would hold even if Undo never touched the control.
  logo->setTransparent(true);  // as the picture page shows it
  EXPECT_EQ(d.document.undoHistory().UndoDescription(), QStringLiteral("ändra bild"));
  ASSERT_TRUE(d.document.Undo());
  EXPECT_EQ(d.object(0).keyText, keyText);
  // The picture's Hint carries the same key text as the record, so both are checked after Undo and
  // again after Redo.
  EXPECT_EQ(logo->picture().Hint, keyText);
  EXPECT_FALSE(logo->picture().Transparent);
  ASSERT_TRUE(d.document.Redo());
  EXPECT_TRUE(logo->picture().Transparent);
  EXPECT_EQ(d.object(0).keyText, keyText + QStringLiteral("trp1\t"));
  EXPECT_EQ(logo->picture().Hint, keyText + QStringLiteral("trp1\t"));
}

TEST(undo, BarcodeKeyTextIsPutBackAndDrawnAgain) {
  CommandDocument d(QStringLiteral("typbam\tlft1,00\ttop1,00\twid40,00\thei10,00\tbtpCode39\ttdt12;34\tdat{Nr[DB]}\t\r\n"));
  const int id = d.object(0).id;
  const QString keyText = d.object(0).keyText;
  // Makes sure the ";" got into the key text when the line was read. Without it the comparison
  // after Undo would say nothing about a value that holds a separator character.
  ASSERT_EQ(FindTagValueExact(QStringLiteral("tdt"), keyText), QStringLiteral("12;34"));
  Change(d, id, [&keyText](DesignObject &barcode) {
    // Only the btp value is replaced; the tab is given as the separator, so the ";" inside tdt is
    // part of a value and not the end of one.
    barcode.keyText = PutTagValueSep(QStringLiteral("btp"), QStringLiteral("Code128"), keyText, QStringLiteral("\t"));
  });
  EXPECT_EQ(d.document.undoHistory().UndoDescription(), QStringLiteral("ändra streckkod typ"));
  ASSERT_TRUE(d.document.Undo());
  EXPECT_EQ(d.object(0).keyText, keyText);  // byte-equal, ";" included
  // Drawn again by the type put back.
  const auto *bars = dynamic_cast<ImageControl *>(d.surface.ControlOf(id));
  ASSERT_NE(bars, nullptr);
  // Both pictures are brought to one pixel format first, because QImage counts images of different
  // formats as unequal even when they look the same. The expected bars are drawn from the old key
  // text at the object's present size.
  EXPECT_EQ(bars->picture().image().convertToFormat(QImage::Format_RGB32),
            DrawBarcodeImage(keyText, d.object(0).bounds.size()).convertToFormat(QImage::Format_RGB32));
  // A second round through the history: Redo writes the Code128 text again and Undo must still
  // arrive at the same bytes, so nothing may be lost or added on each pass.
  ASSERT_TRUE(d.document.Redo());
  ASSERT_TRUE(d.document.Undo());
  EXPECT_EQ(d.object(0).keyText, keyText);
}

TEST(undo, TextsOfEveryKindAreUndone) {
  for (const char *typ : {"ftx", "dtx", "ctx"}) {
    SCOPED_TRACE(typ);
    CommandDocument d(
        QStringLiteral("typ%1\tlft1,00\ttop1,00\twid30,00\thei4,00\tfnmLiberation Sans\tfsz4,00\tfst0\tcol0\tdatNamn\t\r\n")
            .arg(QLatin1String(typ)));
    const int id = d.object(0).id;
    // Font and caption are copied now, as d.object(0) gives the live record, which the change
    // below alters.
    const DesignFont before = d.object(0).font;
    const QString caption = d.object(0).caption;
    // The label is looked up once and read after both undos. Undo must therefore update the
    // control in place; a control made anew would leave this pointer dangling.
    auto *label = dynamic_cast<TzrRotateLabel *>(d.surface.ControlOf(id));
    ASSERT_NE(label, nullptr);
    // Font name and style change in one entry, but the description has room for one word: the
    // style ("fetstil") is named and not the font. In the second change below the alignment is
    // named and not the colour.
    Change(d, id, [](DesignObject &text) {
      text.font.name = QStringLiteral("Liberation Serif");
      text.font.style = 1;
    });
    EXPECT_EQ(d.document.undoHistory().UndoDescription(), QStringLiteral("ändra text fetstil"));
    ASSERT_TRUE(d.document.Undo());
    EXPECT_EQ(d.object(0).font.name, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(label->font().bold());
    EXPECT_EQ(label->FontHeight(), before.height);
    EXPECT_EQ(label->Caption(), caption);

    // Starts from the state Undo has put back, so its own undo must lead to colour 0 and to left
    // alignment, which the text has because its line gives no "ali" value.
    Change(d, id, [](DesignObject &text) {
      text.font.color = 255;
      text.alignment = TextAlign::Center;
    });
    EXPECT_EQ(d.document.undoHistory().UndoDescription(), QStringLiteral("ändra text justering"));
    ASSERT_TRUE(d.document.Undo());
    EXPECT_EQ(d.object(0).font.color, 0);
    EXPECT_EQ(d.object(0).alignment, TextAlign::Left);
    // The record keeps the colour as a number and the label as a QColor, so 0 on the one side has
    // to be black on the other.
    EXPECT_EQ(label->FontColor, QColor(0, 0, 0));
    EXPECT_EQ(label->Alignment, taLeftJustify);
  }
}
