// The designer's entry function and its window: captions, OK and Avbryt,
// the caller's options, fields and pictures, the settings and the tools.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <functional>

#include "layout_engine/view/ex_shape.h"
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "common/config/program_ini.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "designer/core/layout_document.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/linjalx.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/layout_engine.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/designer_commands.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

// A file that can't be opened reads as empty, just like an empty one, so tests of absence use
// QFile::exists instead.
QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A test's own program folder and designer state. The destructor's body runs before the members
// are destroyed, so the ini file is closed before its folder is removed.
struct EntryFiles {
  ~EntryFiles() { CloseIniFile(); }
  QString File(const QString &name) const { return program.path() + u'/' + name; }
  QString Copy(const char *fixture, const QString &name) const {
    QFile::copy(FixturePath(QStringLiteral("designer/") + QLatin1String(fixture)), File(name));
    // QFile::copy carries the permissions over. Without this a read-only fixture would give a copy
    // that the save tests can't write.
    QFile(File(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return File(name);
  }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
};

// The button's action on the bar carries the visibility, so the answer doesn't depend on the
// window being shown. A button that isn't on the given bar counts as hidden.
bool ToolShown(TMain *window, QToolBar *bar, QWidget *button) {
  for (QAction *action : bar->actions())
    if (bar->widgetForAction(action) == button) return action->isVisible();
  Q_UNUSED(window);
  return false;
}

// Reads the file through the document code without a window, which lets a test compare the
// contents before and after a save.
size_t ObjectCount(const QString &file) {
  DesignLayout layout;
  OpenState state;
  OpenLayoutDocument(layout, state, file);
  return layout.objects.size();
}

}  // namespace

// The file to save differs from the opened one only in the case of its name. The save must land in
// the existing kort.vxb, while the caption keeps the spelling the caller gave.
TEST(entry, OkSavesToTheFileToSave) {
  EntryFiles files;
  UiRecorder ui;
  const QString kort = files.Copy("card_all_kinds.vxb", QStringLiteral("kort.vxb"));
  const size_t objects = ObjectCount(kort);
  QString caption;
  ui.answerDialog([&caption](QDialog *d) {
    caption = d->windowTitle();
    d->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    return d->result();
  });
  EXPECT_TRUE(EditLayoutEx(kort, files.File(QStringLiteral("KORT.vxb")), QString(), QString(), QString(), nullptr,
                           nullptr, QString()));
  EXPECT_EQ(caption, QStringLiteral("Ändra Layout - KORT.vxb"));
  // On a file system that tells case apart, a save that took the name literally would leave both
  // kort.vxb and KORT.vxb here.
  EXPECT_EQ(QDir(files.program.path()).entryList({QStringLiteral("*.vxb"), QStringLiteral("*.VXB")}, QDir::Files),
            QStringList{QStringLiteral("kort.vxb")});
  EXPECT_EQ(ObjectCount(kort), objects);
  // Saving an unedited layout must reproduce it byte for byte, so reading and writing may not
  // reorder or reformat anything in this fixture.
  EXPECT_EQ(Bytes(kort), Bytes(FixturePath(QStringLiteral("designer/card_all_kinds.vxb"))));
  // No pointer to the finished window may remain once the call has returned.
  EXPECT_EQ(Main(), nullptr);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(entry, TheWindowIsADialog) {
  EntryFiles files;
  UiRecorder ui;
  const QString kort = files.Copy("card_all_kinds.vxb", QStringLiteral("kort.vxb"));
  // Each flag starts at the opposite of what is expected, so a callback that doesn't run can't
  // pass the test.
  bool foot = false, fileCommands = true, statusBar = true;
  ui.answerDialog([&](QDialog *d) {
    auto *w = static_cast<TMain *>(d);
    // isVisibleTo asks whether the widget would show if the window did, so this holds even before
    // the window is on screen.
    foot = w->paDialog->isVisibleTo(w);
    fileCommands = ToolShown(w, w->tbLayoutEdit, w->btNew) || ToolShown(w, w->tbLayoutEdit, w->btOpen) ||
                   ToolShown(w, w->tbLayoutEdit, w->btSave);
    // Joins two conditions in one flag: it turns false only when the status bar is hidden and
    // still a child of Panel18.
    statusBar = w->StatusBar1->isVisibleTo(w) || w->StatusBar1->parentWidget() != w->Panel18;
    return int(QDialog::Rejected);
  });
  EditLayoutEx(kort, kort, QString(), QString(), QString(), nullptr, nullptr, QString());
  EXPECT_TRUE(foot);
  EXPECT_FALSE(fileCommands);
  EXPECT_FALSE(statusBar);
}

// Return in a dialog can also press its default button, which here would save and close. The test
// types a new left position, presses Return and checks that the value was taken, the window stayed
// open and the file is untouched.
TEST(entry, EnterInAPositionBoxAppliesItAndKeepsTheDesignerOpen) {
  EntryFiles files;
  UiRecorder ui;
  const QString kort = files.Copy("card_all_kinds.vxb", QStringLiteral("kort.vxb"));
  const QByteArray before = Bytes(kort);
  bool open = false;
  QString left;
  ui.answerDialog([&](QDialog *d) {
    auto *w = static_cast<TMain *>(d);
    // Keyboard focus needs an active window, so the window is shown and activated before any key
    // is sent.
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    // Borrowed from the document, which owns the object, and used only while the dialog is open.
    DesignObject *shape = nullptr;
    for (const auto &object : w->document().layout().objects)
      if (object->kind == DesignKind::Shape && shape == nullptr) shape = object.get();
    // Leaving here keeps open false, so a fixture without a shape fails the checks below instead
    // of passing unnoticed.
    if (shape == nullptr) return int(QDialog::Rejected);
    w->document().Fcomponent = shape->id;
    w->document().SelectObject(shape->id);
    w->eLeft->setFocus();
    // Lets the events from the selection and the focus change run first, so they can't disturb the
    // text selected next.
    QCoreApplication::processEvents();
    // The whole value is selected so that the typed 12 replaces it instead of being added to it.
    w->eLeft->selectAll();
    QTest::keyClicks(w->eLeft, QStringLiteral("12"));
    QTest::keyClick(w->eLeft, Qt::Key_Return);
    QCoreApplication::processEvents();
    open = w->isVisible();
    // The box takes a plain "12", but the object's text stores it with two decimals and a decimal
    // comma: "12,00".
    left = FindTagValueExact(QStringLiteral("lft"), shape->keyText);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(EditLayoutEx(kort, kort, QString(), QString(), QString(), nullptr, nullptr, QString()));
  EXPECT_TRUE(open);
  EXPECT_EQ(left, QStringLiteral("12,00"));
  EXPECT_TRUE(Bytes(kort) == before) << "the layout was saved";
}

// Two ways out without saving: the cancel button with a target that doesn't exist yet, and closing
// the window with the opened file as target. Both must return false and leave the disk as it was.
TEST(entry, CancelAndCloseWriteNothing) {
  EntryFiles files;
  UiRecorder ui;
  const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
  const QByteArray before = Bytes(a);
  QString caption;
  ui.answerDialog([&caption](QDialog *d) {
    caption = d->windowTitle();
    d->findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
    return d->result();
  });
  EXPECT_FALSE(EditLayoutEx(a, files.File(QStringLiteral("b.vxl")), QString(), QString(), QString(), nullptr, nullptr,
                            QString()));
  // The caption is built from the target, so it names b.vxl and a list layout although the card
  // a.vxb was opened.
  EXPECT_EQ(caption, QStringLiteral("Ny Listlayout - b.vxl"));
  EXPECT_FALSE(QFile::exists(files.File(QStringLiteral("b.vxl"))));
  ui.answerDialog([](QDialog *d) {
    d->close();
    return d->result();
  });
  EXPECT_FALSE(EditLayoutEx(a, a, QString(), QString(), QString(), nullptr, nullptr, QString()));
  EXPECT_EQ(Bytes(a), before);
}

TEST(entry, OptionsFieldsAndPictures) {
  EntryFiles files;
  UiRecorder ui;
  const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
  // Options are tag=value pairs separated by tabs, and the last tab may be missing. The value
  // decides, not the presence of the tag: "NoPhoto=0" leaves the photo tool shown. Text without a
  // known tag, such as "inget", hides nothing.
  const struct {
    const char *options;
    bool photo, shape, barcode, properties;
  } cases[] = {{"NoPhoto=1", false, true, true, true},   {"NoPhoto=0", true, true, true, true},
               {"NoShape=1\tNoBarcode=1\t", true, false, false, true}, {"NoLayProp=1", true, true, true, false},
               {"inget", true, true, true, true}};
  for (const auto &c : cases) {
    bool photo = false, shape = false, barcode = false, properties = false;
    // Capturing by reference is fine here because the callback runs inside the EditLayoutEx call
    // below, while these locals are alive.
    ui.answerDialog([&](QDialog *d) {
      auto *w = static_cast<TMain *>(d);
      photo = ToolShown(w, w->ToolBar2, w->toPhoto);
      shape = ToolShown(w, w->ToolBar2, w->btShape);
      barcode = ToolShown(w, w->ToolBar2, w->tbBarCodeM);
      properties = ToolShown(w, w->tbLayoutEdit, w->btLayoutProperties);
      return int(QDialog::Rejected);
    });
    EditLayoutEx(a, a, QString(), QString(), QString(), nullptr, nullptr, QLatin1String(c.options));
    EXPECT_EQ(photo, c.photo) << c.options;
    EXPECT_EQ(shape, c.shape) << c.options;
    EXPECT_EQ(barcode, c.barcode) << c.options;
    EXPECT_EQ(properties, c.properties) << c.options;
  }

  // The caller's field list replaces the layout's table; its captions name
  // the customer fields. Picture1 becomes the photo placeholder.
  QStringList entries;
  QImage shown;
  ui.answerDialog([&](QDialog *d) {
    auto *w = static_cast<TMain *>(d);
    entries = w->document().layout().fields.entries();
    shown = w->pCard->ImP34->picture().image();
    return int(QDialog::Rejected);
  });
  Picture photo;
  QImage green(30, 40, QImage::Format_RGB32);
  green.fill(Qt::green);
  photo.setImage(green);
  // The lists meet line by line in the resulting table: "Namn2" and the first caption give
  // "Namn2=Fält 1". The second caption has no partner and stands alone as "Efternamn".
  EditLayoutEx(a, a, QStringLiteral("Namn2"), QStringLiteral("Fält 1\r\nEfternamn\r\n"), QString(), &photo, nullptr,
               QString());
  EXPECT_TRUE(entries.contains(QStringLiteral("Namn2=Fält 1")));
  EXPECT_TRUE(entries.contains(QStringLiteral("Efternamn")));
  // QImage compares size and pixels, so the picture must arrive as the same 30 by 40 image,
  // neither scaled nor recoded.
  EXPECT_EQ(shown, green);
}

// The folder "saknas" isn't created, so the write has to fail. OK must then report it and leave
// the dialog running, so that the user's work isn't lost.
TEST(entry, FailedSaveKeepsTheWindowOpen) {
  EntryFiles files;
  UiRecorder ui;
  const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
  const QString target = files.File(QStringLiteral("saknas/b.vxb"));
  bool stayed = false;
  // Answers the error box that OK brings up inside the dialog; it has to be queued before the
  // dialog starts.
  ui.answerBox(IDOK);
  ui.answerDialog([&stayed](QDialog *d) {
    d->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    // A dialog's result is 0 until it is accepted, so 0 after the click means OK didn't end it.
    stayed = d->result() == 0;
    // OK left the dialog open, so something else has to end it or EditLayoutEx wouldn't return.
    d->findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
    return d->result();
  });
  EXPECT_FALSE(EditLayoutEx(a, target, QString(), QString(), QString(), nullptr, nullptr, QString()));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(ui.boxes().size(), 1u);
  // Only the start of the text is compared, so whatever follows the path may vary.
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("Layouten kunde inte sparas till %1.").arg(target)));
  EXPECT_FALSE(QFile::exists(target));
}

// Three ways to start without a usable file, with different outcomes: a damaged file stops at the
// message, a missing one goes on to an empty window, and a new layout asks for its properties
// first. All return false here and write nothing.
TEST(entry, DamagedAndMissingFiles) {
  EntryFiles files;
  UiRecorder ui;
  // A damaged file: its message, no window, false; the file stays.
  const QString bad = files.File(QStringLiteral("fel.vxa"));
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The header line is followed by one object line, and the fault lies in that second line. The
  // message must point to it as "rad 2".
  file.write("typcsz\tver4.20\twid85,60\thei54,00\t\r\ntypshp\tlft1\ttop1\twid2\thei2\tbclx\tpcl0\t\r\n");
  file.close();
  const QByteArray before = Bytes(bad);
  ui.answerBox(IDOK);
  EXPECT_FALSE(EditLayoutEx(bad, bad, QString(), QString(), QString(), nullptr, nullptr, QString()));
  // The recorder logs boxes and dialogs alike, so a single call that is a message box also shows
  // that no window was opened.
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, UiRecorder::Kind::MessageBox);
  EXPECT_TRUE(ui.calls()[0].text.contains(QLatin1String("rad 2")));
  EXPECT_EQ(Bytes(bad), before);

  // A missing file: the message, then the empty window.
  ui.clear();
  const QString missing = files.File(QStringLiteral("ny.vxb"));
  ui.answerBox(IDOK);
  bool shown = false;
  // The callback only notes that the window came up; the message box before it has its own queued
  // answer.
  ui.answerDialog([&shown](QDialog *) {
    shown = true;
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(EditLayoutEx(missing, missing, QString(), QString(), QString(), nullptr, nullptr, QString()));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Filen %1 finns inte.").arg(missing));
  EXPECT_TRUE(shown);

  // A new layout whose properties dialog is cancelled: false, no window.
  ui.clear();
  ui.answerDialog(int(QDialog::Rejected));
  EXPECT_FALSE(EditLayoutEx(QString(), missing, QString(), QString(), QString(), nullptr, nullptr, QString()));
  ASSERT_EQ(ui.calls().size(), 1u);
  // The one dialog seen is the properties dialog. Refusing it must end the call before any
  // designer window appears.
  EXPECT_EQ(ui.calls()[0].caption, QStringLiteral("Layoutegenskaper"));
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(window, GridSettings) {
  // Zero, text that isn't a number, an empty value and a missing key all give the grid 1.0. Both
  // "0,5" and "0.5" read as 0.5, and a negative number passes through, so "-2" stays -2.0. The
  // null row writes no key at all.
  const struct {
    const char *value;
    double grid;
  } cases[] = {{"0", 1.0}, {"0,5", 0.5}, {"0.5", 0.5}, {"abc", 1.0}, {"", 1.0}, {"-2", -2.0}, {nullptr, 1.0}};
  for (const auto &c : cases) {
    // A new program folder for each row, so that the value written for one row can't be read by
    // the next. The null row depends on this.
    EntryFiles files;
    UiRecorder ui;
    if (c.value) WriteIniString(QStringLiteral("Layout Editor"), QStringLiteral("GridX"), QLatin1String(c.value));
    WriteIniString(QStringLiteral("Layout Editor"), QStringLiteral("MoveDirect"), QStringLiteral("1"));
    const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
    // No row expects -99, so a callback that didn't run would show up as a wrong grid.
    double grid = -99;
    bool live = false;
    ui.answerDialog([&](QDialog *d) {
      grid = static_cast<TMain *>(d)->document().registry().GridX;
      // The setting is stored under the ini key MoveDirect but held in the field LiveUpdate.
      live = static_cast<TMain *>(d)->document().registry().LiveUpdate;
      return int(QDialog::Rejected);
    });
    EditLayoutEx(a, a, QString(), QString(), QString(), nullptr, nullptr, QString());
    // Exact comparison works here because 1.0, 0.5 and -2.0 have exact binary forms.
    EXPECT_EQ(grid, c.grid) << (c.value ? c.value : "(none)");
    EXPECT_TRUE(live);
  }
}

// Takes one window from empty through four layout files in turn. Reusing the window matters: tools
// shown for one kind must be hidden again for the next, as toCard is when the .vxi file follows
// the .vxm file.
TEST(window, ToolsByLayoutKind) {
  EntryFiles files;
  UiRecorder ui;
  TMain window;
  for (QToolButton *tool : window.ObjectTools()) EXPECT_FALSE(tool->isEnabled()) << tool->objectName().toStdString();
  EXPECT_FALSE(window.ScrollBox1->isVisibleTo(&window));
  EXPECT_TRUE(window.ToolButton1->isChecked());
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toCard));

  // Checked twice: disabled while no layout is open, enabled once one is. A new command that needs
  // a layout belongs in this list.
  const QList<QWidget *> commands = {window.btLayoutProperties, window.btObjectList, window.btZoom, window.btAlign,
                                     window.btRotLeft, window.btRotRight, window.btToBack, window.btToFront,
                                     window.ckNotPrint, window.btOpacity};
  for (QWidget *command : commands) EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
  EXPECT_FALSE(window.rulers->Panel2->isVisibleTo(&window));

  // ASSERT, not EXPECT, because the checks that follow mean nothing if the file didn't open.
  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/template.vxm"))));
  for (QToolButton *tool : window.ObjectTools()) EXPECT_TRUE(tool->isEnabled());
  for (QWidget *command : commands) EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
  EXPECT_TRUE(window.ScrollBox1->isVisibleTo(&window));
  EXPECT_TRUE(window.rulers->Panel2->isVisibleTo(&window));
  EXPECT_TRUE(window.rulers->Panel3->isVisibleTo(&window));
  EXPECT_TRUE(ToolShown(&window, window.ToolBar2, window.toCard));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toDataField));

  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/interface.vxi"))));
  // The opposite of the previous file: toDataField takes the place of toCard, and the barcode and
  // photo tools go away.
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toCard));
  EXPECT_TRUE(ToolShown(&window, window.ToolBar2, window.toDataField));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.tbBarCodeM));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toPhoto));
  window.show();
  SaveTestShot(&window, QStringLiteral("interface"));

  // The rulers follow the card and the zoom.
  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/card_all_kinds.vxb"))));
  // Linjalx2 measures the 85.6 side of the card and Linjalx1 the 54.0 side.
  EXPECT_DOUBLE_EQ(window.rulers->Linjalx2->ActiveSz(), 85.6);
  EXPECT_DOUBLE_EQ(window.rulers->Linjalx1->ActiveSz(), 54.0);
  // The zoom menu: the item chosen is the one checked.
  EXPECT_TRUE(window.N1001->isChecked());
  // Choosing 200 % must reach both rulers as a factor of 2.0 and move the check mark away from the
  // 100 % item.
  window.N2001->trigger();
  EXPECT_DOUBLE_EQ(window.rulers->Linjalx2->Zr(), 2.0);
  EXPECT_DOUBLE_EQ(window.rulers->Linjalx1->Zr(), 2.0);
  EXPECT_TRUE(window.N2001->isChecked());
  EXPECT_FALSE(window.N1001->isChecked());
  QCoreApplication::processEvents();  // the tool bar lays out its shown tools
  SaveTestShot(&window, QStringLiteral("card"));
  // Going back to 100 % is read from the layout itself, which shows that the menu changes the
  // document's zoom and not just the rulers.
  window.N1001->trigger();
  EXPECT_DOUBLE_EQ(window.document().layout().zoom, 1.0);

  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/list.vxl"))));
  QCoreApplication::processEvents();
  SaveTestShot(&window, QStringLiteral("list"));
  EXPECT_TRUE(ui.boxes().empty());
}

// Runs the command line tool's "shot" inside the test process, with string streams in place of the
// console. The picture is judged by its size, not its pixels.
TEST(window, LayoutctlShot) {
  EntryFiles files;
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  const QString png = files.File(QStringLiteral("shot.png"));
  const QString layout = FixturePath(QStringLiteral("designer/card_all_kinds.vxb"));
  ASSERT_EQ(RunDesignerCommand({QStringLiteral("shot"), QStringLiteral("--zoom"), QStringLiteral("200"), layout, png}, out, err),
            kExitDone)
      << errText.toStdString();
  const QImage shot(png);
  ASSERT_FALSE(shot.isNull());
  // The card at 200 % (684 x 432) with the tools and rulers around it.
  EXPECT_GT(shot.width(), 684);
  EXPECT_GT(shot.height(), 432);
  SaveTestShot(shot, QStringLiteral("layoutctl"));
  // Without the output path the command must return the usage code.
  EXPECT_EQ(RunDesignerCommand({QStringLiteral("shot"), layout}, out, err), kExitUsage);
}

// Pins down what a freshly built window offers before any layout is opened: the object names, the
// order of the property pages, what starts hidden, and how buttons, actions and the modified mark
// are tied together.
TEST(window, Composition) {
  EntryFiles files;
  TMain window;
  // The named parts the commands and the property panel build on.
  const char *names[] = {"tbLayoutEdit", "btNew",     "btOpen",    "btSave",     "ToolButton16", "btLayoutProperties",
                         "btMag",        "btObjectList", "btUndo", "btRedo",     "btZoom",       "paPosSize",
                         "laPosX",       "laPosY",    "laPosW",    "laPosH",     "btAlign",      "btRotLeft",
                         "btRotRight",   "btToBack",  "btToFront", "btNotPrint", "ckNotPrint",   "btOpacity",
                         "spOpacity",    "laOpacity", "laOpacityLabel", "eTrap", "ToolBar2",     "tbFixedText",
                         "tbRtf",        "tbFixedImage", "tbPhotoData", "tbPhotoSignature", "tbDataText", "tbCombo",
                         "nbObjVal",     "Panel1",    "ScrollBox1", "pCard",     "shMark",       "ShHook",
                         "paDialog",     "btOK",      "btCancel",  "Panel18",    "StatusBar1",   "pmAlign",
                         "pmZoom",       "miAlignGroup", "miAlignUnGroup", "New1", "Newmould1",  "NyLista1",
                         "Nyetikettlayout1", "NyInterfacelayout2", "NyInterfacelayout1", "CardSize1", "Save1",
                         "Copy1",        "Paste1",    "Delete1",   "Undo1",      "Redo1",        "Visalista1"};
  // findChild goes by objectName and searches all levels below the window. A part must therefore
  // have its object name set; being a member with that name isn't enough.
  for (const char *name : names)
    EXPECT_NE(window.findChild<QObject *>(QLatin1String(name)), nullptr) << name;

  QStringList pages;
  for (int i = 0; i < window.nbObjVal->count(); ++i) pages << window.nbObjVal->widget(i)->objectName();
  // The order of the pages is checked as well as their names, so a page inserted in the middle
  // fails here. Index 0, the page shown at the start, is the one called Nada.
  EXPECT_EQ(pages, QStringLiteral("Nada Text Logo Shape Card Barcode Photo IF Image Rtf").split(u' '));
  EXPECT_EQ(window.nbObjVal->currentIndex(), 0);
  // The four position boxes carry the tags 1 to 4 in the order left, top, width, height.
  int tag = 1;
  for (QLineEdit *edit : {window.eLeft, window.eTop, window.eWidth, window.eHeight})
    EXPECT_EQ(edit->property("tag").toInt(), tag++) << edit->objectName().toStdString();
  // The casts give the list one element type; a braced list of different pointer types can't be
  // deduced.
  for (QWidget *hidden : {static_cast<QWidget *>(window.spOpacity), static_cast<QWidget *>(window.laOpacity),
                          static_cast<QWidget *>(window.pCard->shMark), static_cast<QWidget *>(window.paDialog)})
    EXPECT_FALSE(hidden->isVisibleTo(&window)) << hidden->objectName().toStdString();
  EXPECT_FALSE(ToolShown(&window, window.tbLayoutEdit, window.btMag));
  EXPECT_FALSE(window.ToolButton16->isVisible());
  EXPECT_EQ(window.pCard->shMark->parentWidget(), window.pCard);

  // The modified mark is Save1's state; btSave follows it.
  EXPECT_FALSE(window.Save1->isEnabled());
  EXPECT_FALSE(window.btSave->isEnabled());
  // The mark is set through the document, as an edit would do, and must reach btSave by way of the
  // Save1 action.
  window.document().SetModified(true);
  EXPECT_TRUE(window.btSave->isEnabled());
  EXPECT_TRUE(window.document().IsModified());
  window.document().SetModified(false);
  EXPECT_FALSE(window.btSave->isEnabled());

  // The tool bar's buttons run the commands (Undo and Redo are enabled
  // only while the history has something for them).
  EXPECT_FALSE(window.Undo1->isEnabled());
  EXPECT_FALSE(window.Redo1->isEnabled());
  QStringList run;
  // The names are collected as the actions fire, so the list shows both which command a button
  // runs and in what order.
  for (QAction *command : {window.CardSize1, window.Visalista1, window.Undo1, window.Redo1})
    QObject::connect(command, &QAction::triggered, [&run, command] { run << command->objectName(); });
  for (QToolButton *button : {window.btLayoutProperties, window.btObjectList, window.btUndo, window.btRedo}) {
    // Set again on each pass, because a command that has just run may have updated these states. A
    // disabled button or action wouldn't fire, and the name would be missing from the list.
    window.Undo1->setEnabled(true);
    window.Redo1->setEnabled(true);
    button->setEnabled(true);
    button->click();
  }
  // The names stand in the order of the buttons above, and each appears once, so no button
  // triggers its command twice.
  EXPECT_EQ(run, QStringLiteral("CardSize1 Visalista1 Undo1 Redo1").split(u' '));

  // The key trap holds the focus when the window shows.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  // Runs the event loop for a moment, so that focus changes waiting in it are carried out before
  // the check.
  QTest::qWait(10);
  // This is the window's own focus widget, which is known even if the desktop doesn't make the
  // window active.
  EXPECT_EQ(window.focusWidget(), window.eTrap);
}

// Narrows the window until the tool bar can't hold its commands, then opens the menu behind the
// overflow button and compares it with what the bar hides.
TEST(window, OverflowButtonOffersTheHiddenCommands) {
  UiRecorder ui;
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  TMain window;
  // 420 pixels is too narrow for the bar. The asserts on the extension button and ckNotPrint below
  // confirm it before the menu is looked at.
  window.resize(420, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  // The button the bar shows where its commands run out of room.
  auto *extension = window.tbLayoutEdit->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(extension, nullptr);
  ASSERT_TRUE(extension->isVisible());
  // childAt gives the topmost child at that point, the one a mouse click would hit. The button
  // found there must carry the ">>" text, whether it is Qt's own or one laid over it.
  auto *overflow = qobject_cast<QToolButton *>(window.tbLayoutEdit->childAt(extension->geometry().center()));
  ASSERT_NE(overflow, nullptr);
  ASSERT_TRUE(overflow->isVisible());
  EXPECT_TRUE(overflow->isEnabled());
  EXPECT_EQ(overflow->text(), QStringLiteral(">>"));
  // If the check box still fitted on the bar, it wouldn't be offered in the menu and the test
  // would prove nothing.
  ASSERT_FALSE(window.ckNotPrint->isVisible());
  // click() has to return with the menu still open. A menu run with exec() would hold the test
  // here.
  overflow->click();
  QCoreApplication::processEvents();
  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  SaveTestShot(menu, QStringLiteral("overflow-menu"));
  QStringList items;
  QAction *notPrint = nullptr;
  for (QAction *item : menu->actions()) {
    items << item->text();
    // The menu items are found by their Swedish captions, so changing a caption in the window
    // means changing it here too.
    if (item->text() == QStringLiteral("Skriv inte ut")) notPrint = item;
  }
  EXPECT_TRUE(items.contains(QStringLiteral("Rotera höger"))) << items.join(u'|').toStdString();
  ASSERT_NE(notPrint, nullptr) << items.join(u'|').toStdString();
  // Only what the bar hides is offered.
  EXPECT_FALSE(items.contains(QStringLiteral("Layoutegenskaper"))) << items.join(u'|').toStdString();
  EXPECT_TRUE(notPrint->isCheckable());
  // The menu item must mirror the state of the check box it stands for, whichever that is; no
  // layout is open here.
  EXPECT_EQ(notPrint->isEnabled(), window.ckNotPrint->isEnabled());
  // An open popup grabs mouse and keyboard, so it is closed before the window goes.
  menu->close();
}

// The file name's extension picks the command, in upper or lower case: "x.VXL" gives NyLista1. A
// name without an extension falls back to New1, the same command as .vxb.
TEST(window, NewLayoutCommandByKind) {
  EntryFiles files;
  TMain window;
  const struct {
    const char *file, *command;
  } cases[] = {{"x.vxm", "Newmould1"},          {"x.VXL", "NyLista1"}, {"x.vxe", "Nyetikettlayout1"},
               {"x.vxi", "NyInterfacelayout2"}, {"x.vxb", "New1"},     {"x", "New1"}};
  for (const auto &c : cases)
    EXPECT_EQ(window.layoutCommands->NewLayoutCommandFor(QLatin1String(c.file))->objectName(), QLatin1String(c.command)) << c.file;
}

// When several field files exist, one is used and the others are ignored: Auto.cfg comes before
// Datafld.cfg, and that before Datafields.cfg. The names match in any case, and without a file the
// table is empty.
TEST(window, DataFieldFilesInOrder) {
  const struct {
    QStringList files;
    const char *first;
  } cases[] = {{{"Datafields.cfg", "Datafld.cfg", "Auto.cfg"}, "Auto.cfg"},
               {{"DATAFIELDS.CFG", "DATAFLD.CFG"}, "DATAFLD.CFG"},
               {{"datafields.cfg"}, "datafields.cfg"},
               {{}, nullptr}};
  for (const auto &c : cases) {
    EntryFiles files;
    for (const QString &name : c.files) {
      QFile file(files.File(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // Each file writes its own name as the value of Namn, so the entry tells which file was
      // read. The byte e4 is the Latin-1 form of "ä"; the check for "Fält 1" shows that the file
      // isn't read as UTF-8.
      file.write("Namn=" + name.toLatin1() + "\r\nF\xe4lt 1\r\n");
    }
    // Built after the files are written, because the field table is checked straight after
    // construction, with no open call in between.
    TMain window;
    const QStringList entries = window.document().layout().fields.entries();
    if (c.first == nullptr) {
      EXPECT_TRUE(entries.isEmpty());
      continue;
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Namn=") + QLatin1String(c.first), QStringLiteral("Fält 1")}))
        << c.first;
  }
}

TEST(window, PasteFollowsTheClipboard) {
  EntryFiles files;
  TMain window;
  QClipboard *clipboard = QGuiApplication::clipboard();
  const auto offer = [clipboard](const QString &format, const QByteArray &bytes) {
    // Not deleted here: setMimeData takes over the object.
    auto *data = new QMimeData;
    data->setData(format, bytes);
    clipboard->setMimeData(data);
  };
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  // Paste must be on for text, an image or a metafile, and off for an unknown format or an empty
  // clipboard. The rows go back and forth between the two, so a state that isn't updated is caught
  // at the next change.
  const struct {
    const char *what;
    std::function<void()> put;
    bool enabled;
  } cases[] = {
      {"other", [&] { offer(QStringLiteral("application/x-other"), "x"); }, false},
      {"copy text", [&] { clipboard->setText(QStringLiteral("LayoutEdit CopyObject\t12\t0\t")); }, true},
      {"other again", [&] { offer(QStringLiteral("application/x-other"), "x"); }, false},
      {"image", [&] { clipboard->setImage(image); }, true},
      {"nothing", [&] { clipboard->clear(); }, false},
      {"text again", [&] { clipboard->setText(QStringLiteral("x")); }, true},
      {"metafile", [&] { offer(QStringLiteral("image/x-emf"), "\x01\x00\x00\x00"); }, true},
      {"other once more", [&] { offer(QStringLiteral("application/x-other"), "x"); }, false},
      {"plain text", [&] { clipboard->setText(QStringLiteral("Anna")); }, true},
  };
  for (const auto &c : cases) {
    c.put();
    // Gives the window a chance to handle the clipboard's change signal before its action is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Paste1->isEnabled(), c.enabled) << c.what;
  }
  // The clipboard is shared by the whole test program, so it is left empty for the tests that
  // follow.
  clipboard->clear();
}

TEST(window, CommandLine) {
  EntryFiles files;
  UiRecorder ui;
  const QString kort = files.Copy("card_all_kinds.vxb", QStringLiteral("kort.vxb"));
  // Only a first argument naming a layout file that exists is opened.
  const struct {
    QStringList arguments;
    bool opened;
  } cases[] = {{{kort}, true},
               {{kort, QStringLiteral("x"), QStringLiteral("VXNF:Namn;;Ort")}, true},
               {{QStringLiteral("Settings"), kort}, false},
               {{files.File(QStringLiteral("saknas.vxb"))}, false},
               {{files.program.path()}, false},
               {{}, false}};
  for (const auto &c : cases) {
    // A new window for each row, so that a layout opened by one row can't count as opened in the
    // next.
    TMain window;
    window.layoutCommands->OpenFromCommandLine(c.arguments);
    // Opened is judged by the layout having objects, which works because the card fixture has
    // some. An existing file as second argument, after "Settings", must not be opened, nor must
    // the folder, though its path exists.
    EXPECT_EQ(!window.document().layout().objects.empty(), c.opened) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(window.ScrollBox1->isVisibleTo(&window), c.opened);
  }
  // Arguments that can't be opened are passed over in silence. Even the missing file gives no
  // message here, unlike in EditLayoutEx.
  EXPECT_TRUE(ui.calls().empty());
}
