// Copy and paste of design objects between designer windows through the
// clipboard: the copy text of the selection, pastes moved in the copying
// window, pictures carried into another window's saved container, and
// clipboard texts that paste nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "designer/core/copy_paste.h"
#include "designer/core/design_objects.h"
#include "designer/core/layout_container.h"
#include "designer/core/logo_store.h"
#include "designer/ui/designer_window.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives copy and paste through real designer windows and the system clipboard. TwoWindows sets up
// two open containers, and each test selects objects in A, triggers Copy1 and Paste1, and looks at
// the objects, the selection and the registered message boxes afterwards. Pasted objects are added
// at the end of the layout, so a test takes the number of objects before a paste and looks at
// those from there on. Events are processed after the clipboard changes and before the next step
// relies on it.
const QString kHeader = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t\r\n");
const QString kTexts = QStringLiteral(
    "typctx\tlft10,00\ttop5,00\twid20,00\thei4,00\tfsz3,00\tfst0\tdatEtt\t\r\n"
    "typctx\tlft30,00\ttop8,50\twid20,00\thei4,00\tfsz3,00\tfst0\tdatTvå\t\r\n");

// The lines must bring their own line ends. An empty string gives a layout with the typcsz line
// and no objects.
void WriteLayout(const QString &path, const QString &lines) {
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  out.write((kHeader + lines).toLatin1());  // layout files are Latin-1
}

QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

// Returns the objects from an index on, in layout order. The layout keeps ownership, so the
// pointers are good only as long as their objects stay in it.
QList<DesignObject *> ObjectsFrom(TMain &window, size_t first) {
  QList<DesignObject *> objects;
  auto &all = window.document().layout().objects;
  for (size_t i = first; i < all.size(); ++i) objects.append(all[i].get());
  return objects;
}

// Selecting adds to what is selected already, so the registry is cleared first.
void SelectAll(TMain &window) {
  window.document().ClearObjectRegistry();
  for (const auto &object : window.document().layout().objects) window.document().SelectObject(object->id);
}

QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

// Waiting events are handled before it returns, so a window that reacts to a clipboard change has
// had its turn before a test triggers Paste1.
void SetClipboardText(const QString &text) {
  QGuiApplication::clipboard()->setText(text);
  QCoreApplication::processEvents();
}

// Two windows of one program, each on a container of its own: A's holds two
// texts and a fixed picture whose logo is embedded.
struct TwoWindows {
  // Builds both containers by way of plain layouts: a window opens the .vxa and saves it as .vxb,
  // which takes the logo into the container. After that the logo file is deleted, so a logo that
  // turns up later must have come from A's container or from the clipboard. The members a and b
  // exist already but open their files last.
  TwoWindows() {
    const QString logo = program.path() + QStringLiteral("/logo.jpg");
    QFile::copy(FixturePath(QStringLiteral("img/logo.jpg")), logo);
    const QString plain = program.path() + QStringLiteral("/a.vxa");
    // arg belongs to the fim literal alone and puts in the full path of the logo; kTexts is joined
    // on afterwards.
    WriteLayout(plain, kTexts + QStringLiteral("typfim\tlft40,00\ttop5,00\twid20,00\thei10,00\trat1\tdat%1\t\r\n").arg(logo));
    {
      // The inner block closes this window before A opens the file it has saved.
      TMain maker;
      EXPECT_TRUE(maker.OpenLayout(plain));
      EXPECT_TRUE(maker.saveToFile(fileA));
    }
    QFile::remove(logo);  // from now on the logo is only in A's container
    EXPECT_TRUE(a.OpenLayout(fileA));
    WriteLayout(program.path() + QStringLiteral("/b.vxa"), QString());
    {
      TMain maker;
      EXPECT_TRUE(maker.OpenLayout(program.path() + QStringLiteral("/b.vxa")));
      EXPECT_TRUE(maker.saveToFile(fileB));
    }
    EXPECT_TRUE(b.OpenLayout(fileB));
  }
  // The clipboard outlives the test, so it is emptied here. The body runs before the members go,
  // while both windows still exist.
  ~TwoWindows() { QGuiApplication::clipboard()->clear(); }

  // Members are made in the order they stand in and destroyed in reverse. The locale, the fresh
  // state, the program folder and the recorder must be in place before the windows, and fileA and
  // fileB need the path of program.
  ScopedLocaleFormats swedish{LocaleFormats::Swedish()};
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  UiRecorder ui;
  QString fileA = program.path() + QStringLiteral("/a.vxb");
  QString fileB = program.path() + QStringLiteral("/b.vxb");
  TMain a;
  TMain b;
};

}  // namespace

TEST(copypaste, PastesMoveInTheCopyingWindowAndKeepTheirPlaceInAnother) {
  TwoWindows w;
  const QByteArray logo = ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg")));
  ASSERT_EQ(w.a.document().layout().objects.size(), 3u);
  ASSERT_EQ(w.a.document().layout().objects[2]->kind, DesignKind::FixedPicture);
  EXPECT_NE(w.a.document().WindowId(), w.b.document().WindowId());

  SelectAll(w.a);
  w.a.Copy1->trigger();
  QCoreApplication::processEvents();
  const QString copy = ClipboardText();
  EXPECT_TRUE(copy.startsWith(QStringLiteral("LayoutEdit CopyObject\t") + w.a.document().WindowId() + u'\t')) << copy.left(60).toStdString();
  EXPECT_EQ(w.a.document().pasteState().FPasteCount, 0);
  // The pictures of the selection stay on the clipboard beside the text.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());

  for (const char *left : {"12,00", "14,00", "16,00"}) {
    SCOPED_TRACE(left);
    // 3, 6 and then 9: each round leaves its three copies in the layout.
    const size_t before = w.a.document().layout().objects.size();
    ASSERT_TRUE(w.a.Paste1->isEnabled());
    w.a.Paste1->trigger();
    const QList<DesignObject *> pasted = ObjectsFrom(w.a, before);
    ASSERT_EQ(pasted.size(), 3);
    // The first text was copied at 10,00, and each paste adds another 2,00 to that place.
    EXPECT_EQ(Entry(*pasted[0], "lft"), QString::fromLatin1(left));
    // The pasted objects replace the old selection; had they been added to it, the count would be
    // 6 in the first round.
    EXPECT_EQ(w.a.document().registry().SelectionCount(), 3);
    for (const DesignObject *object : pasted) EXPECT_TRUE(w.a.document().registry().IsSelected(object->id));
    EXPECT_EQ(pasted[2]->kind, DesignKind::FixedPicture);
    EXPECT_EQ(pasted[1]->caption, QStringLiteral("Två"));
  }
  // No box and no dialog may come up during an ordinary paste.
  EXPECT_TRUE(w.ui.calls().empty());
  w.a.show();
  SaveTestShot(&w.a, QStringLiteral("pasted"));

  // Window B: the places they had in A, the logo in B's saved container.
  w.b.Paste1->trigger();
  const QList<DesignObject *> inB = ObjectsFrom(w.b, 0);
  ASSERT_EQ(inB.size(), 3);
  // The first three objects in A are the originals, which the pastes there have not moved, so B
  // must show the same places.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inB[i]->bounds, w.a.document().layout().objects[i]->bounds);
  EXPECT_EQ(Entry(*inB[0], "lft"), QStringLiteral("10,00"));
  ASSERT_TRUE(w.b.saveToFile(w.fileB));
  LogoStore reread;
  QStringList lines;
  ReadLayoutContainerBytes(ReadFileBytes(w.fileB), w.fileB, reread, lines);
  // B's container had no pictures before, so the one name must come from the paste. The test takes
  // the name as it finds it and compares the bytes.
  ASSERT_EQ(reread.names().size(), 1) << reread.names().join(u',').toStdString();
  EXPECT_EQ(reread.LoadLogoStream(reread.names().first()).value_or(QByteArray()), logo);
  // Opened in a third window to show that the saved file alone is enough, without anything B still
  // holds in memory.
  TMain c;
  ASSERT_TRUE(c.OpenLayout(w.fileB));
  ASSERT_EQ(c.document().layout().objects.size(), 3u);
  EXPECT_EQ(c.document().layout().objects[2]->kind, DesignKind::FixedPicture);
}

TEST(copypaste, TextsOnlyAndForeignIdsInTheWindow) {
  TwoWindows w;
  w.a.document().ClearObjectRegistry();
  // Selects the two texts and leaves out the picture, so the copy has no picture count.
  w.a.document().SelectObject(w.a.document().layout().objects[0]->id);
  w.a.document().SelectObject(w.a.document().layout().objects[1]->id);
  w.a.Copy1->trigger();
  QCoreApplication::processEvents();
  const QString copy = ClipboardText();
  const QString head = copy.left(copy.indexOf(QChar(0xFE)));
  EXPECT_EQ(head.split(u'\t').size(), 4);  // mark, id, one count and the empty rest

  // An id that is no number: pasted where it was copied, also in A.
  QString foreign = copy;
  // The TABs keep the change to the id field of the head; the id at the start of the block is
  // followed by CR LF and is not touched.
  foreign.replace(u'\t' + w.a.document().WindowId() + u'\t', QStringLiteral("\tabc\t"));
  SetClipboardText(foreign);
  w.a.Paste1->trigger();
  // A held three objects, so the pasted ones start at index 3.
  const QList<DesignObject *> pasted = ObjectsFrom(w.a, 3);
  ASSERT_EQ(pasted.size(), 2);
  // With A's own id these would be 12,00 and 10,50; the unknown id leaves them at 10,00 and 8,50.
  EXPECT_EQ(Entry(*pasted[0], "lft"), QStringLiteral("10,00"));
  EXPECT_EQ(Entry(*pasted[1], "top"), QStringLiteral("8,50"));
}

TEST(copypaste, MalformedCopyTextsShowTheMessageAndMakeNothing) {
  TwoWindows w;
  const QString block = QStringLiteral("5\r\ntypctx\tlft1,00\ttop1,00\twid5,00\thei2,00\tfsz1,00\tfst0\tdatX\t\r\n");
  const QString n = QString::number(block.size());
  const QString mark = QStringLiteral("LayoutEdit CopyObject\t5\t");
  // The id 5 is a valid number and the block is a complete text object, so it is the counts, the þ
  // or the base64 that must make the window refuse.
  const QString crafted[] = {
      mark + QStringLiteral("x\t\u00FE") + block,                                      // a count that is no number
      mark + QStringLiteral("99999999999999999999\t\u00FE") + block,                   // too large
      mark + QString::number(block.size() + 50) + QStringLiteral("\t\u00FE") + block,  // past the end
      mark + n + QStringLiteral("\t3\t\u00FE") + block + QStringLiteral("@@@@\r\n"),   // broken base64
      mark + n + QStringLiteral("\t4\t\u00FE") + block + QString::fromLatin1(QByteArray("abc").toBase64()) +
          QStringLiteral("\r\n"),                                                     // base64 of the wrong length
      mark + n + QStringLiteral("\t3\t3\t\u00FE") + block +
          QString::fromLatin1(QByteArray("abcabc").toBase64()),                        // more pictures than lines
      mark + n + QStringLiteral("\t") + block,                                         // no "þ"
  };
  // One object is selected by id, so that the loop can tell whether a refused paste has disturbed
  // the selection.
  const int selected = w.a.document().layout().objects[1]->id;
  w.a.document().ClearObjectRegistry();
  w.a.document().SelectObject(selected);
  const QStringList logos = w.a.document().layout().logos.names();
  for (const QString &text : crafted) {
    SCOPED_TRACE(text.left(50).toStdString());
    w.ui.clear();
    SetClipboardText(text);
    // The answer is registered before the trigger, because the message box comes up while the
    // trigger is still running.
    w.ui.answerBox(IDOK);
    w.a.Paste1->trigger();
    ASSERT_EQ(w.ui.boxes().size(), 1u);
    EXPECT_EQ(w.ui.boxes()[0].text, QStringLiteral("Urklippet innehåller inga giltiga layoutobjekt."));
    // The list of calls includes the message box itself, so 1 means that nothing else was shown.
    EXPECT_EQ(w.ui.calls().size(), 1u);  // no paste special either
    EXPECT_EQ(w.a.document().layout().objects.size(), 3u);
    EXPECT_EQ(w.a.document().layout().logos.names(), logos);
    ASSERT_EQ(w.a.document().registry().SelectionCount(), 1);
    EXPECT_EQ(w.a.document().registry().SelectedObjectAt(0), selected);
  }
}
