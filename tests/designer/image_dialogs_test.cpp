// The image dialogs: background removal ("Avancerat"), the variable
// picture's path ("Databild - sökväg") and the line screen
// ("Linjeinställningar").
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "designer/ui/colour_box.h"
#include "designer/ui/image_dialogs.h"
#include "layout_engine/images/effect_keys.h"
#include "layout_engine/images/image_control.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Each channel is 5 away from Qt::red, so this colour is not equal to the lower right block but
// falls within the tolerance of 20 that the preview test sets.
const QColor kNearRed(250, 5, 5);

// 100 x 50, white, with a block of its own colour in each corner and a
// near-red blob in the middle that touches nothing.
QImage FourCorners() {
  // RGB32 pixels read back with full alpha, so a clear pixel in a preview can only come from the
  // dialog's own removal.
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(0, 0, 20, 10, Qt::blue);
  painter.fillRect(80, 0, 20, 10, Qt::green);
  painter.fillRect(0, 40, 20, 10, Qt::yellow);
  painter.fillRect(80, 40, 20, 10, Qt::red);
  // The blob covers x 45 to 54 and y 20 to 29, the red block starts at (80, 40). The white between
  // them is what makes a connected search and a search of the whole picture give different
  // results.
  painter.fillRect(45, 20, 10, 10, kNearRed);
  return image;
}

// Compares the button's caption and not its object name. The result goes straight into mouseClick,
// so the caption asked for has to exist among pointButtons.
QToolButton *Point(TdlgAdvancedImageSettings *d, const char *name) {
  for (QToolButton *button : d->pointButtons)
    if (button->text() == QLatin1String(name)) return button;
  return nullptr;
}

// True only for alpha 0; a half transparent pixel counts as not clear. The point must lie inside
// the image, so null previews are checked with isNull instead.
bool Clear(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

// Searches the dialog's children at any depth by object name. Callers dereference the result at
// once, so a renamed button crashes the test instead of failing an expectation.
QPushButton *Button(QDialog *d, const char *name) {
  return d->findChild<QPushButton *>(QString::fromLatin1(name));
}

}  // namespace

TEST(imagedialogs, AdvancedPreviewRemovesTheSampledColour) {
  ImageControl object;
  object.picture().setImage(FourCorners());
  TdlgAdvancedImageSettings dialog(object.picture());
  dialog.rbRelative->click();
  QTest::mouseClick(Point(&dialog, "LR"), Qt::LeftButton);
  dialog.tbTolerance->setValue(20);
  // LR means the last pixel, width - 1 and height - 1: 100 x 50 gives (99, 49). The size itself
  // would lie outside the picture.
  EXPECT_EQ(RelativePointPixel(QStringLiteral("LR"), QSize(100, 50)), QPoint(99, 49));
  QImage shown = dialog.PreviewImage();
  EXPECT_TRUE(Clear(shown, 99, 49));
  EXPECT_TRUE(Clear(shown, 50, 25));  // the colour is removed everywhere
  // Blue at (10, 5) and the white ground at (60, 45) differ from red by far more than 20 and have
  // to stay opaque.
  EXPECT_FALSE(Clear(shown, 10, 5));
  EXPECT_FALSE(Clear(shown, 60, 45));

  QTest::mouseClick(dialog.ckMagic, Qt::LeftButton);
  EXPECT_TRUE(dialog.udFeather->isEnabled());
  shown = dialog.PreviewImage();
  EXPECT_TRUE(Clear(shown, 99, 49));
  // (80, 40) is the corner of the red block opposite the sampled (99, 49), so the search must have
  // run through the whole block and not just cleared the area near the point.
  EXPECT_TRUE(Clear(shown, 80, 40));
  EXPECT_FALSE(Clear(shown, 50, 25));  // only the region joined to the point
  // MagicFeather is written even at 0, because the edge search is on; with the search off the part
  // is left out, as the last string of the next test shows.
  EXPECT_EQ(dialog.BuildTpx(), QStringLiteral("Method=2;RelativePosition=LR;MagicFeather=0;Tolerance=20;"));

  // The automatic mode removes nothing and yields an empty string, although the slider was set to
  // 20 before. An empty string is what makes the tpx field disappear when the dialog is confirmed.
  dialog.rbAuto->click();
  EXPECT_FALSE(dialog.gbTolerance->isEnabled());
  EXPECT_FALSE(Clear(dialog.PreviewImage(), 99, 49));
  EXPECT_TRUE(dialog.BuildTpx().isEmpty());

  // The logo of the fixtures, its upper left colour removed.
  ImageControl logo;
  QImage logoImage(FixturePath(QStringLiteral("img/logo.jpg")));
  ASSERT_FALSE(logoImage.isNull());
  logo.picture().setImage(logoImage, Picture::Kind::Jpeg);
  TdlgAdvancedImageSettings logoDialog(logo.picture());
  // ReadTpx is the counterpart of BuildTpx: it sets the controls from a stored string, and the
  // preview follows without any click.
  logoDialog.ReadTpx(QStringLiteral("Method=2;RelativePosition=UL;Tolerance=30;"));
  EXPECT_TRUE(logoDialog.rbRelative->isChecked());
  EXPECT_TRUE(Clear(logoDialog.PreviewImage(), 0, 0));
  logoDialog.show();
  SaveTestShot(&logoDialog);
}

TEST(imagedialogs, AdvancedWritesAndRemovesTpx) {
  UiRecorder ui;
  ImageControl object;
  object.picture().setImage(FourCorners());
  object.picture().Hint = QStringLiteral("typfim\tflnx.bmp\t");
  // The answer has to be queued before the call that opens the dialog. The handler works the real
  // controls, and its return value passes on the result that the clicked button gave the dialog.
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgAdvancedImageSettings *>(d);
    EXPECT_TRUE(dialog->rbAuto->isChecked());
    dialog->rbFixed->click();
    // The value 0xFF0000 is stored as the text 0000FF: the first and last byte change places
    // between the colour number and the settings string.
    SelectColourInCombo(dialog->cbFixed, 0xFF0000);
    dialog->tbTolerance->setValue(20);
    Button(d, "btOK")->click();
    return d->result();
  });
  ASSERT_TRUE(EditAdvancedImageSettings(object));
  EXPECT_EQ(object.picture().Hint, QStringLiteral("typfim\tflnx.bmp\ttpxMethod=1;FixedColor=0000FF;Tolerance=20;\t"));

  object.picture().Hint = QStringLiteral("typfim\ttpxMethod=2;RelativePosition=LR;Tolerance=5;\tflnx\t");
  // The tpx field stands between two others here, so the confirmed removal further down must take
  // out the field with its own tab and leave typfim and flnx as neighbours.
  const QString before = object.picture().Hint;
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgAdvancedImageSettings *>(d);
    EXPECT_TRUE(dialog->rbRelative->isChecked());
    EXPECT_EQ(dialog->ChosenPoint(), QStringLiteral("LR"));
    EXPECT_EQ(dialog->tbTolerance->value(), 5);
    // The mode is changed before the cancel, which shows that edits reach the Hint only through
    // OK.
    dialog->rbAuto->click();
    Button(d, "btCancel")->click();
    return d->result();
  });
  EXPECT_FALSE(EditAdvancedImageSettings(object));
  EXPECT_EQ(object.picture().Hint, before);
  ui.answerDialog([](QDialog *d) {
    static_cast<TdlgAdvancedImageSettings *>(d)->rbAuto->click();
    Button(d, "btOK")->click();
    return d->result();
  });
  ASSERT_TRUE(EditAdvancedImageSettings(object));
  EXPECT_EQ(object.picture().Hint, QStringLiteral("typfim\tflnx\t"));

  // Damaged settings open as nothing chosen; an empty picture previews empty.
  ImageControl empty;
  TdlgAdvancedImageSettings dialog(empty.picture());
  dialog.ReadTpx(QStringLiteral("Method=7;RelativePosition=XX;Tolerance=abc;"));
  EXPECT_TRUE(dialog.rbAuto->isChecked());
  EXPECT_EQ(dialog.tbTolerance->value(), 0);
  dialog.ReadTpx(QStringLiteral("Method=2;RelativePosition=XX;Tolerance=abc;"));
  // Method 2 is known and stays chosen, but XX names no point. The string built from this state
  // therefore has no RelativePosition, and the unreadable tolerance has become 0.
  EXPECT_TRUE(dialog.ChosenPoint().isEmpty());
  EXPECT_TRUE(dialog.PreviewImage().isNull());
  EXPECT_EQ(dialog.BuildTpx(), QStringLiteral("Method=2;Tolerance=0;"));
}

TEST(imagedialogs, DataImagePathIsSplitAndRebuilt) {
  // The folder ends at the last separator before the first brace, closed or not, so {Kundnr}\x
  // stays whole as the name. A .png ending remains part of the name, while .jpg, .bmp, .wmf and
  // .JPEG are split off. A path with nothing after its last separator goes into the name entirely.
  const struct {
    const char *path;
    const char *folder;
    const char *name;
    const char *extension;
  } table[] = {
      {"C:\\Bilder\\{Kundnr}\\x.jpg", "C:\\Bilder\\", "{Kundnr}\\x", ".jpg"},
      {"C:\\Bilder\\x.png", "C:\\Bilder\\", "x.png", ""},
      {"D:/Bilder/{Kundnr}.bmp", "D:/Bilder/", "{Kundnr}", ".bmp"},
      {"", "", "", ""},
      {"C:\\Bilder\\", "", "C:\\Bilder\\", ""},
      {".JPEG", "", "", ".jpeg"},
      {"C:\\a\\{Nr", "C:\\a\\", "{Nr", ""},
      {"{Nr}.wmf", "", "{Nr}", ".wmf"},
  };
  UiRecorder ui;
  for (const auto &row : table) {
    SCOPED_TRACE(row.path);
    const DataImagePathParts parts = SplitDataImagePath(QString::fromUtf8(row.path));
    EXPECT_EQ(parts.folder, QString::fromUtf8(row.folder));
    EXPECT_EQ(parts.name, QString::fromUtf8(row.name));
    EXPECT_EQ(parts.extension.toLower(), QString::fromUtf8(row.extension));
    QString path = QString::fromUtf8(row.path);
    ui.answerDialog([](QDialog *d) {
      Button(d, "btOK")->click();
      return d->result();
    });
    ASSERT_TRUE(EditDataImageLocation(path, QString()));
    // Confirming without edits must give back the same path. Letter case is left out of the
    // comparison because of the .JPEG row.
    EXPECT_EQ(path.toLower(), QString::fromUtf8(row.path).toLower());
  }

  QString path = QStringLiteral("C:\\Bilder\\{Kundnr}\\x.jpg");
  ui.answerFolder(QStringLiteral("/srv/foton/"));
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgDataImageLocation *>(d);
    EXPECT_EQ(dialog->cbExt->currentText(), QStringLiteral(".jpg"));
    EXPECT_EQ(dialog->rePhotoData->toPlainText(), QStringLiteral("{Kundnr}\\x"));
    dialog->show();
    QTest::mouseClick(dialog->btBrowse, Qt::LeftButton);
    dialog->rePhotoData->moveCursor(QTextCursor::End);
    // Return must not add a line break; the y typed next lands directly after the x, giving xy in
    // the final path.
    QTest::keyClick(dialog->rePhotoData, Qt::Key_Return);  // one line
    QTest::keyClicks(dialog->rePhotoData, QStringLiteral("y"));
    SaveTestShot(d);
    Button(d, "btOK")->click();
    return d->result();
  });
  ASSERT_TRUE(EditDataImageLocation(path, QStringLiteral("Kort|Kundnr\t")));
  // The parts are joined as they are: the chosen folder with its own trailing slash, then the name
  // with its backslash, then the extension.
  EXPECT_EQ(path, QStringLiteral("/srv/foton/{Kundnr}\\xy.jpg"));
  // The folder chooser is opened from inside the dialog, so it is recorded after the dialog and
  // comes last.
  EXPECT_EQ(ui.calls().back().kind, UiRecorder::Kind::ChooseFolder);

  const QString before = path;
  ui.answerDialog([](QDialog *d) {
    static_cast<TdlgDataImageLocation *>(d)->edDir->setText(QStringLiteral("X:\\"));
    Button(d, "btCancel")->click();
    return d->result();
  });
  EXPECT_FALSE(EditDataImageLocation(path, QString()));
  EXPECT_EQ(path, before);
}

TEST(imagedialogs, LineEffectStepsRefusesAndWrites) {
  // Spacings are read and written with a decimal comma, so the Swedish formats must stay in force
  // for the whole test.
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  UiRecorder ui;
  QString hint = QStringLiteral("typfim\thei10,00\tImFxLineSpace=0,10\t");
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgImFxLines *>(d);
    EXPECT_EQ(dialog->edLineSpace->text(), QStringLiteral("0,10"));
    QTest::mouseClick(dialog->btSpaceDown, Qt::LeftButton);
    // One step is 0,25. Down from 0,10 would fall below zero, so the value stays; up gives 0,35.
    EXPECT_EQ(dialog->edLineSpace->text(), QStringLiteral("0,10"));
    QTest::mouseClick(dialog->btSpaceUp, Qt::LeftButton);
    EXPECT_EQ(dialog->edLineSpace->text(), QStringLiteral("0,35"));
    dialog->show();
    SaveTestShot(d);
    Button(d, "btOK")->click();
    return d->result();
  });
  ASSERT_TRUE(EditLineEffect(hint));
  // A key that already exists is replaced in its place, and the missing ones are appended. That is
  // why ImFxLineSpace precedes ImFx here but follows it in the fresh line below.
  EXPECT_EQ(hint, QStringLiteral("typfim\thei10,00\tImFxLineSpace=0,35\tImFx=Line\tImFxLineThreshold=127\t"
                                 "ImFxLineColor=000000\t"));
  QString fresh = QStringLiteral("typfim\thei10,00\t");
  ui.answerDialog([](QDialog *d) {
    Button(d, "btOK")->click();
    return d->result();
  });
  ASSERT_TRUE(EditLineEffect(fresh));
  EXPECT_EQ(fresh, QStringLiteral("typfim\thei10,00\tImFx=Line\tImFxLineSpace=1,00\tImFxLineThreshold=127\t"
                                  "ImFxLineColor=000000\t"));
  QImage work(40, 40, QImage::Format_RGB32);
  work.fill(Qt::gray);
  // Closes the circle: the keys written by the dialog are handed to the layout engine, which must
  // recognise them as the line effect.
  EXPECT_EQ(ApplyPixelEffectKeys(work, LayoutLineToTaggedRecord(fresh)), PixelEffect::Line);

  // Damaged entries open with the defaults; refused spacings keep the dialog open.
  hint = QStringLiteral("ImFxLineSpace=x\tImFxLineThreshold=300\tImFxLineColor=GG0000\t");
  const QString before = hint;
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgImFxLines *>(d);
    EXPECT_EQ(dialog->edLineSpace->text(), QStringLiteral("1,00"));
    // A threshold of 300 is a readable number and is limited to 255, whereas the unreadable
    // spacing and colour fall back to 1,00 and black.
    EXPECT_EQ(dialog->tpThreshold->value(), 255);
    EXPECT_EQ(dialog->cbColor->currentText(), QStringLiteral("Svart"));
    for (const char *refused : {"abc", "0", "-1"}) {
      dialog->edLineSpace->setText(QString::fromLatin1(refused));
      Button(d, "btOK")->click();
      // Each refused OK uses up one of the three queued box answers and must leave the dialog
      // without an accepted result, so the next value can be tried in the same dialog.
      EXPECT_NE(d->result(), int(QDialog::Accepted)) << refused;
    }
    Button(d, "btCancel")->click();
    return d->result();
  });
  EXPECT_FALSE(EditLineEffect(hint));
  EXPECT_EQ(hint, before);
  const std::vector<UiRecorder::Call> boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes.at(0).text, QStringLiteral("\"abc\" är inte ett giltigt tal."));
  EXPECT_EQ(boxes.at(1).text, QStringLiteral("Linjeavståndet måste vara större än 0."));
  EXPECT_EQ(boxes.at(2).text, QStringLiteral("Linjeavståndet måste vara större än 0."));
}
