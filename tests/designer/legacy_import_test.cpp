// Legacy ".lay" layouts opened in the designer: the format version, the
// pictures looked for beside the layout or asked of the user, the message
// naming what was left out, and the window opening and saving them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include "common/messages/message_boxes.h"
#include "designer/core/design_objects.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/legacy_import.h"
#include "designer/ui/small_dialogs.h"
#include "layout_engine/reader/layout_files.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/lay_stream.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// A program folder holding "layouter/" for the layouts and "Logo/" beside it.
struct LegacyFiles {
  // Writing the same name again within a test replaces the layout, which the picture cases rely on
  // when they reuse "bild.lay".
  QString Layout(const QString &name, const QByteArray &bytes) const {
    const QString path = program.path() + QStringLiteral("/layouter/") + name;
    QDir().mkpath(program.path() + QStringLiteral("/layouter"));
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  // The content comes from one JPEG fixture, and the missing parent folders of `relative` are
  // created first, so a test only decides where the picture lies.
  QString Picture(const QString &relative) const {
    const QString path = program.path() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(WriteFileBytes(path, ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg")))));
    return path;
  }
  // Declared before `engine`, so the folder exists before the engine state is built and is removed
  // only after that state is gone.
  ScopedProgramFolder program;
  FreshDesignerState engine;
};

// The root and two fixed texts: one without font properties, one 400
// legacy pixels wide with a font height of -11.
QByteArray TwoTexts() {
  // The root's own properties are ended before the children are written, and the last end() closes
  // the whole form.
  LayStream s;
  s.component("TForm1", "Kort").int16("Width", 344).int16("Height", 216).end();
  s.component("TzrRotateLabel", "Enkel").int8("Left", 8).int8("Top", 12).int8("Width", 80).int8("Height", 16)
      .string("Caption", "Utan typsnitt").endChild();
  s.component("TzrRotateLabel", "Bred").int8("Left", 8).int8("Top", 40).int16("Width", 400).int8("Height", 20)
      .string("Caption", "Bred text").int8("Font.Height", -11).string("Font.Name", "Arial").endChild();
  s.end();
  return s.bytes();
}

// The return value of the import is dropped, so the tests judge a failure by an empty list and by
// the recorded boxes.
QStringList Import(const QString &file) {
  QStringList lines;
  ImportLegacyLayout(file, lines);
  return lines;
}

// The value of a key in a layout line.
QString Value(const QString &line, const QString &key) {
  for (const QString &entry : line.split(u'\t'))
    if (entry.startsWith(key)) return entry.mid(key.size());
  return QStringLiteral("<none>");
}

// Four legacy pixels make one millimetre: the root's 344 by 216 becomes 86,00 by 54,00.
TEST(legacyimport, HeaderAndTextsInTheCurrentFormat) {
  LegacyFiles files;
  UiRecorder ui;
  const QStringList lines = Import(files.Layout(QStringLiteral("kort.lay"), TwoTexts()));
  // An ASSERT, because the lines are indexed below and a short list would be read out of range.
  ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_EQ(Value(lines[0], QStringLiteral("typ")), QStringLiteral("csz"));
  EXPECT_EQ(Value(lines[0], QStringLiteral("ver")), QStringLiteral("4.20"));
  EXPECT_EQ(Value(lines[0], QStringLiteral("tbl")), QStringLiteral("Tessark"));
  EXPECT_EQ(Value(lines[0], QStringLiteral("wid")), QStringLiteral("86,00"));
  EXPECT_EQ(Value(lines[0], QStringLiteral("hei")), QStringLiteral("54,00"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("typftx\t")));
  // This text has no font properties in the file, so these are the values the import fills in by
  // itself.
  EXPECT_TRUE(lines[1].contains(QStringLiteral("\tfnmArial\tfsz2,75\tfst0\t")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("typftx\t")));
  // The font height of -11 loses its sign and is scaled like the lengths: 11 / 4 = 2,75. The width
  // below is 400 / 4 = 100,00.
  EXPECT_EQ(Value(lines[2], QStringLiteral("fsz")), QStringLiteral("2,75"));
  EXPECT_EQ(Value(lines[2], QStringLiteral("wid")), QStringLiteral("100,00"));
  EXPECT_TRUE(ui.boxes().empty());
}

// The Tag decides what a component becomes: here 5 gives a frame, 1 a filled box and 7 a photo,
// while a component without a Tag ends up in the message.
TEST(legacyimport, ShapesPhotosAndTheComponentsLeftOut) {
  LegacyFiles files;
  UiRecorder ui;
  LayStream s;
  s.component("TForm1", "Kort").int16("Width", 344).int16("Height", 216).end();
  s.component("TMyShape", "Ram").int8("Left", 0).int8("Top", 0).int16("Width", 344).int16("Height", 216)
      .int8("Tag", 5).endChild();
  // 4, 4, 40 and 8 pixels come out as 1,00, 1,00, 10,00 and 2,00. The colour is stored as an
  // identifier and has to become a number; clRed is 255 because Windows colours keep red in the
  // lowest byte.
  s.component("TMyShape", "Fylld").int8("Left", 4).int8("Top", 4).int8("Width", 40).int8("Height", 8)
      .ident("Color", "clRed").int8("Tag", 1).endChild();
  s.component("TMyShape", "UtanTag").int8("Left", 1).int8("Top", 1).int8("Width", 1).int8("Height", 1).endChild();
  // Picture data longer than 65535 bytes that spells a class name inside.
  QByteArray picture(70000, 'x');
  // The inserted bytes look like a zero followed by a length-prefixed class name: 1 + 1 + 14 = 16.
  // The size is given explicitly because the literal starts with a zero byte, and replacing 16
  // bytes by 16 keeps the total at 70000.
  picture.replace(100, 16, QByteArray("\0\x0eTzrRotateLabel", 16));
  // The Tag is written after the picture data, so the photo is recognised only if the scan steps
  // over exactly 70000 bytes. A scan that searched for class names would find a false text
  // instead.
  s.component("TImage", "Foto").int16("Left", 220).int8("Top", 40).int8("Width", 100).int8("Height", 120)
      .data("Picture.Data", picture).int8("Tag", 7).endChild();
  s.component("TLabel", "UtanTag2").int8("Left", 1).int8("Top", 1).int8("Width", 1).int8("Height", 1).endChild();
  s.end();
  // Answers are queued before the import, since the message box opens while it runs.
  ui.answerBox(IDOK);
  const QStringList lines = Import(files.Layout(QStringLiteral("former.lay"), s.bytes()));
  ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("typshp\tlft0,00\ttop0,00\twid86,00\thei54,00\tbcl-1\tpcl0\tpsz0,25\tknd0\tprn0\t"));
  EXPECT_EQ(lines[2], QStringLiteral("typshp\tlft1,00\ttop1,00\twid10,00\thei2,00\tbcl255\tpcl-1\tpsz0,25\tknd0\tprn1\t"));
  EXPECT_EQ(lines[3], QStringLiteral("typpho\tlft55,00\ttop10,00\twid25,00\thei30,00\t"));
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The message lists class names, not component names, one per line in file order. TMyShape is
  // there for "UtanTag" alone, although two other shapes were imported.
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Vissa saker kunde inte öppnas\r\nTMyShape\r\nTLabel"));
}

// Tag 1 on a TImage means a picture referred to by the path in Hint, unlike the photo with Tag 7.
LayStream OnePicture(const QString &hint) {
  LayStream s;
  s.component("TForm1", "Kort").int16("Width", 344).int16("Height", 216).end();
  s.component("TImage", "Logga").int8("Left", 8).int8("Top", 8).int8("Width", 40).int8("Height", 20)
      .string("Hint", hint.toLatin1()).int8("Tag", 1).endChild();
  s.end();
  return s;
}

// Each case imports a layout with one picture and checks two things: whether the user was asked,
// and which path ended up in "dat".
TEST(legacyimport, PicturesAreLookedForBesideTheLayoutThenAskedFor) {
  LegacyFiles files;
  UiRecorder ui;
  files.Picture(QStringLiteral("Logo/kommun.jpg"));
  files.Picture(QStringLiteral("layouter/bredvid.jpg"));
  const QString elsewhere = files.program.top(QStringLiteral("annat/vald.jpg"));
  QDir().mkpath(files.program.top(QStringLiteral("annat")));
  WriteFileBytes(elsewhere, ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg"))));
  const struct {
    const char *hint;
    const char *dat;  // empty: no line
    bool asked;
  } cases[] = {
      // Gone where the hint says, found in "Logo" beside the layout folder,
      // in another letter case and with Windows separators.
      {"C:\\Gamla\\Bilder\\KOMMUN.JPG", "\\Logo\\kommun.jpg", false},
      {"../old/bredvid.jpg", "\\layouter\\bredvid.jpg", false},
      {"C:\\borta\\saknas.jpg", "<chosen>", true},
      {"C:\\borta\\saknas2.jpg", "", true},
  };
  for (const auto &c : cases) {
    // Forgets the calls of the case before, so that the dialog count below belongs to this hint
    // only.
    ui.clear();
    if (QString(c.dat) == QLatin1String("<chosen>")) {
      ui.answerFiles({elsewhere});
      ui.answerDialog([](QDialog *d) {
        // The cast is unchecked, so this answer must meet the missing-path dialog and no other.
        // Clicking OK lets the dialog set its own result, which is then handed back.
        static_cast<TdlgFelSokvag *>(d)->btOK->click();
        return d->result();
      });
    } else if (c.asked) {
      ui.answerDialog(QDialog::Rejected);
    }
    const QStringList lines = Import(files.Layout(QStringLiteral("bild.lay"), OnePicture(c.hint).bytes()));
    int dialogs = 0;
    // Each comparison adds 0 or 1, so this counts the dialogs among the recorded calls.
    for (const auto &call : ui.calls()) dialogs += call.kind == UiRecorder::Kind::Dialog;
    EXPECT_EQ(dialogs > 0, c.asked) << c.hint;
    EXPECT_TRUE(ui.boxes().empty()) << c.hint;  // a cancelled picture is no error
    if (QString(c.dat).isEmpty()) {
      // Only the header line is left when the user declines to point out the picture.
      EXPECT_EQ(lines.size(), 1) << c.hint;
      continue;
    }
    ASSERT_EQ(lines.size(), 2) << c.hint;
    const QString dat = Value(lines[1], QStringLiteral("dat"));
    if (QString(c.dat) == QLatin1String("<chosen>")) {
      EXPECT_EQ(QDir::cleanPath(dat), QDir::cleanPath(elsewhere)) << "outside the program folder it stays whole";
    } else {
      // A picture inside the program folder is stored relative to it, with a leading backslash and
      // the spelling found on disk: "KOMMUN.JPG" in the hint becomes "\Logo\kommun.jpg".
      EXPECT_EQ(dat, QLatin1String(c.dat)) << c.hint;
    }
  }
}

TEST(legacyimport, MissingAndDamagedFiles) {
  LegacyFiles files;
  UiRecorder ui;
  const QString missing = files.program.path() + QStringLiteral("/layouter/finns-inte.lay");
  ui.answerBox(IDOK);
  EXPECT_TRUE(Import(missing).isEmpty());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Kan inte hitta layout ") + missing);

  // Cut in the middle of the second text: the first is used, the second
  // named as left out.
  ui.clear();
  const QByteArray whole = TwoTexts();
  ui.answerBox(IDOK);
  // Finds the length-prefixed name "Bred" first and then the next "Top" after it, so the cut falls
  // behind the second text's Left. The literals are split because B is a hex digit and would
  // otherwise be read as part of the escape.
  const QByteArray cut = whole.left(whole.indexOf("\x03" "Top", whole.indexOf("\x04" "Bred")));
  EXPECT_EQ(Import(files.Layout(QStringLiteral("kort.lay"), cut)).size(), 2);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Vissa saker kunde inte öppnas\r\nTzrRotateLabel"));
  // A picture data length of 4 GB ends the scan; the photo before it counts.
  LayStream huge;
  huge.component("TForm1", "Kort").int16("Width", 344).int16("Height", 216).end();
  // The Tag comes before the picture data here, so the photo is already known when the impossible
  // length is met; only three bytes follow it.
  huge.component("TImage", "Stor").int8("Left", 0).int8("Top", 0).int8("Width", 4).int8("Height", 4)
      .int8("Tag", 7).data("Picture.Data", "abc", 0xFFFFFFFFu);
  EXPECT_EQ(Import(files.Layout(QStringLiteral("stor.lay"), huge.bytes())).size(), 2);
  // An empty file gives no lines at all, not even a header.
  EXPECT_TRUE(Import(files.Layout(QStringLiteral("tom.lay"), QByteArray())).isEmpty());
}

TEST(legacyimport, OpenedInTheDesignerAndSavedAsCurrentFormat) {
  LegacyFiles files;
  UiRecorder ui;
  const QString lay = files.Layout(QStringLiteral("kort.lay"), TwoTexts());
  QStringList captions;
  {
    TMain window;
    ASSERT_TRUE(window.OpenLayout(lay));
    for (const auto &object : window.document().layout().objects) {
      // Objects without a caption are passed over, which leaves the two imported texts in their
      // file order.
      if (object->caption.isEmpty()) continue;
      EXPECT_NE(window.pCard->ControlOf(object->id), nullptr);
      captions << object->caption;
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Utan typsnitt"), QStringLiteral("Bred text")}));
    SaveTestShot(&window);
    const QString saved = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/designer.legacyimport.saved_as_vxb.vxb");
    // Removes the result of an earlier run, so the file read back below must come from this save.
    QFile::remove(saved);
    ASSERT_TRUE(window.saveToFile(saved));
    QStringList lines;
    ASSERT_TRUE(OpenLayoutFile(saved, lines));
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(Value(lines[0], QStringLiteral("ver")), QStringLiteral("4.20"));
    EXPECT_EQ(Value(lines[1], QStringLiteral("dat")), QStringLiteral("Utan typsnitt"));
    EXPECT_EQ(Value(lines[2], QStringLiteral("dat")), QStringLiteral("Bred text"));
  }
  // Checked after the window is destroyed, so a question asked on closing would be caught too.
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(legacyimport, TheZoomDoesNotScaleTheImport) {
  LegacyFiles files;
  UiRecorder ui;
  const QString lay = files.Layout(QStringLiteral("kort.lay"), TwoTexts());
  TMain window;
  // The zoom has to be set before the layout is opened. If it leaked into the import or the save,
  // the 400 pixel text would no longer come back as 100,00.
  ASSERT_TRUE(window.document().SetDesignerZoom(200));
  ASSERT_TRUE(window.OpenLayout(lay));
  const QString saved = files.program.path() + QStringLiteral("/zoom.vxb");
  ASSERT_TRUE(window.saveToFile(saved));
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(saved, lines));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(Value(lines[2], QStringLiteral("wid")), QStringLiteral("100,00"));
  EXPECT_EQ(Value(lines[0], QStringLiteral("wid")), QStringLiteral("86,00"));
}

}  // namespace
