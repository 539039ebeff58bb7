// The property panel's page "Image": filling it from the picture objects'
// keys, the transparency box with its corners and colours, edge search,
// the tolerance slider, the effects, the picture file, the proportions and
// the data and anchoring of variable pictures; what the card then shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/ui/colour_box.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/field_menu.h"
#include "designer/ui/image_dialogs.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 200, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
// This grey is 808080 in hex, the value the trp key gets when the table colour "Grå" is chosen.
const QColor kGrey(128, 128, 128);

// 40 x 40 pixels, grey, with a 12-pixel square of its own colour in each
// corner: red upper left, green upper right, blue lower left, yellow lower
// right.
QImage FourCorners() {
  // RGB32 carries no transparency of its own, so white showing through on the card stems from the
  // trp key and the effects.
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(kGrey);
  QPainter painter(&image);
  painter.fillRect(0, 0, 12, 12, kRed);
  painter.fillRect(28, 0, 12, 12, kGreen);
  painter.fillRect(0, 28, 12, 12, kBlue);
  painter.fillRect(28, 28, 12, 12, kYellow);
  return image;
}

// A designer on a card layout of the given object lines; "<dir>" in a line
// stands for the program folder, which holds the four-corner picture as
// "corners.bmp", the fixture logo as "logo.jpg" and the signature as
// "signature.png".
struct ImageWindow {
  // The members are already built when this body runs, so the program folder exists. The picture
  // files must be in place before OpenLayout, because the objects' dat keys refer to them.
  explicit ImageWindow(const QString &lines) {
    const QString dir = program.path();
    FourCorners().save(dir + QStringLiteral("/corners.bmp"), "BMP");
    QFile::copy(FixturePath(QStringLiteral("img/logo.jpg")), dir + QStringLiteral("/logo.jpg"));
    QFile::copy(FixturePath(QStringLiteral("img/signature.png")), dir + QStringLiteral("/signature.png"));
    const QString file = dir + QStringLiteral("/k.vxa");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    // The first line describes the card itself and is not counted among the objects, so index 0 is
    // the first line the test passes in. Only the passed lines go through the replacement of
    // "<dir>".
    out.write("typcsz\tver4.20\twid100,00\thei82,00\t\r\n" + QString(lines).replace(QStringLiteral("<dir>"), dir).toUtf8());
    // Closing flushes the text to disk; OpenLayout reads the file by its name directly afterwards.
    out.close();
    window.OpenLayout(file);
  }
  DesignObject &object(size_t index) { return *window.document().layout().objects.at(index); }
  // Returns an empty string when the key is absent, which the tests use to prove a removal. Effect
  // keys are asked for with their equals sign, since ImFx alone is also the beginning of
  // ImFxLineSpace.
  QString key(size_t index, const char *name) {
    return FindTagValueExact(QLatin1String(name), object(index).keyText);
  }
  // The cast gives nullptr if the object's control is no picture. The callers dereference it
  // directly, so they use it on picture objects only.
  ImageControl *image(size_t index) { return dynamic_cast<ImageControl *>(window.pCard->ControlOf(object(index).id)); }
  // Selects the objects (the first is the current one) and fills the page.
  void select(std::initializer_list<size_t> indexes) {
    // SelectObject adds to the selection, so the old one is dropped first. The panel is then
    // filled before its page is shown; tests call select again whenever they need the page to
    // reflect changed keys.
    window.document().ClearObjectRegistry();
    for (size_t index : indexes) window.document().SelectObject(object(index).id);
    window.nbObjVal->SetObjInfo();
    window.nbObjVal->ShowImagePage();
  }
  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse, so the window comes up after the fresh state and the folder and goes away before
  // them.
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  TMain window;
};

// Every object is 10 x 10 at the same top, with only the left edge varying. The rest is appended
// after the arg calls, so a percent sign in it would not be taken for a placeholder.
QString Line(const char *kind, int left, const QString &rest) {
  return QStringLiteral("typ%1\tlft%2,00\ttop5,00\twid10,00\thei10,00\t").arg(QLatin1String(kind)).arg(left) + rest +
         QStringLiteral("\r\n");
}

// The user picks an item of a box with the keyboard, as from its list.
void ChooseItem(QComboBox *box, int index) {
  // Setting the index from code does not emit activated, as a user's choice does. The box is
  // therefore put on a neighbour and the last step is made with a key: down from index - 1, or up
  // from 1 for the first item, which has no predecessor.
  if (index == 0) {
    box->setCurrentIndex(1);
    QTest::keyClick(box, Qt::Key_Up);
  } else {
    box->setCurrentIndex(index - 1);
    QTest::keyClick(box, Qt::Key_Down);
  }
}

// The text must match exactly, including case. A missing item gives -1, which ChooseItem cannot
// use.
int IndexOfText(const QComboBox *box, const char *text) { return box->findText(QString::fromUtf8(text)); }

// Runs the events until the window's start timer has fired.
void WaitForStartTimer(TMain &window) {
  // The loop ends as soon as the timer is inactive, so the scaled limit of 60000 ms only matters
  // when something hangs.
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(50);
  while (window.startTimer->isActive() && clock.elapsed() < ScaledMs(60000)) QTest::qWait(20);
  // A fatal assertion in a helper leaves only the helper; the calling test is marked as failed but
  // runs on.
  ASSERT_FALSE(window.startTimer->isActive());
}

// A point of the widget where none of its children lies.
QPoint FreeSpot(QWidget *widget) {
  // Scans column by column from the right edge inwards, each from the top, and returns the first
  // spot where a click reaches the widget itself. (-1, -1) means that the children cover it
  // completely.
  for (int x = widget->width() - 1; x >= 0; --x)
    for (int y = 0; y < widget->height(); ++y)
      if (widget->childAt(x, y) == nullptr) return QPoint(x, y);
  return QPoint(-1, -1);
}

// Draws the whole card anew on each call, so it shows the present state. The coordinates are
// pixels of the card widget, not of the picture. Tests drop the selection before probing, so that
// only the objects are measured.
QColor CardPixel(TMain &window, int x, int y) { return window.pCard->grab().toImage().pixelColor(x, y); }

}  // namespace

TEST(imagepage, TransparencyBoxByPictureKind) {
  UiRecorder ui;
  ImageWindow w(Line("fim", 5, QStringLiteral("rat0\tdat<dir>/signature.png\t")) +
                Line("fim", 20, QStringLiteral("rat0\tdat<dir>/logo.jpg\t")) +
                Line("fim", 35, QStringLiteral("rat0\tdat<dir>/corners.bmp\t")) +
                Line("pho", 50, QStringLiteral("knd34\t")));
  // PNG in any letter case keeps the box disabled.
  QFile::copy(w.program.path() + QStringLiteral("/signature.png"), w.program.path() + QStringLiteral("/SIGN.PNG"));
  // Only the key text is changed here; the control keeps the picture it loaded from dat. The fln
  // key now names the file with the upper case ending.
  w.object(0).keyText = PutTagValueSep(QStringLiteral("fln"), w.program.path() + QStringLiteral("/SIGN.PNG"),
                                       w.object(0).keyText, QStringLiteral("\t"));
  // Object 0 comes twice: the second time the box was enabled by the picture before it, so the row
  // proves that filling also switches the box off again.
  const struct {
    size_t object;
    bool enabled;
  } table[] = {{0, false}, {1, true}, {2, true}, {3, true}, {0, false}};
  for (const auto &row : table) {
    SCOPED_TRACE(row.object);
    w.select({row.object});
    EXPECT_EQ(w.window.nbObjVal->currentIndex(), 8);
    EXPECT_EQ(w.window.nbObjVal->cbTransparentColor->isEnabled(), row.enabled);
    EXPECT_EQ(w.window.nbObjVal->laTransparent->isEnabled(), row.enabled);
  }
  // Fixed pictures show their file, variable ones their data.
  w.select({1});
  EXPECT_EQ(w.window.nbObjVal->nbImage->currentIndex(), 0);
  EXPECT_EQ(w.window.nbObjVal->eFileName->toolTip(), w.program.path() + QStringLiteral("/logo.jpg"));
  EXPECT_TRUE(w.window.nbObjVal->btnOpenFile->isEnabled());
  // The line says rat0, hence no kept proportions. The variable picture below has no rat key at
  // all, and there the button is down.
  EXPECT_FALSE(w.window.nbObjVal->btRatio->isChecked());
  w.window.show();
  SaveTestShot(w.window.nbObjVal, QStringLiteral("_fixed"));
  w.select({3});
  EXPECT_EQ(w.window.nbObjVal->nbImage->currentIndex(), 1);
  // The kind picks the page: knd34 shows page 0, knd41 page 1 and kndDB page 2, as the test of
  // variable pictures checks for the other two.
  EXPECT_EQ(w.window.nbObjVal->nbTypImage->currentIndex(), 0);
  EXPECT_FALSE(w.window.nbObjVal->rePhotoData->isEnabled());
  EXPECT_TRUE(w.window.nbObjVal->btRatio->isChecked());
  SaveTestShot(w.window.nbObjVal, QStringLiteral("_photo"));
  EXPECT_TRUE(ui.calls().empty());
}

TEST(imagepage, FillingShowsStoredTransparency) {
  UiRecorder ui;
  // A single digit in trp names a place laid out as on a number pad: 7 upper left, 9 upper right,
  // 1 lower left, 3 lower right. The 5 has no entry in the box, yet still allows the edge search.
  // With trp0 or no trp there is no transparency, and a stored tpt40 is shown as 0. Unreadable tpf
  // or tpt values count as off and 0, and trpZZ opens as a free colour with white as its hint.
  const struct {
    const char *keys;
    const char *item;  // nullptr: no item
    bool magic;
    bool magicDown;
    int feather;
    bool tolerance;
    const char *caption;
    const char *hint;  // the free colour, for "Välj..."
  } table[] = {
      {"trp7\t", "#7:Uppe till vänster", true, false, 0, true, "Tolerans: 0", nullptr},
      {"trp7\ttpf3\ttpt40\t", "#7:Uppe till vänster", true, true, 3, true, "Tolerans: 40", nullptr},
      {"trp3\ttpfx\ttptx\t", "#3:Nere till höger", true, false, 0, true, "Tolerans: 0", nullptr},
      {"trpFF0000\ttpt9\t", "Röd", false, false, 0, true, "Tolerans: 9", nullptr},
      {"trp123456\t", "Välj...", false, false, 0, true, "Tolerans: 0", "123456"},
      {"trpZZ\t", "Välj...", false, false, 0, true, "Tolerans: 0", "FFFFFF"},
      {"trp0\ttpt40\t", "(Ingen)", false, false, 0, false, "Tolerans: 0", nullptr},
      {"", "(Ingen)", false, false, 0, false, "Tolerans: 0", nullptr},
      {"trp5\t", nullptr, true, false, 0, true, "Tolerans: 0", nullptr},
  };
  QString lines;
  // One object per row, so that row i of the table and object i belong together in the loop below.
  for (size_t i = 0; i < std::size(table); ++i)
    lines += Line("fim", 5, QStringLiteral("rat0\t") + QLatin1String(table[i].keys) +
                                QStringLiteral("dat<dir>/corners.bmp\t"));
  ImageWindow w(lines);
  w.window.show();
  for (size_t i = 0; i < std::size(table); ++i) {
    const auto &row = table[i];
    SCOPED_TRACE(row.keys);
    // Taken before select, since the filling itself is what must leave the keys untouched.
    const QString before = w.object(i).keyText;
    w.select({i});
    TMain &m = w.window;
    if (row.item)
      EXPECT_EQ(m.nbObjVal->cbTransparentColor->currentText(), QString::fromUtf8(row.item));
    else
      EXPECT_EQ(m.nbObjVal->cbTransparentColor->currentIndex(), -1);
    EXPECT_EQ(m.nbObjVal->btTransparentMagic->isEnabled(), row.magic);
    // The pressed state counts only while the button is enabled, so a disabled button that still
    // holds its checked state is read as up.
    EXPECT_EQ(m.nbObjVal->btTransparentMagic->isChecked() && m.nbObjVal->btTransparentMagic->isEnabled(), row.magicDown);
    EXPECT_EQ(m.nbObjVal->udTransparentFeather->isEnabled(), row.magicDown);
    EXPECT_EQ(m.nbObjVal->udTransparentFeather->value(), row.feather);
    EXPECT_EQ(m.nbObjVal->btTolerance->isEnabled(), row.tolerance);
    EXPECT_EQ(m.nbObjVal->laTolerance->isEnabled(), row.tolerance);
    EXPECT_EQ(m.nbObjVal->laTolerance->text(), QString::fromUtf8(row.caption));
    if (row.hint) {
      EXPECT_EQ(static_cast<TColourCombo *>(m.nbObjVal->cbTransparentColor)->Hint(), QLatin1String(row.hint));
    }
    // Filling writes nothing back.
    EXPECT_EQ(w.object(i).keyText, before);
  }
  // Setting the controls from the keys triggers their change signals; none of that may count as an
  // edit by the user.
  EXPECT_FALSE(w.window.document().IsModified());

  // The free colour's swatch shows it; a corner item shows the picture's
  // colour at that corner.
  w.select({4});
  const QImage box = w.window.nbObjVal->cbTransparentColor->grab().toImage();
  int swatch = 0;
  // Counts exact matches over the whole box, so the test does not depend on where the swatch sits.
  // At least 25 hits, a 5 x 5 patch, rule out stray pixels.
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) swatch += box.pixelColor(x, y) == QColor(0x12, 0x34, 0x56);
  EXPECT_GE(swatch, 25);
  SaveTestShot(w.window.nbObjVal->cbTransparentColor, QStringLiteral("_free_colour"));
  w.select({0});
  // These numbers hold red in the lowest byte, so pure red is 0x0000FF and yellow 0x00FFFF, the
  // reverse of the trp text. With -1 the corner stored in the object is used, here trp7; a given
  // digit overrides it, and 0 names no corner.
  EXPECT_EQ(w.window.nbObjVal->AnchorColourOf(w.object(0).id, -1), qint32(0x0000FF));  // red at the upper left
  EXPECT_EQ(w.window.nbObjVal->AnchorColourOf(w.object(0).id, 3), qint32(0x00FFFF));   // yellow at the lower right
  EXPECT_EQ(w.window.nbObjVal->AnchorColourOf(w.object(0).id, 0), kNoColour);
  const QImage corner = w.window.nbObjVal->cbTransparentColor->grab().toImage();
  int red = 0;
  for (int y = 0; y < corner.height(); ++y)
    for (int x = 0; x < corner.width(); ++x) red += corner.pixelColor(x, y) == kRed;
  EXPECT_GE(red, 25);
  SaveTestShot(w.window.nbObjVal->cbTransparentColor, QStringLiteral("_corner"));
  EXPECT_TRUE(ui.calls().empty());
}

TEST(imagepage, CornerTransparencyOnTheCardAndNone) {
  UiRecorder ui;
  ImageWindow w(Line("fim", 5, QStringLiteral("rat0\ttrp7\ttpt10\tdat<dir>/corners.bmp\t")));
  // The start timer draws the pictures with their effects once shown.
  w.window.show();
  WaitForStartTimer(w.window);
  // The probe lies in the red square at the upper left, which is removed, so the white card shows.
  // The next three probes hit green, blue and the grey ground and prove that only the sampled
  // colour went.
  EXPECT_EQ(CardPixel(w.window, 22, 22), QColor(Qt::white));
  EXPECT_EQ(CardPixel(w.window, 57, 22), kGreen);
  EXPECT_EQ(CardPixel(w.window, 22, 57), kBlue);
  EXPECT_EQ(CardPixel(w.window, 40, 40), kGrey);
  SaveTestShot(w.window.pCard, QStringLiteral("_corner7"));

  // The lower left corner instead: blue goes, red is back.
  w.select({0});
  ChooseItem(w.window.nbObjVal->cbTransparentColor, IndexOfText(w.window.nbObjVal->cbTransparentColor, "#1:Nere till vänster"));
  EXPECT_EQ(w.key(0, "trp"), QStringLiteral("1"));
  // The selection is dropped before the card is measured again, and has to be made anew before the
  // next choice in the box.
  w.window.document().ClearObjectRegistry();
  EXPECT_EQ(CardPixel(w.window, 22, 22), kRed);
  EXPECT_EQ(CardPixel(w.window, 22, 57), QColor(Qt::white));

  // "(Ingen)": trp goes, the picture is opaque, the tolerance is off.
  w.select({0});
  ChooseItem(w.window.nbObjVal->cbTransparentColor, 0);
  EXPECT_EQ(w.key(0, "trp"), QString());
  // The choice has to reach three places that could drift apart: the key text, the object's own
  // flag and the flag of the picture in the control.
  EXPECT_FALSE(w.object(0).transparent);
  EXPECT_FALSE(w.image(0)->picture().Transparent);
  EXPECT_FALSE(w.window.nbObjVal->btTolerance->isEnabled());
  EXPECT_FALSE(w.window.nbObjVal->laTolerance->isEnabled());
  EXPECT_FALSE(w.window.nbObjVal->btTransparentMagic->isEnabled());
  w.window.document().ClearObjectRegistry();
  EXPECT_EQ(CardPixel(w.window, 22, 57), kBlue);
  EXPECT_EQ(CardPixel(w.window, 22, 22), kRed);
  // The saved line holds no transparency any more.
  EXPECT_FALSE(ObjectToText(w.window.document().layout(), w.object(0)).contains(QLatin1String("\ttrp")));

  // A colour of the table.
  w.select({0});
  ChooseItem(w.window.nbObjVal->cbTransparentColor, IndexOfText(w.window.nbObjVal->cbTransparentColor, "Grå"));
  // A colour of the table is stored as six hex digits instead of a corner digit: 128, 128, 128
  // becomes 808080.
  EXPECT_EQ(w.key(0, "trp"), QStringLiteral("808080"));
  w.window.document().ClearObjectRegistry();
  EXPECT_EQ(CardPixel(w.window, 40, 40), QColor(Qt::white));
  EXPECT_TRUE(ObjectToText(w.window.document().layout(), w.object(0)).contains(QLatin1String("\ttrp808080\t")));
  // No undo entry, no modified mark.
  EXPECT_FALSE(w.window.document().IsModified());
  EXPECT_TRUE(ui.calls().empty());
}

TEST(imagepage, EdgeSearchAndToleranceSlider) {
  UiRecorder ui;
  ImageWindow w(Line("fim", 5, QStringLiteral("rat0\ttrp7\ttpt40\tdat<dir>/corners.bmp\t")));
  w.window.show();
  w.window.activateWindow();
  // The checks of the slider's focus at the end work only in an active window, so the test stops
  // here if the window does not become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  w.select({0});
  TMain &m = w.window;

  // Edge search on, growth 3, off.
  QTest::mouseClick(m.nbObjVal->btTransparentMagic, Qt::LeftButton);
  // The presence of tpf is the switch and its number the growth: turning the search on writes 0,
  // and turning it off removes the key instead of writing a value.
  EXPECT_EQ(w.key(0, "tpf"), QStringLiteral("0"));
  ASSERT_TRUE(m.nbObjVal->udTransparentFeather->isEnabled());
  m.nbObjVal->udTransparentFeather->setValue(3);
  EXPECT_EQ(w.key(0, "tpf"), QStringLiteral("3"));
  EXPECT_TRUE(m.nbObjVal->btTransparentMagic->isChecked());
  QTest::mouseClick(m.nbObjVal->btTransparentMagic, Qt::LeftButton);
  EXPECT_EQ(w.key(0, "tpf"), QString());
  EXPECT_FALSE(m.nbObjVal->btTransparentMagic->isChecked());
  EXPECT_FALSE(m.nbObjVal->udTransparentFeather->isEnabled());

  // The slider: under its button, right edges together, 0..255 with ticks
  // every 16, at the current tolerance.
  QTest::mouseClick(m.nbObjVal->btTolerance, Qt::LeftButton);
  ASSERT_TRUE(m.nbObjVal->paFloating->isVisible());
  EXPECT_EQ(m.nbObjVal->tbFloating->minimum(), 0);
  EXPECT_EQ(m.nbObjVal->tbFloating->maximum(), 255);
  EXPECT_EQ(m.nbObjVal->tbFloating->tickInterval(), 16);
  EXPECT_EQ(m.nbObjVal->tbFloating->value(), 40);
  // The floating panel's geometry is compared in window coordinates, so the button's corner is
  // first mapped from its own parent to the window.
  const QRect button(m.nbObjVal->btTolerance->mapTo(&m, QPoint(0, 0)), m.nbObjVal->btTolerance->size());
  // QRect::bottom is the last row inside the rectangle, so the first row below the button is
  // bottom + 1. The right edges use the same convention on both sides and compare directly.
  EXPECT_EQ(m.nbObjVal->paFloating->geometry().top(), button.bottom() + 1);
  EXPECT_EQ(m.nbObjVal->paFloating->geometry().right(), button.right());
  EXPECT_EQ(w.key(0, "tpt"), QStringLiteral("40"));  // showing it writes nothing
  SaveTestShot(&m, QStringLiteral("_slider"));
  QTest::keyClick(m.nbObjVal->tbFloating, Qt::Key_End);
  // One key press must update the stored key, the caption and the button's tag together.
  EXPECT_EQ(w.key(0, "tpt"), QStringLiteral("255"));
  EXPECT_EQ(m.nbObjVal->laTolerance->text(), QStringLiteral("Tolerans: 255"));
  EXPECT_EQ(m.nbObjVal->btTolerance->property("tag").toInt(), 255);
  // A click on the tool bar hides it; the label shows it again; losing the
  // focus hides it.
  QTest::mouseClick(m.tbLayoutEdit, Qt::LeftButton, {}, FreeSpot(m.tbLayoutEdit));
  EXPECT_FALSE(m.nbObjVal->paFloating->isVisible());
  QTest::mouseClick(m.nbObjVal->laTolerance, Qt::LeftButton);
  ASSERT_TRUE(m.nbObjVal->paFloating->isVisible());
  EXPECT_EQ(m.nbObjVal->tbFloating->value(), 255);
  // Without the focus on the slider, moving it away in the next step would prove nothing.
  ASSERT_EQ(QApplication::focusWidget(), m.nbObjVal->tbFloating);
  m.eTrap->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(m.nbObjVal->paFloating->isVisible());
  EXPECT_FALSE(m.document().IsModified());
  EXPECT_TRUE(ui.calls().empty());
}

TEST(imagepage, EffectsAndLineDialog) {
  UiRecorder ui;
  ImageWindow w(Line("fim", 5, QStringLiteral("rat0\tdat<dir>/corners.bmp\t")));
  w.select({0});
  TMain &m = w.window;
  // The baseline for the cancel below: the key text must come back identical, not just without an
  // effect key.
  const QString plain = w.object(0).keyText;

  // "Linjer" opens the line dialog; a cancel changes nothing.
  ui.answerDialog(QDialog::Rejected);
  m.nbObjVal->miImFxLines->trigger();
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, UiRecorder::Kind::Dialog);
  EXPECT_NE(ui.calls()[0].dialogClass.indexOf(QLatin1String("TdlgImFxLines")), -1);
  EXPECT_EQ(w.object(0).keyText, plain);
  // The button's picture tells the state: 45 while no effect is set, 46 once the line effect is
  // stored.
  EXPECT_EQ(m.nbObjVal->btImageFX->property("imageIndex").toInt(), 45);

  // Confirmed: the line effect's keys; the button then opens the dialog
  // at once.
  ui.answerDialog(QDialog::Accepted);
  m.nbObjVal->miImFxLines->trigger();
  EXPECT_EQ(w.key(0, "ImFx="), QStringLiteral("Line"));
  EXPECT_EQ(w.key(0, "ImFxLineSpace="), QStringLiteral("1,00"));
  EXPECT_EQ(m.nbObjVal->btImageFX->property("imageIndex").toInt(), 46);
  w.window.document().ClearObjectRegistry();
  const QImage lines = w.window.pCard->grab().toImage();
  int white = 0;
  // Follows column 40 through the middle of the picture, rows 21 to 58, and so crosses the
  // horizontal lines. The ground there is grey, so white can only be the card behind.
  for (int y = 21; y < 59; ++y) white += lines.pixelColor(40, y) == QColor(Qt::white);
  EXPECT_GT(white, 10);  // the screen's light rows let the card through
  w.select({0});
  const QString withLines = w.object(0).keyText;
  ui.answerDialog(QDialog::Rejected);
  QTest::mouseClick(m.nbObjVal->btImageFX, Qt::LeftButton);
  // The third dialog in all: the cancelled one, the confirmed one and this one, opened by the
  // button itself.
  EXPECT_EQ(ui.calls().size(), 3u);
  EXPECT_EQ(w.object(0).keyText, withLines);

  // Grey scale, then none.
  m.nbObjVal->miImFxGray->trigger();
  // Both effects share the key ImFx=, so grey scale replaces the lines instead of being added to
  // them.
  EXPECT_EQ(w.key(0, "ImFx="), QStringLiteral("Grayscale"));
  w.window.document().ClearObjectRegistry();
  const QColor grey = CardPixel(m, 22, 22);
  // The spot was pure red before; equal channels show that the colour is gone, whatever brightness
  // the conversion gives.
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  w.select({0});
  m.nbObjVal->miImFxNone->trigger();
  EXPECT_EQ(w.key(0, "ImFx="), QString());
  w.window.document().ClearObjectRegistry();
  // Red cannot be regained from grey pixels, so removing the effect has to start from the
  // unaltered picture.
  EXPECT_EQ(CardPixel(m, 22, 22), kRed);
  EXPECT_FALSE(m.document().IsModified());
}

TEST(imagepage, TwoPicturesTransparencyCurrentRatioBoth) {
  UiRecorder ui;
  ImageWindow w(Line("fim", 5, QStringLiteral("rat0\ttrp7\tdat<dir>/corners.bmp\t")) +
                Line("fim", 30, QStringLiteral("rat0\tdat<dir>/logo.jpg\t")));
  // The first picture is selected alone and then together with the second, staying the current one
  // in both cases.
  w.select({0});
  w.select({0, 1});
  TMain &m = w.window;
  // File, name and proportions belong to a single picture, so with two selected the buttons are
  // off and no file name is shown.
  EXPECT_FALSE(m.nbObjVal->btnOpenFile->isEnabled());
  EXPECT_FALSE(m.nbObjVal->btRatio->isEnabled());
  EXPECT_EQ(m.nbObjVal->eFileName->toolTip(), QString());
  ChooseItem(m.nbObjVal->cbTransparentColor, IndexOfText(m.nbObjVal->cbTransparentColor, "#9:Uppe till höger"));
  EXPECT_EQ(w.key(0, "trp"), QStringLiteral("9"));
  // The transparency goes to the current picture only; the proportions below are written to both.
  EXPECT_EQ(w.key(1, "trp"), QString());
  EXPECT_FALSE(m.document().IsModified());

  // The proportions of both, relative to the current one.
  const QRect logoBefore = w.object(1).bounds;
  // Called directly, because the button is disabled with two pictures selected and a mouse click
  // would have no effect.
  m.nbObjVal->btRatioClick();
  EXPECT_EQ(w.key(0, "rat"), QStringLiteral("1"));
  EXPECT_EQ(w.key(1, "rat"), QStringLiteral("1"));
  EXPECT_TRUE(m.nbObjVal->btRatio->isChecked());
  // Changing the proportions marks the layout as modified, unlike the choice of transparency
  // above.
  EXPECT_TRUE(m.document().IsModified());
  const QSize logo = QImage(FixturePath(QStringLiteral("img/logo.jpg"))).size();
  const QRect after = w.object(1).bounds;
  EXPECT_NE(after, logoBefore);
  // The object's sides are whole pixels, so its proportions can only approximate those of the logo
  // file.
  EXPECT_NEAR(double(after.width()) / after.height(), double(logo.width()) / logo.height(), 0.05);
  m.nbObjVal->btRatioClick();
  EXPECT_EQ(w.key(0, "rat"), QStringLiteral("0"));
  EXPECT_EQ(w.key(1, "rat"), QStringLiteral("0"));
  EXPECT_FALSE(m.nbObjVal->btRatio->isChecked());
  // While the panel is being filled nothing is written.
  m.nbObjVal->JustExit = true;
  // The rat key is 0 at this point, so an unguarded call would have turned it into 1.
  m.nbObjVal->btRatioClick();
  m.nbObjVal->JustExit = false;
  EXPECT_EQ(w.key(0, "rat"), QStringLiteral("0"));
  EXPECT_TRUE(ui.calls().empty());
}

TEST(imagepage, ChosenColourAndCancel) {
  UiRecorder ui;
  // A cancelled colour dialog keeps whatever transparency there was: a
  // colour, a corner or none (never white).
  const struct {
    const char *keys;
    const char *trp;
    const char *item;
  } table[] = {{"trpFF0000\ttpt5\t", "FF0000", "Röd"},
               {"trp7\ttpt5\t", "7", "#7:Uppe till vänster"},
               {"tpt5\t", "", "(Ingen)"}};
  QString lines;
  for (const auto &row : table)
    lines += Line("fim", 5, QStringLiteral("rat0\t") + QLatin1String(row.keys) + QStringLiteral("dat<dir>/corners.bmp\t"));
  ImageWindow w(lines);
  TMain &m = w.window;
  const int free = IndexOfText(m.nbObjVal->cbTransparentColor, "Välj...");
  for (size_t i = 0; i < std::size(table); ++i) {
    SCOPED_TRACE(table[i].keys);
    w.select({i});
    const QString before = w.object(i).keyText;
    // Differs between the rows: the colour and the corner are transparent, the last row is not.
    // Each state has to survive the cancel.
    const bool transparent = w.object(i).transparent;
    // Empties the record, so that the count of one call below holds for each row separately.
    ui.clear();
    ui.answerDialog(QDialog::Rejected);
    ChooseItem(m.nbObjVal->cbTransparentColor, free);
    EXPECT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(w.key(i, "trp"), QLatin1String(table[i].trp));
    EXPECT_EQ(w.object(i).keyText, before);
    EXPECT_EQ(w.object(i).transparent, transparent);
    EXPECT_EQ(w.image(i)->picture().Transparent, transparent);
    // ChooseItem really moved the box to "Välj...", so a cancel must set it back to the item that
    // matches the stored key.
    EXPECT_EQ(m.nbObjVal->cbTransparentColor->currentText(), QString::fromUtf8(table[i].item));
  }
  // Confirmed: its colour as hex; a second cancel keeps that one.
  w.select({1});
  // The colour dialog is a plain QColorDialog. The handler sets its colour and returns Accepted
  // itself, without clicking a button.
  ui.answerDialog([](QDialog *d) {
    static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x12, 0x34, 0x56));
    return int(QDialog::Accepted);
  });
  ChooseItem(m.nbObjVal->cbTransparentColor, free);
  EXPECT_EQ(w.key(1, "trp"), QStringLiteral("123456"));
  EXPECT_EQ(m.nbObjVal->cbTransparentColor->currentText(), QStringLiteral("Välj..."));
  // A free colour has no corner from which an edge search could start, so the button goes off
  // although the picture had a corner before.
  EXPECT_FALSE(m.nbObjVal->btTransparentMagic->isEnabled());
  ui.answerDialog(QDialog::Rejected);
  ChooseItem(m.nbObjVal->cbTransparentColor, free);
  EXPECT_EQ(w.key(1, "trp"), QStringLiteral("123456"));
  EXPECT_FALSE(m.document().IsModified());
}

TEST(imagepage, PictureFileChosen) {
  UiRecorder ui;
  ImageWindow w(Line("fim", 5, QStringLiteral("rat1\ttrp7\tdat<dir>/corners.bmp\t")));
  w.window.show();
  w.select({0});
  TMain &m = w.window;
  const QString dir = w.program.path();
  // Three files that exist but hold no picture: an empty one and text under two endings. The
  // fourth name in the loop, saknas.jpg, is not created and covers a missing file.
  WriteFileBytes(dir + QStringLiteral("/tom.jpg"), QByteArray());
  WriteFileBytes(dir + QStringLiteral("/text.png"), QByteArray("inte en bild"));
  WriteFileBytes(dir + QStringLiteral("/text.jpg"), QByteArray("inte heller"));
  const QString keys = w.object(0).keyText;
  const QRect bounds = w.object(0).bounds;
  const QSize picture = w.image(0)->picture().size();
  for (const char *name : {"tom.jpg", "text.png", "text.jpg", "saknas.jpg"}) {
    SCOPED_TRACE(name);
    const QString path = dir + u'/' + QLatin1String(name);
    ui.clear();
    // The click runs the chooser and then the message box before it returns, so both answers have
    // to be ready beforehand.
    ui.answerFiles({path});
    ui.answerBox(IDOK);
    QTest::mouseClick(m.nbObjVal->btnOpenFile, Qt::LeftButton);
    const std::vector<UiRecorder::Call> boxes = ui.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Kunde inte öppna ") + path);
    EXPECT_EQ(w.object(0).keyText, keys);
    EXPECT_EQ(w.object(0).bounds, bounds);
    // The loaded picture counts too: a failed attempt must not replace or empty what the control
    // already shows.
    EXPECT_EQ(w.image(0)->picture().size(), picture);
    EXPECT_EQ(m.nbObjVal->eFileName->toolTip(), dir + QStringLiteral("/corners.bmp"));
  }
  // The chooser starts at the current file; a cancel changes nothing.
  ui.clear();
  ui.answerFilesWith([&](const FileChooserRequest &request) {
    // Checked inside the handler, where the request is at hand; the empty list returned afterwards
    // stands for a cancel.
    EXPECT_EQ(request.fileName, dir + QStringLiteral("/corners.bmp"));
    return QStringList();
  });
  QTest::mouseClick(m.nbObjVal->btnOpenFile, Qt::LeftButton);
  EXPECT_EQ(w.object(0).keyText, keys);

  // A PNG: loaded as it is, the object fitted to its proportions.
  ui.answerFiles({dir + QStringLiteral("/signature.png")});
  QTest::mouseClick(m.nbObjVal->btnOpenFile, Qt::LeftButton);
  // The chosen file is stored in the fln key, whereas the line from the layout named its picture
  // in dat.
  EXPECT_EQ(w.key(0, "fln"), dir + QStringLiteral("/signature.png"));
  EXPECT_EQ(m.nbObjVal->eFileName->toolTip(), dir + QStringLiteral("/signature.png"));
  const QSize signature = QImage(FixturePath(QStringLiteral("img/signature.png"))).size();
  // The effects start from the new picture.
  const QImage *original = FindCacheImage(w.image(0)->picture());
  ASSERT_NE(original, nullptr);
  // The size tells the pictures apart: the old one was 40 x 40. Had the stored original not been
  // exchanged, the effects would bring the corner picture back.
  EXPECT_EQ(original->size(), signature);
  const QRect fitted = w.object(0).bounds;
  EXPECT_NEAR(double(fitted.width()) / fitted.height(), double(signature.width()) / signature.height(), 0.1);
  // The object's bounds and the control on the card are separate values and must both follow the
  // new proportions.
  EXPECT_EQ(w.window.pCard->HandleControls().value(0)->geometry(), fitted);
  // The page again: a PNG can have no transparent colour.
  w.select({0});
  EXPECT_FALSE(m.nbObjVal->cbTransparentColor->isEnabled());
  EXPECT_FALSE(m.document().IsModified());
}

TEST(imagepage, VariablePictureDataAndAnchoring) {
  UiRecorder ui;
  // The three pictures differ in their keys: a database picture with anchoring and path, one of
  // kind 41, and a database picture without pos or dat.
  ImageWindow w(Line("pho", 5, QStringLiteral("kndDB\tposCenter\tdatC:\\Foton\\{Kundnr}.jpg\t")) +
                Line("pho", 30, QStringLiteral("knd41\t")) + Line("pho", 50, QStringLiteral("kndDB\t")));
  TMain &m = w.window;
  w.select({1});
  EXPECT_EQ(m.nbObjVal->nbTypImage->currentIndex(), 1);
  EXPECT_FALSE(m.nbObjVal->rePhotoData->isEnabled());
  EXPECT_FALSE(m.nbObjVal->btPhotoData->isEnabled());
  EXPECT_TRUE(m.nbObjVal->btRatio->isEnabled());

  w.select({0});
  EXPECT_EQ(m.nbObjVal->nbTypImage->currentIndex(), 2);
  EXPECT_TRUE(m.nbObjVal->rePhotoData->isEnabled());
  EXPECT_TRUE(m.nbObjVal->btPhotoData->isEnabled());
  // The proportions can be set for kind 41 above but not for a database picture.
  EXPECT_FALSE(m.nbObjVal->btRatio->isEnabled());
  EXPECT_EQ(m.nbObjVal->rePhotoData->toPlainText(), QStringLiteral("C:\\Foton\\{Kundnr}.jpg"));
  // The button's picture follows the anchoring: 26 for Center, and 28 once LowerRight is chosen at
  // the end.
  EXPECT_EQ(m.nbObjVal->btPhotoAdjust->property("imageIndex").toInt(), 26);
  EXPECT_FALSE(m.document().IsModified());
  // The frame under the data box follows its panel's width.
  m.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
  m.nbObjVal->paPhotoData->setFixedWidth(220);
  // A new width reaches the children through posted layout events, which are delivered here before
  // measuring.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m.nbObjVal->edPhotoData->width(), m.nbObjVal->paPhotoData->width());
  EXPECT_EQ(m.nbObjVal->edPhotoData->width(), 220);

  // Typing writes dat.
  m.nbObjVal->rePhotoData->moveCursor(QTextCursor::End);
  QTest::keyClicks(m.nbObjVal->rePhotoData, QStringLiteral("x"));
  EXPECT_EQ(w.key(0, "dat"), QStringLiteral("C:\\Foton\\{Kundnr}.jpgx"));
  EXPECT_TRUE(m.document().IsModified());

  // The path dialog: a cancel changes nothing, a confirmation writes dat.
  const QString typed = w.object(0).keyText;
  ui.answerDialog([](QDialog *d) {
    // The field is changed although the handler rejects, so a dialog that wrote its values
    // regardless of the result would be noticed.
    static_cast<TdlgDataImageLocation *>(d)->edDir->setText(QStringLiteral("X:\\"));
    return int(QDialog::Rejected);
  });
  QTest::mouseClick(m.nbObjVal->btPhotoData, Qt::LeftButton);
  EXPECT_EQ(w.object(0).keyText, typed);
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgDataImageLocation *>(d);
    dialog->edDir->setText(QStringLiteral("D:\\Bilder\\"));
    dialog->rePhotoData->setPlainText(QStringLiteral("{Kundnr}"));
    dialog->cbExt->setCurrentIndex(dialog->cbExt->findText(QStringLiteral(".bmp")));
    return int(QDialog::Accepted);
  });
  QTest::mouseClick(m.nbObjVal->btPhotoData, Qt::LeftButton);
  EXPECT_EQ(w.key(0, "dat"), QStringLiteral("D:\\Bilder\\{Kundnr}.bmp"));

  // The anchoring menu: the current item checked, a choice writes pos into
  // every selected variable picture.
  w.select({0, 2});
  // The check marks are set when the menu is about to open. Emitting the signal runs that step
  // without showing the menu, which would wait for the user.
  emit m.nbObjVal->pmDbImageAdjust->aboutToShow();
  for (QAction *item : m.nbObjVal->pmDbImageAdjust->actions())
    EXPECT_EQ(item->isChecked(), item->objectName() == QLatin1String("miCenter")) << item->objectName().toStdString();
  m.nbObjVal->pmDbImageAdjust->findChild<QAction *>(QStringLiteral("miLowerRight"))->trigger();
  EXPECT_EQ(w.key(0, "pos"), QStringLiteral("LowerRight"));
  // This object had no pos key before, so the choice has to add one here and replace one in the
  // first picture.
  EXPECT_EQ(w.key(2, "pos"), QStringLiteral("LowerRight"));
  EXPECT_EQ(m.nbObjVal->btPhotoAdjust->property("imageIndex").toInt(), 28);
  EXPECT_EQ(ui.calls().size(), 2u);
}

TEST(imagepage, StartTimerFillsTheFieldMenu) {
  UiRecorder ui;
  ImageWindow w(Line("pho", 5, QStringLiteral("kndDB\t")));
  // The entries are set before the window is shown, because the start timer reads them. In
  // Förnamn=FNAMN the part before the equals sign becomes the caption.
  w.window.document().layout().fields.setEntries({QStringLiteral("Förnamn=FNAMN"), QStringLiteral("Kundnr")});
  ASSERT_NE(w.window.nbObjVal->pmInsertField->miDataFields, nullptr);
  // Counted before the timer runs, so the comparison below measures just the entries added for the
  // two fields, whatever the menu held already.
  const int fixed = w.window.nbObjVal->pmInsertField->miDataFields->actions().size();
  w.window.show();
  WaitForStartTimer(w.window);
  QStringList captions;
  for (QAction *item : w.window.nbObjVal->pmInsertField->miDataFields->actions()) captions << item->text();
  EXPECT_EQ(captions.size(), fixed + 2) << captions.join(u'|').toStdString();
  EXPECT_TRUE(captions.contains(QStringLiteral("Förnamn[DB]")));
  EXPECT_TRUE(ui.calls().empty());
}
