// The object list's texts: descriptions, main texts, filters and icons.
#include <gtest/gtest.h>

#include "common/text/locale_formats.h"
#include "designer/core/object_description.h"

// At 100 % the card has 4 pixels per mm, so a control of 200 pixels is 50 mm or 1,97 inches, and
// 200 picture pixels across it give 101,6, shown as 102 dpi. At zoom 2 the control's 400 pixels
// stand for the same 50 mm, so the number must not change.
TEST(objectlist, FixedPictureIsDescribedWithoutMainText) {
  DesignObjectFacts logo;
  logo.kind = 104;
  logo.keyText = QStringLiteral("typfim\tlft10,00\trat1\tflnlogo.jpg\t");
  logo.picture = QSize(200, 100);
  logo.controlWidth = 200;
  logo.zoom = 1.0;
  EXPECT_EQ(ObjectListCaption(logo), QStringLiteral("[ Fast bild ] logo.jpg (200x100) (102 dpi) Propotionel "));
  logo.transparent = true;
  logo.zoom = 2.0;  // the same object at 200 % is twice as wide on screen
  logo.controlWidth = 400;
  EXPECT_EQ(ObjectDescription(logo),
            QStringLiteral("[ Fast bild ] logo.jpg (200x100) (102 dpi) Propotionel Transparent "));
  // A null picture reads 0x0 and gets no dpi part. Without rat1 the word Propotionel goes too,
  // while transparent is still set from above.
  logo.picture = QSize();
  logo.keyText = QStringLiteral("flnx.bmp\t");
  EXPECT_EQ(ObjectDescription(logo), QStringLiteral("[ Fast bild ] x.bmp (0x0) Transparent "));
  EXPECT_EQ(ObjectMainText(logo), QStringLiteral("x.bmp"));
}

TEST(objectlist, DescriptionsAndMainTextsByKind) {
  // The expected 7,09 has a decimal comma, so the Swedish formats must be set before the
  // description is built.
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  DesignObjectFacts text;
  text.kind = 107;
  text.fontName = QStringLiteral("Arial");
  // A negative height counts pixels at 96 to the inch: 16 x 72 / 96 = 12 points.
  text.fontHeight = -16;
  text.caption = QStringLiteral("Namn");
  EXPECT_EQ(ObjectListCaption(text), QStringLiteral("[ Fast text ] Arial 12 (Namn)"));
  // The fsz tag wins over fontHeight, which is still -16.
  text.keyText = QStringLiteral("fsz2,5\t");  // 2,5 x 72 / 25,4 = 7,09 points
  EXPECT_EQ(ObjectDescription(text), QStringLiteral("[ Fast text ] Arial 7,09"));
  text.kind = 102;
  EXPECT_EQ(ObjectDescription(text), QStringLiteral("[ Data text ] Arial 7,09"));

  DesignObjectFacts bar;
  bar.kind = 113;
  bar.keyText = QStringLiteral("btpCode39\ttdt12345\tang90\t");
  // The value of tdt shows twice: in the description and as the main text in brackets.
  EXPECT_EQ(ObjectListCaption(bar), QStringLiteral("[ Streckkod ] Type Code39  Value 12345  Angle 90   (12345)"));

  DesignObjectFacts field;
  field.kind = 131;
  field.keyText = QStringLiteral("datNamn\t");
  field.fontName = QStringLiteral("Arial");
  field.fontHeight = -12;
  // Here dat goes into the description; with no caption the closing brackets stay, but empty.
  EXPECT_EQ(ObjectListCaption(field), QStringLiteral("[ Data fält ] (Namn)Arial 9 ()"));

  DesignObjectFacts photo;
  photo.kind = 105;
  EXPECT_EQ(ObjectListCaption(photo), QStringLiteral("[ Foto ]  ()"));
  // Kind 105 has three names, chosen by knd: no tag, 41 or DB.
  photo.keyText = QStringLiteral("knd41\t");
  EXPECT_EQ(ObjectDescription(photo), QStringLiteral("[ Signatur ] "));
  photo.keyText = QStringLiteral("kndDB\t");
  EXPECT_EQ(ObjectDescription(photo), QStringLiteral("[ Variabel bild ] "));

  DesignObjectFacts card;
  card.kind = 121;
  card.keyText = QStringLiteral("bak1\t");
  EXPECT_EQ(ObjectDescription(card), QStringLiteral("[ Kortobjekt ] Baksida"));
  card.keyText.clear();
  EXPECT_EQ(ObjectDescription(card), QStringLiteral("[ Kortobjekt ] "));

  DesignObjectFacts other;
  other.kind = 198;
  EXPECT_TRUE(ObjectDescription(other).isEmpty());
  EXPECT_TRUE(ObjectMainText(other).isEmpty());
}

TEST(objectlist, FiltersAndIcons) {
  const QStringList captions = ObjectListFilterCaptions();
  ASSERT_EQ(captions.size(), 8);
  EXPECT_EQ(captions.at(0), QStringLiteral("{Visa allt}"));
  EXPECT_EQ(captions.at(3), QStringLiteral("Streckkod"));
  const int kinds[] = {101, 102, 104, 105, 106, 107, 113, 117, 121, 131};
  for (int kind : kinds) {
    EXPECT_TRUE(ObjectListFilterAccepts(0, kind));
    int accepted = 0;
    // Kind 117 shows under entry 0 alone; each other kind here must belong to exactly one further
    // entry.
    for (int entry = 1; entry < 8; ++entry) accepted += ObjectListFilterAccepts(entry, kind) ? 1 : 0;
    EXPECT_EQ(accepted, kind == 117 ? 0 : 1) << kind;
  }
  EXPECT_TRUE(ObjectListFilterAccepts(3, 113));
  EXPECT_FALSE(ObjectListFilterAccepts(3, 107));
  EXPECT_EQ(ObjectListIconIndex(105, QStringLiteral("knd41\t")), 10);
  // The case of the knd value does not matter: knddb here, kndDB in the descriptions above.
  EXPECT_EQ(ObjectListIconIndex(105, QStringLiteral("knddb\t")), 11);
  EXPECT_EQ(ObjectListIconIndex(105, QString()), 5);
  EXPECT_EQ(ObjectListIconIndex(117, QString()), 12);
}
