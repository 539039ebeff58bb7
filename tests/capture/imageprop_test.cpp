// "Bildstorlek" driven through the UI hook: start values, unit conversion,
// the preview's shape, bad values and the result.
#include "capture/ui/image_prop_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the image size dialog through handlers queued on a UiRecorder: ExecuteImageProp opens the
// dialog, the handler changes its fields and checks them, and the handler's return value closes
// it. The tests then check the string handed back, which is width:height, followed after a tab by
// the resolution for millimetres or by px for pixels. Handlers get at the typed dialog through
// Prop.
TdlgImageProp *Prop(QDialog *dialog) {
  auto *prop = dynamic_cast<TdlgImageProp *>(dialog);
  EXPECT_NE(prop, nullptr);
  return prop;
}

std::pair<QString, QString> Values(const TdlgImageProp *d) { return {d->eWidth->text(), d->eHeight->text()}; }

}  // namespace

TEST(imageprop, EmptySignatureSizeIsTheDefaultRatio) {
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    TdlgImageProp *d = Prop(dialog);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Bildstorlek"));
    EXPECT_EQ(Values(d), std::make_pair(QStringLiteral("4"), QStringLiteral("1")));
    EXPECT_EQ(d->cbUnit->currentText(), QStringLiteral("Förhållande"));
    // isVisible is false for every child of a hidden window, so the dialog must be shown before
    // the check on eRes means anything.
    d->show();
    EXPECT_FALSE(d->eRes->isVisible());
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    return d->result();
  });
  QString result;
  EXPECT_TRUE(ExecuteImageProp(QString(), 1, QString(), result));
  // The default ratio is handed back as an empty string, not as "4:1".
  EXPECT_EQ(result, QString());
}

TEST(imageprop, UnitChangesConvertTheValues) {
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    TdlgImageProp *d = Prop(dialog);
    d->show();
    // The longer side fills 93 pixels and the other follows the ratio: 93 * 3 / 4 = 69.75, rounded
    // to 70.
    EXPECT_EQ(d->shPreview->geometry().size(), QSize(70, 93));
    d->cbUnit->setCurrentIndex(1);
    EXPECT_EQ(Values(d), std::make_pair(QStringLiteral("30"), QStringLiteral("40")));
    EXPECT_TRUE(d->eRes->isVisible());
    EXPECT_EQ(d->eRes->value(), 300);
    SaveTestShot(d, QStringLiteral("-millimetre"));
    d->cbUnit->setCurrentIndex(2);
    // Millimetres become pixels through the resolution: 30 / 25.4 * 300 = 354.3 and 40 / 25.4 *
    // 300 = 472.4, both rounded. The way back gives 29.97 and 39.96, which must show as 30 and 40
    // again.
    EXPECT_EQ(Values(d), std::make_pair(QStringLiteral("354"), QStringLiteral("472")));
    EXPECT_FALSE(d->eRes->isVisible());
    d->cbUnit->setCurrentIndex(1);
    EXPECT_EQ(Values(d), std::make_pair(QStringLiteral("30"), QStringLiteral("40")));
    d->cbUnit->setCurrentIndex(0);
    EXPECT_EQ(Values(d), std::make_pair(QStringLiteral("3"), QStringLiteral("4")));
    return int(QDialog::Rejected);
  });
  QString result;
  EXPECT_FALSE(ExecuteImageProp(QString(), 0, QString(), result));
  // A cancelled dialog gives "-1", which keeps it apart from the empty string that stands for the
  // default.
  EXPECT_EQ(result, QStringLiteral("-1"));
}

TEST(imageprop, PreviewAndOkFollowTheValues) {
  UiRecorder recorder;
  recorder.answerBox(1);
  recorder.answerDialog([&recorder](QDialog *dialog) {
    TdlgImageProp *d = Prop(dialog);
    d->show();
    EXPECT_EQ(d->cbUnit->currentText(), QStringLiteral("Millimeter"));
    // 85:54 is wider than high, so the width is 93 and the height 93 * 54 / 85 = 59. The preview
    // is centred in its square: (93 - 59) / 2 = 17 below the top edge at 4 gives 21.
    EXPECT_EQ(d->shPreview->geometry(), QRect(4, 21, 93, 59));
    SaveTestShot(d);
    // A negative size would give a frame of negative width.
    for (const char *bad : {"-3", "0", ""}) {
      d->eWidth->setText(QString::fromUtf8(bad));
      EXPECT_FALSE(d->btOK->isEnabled()) << bad;
      EXPECT_FALSE(d->shPreview->isVisible()) << bad;
    }
    d->eWidth->setText(QStringLiteral("3,5"));
    EXPECT_TRUE(d->btOK->isEnabled());
    // The decimal comma is understood: 93 * 3.5 / 54 = 6.03, so the preview is 6 wide.
    EXPECT_EQ(d->shPreview->geometry().size(), QSize(6, 93));
    d->eWidth->setText(QStringLiteral("abc"));
    // The message comes during setText itself. A count of one also shows that -3, 0 and the empty
    // text were turned down without a message.
    EXPECT_EQ(recorder.boxes().size(), 1u);
    if (!recorder.boxes().empty())
      EXPECT_EQ(recorder.boxes().front().text, QStringLiteral("\"abc\" är inte ett giltigt tal."));
    EXPECT_FALSE(d->btOK->isEnabled());
    EXPECT_TRUE(d->isVisible());
    d->eWidth->setText(QStringLiteral("85"));
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    return d->result();
  });
  QString result;
  EXPECT_TRUE(ExecuteImageProp(QStringLiteral("85:54\t300"), 0, QString(), result));
  EXPECT_EQ(result, QStringLiteral("85:54\t300"));
}

TEST(imageprop, ResultForms) {
  struct Case {
    const char *start;
    int kind, unit;
    const char *expected;
  } cases[] = {
      {"3:4", 0, 0, ""},              // the photo's default
      {"4:1", 0, 0, "4:1"},           // not the photo's default
      {"300:400\tpx", 1, 2, "300:400\tpx"},
      {"3:4", 0, 1, "30:40\t300"},
  };
  // The unit is the index in cbUnit: 0 ratio, 1 millimetres, 2 pixels. Only the last case changes
  // the unit, which turns 3:4 into 30:40 at 300; the others must give back their start value,
  // except that the default ratio of the kind becomes empty.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start);
    UiRecorder recorder;
    recorder.answerDialog([&c](QDialog *dialog) {
      TdlgImageProp *d = Prop(dialog);
      d->cbUnit->setCurrentIndex(c.unit);
      QTest::mouseClick(d->btOK, Qt::LeftButton);
      return d->result();
    });
    QString result;
    EXPECT_TRUE(ExecuteImageProp(QString::fromUtf8(c.start), c.kind, QString(), result));
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
  }
}
