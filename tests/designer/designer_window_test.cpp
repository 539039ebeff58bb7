// The designer window on opened layouts, the selection registry and its
// handles, and the pictures of design objects.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "designer/core/design_pictures.h"
#include "designer/core/design_zoom.h"
#include "designer/core/object_groups.h"
#include "designer/core/selection_registry.h"
#include "designer/ui/card_input.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"
#include "layout_engine/view/two_of_five.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Names are taken relative to the designer folder of the fixtures. The logo pictures lie outside
// that folder, so the tests below reach them through FixturePath directly.
QString Fixture(const char *name) { return FixturePath(QStringLiteral("designer/") + QLatin1String(name)); }

using FreshEngine = FreshDesignerState;

// A layout of n shapes side by side, 20 x 10 pixels each.
void AddShapes(DesignLayout &layout, int n) {
  for (int i = 0; i < n; ++i) {
    auto object = std::make_unique<DesignObject>();
    // Ids are handed out from the layout's own counter, and the tests on a new layout count on
    // getting 1, 2 and 3 in stacking order.
    object->id = layout.nextId++;
    object->kind = DesignKind::Shape;
    // Left edges fall at 10, 40, 70 and so on, which leaves a gap of 10 pixels between neighbours.
    // The handle of the second shape is therefore expected at 40 further down.
    object->bounds = QRect(10 + 30 * i, 10, 20, 10);
    layout.objects.push_back(std::move(object));
  }
}

QImage PaintedHandle(QSize size, bool firstOne, int ordinal) {
  QImage image(size, QImage::Format_RGB32);
  // The new image holds undefined pixels until it is filled. White also matters for the dotted
  // outline: it is drawn by inversion, so its dots come out black and can be counted.
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintSelectionHandle(painter, size, firstOne, ordinal);
  return image;
}

int CountKind(TMain &window, int kind) {
  int n = 0;
  for (const auto &object : window.document().layout().objects)
    if (object->kind == kind) ++n;
  return n;
}

}  // namespace

// Works on a bare layout without a window. The registry gets the layout's address and a callback,
// and the callback only counts, so the test can tell which calls send a notice and which stay
// silent.
TEST(registry, SelectingAndDeselecting) {
  DesignLayout layout;
  AddShapes(layout, 3);
  int notices = 0;
  ObjectRegistry registry;
  registry.InitObjectRegistry(&layout, [&notices] { ++notices; });

  EXPECT_TRUE(registry.SelectObject(1));
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(registry.SelectObject(1));  // already selected: nothing, no notice
  EXPECT_FALSE(registry.SelectObject(99));  // no such object
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(registry.SelectObject(2));
  EXPECT_TRUE(registry.SelectObject(3));
  ASSERT_EQ(registry.SelectionCount(), 3);
  // FirstOne belongs to entry 0, whichever object that is, and not to a particular object. The
  // checks after DeselectObject show it passing on to the next entry.
  EXPECT_TRUE(registry.RegistryObjectAt(0).FirstOne);
  EXPECT_FALSE(registry.RegistryObjectAt(1).FirstOne);
  EXPECT_EQ(registry.RegistryObjectAt(1).bounds, QRect(40, 10, 20, 10));
  EXPECT_EQ(registry.SelectedObjectAt(2), 3);
  EXPECT_EQ(registry.RegistryIndexOf(2), 1);
  EXPECT_EQ(registry.RegistryIndexOf(7), -1);

  // Deselecting entry 0 makes the next one the first; no notice.
  notices = 0;
  registry.DeselectObject(1);
  EXPECT_EQ(notices, 0);
  ASSERT_EQ(registry.SelectionCount(), 2);
  // The entries close up after a removal: object 2 moves from index 1 to index 0. An index fetched
  // before a deselect must not be used after it.
  EXPECT_EQ(registry.SelectedObjectAt(0), 2);
  EXPECT_TRUE(registry.RegistryObjectAt(0).FirstOne);
  // Deselecting an object that is not selected only sends the notice.
  registry.DeselectObject(1);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(registry.SelectionCount(), 2);

  // The object to skip once is not selected by the next SelectObject only.
  registry.SetSkipOnce(1);
  // The refused call uses up the mark, so the same call straight afterwards succeeds. A
  // shift-press on a handle leaves the same kind of mark on its object.
  EXPECT_FALSE(registry.SelectObject(1));
  EXPECT_TRUE(registry.SelectObject(1));

  registry.SnapshotSelection();
  // Entries are kept in the order of selection, not of stacking or id. Object 1 was deselected and
  // then selected again, so it comes last.
  EXPECT_EQ(registry.Snapshot(), (QList<int>{2, 3, 1}));
  registry.ClearObjectRegistry();
  EXPECT_EQ(registry.SelectionCount(), 0);
  registry.SnapshotSelection();  // an empty selection keeps the snapshot
  EXPECT_EQ(registry.Snapshot(), (QList<int>{2, 3, 1}));

  // Handles follow their objects on request.
  registry.SelectObject(2);
  // Each entry holds its own copy of the bounds. Moving the object directly leaves the handle at
  // its old place (40, 10) until SyncHandlesToObjects copies the new one.
  FindDesignObject(layout, 2)->bounds.moveTo(100, 50);
  EXPECT_EQ(registry.RegistryObjectAt(0).bounds.topLeft(), QPoint(40, 10));
  registry.SyncHandlesToObjects();
  EXPECT_EQ(registry.RegistryObjectAt(0).bounds.topLeft(), QPoint(100, 50));
  // Ordinals count from 0 in stacking order and have nothing to do with the selection: object 1 is
  // not selected here and still gets 0.
  EXPECT_EQ(ObjectOrdinal(layout, 1), 0);
  EXPECT_EQ(ObjectOrdinal(layout, 3), 2);
}

TEST(registry, HandlePainting) {
  const QRgb black = qRgb(0, 0, 0);
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  // The first handle: black corner and edge-middle squares.
  const QImage first = PaintedHandle(QSize(41, 31), true, 0);
  // In a handle of 41 x 31 pixels the last column is 40 and the last row 30, so the points at 38
  // and 28 lie two pixels inside the right and bottom edges, within the corner squares.
  EXPECT_EQ(first.pixel(38, 1), black);     // top-right corner square
  EXPECT_EQ(first.pixel(38, 28), black);    // bottom-right
  // With a width of 41, W/2 is 20 in whole numbers, so the square covers columns 18 to 22 and the
  // tested pixel is its centre column.
  EXPECT_EQ(first.pixel(20, 2), black);     // top middle (W/2 - 2 .. W/2 + 2)
  EXPECT_EQ(first.pixel(39, 15), black);    // right middle
  EXPECT_EQ(first.pixel(20, 15), qRgb(255, 255, 255));  // the body shows through
  // Later handles: grey corners, no edge-middle squares.
  const QImage later = PaintedHandle(QSize(41, 31), false, 1);
  EXPECT_EQ(later.pixel(38, 1), grey);
  EXPECT_EQ(later.pixel(38, 28), grey);
  EXPECT_NE(later.pixel(20, 2), grey);
  EXPECT_NE(later.pixel(39, 15), grey);
  // The dotted outline is drawn by inverting what lies beneath.
  int dark = 0;
  for (int x = 6; x < 35; ++x)
    if (later.pixel(x, 30) == black) ++dark;
  EXPECT_GT(dark, 8);
  EXPECT_LT(dark, 25);
}

TEST(registry, WindowHandlesFollowTheSelection) {
  FreshEngine engine;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("card_all_kinds.vxb")));
  const DesignLayout &layout = window.document().layout();
  const int first = layout.objects[0]->id;
  const int second = layout.objects[2]->id;
  // The object higher in the stack is selected first on purpose. The handles must then follow the
  // order of selection, so handles[0] belongs to second although first lies lower in the layout.
  window.document().SelectObject(second);
  window.document().SelectObject(first);
  // Selecting an object twice must not give it a second handle; the list below still has two
  // entries.
  window.document().SelectObject(first);
  const QList<TExShapeAtt *> handles = window.pCard->HandleControls();
  ASSERT_EQ(handles.size(), 2);
  EXPECT_TRUE(handles[0]->FirstOne());
  EXPECT_FALSE(handles[1]->FirstOne());
  EXPECT_EQ(handles[0]->geometry(), window.pCard->ControlOf(second)->geometry());
  EXPECT_EQ(handles[1]->parentWidget(), window.pCard);
  // Handles lie above every object.
  const QObjectList children = window.pCard->children();
  // Sibling widgets are stacked in the order of the parent's child list, later ones on top.
  // Comparing with the control of the last object is enough, because the object controls
  // themselves follow the layout's order.
  EXPECT_GT(children.indexOf(handles[0]), children.indexOf(window.pCard->ControlOf(layout.objects.back()->id)));
  EXPECT_TRUE(window.pCard->IsSelectedOrHandle(handles[1]));
  EXPECT_TRUE(window.pCard->IsSelectedOrHandle(window.pCard->ControlOf(first)));
  EXPECT_FALSE(window.pCard->IsSelectedOrHandle(window.pCard->ControlOf(layout.objects[1]->id)));
  EXPECT_FALSE(window.pCard->IsSelectedOrHandle(window.pCard->imBG));
  window.show();
  SaveTestShot(&window, QStringLiteral("handles"));

  window.document().DeselectObject(second);
  // The handles are fetched again, since the list taken above is a copy and may still name the
  // handle that was just dropped.
  ASSERT_EQ(window.pCard->HandleControls().size(), 1);
  EXPECT_TRUE(window.pCard->HandleControls()[0]->FirstOne());
  window.document().ClearObjectRegistry();
  EXPECT_TRUE(window.pCard->HandleControls().isEmpty());
  // Handles are hidden at once and deleted when the events are next run.
  for (QObject *child : window.pCard->children())
    if (auto *handle = dynamic_cast<TExShapeAtt *>(child)) EXPECT_FALSE(handle->isVisible());
  // A widget given to deleteLater stays in its parent's child list until its DeferredDelete event
  // is handled. No event loop runs in the test, so those events are sent by hand before the list
  // is searched again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QObject *child : window.pCard->children()) EXPECT_EQ(dynamic_cast<TExShapeAtt *>(child), nullptr);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(window, WindowShowsEveryFixture) {
  const char *const fixtures[] = {"card_all_kinds.vxb", "template.vxm", "interface.vxi", "list.vxl", "labels.vxe"};
  for (const char *name : fixtures) {
    SCOPED_TRACE(name);
    // Engine state, recorder and window are built anew in each pass, so the settings of one layout
    // cannot reach the next. The state is declared first and is therefore reset last, after the
    // window has gone.
    FreshEngine engine;
    UiRecorder ui;
    TMain window;
    ASSERT_TRUE(window.OpenLayout(Fixture(name)));
    const DesignLayout &layout = window.document().layout();
    EXPECT_EQ(window.pCard->size(), QSize(layout.cardWidth, layout.cardHeight));
    // One control per object, in stacking order, above the background.
    QWidget *previous = window.pCard->imBG;
    for (const auto &object : layout.objects) {
      QWidget *control = window.pCard->ControlOf(object->id);
      // List objects are left out of the check for a single control. As previous is not moved on
      // for them, the order test compares the controls on either side of such an object.
      if (object->kind == DesignKind::ListObject) continue;
      ASSERT_NE(control, nullptr) << object->kind;
      EXPECT_EQ(control->geometry(), object->bounds) << object->kind;
      EXPECT_EQ(window.pCard->ObjectOfControl(control), object.get());
      const QObjectList children = window.pCard->children();
      // The chain starts at the background and each control must come later than the one before
      // it, so together the comparisons prove the whole stacking order.
      EXPECT_GT(children.indexOf(control), children.indexOf(previous));
      previous = control;
    }
    window.show();
    // The dot is replaced so that the extension becomes part of the shot's name: list.vxl gives
    // list_vxl.
    SaveTestShot(&window, QString::fromLatin1(name).replace(u'.', u'_'));
    EXPECT_TRUE(ui.boxes().empty());
  }
}

TEST(window, WindowControlsOfEachKind) {
  FreshEngine engine;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("card_all_kinds.vxb")));
  int labels = 0, images = 0, shapes = 0, bars = 0;
  for (const auto &object : window.document().layout().objects) {
    QWidget *control = window.pCard->ControlOf(object->id);
    switch (object->kind) {
      case DesignKind::Text: {
        auto *label = dynamic_cast<TzrRotateLabel *>(control);
        // An ASSERT inside the switch leaves the whole test, not just the case. This keeps the
        // lines after it from using a null pointer when the control is of another class.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Tag, 107);
        EXPECT_EQ(label->Caption(), object->caption);
        EXPECT_EQ(label->FontHeight(), object->font.height);
        if (object->angle == 90) {
          EXPECT_EQ(label->Angle(), ang90);
          EXPECT_EQ(label->Opacity, 60);
        }
        ++labels;
        break;
      }
      case DesignKind::FixedPicture:
      case DesignKind::Photo:
      case DesignKind::BarcodePicture:
      case DesignKind::RichText: {
        auto *image = dynamic_cast<ImageControl *>(control);
        // All four kinds are shown by the same control class, so what tells them apart is the Tag
        // of the picture, which must equal the object's kind, and its Hint, which carries the key
        // text.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->picture().Tag, object->kind);
        EXPECT_EQ(image->picture().Hint, object->keyText);
        EXPECT_FALSE(image->picture().isEmpty()) << object->kind << object->keyText.toStdString();
        ++images;
        break;
      }
      case DesignKind::Shape: {
        auto *shape = dynamic_cast<TExShape *>(control);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->Tag, 106);
        EXPECT_EQ(shape->Pen().style(), Qt::NoPen);  // pcl -1
        // 9190430 is 0x8C3C1E. Read from the lowest byte up, that gives red 0x1E, green 0x3C and
        // blue 0x8C; reading it in the usual RGB order would swap red and blue.
        EXPECT_EQ(shape->Brush().color(), QColor(0x1E, 0x3C, 0x8C));  // bcl 9190430: red in the low byte
        ++shapes;
        break;
      }
      case DesignKind::TwoOfFive: {
        auto *bar = dynamic_cast<Tzr2of5 *>(control);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->designMode());
        EXPECT_EQ(bar->Text(), QStringLiteral("12345670"));
        ++bars;
        break;
      }
      default: break;
    }
  }
  EXPECT_EQ(labels, CountKind(window, DesignKind::Text));
  // The fixed numbers guard against a loop that passes because it found nothing to check. They
  // belong to the fixture and must be changed along with it.
  EXPECT_EQ(labels, 5);
  EXPECT_EQ(images, 9);
  EXPECT_EQ(shapes, 1);
  EXPECT_EQ(bars, 1);

  // The rich text: a picture and its hidden editor, found by the id.
  const auto &objects = window.document().layout().objects;
  const auto rtf = std::find_if(objects.begin(), objects.end(),
                                [](const auto &o) { return o->kind == DesignKind::RichText; });
  ASSERT_NE(rtf, objects.end());
  const QString id = QString::number((*rtf)->id);
  // The object's id is part of both widget names, with one prefix for the picture and another for
  // the editor. The deletion test looks for the editor under the same name.
  EXPECT_EQ(window.pCard->ControlOf((*rtf)->id)->objectName(), QStringLiteral("rtfimg") + id);
  auto *editor = window.pCard->findChild<TTransparentRichEdit *>(QStringLiteral("rtfrtf") + id);
  ASSERT_NE(editor, nullptr);
  // The window has not been shown, so isVisible would be false for every widget in it. isVisibleTo
  // asks instead whether the editor would appear once the card does, which is what hidden means
  // here.
  EXPECT_FALSE(editor->isVisibleTo(window.pCard));
  // The photo objects show the placeholder of their kind.
  for (const auto &object : objects) {
    if (object->kind != DesignKind::Photo) continue;
    const QImage shown = static_cast<ImageControl *>(window.pCard->ControlOf(object->id))->picture().image();
    // The first section keeps everything after "knd" and the second cuts it at the next tab: a key
    // text with "knd41" followed by a tab gives "41".
    const QString knd = object->keyText.section(QStringLiteral("knd"), 1).section(u'\t', 0, 0);
    // Only 41 and DB have placeholders of their own in this choice; any other value, an absent one
    // included, is expected to show ImP34.
    const ImageControl *placeholder = knd == QLatin1String("41") ? window.pCard->ImP41
                                      : knd == QLatin1String("DB") ? window.pCard->ImDb
                                                                   : window.pCard->ImP34;
    EXPECT_EQ(shown, placeholder->picture().image()) << knd.toStdString();
  }
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(pictures, DataFieldBoxes) {
  FreshEngine engine;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("interface.vxi")));
  window.show();
  bool seen = false;
  for (const auto &object : window.document().layout().objects) {
    if (object->kind != DesignKind::DataField) continue;
    QWidget *box = window.pCard->ControlOf(object->id);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("tag").toInt(), 131);
    // grab renders the widget at once, without waiting for a paint event. The heights checked
    // below hold only after a paint, so measuring before this would see the height from the file.
    box->grab();
    // After painting, a box without several lines is its edit line high, plus
    // the caption line when it shows one.
    box->grab();
    const bool caption = object->keyText.contains(QLatin1String("lon1\t"));
    const bool multi = object->keyText.contains(QLatin1String("mul1\t"));
    if (!multi) {
      window.pCard->eDataField->setFont(DesignQFont(object->font));
      // The expected height is measured with the card's own edit and label in the object's font
      // rather than written as a number, so the test holds whatever fonts the platform has.
      const int edit = window.pCard->eDataField->sizeHint().height();
      window.pCard->lListObject->setFont(DesignQFont(object->font));
      window.pCard->lListObject->setText(QStringLiteral("Ag"));
      // Two pixels separate the caption from the edit. If the edit were 20 high and the label 14,
      // a box with a caption would be 36 high and one without it 20.
      const int expected = edit + (caption ? window.pCard->lListObject->sizeHint().height() + 2 : 0);
      // Painting has to write the height back to the object as well as to the widget; otherwise
      // the layout and the screen would disagree about the size of the box.
      EXPECT_EQ(object->bounds.height(), expected);
      EXPECT_EQ(box->height(), expected);
    }
    seen = true;
  }
  // Without this the test would also pass on a fixture that holds no data field at all.
  EXPECT_TRUE(seen);
}

TEST(window, MissingAndDamagedFilesInTheWindow) {
  FreshEngine engine;
  ScopedProgramFolder program;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("card_all_kinds.vxb")));
  const size_t before = window.document().layout().objects.size();
  // The answer is queued before the call, because the message box comes up inside OpenLayout and
  // must find its answer waiting.
  ui.answerBox(IDOK);
  EXPECT_FALSE(window.OpenLayout(program.path() + QStringLiteral("/saknas.vxb")));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Filen %1 finns inte.").arg(program.path() + QStringLiteral("/saknas.vxb")));
  // A missing file leaves the open layout as it was. The damaged file below behaves differently:
  // the old objects are gone when reading fails.
  EXPECT_EQ(window.document().layout().objects.size(), before);

  // A bad value: the card is emptied and so are its controls.
  QFile bad(program.path() + QStringLiteral("/fel.vxa"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("typcsz\tver4.20\twid85,60\thei54,00\t\r\ntypftx\tlftx\ttop1\twid2\thei2\tfsp8\tfst0\tdatA\r\n");
  bad.close();
  // The recorded box of the first failure is dropped, so that a count of 1 below again means
  // exactly one message.
  ui.clear();
  ui.answerBox(IDOK);
  EXPECT_FALSE(window.OpenLayout(bad.fileName()));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QLatin1String("rad 2")));
  EXPECT_TRUE(window.document().layout().objects.empty());
  // Only the two fixed children, the background and the mark, may remain. A leftover control would
  // refer to an object that is no longer in the layout.
  for (QObject *child : window.pCard->children())
    EXPECT_TRUE(child == window.pCard->imBG || child == window.pCard->shMark) << child->metaObject()->className();
}

// The marker is removed wherever it stands, however often and in either letter case, so
// "A[DB]B[db]C" becomes "ABC". Text without a marker, and empty text, come back unchanged.
TEST(pictures, StripFieldMarkers) {
  const struct {
    const char *text;
    const char *expected;
  } cases[] = {{"FNAMN[DB]", "FNAMN"}, {"A[DB]B[db]C", "ABC"}, {"Ingen markör", "Ingen markör"}, {"", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(StripFieldMarkers(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// The picture is scaled by the smaller of the two ratios so that it fits the object's box. For a
// picture of 200 x 100 in a box of 100 x 20 the ratios are 0.5 and 0.2; 0.2 wins and the box
// becomes 40 x 20.
TEST(pictures, KeepPictureProportions) {
  const struct {
    int kind;
    // The key text decides whether the proportions are kept: rat0 turns it off, and with no rat
    // entry kind 104 still keeps them. Kind 105 keeps them for knd41 but not for kndDB, and kind
    // 106 is left alone.
    const char *keyText;
    QSize object;
    // A side of 0 leaves no ratio to work with, so the object must keep its size; the case with a
    // width of 0 covers this.
    QSize picture;
    QSize expected;
  } cases[] = {
      {104, "rat1\t", {100, 100}, {200, 100}, {100, 50}},
      {104, "rat1\t", {100, 20}, {200, 100}, {40, 20}},
      {104, "", {100, 20}, {200, 100}, {40, 20}},
      {104, "rat0\t", {100, 20}, {200, 100}, {100, 20}},
      {105, "kndDB\t", {100, 20}, {200, 100}, {100, 20}},
      {105, "knd41\t", {100, 20}, {200, 100}, {40, 20}},
      {105, "rat0\t", {100, 20}, {200, 100}, {100, 20}},
      {104, "rat1\t", {100, 20}, {0, 100}, {100, 20}},  // an empty picture
      {106, "", {100, 20}, {200, 100}, {100, 20}},
  };
  for (const auto &c : cases) {
    DesignObject object;
    object.kind = c.kind;
    object.keyText = QLatin1String(c.keyText);
    object.bounds = QRect(QPoint(5, 6), c.object);
    KeepPictureProportions(object, c.picture);
    // Only the size may change. The top left corner stays at (5, 6), so an object that shrinks
    // does so towards that corner and is not centred in its old box.
    EXPECT_EQ(object.bounds, QRect(QPoint(5, 6), c.expected)) << c.kind << " " << c.keyText;
  }
}

TEST(pictures, PicturesFromFilesAndStreams) {
  FreshEngine engine;
  ScopedProgramFolder program;
  UiRecorder ui;

  // A missing file: the message and the picture as it was.
  Picture picture;
  // The size of 3 x 3 serves as a mark: if it is still there after a failed load, the old picture
  // was not touched.
  picture.setImage(QImage(3, 3, QImage::Format_RGB32));
  ui.answerBox(IDOK);
  EXPECT_FALSE(OpenAsBitmap(picture, QSize(40, 20), QStringLiteral("logo\\saknas.jpg")));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Kunde inte hitta logo\\saknas.jpg"));
  // The flags hold the buttons and the icon in one number, so the mask picks out the icon bits
  // before they are compared.
  EXPECT_EQ(ui.boxes()[0].flags & kMbIconMask, unsigned(MB_ICONERROR));
  EXPECT_EQ(picture.size(), QSize(3, 3));

  // A JPEG below the program folder (any letter case): a bitmap of its own
  // size.
  QFile::copy(FixturePath(QStringLiteral("img/logo.jpg")), program.path() + QStringLiteral("/logo.jpg"));
  // The name is given with a leading backslash and in another letter case than the copy made
  // above, and it must still lead to that file in the program folder.
  ASSERT_TRUE(OpenAsBitmap(picture, QSize(40, 20), QStringLiteral("\\LOGO.jpg")));
  EXPECT_EQ(picture.size(), QImage(FixturePath(QStringLiteral("img/logo.jpg"))).size());
  // A metafile: drawn at the box.
  ASSERT_TRUE(OpenAsBitmap(picture, QSize(40, 20), FixturePath(QStringLiteral("img/logo.emf"))));
  EXPECT_LE(picture.width(), 40);
  EXPECT_LE(picture.height(), 20);
  // Together with the two limits above, this says that the metafile fills the box as far as its
  // proportions allow: at least one side reaches the edge and neither passes it.
  EXPECT_TRUE(picture.width() == 40 || picture.height() == 20);

  // Streams by the name's extension; empty bytes: "Kunde inte öppna".
  QImage red(6, 4, QImage::Format_ARGB32);
  // Half transparent, so that the check after loading can tell whether the alpha channel came
  // through. A picture flattened to a bitmap without alpha would read 255 there.
  red.fill(QColor(255, 0, 0, 128));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  ASSERT_TRUE(LoadPictureFromStream(picture, QSize(40, 20), png, QStringLiteral("A.PNG")));
  EXPECT_EQ(picture.kind(), Picture::Kind::Png);
  EXPECT_EQ(qAlpha(picture.image().pixel(0, 0)), 128);
  // The bytes are still a valid PNG, but the name says gif. The extension picks the reader and the
  // contents are not tried on their own, so the load fails.
  EXPECT_FALSE(LoadPictureFromStream(picture, QSize(40, 20), png, QStringLiteral("a.gif")));
  ui.clear();
  ui.answerBox(IDOK);
  EXPECT_FALSE(LoadPictureFromStream(picture, QSize(40, 20), QByteArray(), QStringLiteral("tom.jpg")));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Kunde inte öppna tom.jpg"));

  // From the layout's store, and a metafile object turned by its angle.
  LogoStore logos;
  QFile emf(FixturePath(QStringLiteral("img/logo.emf")));
  ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
  logos.StoreLogoFile(QStringLiteral("logo.emf"), emf.readAll());
  EXPECT_FALSE(LoadStreamLogo(logos, picture, QSize(40, 20), QStringLiteral("annan.emf")));
  // The store finds a file whatever the letter case of its name: it was stored as logo.emf and is
  // asked for as LOGO.EMF.
  EXPECT_TRUE(LoadStreamLogo(logos, picture, QSize(40, 20), QStringLiteral("LOGO.EMF")));
  DesignObject object;
  object.kind = DesignKind::FixedPicture;
  object.bounds = QRect(0, 0, 40, 20);
  // Two entries of the key text steer the drawing: fln names the file in the store and ang gives
  // the angle. Only ang differs between flat and turned.
  object.keyText = QStringLiteral("ang0\tflnlogo.emf\t");
  Picture flat;
  ASSERT_TRUE(LoadMetafileObject(logos, object, flat));
  object.keyText = QStringLiteral("ang90\tflnlogo.emf\t");
  Picture turned;
  ASSERT_TRUE(LoadMetafileObject(logos, object, turned));
  // Drawn into the box turned a quarter, then turned: it fits the box.
  EXPECT_LE(turned.width(), 40);
  EXPECT_LE(turned.height(), 20);
  EXPECT_NE(turned.toImage(), flat.toImage());
  // A larger object draws the metafile again at its size, not stretched.
  object.bounds = QRect(0, 0, 80, 40);
  object.keyText = QStringLiteral("ang0\tflnlogo.emf\t");
  Picture larger;
  ASSERT_TRUE(LoadMetafileObject(logos, object, larger));
  // Both sides of the box doubled, so both sides of the picture should. The drawn size is rounded
  // to whole pixels each time, hence the tolerance of one pixel.
  EXPECT_NEAR(larger.width(), flat.width() * 2, 1);
  EXPECT_NEAR(larger.height(), flat.height() * 2, 1);
  // The one box is still that of tom.jpg, so neither the name absent from the store nor the
  // metafile calls after it brought up a message.
  EXPECT_TRUE(ui.boxes().size() == 1u);
}

// The picture tool's file past the program's limits is refused unread, with
// its name and the limit; the picture stays as it was.
TEST(pictures, AChosenPicturePastTheLimitsIsRefused) {
  QTemporaryDir dir;
  const QString huge = dir.filePath(QStringLiteral("jätte.png"));
  // 60000 x 60000 is 3600 million pixels, 36 times the limit of 100 million, so the declared size
  // alone is reason enough to refuse the file.
  ASSERT_TRUE(WriteFileBytes(huge, DeclaredPng(60000, 60000)));
  const QString large = dir.filePath(QStringLiteral("stor.png"));
  {
    QImage small(4, 3, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(small.save(large, "PNG"));
    QFile out(large);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    // 50LL << 20 is 52428800 bytes, exactly 50 MB, and one more byte passes the limit. The message
    // then says 50,01 MB: the size is rounded up, so a refused file is not reported as having the
    // permitted size. The picture itself is only 4 x 3, so nothing but the file size can cause the
    // refusal.
    ASSERT_TRUE(out.resize((50LL << 20) + 1));  // sparse: after the picture's end
  }
  const struct {
    QString file;
    QString refusal;
  } cases[] = {
      {huge, QStringLiteral("Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 miljoner "
                            "bildpunkter kan läsas in.")},
      {large, QStringLiteral("Filen stor.png är för stor (50,01 MB): högst 50 MB kan läsas in.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    UiRecorder ui;
    ui.answerBox(IDOK);
    Picture picture;
    picture.setImage(QImage(3, 3, QImage::Format_RGB32));
    EXPECT_FALSE(ReadChosenPicture(picture, QSize(40, 20), c.file));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, c.refusal);
    EXPECT_EQ(picture.size(), QSize(3, 3));
  }
}

TEST(pictures, RefreshAndProportionsInTheWindow) {
  FreshEngine engine;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("card_all_kinds.vxb")));
  DesignLayout &layout = window.document().layout();
  DesignObject *jpeg = nullptr;
  DesignObject *metafile = nullptr;
  DesignObject *barcode = nullptr;
  for (const auto &object : layout.objects) {
    if (object->kind == DesignKind::FixedPicture && object->keyText.contains(QLatin1String("logo.jpg"))) jpeg = object.get();
    if (object->kind == DesignKind::FixedPicture && object->keyText.contains(QLatin1String("logo.emf"))) metafile = object.get();
    if (object->kind == DesignKind::BarcodePicture && !barcode) barcode = object.get();
  }
  ASSERT_TRUE(jpeg && metafile && barcode);
  auto *jpegImage = static_cast<ImageControl *>(window.pCard->ControlOf(jpeg->id));
  EXPECT_EQ(jpegImage->picture().size(), QImage(FixturePath(QStringLiteral("img/logo.jpg"))).size());

  // The picture's proportions, the handle with it.
  jpeg->bounds.setSize(QSize(200, 200));
  // The test changes the object's bounds behind the document's back, so nobody tells the control.
  // It is moved by hand to put both in step before the proportions are applied.
  jpegImage->setGeometry(jpeg->bounds);
  window.document().SelectObject(jpeg->id);
  window.pCard->KeepPictureProportions(jpeg->id, true);
  const QSize picture = jpegImage->picture().size();
  EXPECT_EQ(jpeg->bounds.width(), 200);
  // In a square box a picture wider than it is high is limited by the width. The width stays 200
  // and the height follows: a picture twice as wide as high would make the box 200 x 100.
  EXPECT_EQ(jpeg->bounds.height(), qRound(200.0 * picture.height() / picture.width()));
  EXPECT_EQ(jpegImage->geometry(), jpeg->bounds);
  EXPECT_EQ(window.pCard->HandleControls()[0]->geometry(), jpeg->bounds);

  // A barcode picture is drawn again at its object's size.
  auto *barImage = static_cast<ImageControl *>(window.pCard->ControlOf(barcode->id));
  const QImage before = barImage->picture().image();
  barcode->bounds.setSize(before.size() * 2);
  barImage->setGeometry(barcode->bounds);
  window.pCard->RefreshSelectedImages(barcode->id);
  // The size of the picture itself must double, not just that of the control. This shows that the
  // bars were drawn anew and not stretched from the old picture.
  EXPECT_EQ(barImage->picture().size(), before.size() * 2);

  // Every picture again (the fixed picture with a transparency key keeps its
  // picture), with the handles still there.
  window.pCard->RefreshAllImages();
  EXPECT_FALSE(jpegImage->picture().isEmpty());
  EXPECT_TRUE(window.pCard->HandleControls()[0]->isVisible() || !window.isVisible());
  EXPECT_TRUE(ui.boxes().empty());
}

namespace {

// A registry over n shapes with the given bounds, all selected in order.
struct Selection {
  explicit Selection(const QList<QRect> &bounds) {
    for (const QRect &b : bounds) {
      auto object = std::make_unique<DesignObject>();
      object->id = layout.nextId++;
      object->kind = DesignKind::Shape;
      object->bounds = b;
      layout.objects.push_back(std::move(object));
    }
    // Nobody listens for notices here, so the callback is empty. The registry must know its layout
    // before SelectObject can look up an id in it.
    registry.InitObjectRegistry(&layout, [] {});
    // Objects are selected in the order they were given, so entry i of the registry and object i
    // of the layout are the same one. The tests use one index for both.
    for (const auto &object : layout.objects) registry.SelectObject(object->id);
  }
  QRect Bounds(int i) const { return layout.objects[size_t(i)]->bounds; }
  // The registry works on this layout through its address, so a Selection has to stay where it was
  // built. Declared before the registry, the layout is also destroyed after it.
  DesignLayout layout;
  ObjectRegistry registry;
};

}  // namespace

TEST(registry, HoverZones) {
  // Positions are counted from the handle's own top left corner. The zones run row by row: 1 to 3
  // along the top, 4 and 5 at the sides, 6 to 8 along the bottom, and 0 for the body. For a width
  // of 40 the middle square begins at column 18, so (17, 2) already belongs to the body.
  Selection one({QRect(0, 0, 40, 30)});
  const struct {
    int x, y, zone;
    Qt::CursorShape cursor;
  } cases[] = {{1, 1, 1, Qt::SizeFDiagCursor},  {20, 2, 2, Qt::SizeVerCursor},   {38, 2, 3, Qt::SizeBDiagCursor},
               {2, 15, 4, Qt::SizeHorCursor},   {38, 15, 5, Qt::SizeHorCursor},  {2, 28, 6, Qt::SizeBDiagCursor},
               {20, 28, 7, Qt::SizeVerCursor},  {38, 28, 8, Qt::SizeFDiagCursor}, {20, 15, 0, Qt::SizeAllCursor},
               {17, 2, 0, Qt::SizeAllCursor}};
  for (const auto &c : cases) {
    // One call does two things: it returns the cursor to show and leaves the zone in the registry,
    // where the next press picks it up. This is why the drag tests hover before they press.
    EXPECT_EQ(one.registry.HandleHover(0, c.x, c.y), c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(one.registry.Zone, c.zone) << c.x << "," << c.y;
  }
  // Two selected objects can be moved, never sized.
  Selection two({QRect(0, 0, 40, 30), QRect(50, 0, 40, 30)});
  // The same point (1, 1) gave zone 1 when the handle was alone, so it is the second entry that
  // turns sizing off.
  EXPECT_EQ(two.registry.HandleHover(0, 1, 1), Qt::SizeAllCursor);
  EXPECT_EQ(two.registry.Zone, 0);
}

TEST(registry, DraggingWithTheGrid) {
  // The body: GridX 2 mm at zoom 1 is a step of 8 pixels.
  Selection one({QRect(10, 10, 20, 20)});
  ObjectRegistry &r = one.registry;
  r.GridX = 2;
  r.HandleHover(0, 10, 10);
  r.HandleMouseDown(0, false, 10, 10);
  EXPECT_TRUE(r.DragActive);
  EXPECT_EQ(r.Ghosts, (QList<QRect>{QRect(10, 10, 20, 20)}));
  // The pointer moved 27 pixels from the press at 10, which would put the left edge at 37. The
  // grid takes it down to 32, although 40 is nearer: positions are cut to the step below, not
  // rounded.
  r.HandleMouseMove(0, 37, 10);  // left 37
  EXPECT_EQ(r.RegistryObjectAt(0).bounds.left(), 32);
  EXPECT_EQ(one.Bounds(0).left(), 10);  // without LiveUpdate the object waits
  EXPECT_FALSE(r.HandleMouseUp());
  // The release is what copies the handle's bounds to the object when LiveUpdate is off.
  EXPECT_EQ(one.Bounds(0), QRect(32, 10, 20, 20));
  EXPECT_TRUE(r.Ghosts.isEmpty());
  EXPECT_FALSE(r.DragActive);
  // To the left of the card: 0.
  r.HandleMouseDown(0, false, 10, 10);
  // The pointer goes from 10 to -27, which is 37 to the left, and the object starts at 32, so the
  // left edge would be -5. It is held at 0.
  r.HandleMouseMove(0, -27, 10);  // left -5
  r.HandleMouseUp();
  EXPECT_EQ(one.Bounds(0).left(), 0);

  // The top-left square: the right edge stays where the drag put it.
  Selection corner({QRect(10, 10, 60, 20)});
  ObjectRegistry &c = corner.registry;
  c.GridX = 2;
  c.LiveUpdate = true;
  c.HandleHover(0, 1, 1);
  ASSERT_EQ(c.Zone, 1);
  c.HandleMouseDown(0, false, 1, 1);
  // With LiveUpdate on, the object follows during the move, so no release is needed before it is
  // checked. The left edge snaps from 37 to 32 and the width grows from 33 to 38, which keeps the
  // right edge at 70.
  c.HandleMouseMove(0, 28, 1);  // left 10 + 27 = 37, width 33
  EXPECT_EQ(corner.Bounds(0), QRect(32, 10, 38, 20));  // 5 pixels wider than 33

  // A grid step below one pixel does not snap.
  Selection fine({QRect(10, 10, 20, 20)});
  // A step of 0.1 mm is 0.4 pixels at zoom 1. Snapping to it would mean dividing by a step of no
  // whole pixels, so the drag lands exactly where the pointer put it, 10 + 27 = 37.
  fine.registry.GridX = 0.1;
  fine.registry.HandleMouseDown(0, false, 0, 0);
  fine.registry.HandleMouseMove(0, 27, 0);
  fine.registry.HandleMouseUp();
  EXPECT_EQ(fine.Bounds(0).left(), 37);
}

TEST(registry, DraggingSeveralAndShiftPress) {
  Selection three({QRect(10, 10, 20, 20), QRect(50, 15, 20, 20), QRect(90, 40, 10, 10)});
  ObjectRegistry &r = three.registry;
  // Dragging the last handle moves all rigidly from handle 0.
  r.HandleHover(2, 5, 5);
  r.HandleMouseDown(2, false, 5, 5);
  // The pointer moves by (3, 4), and every entry moves by that same amount, not only the one that
  // was pressed. The distances between the objects stay as they were.
  r.HandleMouseMove(2, 8, 9);
  r.HandleMouseUp();
  EXPECT_EQ(three.Bounds(0), QRect(13, 14, 20, 20));
  EXPECT_EQ(three.Bounds(1), QRect(53, 19, 20, 20));
  EXPECT_EQ(three.Bounds(2), QRect(93, 44, 10, 10));
  // Only positions: with several entries the sizes stay.
  EXPECT_EQ(three.Bounds(2).size(), QSize(10, 10));

  // Shift-press: the handle goes, the others keep their marks, the next
  // SelectObject of its object does nothing.
  const int second = three.layout.objects[1]->id;
  // Shift turns the press into a deselect and starts no drag. Entry 1 goes, and the third object
  // moves up to its index.
  r.HandleMouseDown(1, true, 0, 0);
  EXPECT_FALSE(r.DragActive);
  EXPECT_EQ(r.SelectionCount(), 2);
  EXPECT_TRUE(r.RegistryObjectAt(0).FirstOne);
  EXPECT_FALSE(r.RegistryObjectAt(1).FirstOne);
  EXPECT_FALSE(r.SelectObject(second));
  EXPECT_TRUE(r.SelectObject(second));
}

TEST(registry, AlignmentCommands) {
  // Even spacing needs three entries.
  Selection two({QRect(0, 10, 5, 5), QRect(0, 41, 5, 5)});
  EXPECT_FALSE(two.registry.AlignSelection(4008));
  EXPECT_EQ(two.Bounds(1).top(), 41);
  Selection four({QRect(0, 10, 5, 5), QRect(0, 13, 5, 5), QRect(0, 35, 5, 5), QRect(0, 41, 5, 5)});
  // The step is the distance between the outer tops divided by the gaps, in whole pixels: (41 -
  // 10) / 3 = 10. It is counted from the first, so the last object moves too, from 41 to 40.
  EXPECT_TRUE(four.registry.AlignSelection(4008));
  EXPECT_EQ((QList<int>{four.Bounds(0).top(), four.Bounds(1).top(), four.Bounds(2).top(), four.Bounds(3).top()}),
            (QList<int>{10, 20, 30, 40}));

  const struct {
    int code;
    // Worked from the first object's bounds: 4003 lines up the right edges, 20 + 30 - 8 = 42, and
    // 4004 the bottom edges, 10 + 21 - 6 = 25. 4010 centres vertically, 10 + (21 - 6) / 2 = 17
    // with the half pixel dropped. 4012 is expected to change nothing.
    QRect expected;  // of the second object
  } cases[] = {
      {4001, QRect(20, 50, 8, 6)}, {4002, QRect(40, 10, 8, 6)},  {4003, QRect(42, 50, 8, 6)},
      {4004, QRect(40, 25, 8, 6)}, {4005, QRect(40, 50, 30, 6)}, {4006, QRect(40, 50, 8, 21)},
      {4007, QRect(40, 50, 30, 21)}, {4010, QRect(40, 17, 8, 6)}, {4011, QRect(31, 50, 8, 6)},
      {4013, QRect(40, 31, 8, 6)}, {4014, QRect(50, 50, 8, 6)},  {4012, QRect(40, 50, 8, 6)},
  };
  for (const auto &c : cases) {
    // Entry 0 of the selection is the pattern for the others, so the order of the two rectangles
    // matters. The selection is built anew for each code, because the previous command has moved
    // the second object.
    Selection s({QRect(20, 10, 30, 21), QRect(40, 50, 8, 6)});
    s.registry.AlignSelection(c.code);
    EXPECT_EQ(s.Bounds(1), c.expected) << c.code;
    EXPECT_EQ(s.registry.RegistryObjectAt(1).bounds, c.expected) << c.code;
  }
  Selection lone({QRect(20, 10, 30, 21)});
  // Aligning needs something to align to, so a single entry is refused.
  EXPECT_FALSE(lone.registry.AlignSelection(4001));

  // Baselines: the ascent of each object's font.
  Selection texts({QRect(0, 10, 50, 20), QRect(60, 40, 50, 30)});
  // The ascents are handed in by the caller, which lets the test do without real fonts. The first
  // baseline lies at 10 + 12 = 22, and the second object, with an ascent of 20, gets its top at 22
  // - 20 = 2.
  texts.registry.AlignTextBaselines([&texts](const DesignObject &o) { return o.id == texts.layout.objects[0]->id ? 12 : 20; });
  EXPECT_EQ(texts.Bounds(1).top(), 2);

  // Moving and sizing by a delta.
  Selection both({QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)});
  // Unlike a drag to the left of the card, which stops at 0, a move by a delta is not held back:
  // the top goes to -1.
  both.registry.MoveSelection(3, -1);
  both.registry.ResizeSelection(2, 4);
  EXPECT_EQ(both.Bounds(0), QRect(3, -1, 12, 14));
  EXPECT_EQ(both.Bounds(1), QRect(23, -1, 12, 14));
  EXPECT_EQ(both.registry.RegistryObjectAt(1).bounds, QRect(23, -1, 12, 14));
}

TEST(registry, WindowHandleDragAndRtfClick) {
  FreshEngine engine;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("card_all_kinds.vxb")));
  window.show();
  const auto &objects = window.document().layout().objects;
  const auto rtf = std::find_if(objects.begin(), objects.end(),
                                [](const auto &o) { return o->kind == DesignKind::RichText; });
  ASSERT_NE(rtf, objects.end());
  const int id = (*rtf)->id;
  // A step of 0 turns snapping off, so the drag of (6, 4) reaches the object unchanged and can be
  // compared exactly.
  window.document().registry().GridX = 0;
  window.document().registry().GridY = 0;
  window.document().SelectObject(id);
  TExShapeAtt *handle = window.pCard->HandleControls()[0];
  // Taken as a copy, since the iterator leads to the live object and its bounds change with the
  // drag.
  const QRect before = (*rtf)->bounds;
  // A drag only moves it.
  const QPoint middle(before.width() / 2, before.height() / 2);
  // The first move only hovers: in the middle of the handle it sets the zone to the body, so the
  // press that follows moves the object and does not size it.
  window.cardInput->HandleMouseMove(handle, middle.x(), middle.y());
  window.cardInput->HandleMouseDown(handle, false, middle.x(), middle.y());
  window.cardInput->HandleMouseMove(handle, middle.x() + 6, middle.y() + 4);
  window.cardInput->HandleMouseUp();
  EXPECT_EQ((*rtf)->bounds, before.translated(6, 4));
  EXPECT_EQ(window.pCard->ControlOf(id)->geometry(), before.translated(6, 4));
  EXPECT_EQ(handle->geometry(), before.translated(6, 4));
  EXPECT_FALSE(window.pCard->RtfEditorOf(id)->isVisible());
  // A click without movement opens its editor over it.
  window.cardInput->HandleMouseDown(handle, false, middle.x(), middle.y());
  // Press and release at one point count as a click. The drag before it ended with the same
  // release call but did not open the editor, so it is the movement in between that decides.
  window.cardInput->HandleMouseUp();
  EXPECT_TRUE(window.pCard->RtfEditorOf(id)->isVisible());
  EXPECT_EQ(window.pCard->RtfEditorOf(id)->geometry(), before.translated(6, 4));
}

TEST(zoom, ObjectsFollowTheZoom) {
  FreshEngine engine;
  UiRecorder ui;
  DesignerDocument document;
  // The surface is attached before the layout is opened, so it hears of the opening and makes its
  // controls then.
  TCardSurface surface(document);
  ASSERT_EQ(document.Open(Fixture("card_all_kinds.vxb")).result, OpenOutcome::Opened);
  DesignLayout &layout = document.layout();
  const QSize card(layout.cardWidth, layout.cardHeight);
  std::vector<QRect> before;
  for (const auto &object : layout.objects) before.push_back(object->bounds);
  document.SelectObject(layout.objects[1]->id);

  EXPECT_TRUE(document.SetDesignerZoom(200));
  EXPECT_FALSE(document.SetDesignerZoom(200));
  EXPECT_EQ(surface.size(), card * 2);
  for (size_t i = 0; i < layout.objects.size(); ++i) {
    // The corner and the size are doubled separately. Working from the right and bottom edges of a
    // QRect would be off by one, since those name the last pixel inside.
    const QRect doubled(before[i].topLeft() * 2, before[i].size() * 2);
    EXPECT_EQ(layout.objects[i]->bounds, doubled) << layout.objects[i]->kind;
    EXPECT_EQ(surface.ControlOf(layout.objects[i]->id)->geometry(), doubled);
  }
  EXPECT_EQ(surface.HandleControls()[0]->geometry(), layout.objects[1]->bounds);
  // The registry keeps the zoom as a factor, where the document takes it in percent. Dragging on
  // the grid turns millimetres into pixels by it.
  EXPECT_EQ(document.registry().Zoom, 2.0);
  for (const auto &object : layout.objects) {
    QWidget *control = surface.ControlOf(object->id);
    if (object->kind == DesignKind::BarcodePicture)
      EXPECT_EQ(static_cast<ImageControl *>(control)->picture().size(), object->bounds.size());
    if (object->kind == DesignKind::Shape)  // psz 0,25: 1 pixel at 100 %, 2 at 200 %
      EXPECT_EQ(object->penWidth, 2);
    if (object->kind == DesignKind::FixedPicture && object->keyText.contains(QLatin1String("logo.emf"))) {
      const QSize drawn = static_cast<ImageControl *>(control)->picture().size();
      // The metafile is drawn again for the larger box. If the old picture had been kept, it would
      // be half the box in both directions.
      EXPECT_TRUE(drawn.width() == object->bounds.width() || drawn.height() == object->bounds.height());
      EXPECT_LE(drawn.width(), object->bounds.width());
    }
  }
  surface.show();
  SaveTestShot(&surface, QStringLiteral("zoom200"));
}

TEST(zoom, PixelsOfMillimetresAndFonts) {
  EXPECT_EQ(ZoomedPixels(QStringLiteral("10,125"), 1.0), 40);
  // Pixels are first worked out at 100 % and then multiplied: 10.125 mm x 4 is 40.5, which becomes
  // 40, and doubled it is 80 and not 81. So doubling the zoom doubles every position exactly. Both
  // comma and point are read as the decimal separator.
  EXPECT_EQ(ZoomedPixels(QStringLiteral("10.125"), 2.0), 80);
  EXPECT_EQ(ZoomedPixels(QStringLiteral("85,60"), 1.0), 342);
  DesignLayout layout;
  layout.cardHint = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t");
  auto text = std::make_unique<DesignObject>();
  text->id = 1;
  text->kind = DesignKind::Text;
  // The object is given no bounds and no font height, so everything checked below must come from
  // the millimetres and points in its key text.
  text->keyText = QStringLiteral("lft10,125\ttop1\twid20\thei5\tfsz3,53\tfsp10\t");
  layout.objects.push_back(std::move(text));
  EXPECT_TRUE(SetDesignerZoom(layout, 200));
  // 10 points at 200 %: 10 x 101,6 / 72 x 2 = 28,2 pixels, as the print makes them.
  EXPECT_EQ(layout.objects[0]->font.height, -28);
  EXPECT_EQ(layout.objects[0]->bounds, QRect(80, 8, 160, 40));
  // 85,60 mm gives 342 pixels at 100 %, and twice that is 684. The card is measured from its own
  // header in cardHint in the same way as the objects.
  EXPECT_EQ(layout.cardWidth, 684);
  EXPECT_FALSE(SetDesignerZoom(layout, 200));
  EXPECT_TRUE(SetDesignerZoom(layout, 50));
  // Going from 200 to 50 % starts from the key text again and not from the bounds at 200 %, so
  // rounding errors do not pile up: lft 10,125 gives 40 and half of it 20.
  EXPECT_EQ(layout.objects[0]->bounds, QRect(20, 2, 40, 10));
}

namespace {

// Objects named by letter, in stacking order, with their key texts.
struct Stack {
  explicit Stack(std::initializer_list<std::pair<char, const char *>> objects) {
    for (const auto &entry : objects) {
      auto object = std::make_unique<DesignObject>();
      object->id = layout.nextId++;
      object->kind = DesignKind::Text;
      object->keyText = QLatin1String(entry.second);
      // The caption repeats the letter so that the width callback of the group test, which sees
      // only the object, can tell which one it was given.
      object->caption = QString(QChar(entry.first));
      names.insert(object->id, entry.first);
      layout.objects.push_back(std::move(object));
    }
    registry.InitObjectRegistry(&layout, [] {});
  }
  // Looks a letter up backwards among the values of the hash, so each letter may be used only once
  // in a Stack.
  int Id(char name) const { return names.key(name); }
  // The letters run from the back of the stack to the front: the last one lies on top.
  QString Order() const {
    QString text;
    for (const auto &object : layout.objects) text += QChar(names.value(object->id));
    return text;
  }
  DesignLayout layout;
  ObjectRegistry registry;
  QHash<int, char> names;
};

}  // namespace

TEST(registry, StackingOrder) {
  Stack s({{'A', ""}, {'B', ""}, {'C', ""}, {'D', ""}, {'E', ""}});
  // The last argument is an index in the stack, and -1 stands for a single step: B changes places
  // with C, its next neighbour above.
  MoveObjectAfter(s.layout, s.Id('B'), -1);  // one step forward
  EXPECT_EQ(s.Order(), QStringLiteral("ACBDE"));
  MoveObjectAfter(s.layout, s.Id('E'), 0);  // right after A
  EXPECT_EQ(s.Order(), QStringLiteral("AECBD"));

  s.registry.SelectObject(s.Id('C'));
  s.registry.SelectObject(s.Id('D'));
  // Each selected object passes the one neighbour below it. From AECBD, C passes E and D passes B,
  // which gives ACEDB.
  SendSelectionBackOneStep(s.layout, s.registry);
  EXPECT_EQ(s.Order(), QStringLiteral("ACEDB"));
  SendSelectionToBack(s.layout, s.registry);
  EXPECT_EQ(s.Order(), QStringLiteral("CDAEB"));
  // C and D lie next to each other and both move past A as a block. If C were moved first it would
  // only change places with D, so the order in which the selection is handled matters.
  BringSelectionForwardOneStep(s.layout, s.registry);
  EXPECT_EQ(s.Order(), QStringLiteral("ACDEB"));
  BringSelectionToFront(s.layout, s.registry);
  EXPECT_EQ(s.Order(), QStringLiteral("AEBCD"));
}

TEST(registry, Groups) {
  Stack numbers({{'A', "grp2\t"}, {'B', "grpx\t"}, {'C', "grp7\t"}, {'D', ""}});
  // The new number is one above the highest in use, 7. The gaps below it are not filled, and grpx,
  // which is no number, is passed over.
  EXPECT_EQ(NextGroupNumber(numbers.layout), 8);
  Stack none({{'A', ""}});
  EXPECT_EQ(NextGroupNumber(none.layout), 1);

  // A group of A, B, C ordered by lft ends as A, C, B.
  Stack g({{'A', "lft1\tgrp3\t"}, {'X', ""}, {'B', "lft5\tgrp3\t"}, {'C', "lft9\tgrp3\t"}});
  OrderGroup(g.layout, g.registry, QStringLiteral("3"));
  EXPECT_EQ(g.Order(), QStringLiteral("ACBX"));
  // The object asked about is not in the answer, and the others come in stacking order, which
  // after the ordering is C before B.
  EXPECT_EQ(GroupMembersOf(g.layout, *g.layout.objects[0]), (QList<int>{g.Id('C'), g.Id('B')}));

  // Grouping the selection: a new number, ordered, packed edge to edge
  // from the leftmost member, baselines lined up.
  Stack t({{'P', "lft10\t"}, {'Q', "lft2\t"}, {'R', "lft20\t"}});
  t.layout.objects[0]->bounds = QRect(40, 10, 30, 10);
  t.layout.objects[1]->bounds = QRect(8, 20, 30, 10);
  t.layout.objects[2]->bounds = QRect(80, 30, 30, 10);
  for (char name : {'P', 'Q', 'R'}) t.registry.SelectObject(t.Id(name));
  // Measured widths and ascents come in as callbacks. All ascents are 9 here, so lining up the
  // baselines means giving all three the same top.
  const auto width = [](const DesignObject &o) { return o.caption == QLatin1String("P") ? 12 : 20; };
  const auto ascent = [](const DesignObject &) { return 9; };
  SetSelectionGroup(t.layout, t.registry, true, width, ascent);
  for (const auto &object : t.layout.objects) EXPECT_EQ(GroupOf(*object), QStringLiteral("1"));
  const DesignObject *p = FindDesignObject(t.layout, t.Id('P'));
  const DesignObject *q = FindDesignObject(t.layout, t.Id('Q'));
  const DesignObject *r = FindDesignObject(t.layout, t.Id('R'));
  // Q is leftmost; every baseline on that of P, entry 0 of the selection.
  EXPECT_EQ(q->bounds, QRect(8, 10, 20, 10));
  // Packing starts at Q's left edge, 8, and puts each member where the one before ends: 8 + 20 =
  // 28 for P and 28 + 12 = 40 for R. The widths come from the callback, not from the old bounds of
  // 30.
  EXPECT_EQ(p->bounds, QRect(28, 10, 12, 10));
  EXPECT_EQ(r->bounds, QRect(40, 10, 20, 10));
  EXPECT_EQ(t.Order(), QStringLiteral("QPR"));
  // The handles have to move with the packing, since the members are still selected.
  EXPECT_EQ(t.registry.HandleOfObject(t.Id('R'))->bounds, r->bounds);
  SetSelectionGroup(t.layout, t.registry, false, width, ascent);
  for (const auto &object : t.layout.objects) EXPECT_FALSE(IsGrouped(*object));

  // One object is no group.
  Stack lone({{'A', ""}});
  lone.registry.SelectObject(lone.Id('A'));
  SetSelectionGroup(lone.layout, lone.registry, true, width, ascent);
  EXPECT_FALSE(IsGrouped(*lone.layout.objects[0]));
}

TEST(registry, WindowDeletesTheSelectionAndSelectsGroups) {
  FreshEngine engine;
  UiRecorder ui;
  TMain window;
  ASSERT_TRUE(window.OpenLayout(Fixture("card_all_kinds.vxb")));
  DesignLayout &layout = window.document().layout();
  const size_t count = layout.objects.size();
  int rtf = 0;
  for (const auto &object : layout.objects)
    if (object->kind == DesignKind::RichText) rtf = object->id;
  ASSERT_NE(rtf, 0);
  ASSERT_NE(window.pCard->RtfEditorOf(rtf), nullptr);
  const int first = layout.objects[0]->id;
  const int kept = layout.objects[1]->id;

  // A group is selected whole from one of its members.
  layout.objects[0]->keyText += QStringLiteral("grp5\t");
  FindDesignObject(layout, rtf)->keyText += QStringLiteral("grp5\t");
  window.document().SelectObject(first);
  window.document().SelectGroupOf(first);
  ASSERT_EQ(window.document().registry().SelectionCount(), 2);
  EXPECT_EQ(window.document().registry().SelectedObjectAt(1), rtf);
  // This object has no group, so the call must leave the selection as it is instead of gathering
  // up everything else without a group.
  window.document().SelectGroupOf(kept);
  EXPECT_EQ(window.document().registry().SelectionCount(), 2);

  // Deleting: the objects, their controls, the rich text's editor and the
  // handles go; the other objects stay.
  window.document().Fcomponent = rtf;
  window.document().DeleteSelectedObjects();
  EXPECT_EQ(layout.objects.size(), count - 2);
  EXPECT_EQ(FindDesignObject(layout, first), nullptr);
  EXPECT_EQ(FindDesignObject(layout, rtf), nullptr);
  EXPECT_EQ(window.pCard->ControlOf(first), nullptr);
  EXPECT_EQ(window.pCard->ControlOf(rtf), nullptr);
  EXPECT_EQ(window.pCard->RtfEditorOf(rtf), nullptr);
  // No events are run between the deletion and this search, so the editor must leave the card's
  // children at once and not wait for a deferred delete.
  EXPECT_EQ(window.pCard->findChild<QWidget *>(QStringLiteral("rtfrtf%1").arg(rtf)), nullptr);
  EXPECT_TRUE(window.pCard->HandleControls().isEmpty());
  EXPECT_EQ(window.document().registry().SelectionCount(), 0);
  EXPECT_EQ(window.document().Fcomponent, 0);
  EXPECT_NE(window.pCard->ControlOf(kept), nullptr);
  EXPECT_TRUE(ui.boxes().empty());
}
