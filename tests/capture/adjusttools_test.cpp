// The adjustment tools' arithmetic: slider positions, the common colour
// part, the classic picker's steps, the preview region's rectangle, the
// variants, the knobs and the typed value fields.
#include "capture/adjust_tools.h"

#include <gtest/gtest.h>

#include <QImage>

#include "capture/colour_adjust.h"
#include "tests/capture/capture_dialog_fixture.h"

TEST_F(adjusttools, SliderClicksAndThumbs) {
  // The rows fit a track of 60 pixels that begins at x 2. At x 3 the click is 1 pixel in, 100 / 60
  // = 1.67 steps above -50, which gives -48. Clicks outside the track stop at -50 and 50.
  const std::pair<int, int> clicks[] = {{0, -50}, {68, 50}, {32, 0}, {-20, -50}, {500, 50}, {2, -50}, {3, -48}};
  for (const auto &[x, value] : clicks) EXPECT_EQ(SliderValueFromClick(x), value) << "x " << x;
  // The thumb's place is (value + 50) * 60 / 100, so 25 gives 45. Values beyond the limits stop at
  // 0 and 60.
  const std::pair<int, int> thumbs[] = {{25, 45}, {-50, 0}, {50, 60}, {0, 30}, {60, 60}, {-60, 0}};
  for (const auto &[value, thumb] : thumbs) EXPECT_EQ(ThumbFromValue(value), thumb) << "value " << value;
}

TEST_F(adjusttools, CommonColourPartIsRemoved) {
  StandardAdjustValues all;
  all.cyanRed = all.magentaGreen = all.yellowBlue = 20;
  // The common part is the sum divided by three, 60 / 3 = 20, and taking it from each value leaves
  // 0.
  const StandardAdjustValues none = WithoutCommonColour(all);
  EXPECT_EQ(none.cyanRed, 0);
  EXPECT_EQ(none.magentaGreen, 0);
  EXPECT_EQ(none.yellowBlue, 0);
  StandardAdjustValues some;
  some.cyanRed = 10;
  some.magentaGreen = -1;
  some.yellowBlue = 0;  // d = 9 / 3 = 3
  // With d = 3 the values become 10 - 3, -1 - 3 and 0 - 3. They add up to 0 here because 9 divides
  // evenly by three.
  const StandardAdjustValues rest = WithoutCommonColour(some);
  EXPECT_EQ(rest.cyanRed, 7);
  EXPECT_EQ(rest.magentaGreen, -4);
  EXPECT_EQ(rest.yellowBlue, -3);
  StandardAdjustValues negative;
  negative.cyanRed = -5;  // d = -5 / 3 = -1 (toward zero)
  // The division's direction decides this result: -5 - (-1) = -4, while rounding down would give d
  // = -2 and leave -3.
  EXPECT_EQ(WithoutCommonColour(negative).cyanRed, -4);

  // All three at +20 leave a picture as all three at 0.
  QImage picture(4, 1, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x) picture.setPixel(x, 0, qRgb(50 * x, 200 - 40 * x, 90));
  QImage plain;
  QImage balanced;
  // The comparison picture also goes through the function, with zeros, so that whatever the call
  // itself does to a picture is the same on both sides.
  AdjustBitmapColours(picture, plain, 0, 0, 0, 0, 0, 0);
  AdjustBitmapColours(picture, balanced, 0, 0, none.cyanRed, none.magentaGreen, none.yellowBlue, 0);
  EXPECT_EQ(plain, balanced);

  // Saturation -50 takes all colour away.
  QImage orange(1, 1, QImage::Format_RGB32);
  orange.setPixel(0, 0, qRgb(200, 100, 0));
  QImage grey;
  AdjustBitmapColours(orange, grey, 0, 0, 0, 0, 0, -50);
  // 100 is the mean of 200, 100 and 0 and also the middle of the largest and smallest. A grey
  // weighted by perceived brightness would come out higher, near 118.
  EXPECT_EQ(grey.pixel(0, 0), qRgb(100, 100, 100));
}

TEST_F(adjusttools, PickerStepsCommitOnePerClick) {
  EXPECT_EQ(PickerCellHint(7), QStringLiteral("Mer rött"));
  EXPECT_EQ(PickerCellHint(0), QStringLiteral("Återställ kontrast och ljus"));
  EXPECT_EQ(PickerCellHint(13), QStringLiteral("Nollställ färg"));
  // Enter, three clicks (each commits and enters again), leave.
  ClassicAdjustValues values;
  ClassicAdjustValues committed;
  // Entering cell 7 previews +6, -3, -3 on the colours. Each click commits the preview and adds
  // the next step: 6 is committed with 12 shown, then 12 with 18, then 18 with 24.
  values = PickerHover(7, values);
  for (int click = 0; click < 3; ++click) {
    committed = values;
    values = PickerHover(7, values);
  }
  EXPECT_EQ(committed, (ClassicAdjustValues{0, 0, 18, -9, -9}));
  EXPECT_EQ(values, (ClassicAdjustValues{0, 0, 24, -12, -12}));
  // Leaving drops the step that was just previewed, 24, and returns to the committed 18.
  EXPECT_EQ(PickerLeave(7, values, committed), committed);

  // The resetting cells preview zeros and give the old values back on leaving.
  const ClassicAdjustValues held{5, -7, 3, 2, 1};
  // The five held values are all different, so a cell that cleared or mixed up the wrong field
  // would show here.
  EXPECT_EQ(PickerHover(0, held), (ClassicAdjustValues{0, 0, 3, 2, 1}));
  EXPECT_EQ(PickerHover(2, held), (ClassicAdjustValues{0, -7, 3, 2, 1}));
  EXPECT_EQ(PickerHover(5, held), (ClassicAdjustValues{5, 0, 3, 2, 1}));
  EXPECT_EQ(PickerHover(13, held), (ClassicAdjustValues{5, -7, 0, 0, 0}));
  EXPECT_EQ(PickerLeave(13, PickerHover(13, held), held), held);
  // The colour cells move the three parts by amounts that cancel out: here +3, +3 and -6, so 3, 2,
  // 1 becomes 6, 5, -5 and the sum stays 6.
  EXPECT_EQ(PickerHover(10, held), (ClassicAdjustValues{5, -7, 6, 5, -5}));
  EXPECT_EQ(PickerHover(1, held), (ClassicAdjustValues{2, -7, 3, 2, 1}));
  EXPECT_EQ(PickerHover(6, held), (ClassicAdjustValues{5, -1, 3, 2, 1}));
}

TEST_F(adjusttools, PreviewRegionFromItsRecord) {
  const QSize frame(360, 480);
  struct Case {
    const char *record;
    QRect region;
  };
  // The whole frame is the fallback for an empty record, an unknown half, a size that is zero,
  // negative or not a number, and a rectangle entirely outside. One that is partly outside is cut:
  // 300 by 300 at 200, 400 keeps 360 - 200 = 160 by 480 - 400 = 80.
  const Case cases[] = {
      {"", {0, 0, 360, 480}},
      {"Half=Left", {0, 0, 180, 480}},
      {"Half=Right", {180, 0, 180, 480}},
      {"Half=Top", {0, 0, 360, 240}},
      {"Half=Bottom", {0, 240, 360, 240}},
      {"Half=Center", {90, 120, 180, 240}},
      {"Half=Diagonal", {0, 0, 360, 480}},
      {"Width=100\tHeight=50\tLeft=10\tTop=20", {10, 20, 100, 50}},
      {"Width=-100\tHeight=50\tLeft=10\tTop=20", {0, 0, 360, 480}},
      {"Width=0\tHeight=50", {0, 0, 360, 480}},
      {"Width=300\tHeight=300\tLeft=200\tTop=400", {200, 400, 160, 80}},
      {"Width=30\tHeight=30\tLeft=900\tTop=900", {0, 0, 360, 480}},
      {"Width=abc\tHeight=30", {0, 0, 360, 480}},
  };
  for (const Case &c : cases) EXPECT_EQ(PreviewRegionFromRecord(QString::fromUtf8(c.record), frame), c.region) << c.record;
  const QRect stored(12, 34, 56, 78);
  // Writing and reading back must give the same rectangle. This one lies inside the frame, so the
  // cutting does not change it.
  EXPECT_EQ(PreviewRegionFromRecord(PreviewRecordFromRect(stored), frame), stored);
}

TEST_F(adjusttools, VariantsKnobsAndFields) {
  // The lookup has two steps, from keypad digit to index and from index to variant. Digits follow
  // the keypad's layout, with 7 at the top left and 3 at the bottom right.
  const AdjustVariant &topLeft = AdjustVariantAt(AdjustVariantOfDigit(7));
  EXPECT_EQ(topLeft.contrast, 10);
  EXPECT_EQ(topLeft.brightness, 10);
  const AdjustVariant &bottomRight = AdjustVariantAt(AdjustVariantOfDigit(3));
  EXPECT_EQ(bottomRight.contrast, -10);
  EXPECT_EQ(bottomRight.brightness, -10);
  // The 5 is an index here, not a keypad digit.
  EXPECT_STREQ(AdjustVariantAt(5).brightnessSign, "-");
  // A digit without a variant gives -1, which a caller has to check before using it as an index.
  EXPECT_EQ(AdjustVariantOfDigit(0), -1);

  // The value is 50 - top, with the top held between 0 and 100, so -30 counts as 0 and 170 as 100.
  EXPECT_EQ(KnobValueFromTop(-30), 50);
  EXPECT_EQ(KnobValueFromTop(0), 50);
  EXPECT_EQ(KnobValueFromTop(50), 0);
  EXPECT_EQ(KnobValueFromTop(100), -50);
  EXPECT_EQ(KnobValueFromTop(170), -50);
  EXPECT_EQ(KnobTopFromValue(70), 0);

  // The clamped text is what the field should be rewritten to. It is empty when the typed text can
  // stay as it is.
  struct Field {
    const char *text;
    ValueFieldCheck::Kind kind;
    int value;
    const char *clamped;
  };
  // Waiting covers text that may still become a number. A number beyond the limits is still a
  // Value, 70 giving 50 together with the text "50", while Invalid reports 0.
  const Field fields[] = {
      {"", ValueFieldCheck::Waiting, 0, ""},       {"-", ValueFieldCheck::Waiting, 0, ""},
      {"12", ValueFieldCheck::Value, 12, ""},      {"-7", ValueFieldCheck::Value, -7, ""},
      {"70", ValueFieldCheck::Value, 50, "50"},    {"-99", ValueFieldCheck::Value, -50, "-50"},
      {"abc", ValueFieldCheck::Invalid, 0, ""},    {"7a", ValueFieldCheck::Invalid, 0, ""},
      {"--5", ValueFieldCheck::Invalid, 0, ""},    {"+", ValueFieldCheck::Invalid, 0, ""},
      {"99999999999", ValueFieldCheck::Invalid, 0, ""},
  };
  for (const Field &f : fields) {
    const ValueFieldCheck check = CheckValueField(QString::fromUtf8(f.text));
    EXPECT_EQ(check.kind, f.kind) << f.text;
    EXPECT_EQ(check.value, f.value) << f.text;
    EXPECT_EQ(check.clampedText, QString::fromUtf8(f.clamped)) << f.text;
  }
  // Here unfinished and invalid text both count as 0, without a state that tells them apart.
  EXPECT_EQ(ValueFieldOrZero(QString()), 0);
  EXPECT_EQ(ValueFieldOrZero(QStringLiteral("abc")), 0);
  EXPECT_EQ(ValueFieldOrZero(QStringLiteral("-12")), -12);

  EXPECT_EQ(SmallAdjustPreviewSize(400, 100), QSize(246, 62));
  EXPECT_EQ(SmallAdjustPreviewSize(100, 400), QSize(62, 246));
  EXPECT_EQ(SmallAdjustPreviewSize(300, 300), QSize(246, 246));
}
