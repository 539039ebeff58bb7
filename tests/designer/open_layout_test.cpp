// Opening layout files into design objects, the update-in-place snapshot,
// and layouts that come back byte for byte after a round trip.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTextStream>

#include "common/messages/progress_reporter.h"
#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/core/layout_document.h"
#include "layout_engine/jobs/layout_pictures.h"
#include "layout_engine/reader/layout_files.h"
#include "platform/codecs.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tools/layoutctl/designer_commands.h"

namespace {

// The extension decides how a file is read and written, so the round trip saves each layout under
// the same name.
const char *const kFixtures[] = {"card_all_kinds.vxb", "template.vxm", "interface.vxi", "list.vxl", "labels.vxe"};

QString Fixture(const char *name) { return FixturePath(QStringLiteral("designer/") + QLatin1String(name)); }

// Counts the progress windows that open and close.
class CountingProgress : public ProgressReporter {
 public:
  // Goes up here and down in EndSteps, so 0 after an opening means that every window begun was
  // also ended. The captions are kept after the end to be compared.
  void BeginSteps(const QString &caption, int) override {
    ++open;
    captions.append(caption);
  }
  void EndSteps() override { --open; }
  int open = 0;
  QStringList captions;
};

// A program folder, a fresh engine and fresh sheet settings for one test.
struct DesignerFiles {
  // The engine and the sheet settings are shared by the whole process. They are reset before and
  // after each test, so that a test neither inherits a list's or label sheet's settings nor leaves
  // its own behind.
  DesignerFiles() {
    Engine().resetForTests();
    ResetDesignerSheetSettings();
  }
  ~DesignerFiles() {
    ResetDesignerSheetSettings();
    Engine().resetForTests();
  }
  QString File(const QString &name) const { return program.path() + u'/' + name; }
  ScopedProgramFolder program;
  DesignLayout layout;
  // Carries over from one opening to the next; a test that opens several files with the same state
  // also tests what the earlier one left in it.
  OpenState state;
};

// Ends every line with CR LF, the last one too, in code page 1252. Entry n of the list, counted
// from 1, is the row n named in error messages.
QByteArray Lines(const QStringList &lines) { return platform::EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); }

const QString kHeader = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t");
// A valid text line, used where a test needs an object but does not care which.
const QString kText = QStringLiteral("typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsp8\tfst0\tdatA");

}  // namespace

TEST(open, ContainersAndPlainTextByExtension) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  OpenState &state = f.state;
  // The name is in capitals to show that the extension is recognised whatever its case.
  const QString upper = WriteBytes(f.File(QStringLiteral("KORT.VXB")), ReadFileBytes(Fixture("card_all_kinds.vxb")));
  ASSERT_EQ(OpenLayoutDocument(layout, state, upper).result, OpenOutcome::Opened);
  EXPECT_EQ(state.layType, 1);
  EXPECT_EQ(layout.objects.size(), 16u);
  // The picture travels inside the container and is found by the name the layout uses for it.
  EXPECT_TRUE(layout.logos.LoadLogoStream(QStringLiteral("logo.jpg")).has_value());
  EXPECT_EQ(layout.tracks[0], QStringLiteral("%B{PNR[DB]}^"));
  EXPECT_EQ(layout.chip, QStringLiteral("Chip1"));
  EXPECT_EQ(layout.mould, QStringLiteral("mall"));

  // An unknown extension right after a container is read as a container.
  const QString other = WriteBytes(f.File(QStringLiteral("kort.bak")), ReadFileBytes(Fixture("template.vxm")));
  ASSERT_EQ(OpenLayoutDocument(layout, state, other).result, OpenOutcome::Opened);
  EXPECT_EQ(layout.objects.size(), 2u);
  EXPECT_EQ(layout.objects.front()->kind, DesignKind::CardObject);
  // The first layout had a mould; nothing of it may survive the next opening.
  EXPECT_TRUE(layout.mould.isEmpty());

  // A missing file changes nothing.
  const OpenOutcome missing = OpenLayoutDocument(layout, state, f.File(QStringLiteral("borta.vxb")));
  EXPECT_EQ(missing.result, OpenOutcome::Missing);
  EXPECT_EQ(missing.message, QStringLiteral("Filen %1 finns inte.").arg(f.File(QStringLiteral("borta.vxb"))));
  // Still the two objects of the template: the check for a missing file comes before the layout is
  // cleared.
  EXPECT_EQ(layout.objects.size(), 2u);
}

TEST(open, NewTextsTakeTheFontOfTheLayoutKind) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  OpenState &state = f.state;
  // A font that no layout kind sets by itself, so it is clear whether an opening changed it: the
  // card keeps it, the interface and the list replace it.
  layout.lastFont.name = QStringLiteral("Verdana");
  const QString card = WriteBytes(f.File(QStringLiteral("kort.vxa")), Lines({kHeader, kText}));
  ASSERT_EQ(OpenLayoutDocument(layout, state, card).result, OpenOutcome::Opened);
  EXPECT_EQ(layout.lastFont.name, QStringLiteral("Verdana"));
  ASSERT_EQ(OpenLayoutDocument(layout, state, Fixture("interface.vxi")).result, OpenOutcome::Opened);
  EXPECT_EQ(layout.lastFont.name, QStringLiteral("Ms Sans Serif"));
  EXPECT_EQ(layout.lastFont.height, -11);
  EXPECT_TRUE(layout.isInterface);
  ASSERT_EQ(OpenLayoutDocument(layout, state, Fixture("list.vxl")).result, OpenOutcome::Opened);
  EXPECT_EQ(layout.lastFont.name, QStringLiteral("Arial"));
  EXPECT_EQ(layout.lastFont.height, -15);
  // The list's settings land in the shared settings, not in the layout, which is why the fixture
  // resets them.
  EXPECT_EQ(CurrentListLayoutSettings().RowsPerPage, 40);
}

TEST(open, CustomerCaptionsComeFromTheLayoutFolder) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  OpenState &state = f.state;
  const ScopedProgramFolder &program = f.program;
  // The field table is written in code page 1252 but the captions file below in UTF-8, and both
  // must give the same ä, or the names would not match.
  WriteBytes(program.path() + QStringLiteral("/Sys/TessarkN.tab"),
             platform::EncodeCp1252(QStringLiteral("Fält 1\r\nFält 12\r\n")));
  WriteBytes(program.path() + QStringLiteral("/lay/Kundfält.ini"),
             "[1234]\r\nF\xC3\xA4lt 1=Namn2\r\nF\xC3\xA4lt 3=Namn3\r\n");
  // The digits before the hyphen choose the section [1234] of the captions file in the same
  // folder.
  const QString customer = WriteBytes(program.path() + QStringLiteral("/lay/1234-kort.vxb"), Lines({kHeader}));
  ASSERT_EQ(OpenLayoutDocument(layout, state, customer).result, OpenOutcome::Opened);
  // An entry reads caption=field. Fält 3 is added although the table lacks it, and Fält 12 keeps
  // its own name: the caption for Fält 1 must not catch it by its first letters.
  EXPECT_EQ(layout.fields.entries(),
            (QStringList{QStringLiteral("Namn2=Fält 1"), QStringLiteral("Namn3=Fält 3"), QStringLiteral("Fält 12")}));
  // No number in the name, so the captions of the previous layout must go, even though the
  // captions file is still in the folder.
  const QString plain = WriteBytes(program.path() + QStringLiteral("/lay/kort.vxb"), Lines({kHeader}));
  ASSERT_EQ(OpenLayoutDocument(layout, state, plain).result, OpenOutcome::Opened);
  EXPECT_TRUE(layout.customCaptions.isEmpty());
  EXPECT_EQ(layout.fields.entries(), (QStringList{QStringLiteral("Fält 1"), QStringLiteral("Fält 12")}));
}

TEST(open, BadLineLeavesAnEmptyCardAndNamesTheLine) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  OpenState &state = f.state;
  CountingProgress progress;
  SetProgressReporter(&progress);
  // The value of lft is a letter where a number is needed, and everything else is valid.
  const QString bad = QStringLiteral("typftx\tlftx\ttop1,00\twid20,00\thei5,00\tfsp8\tfst0\tdatB");
  const QString file = WriteBytes(f.File(QStringLiteral("trasig.vxa")), Lines({kHeader, kText, bad, kText}));
  const OpenOutcome outcome = OpenLayoutDocument(layout, state, file);
  // The reporter is a local object behind a shared pointer, so it is taken out before the function
  // can end.
  SetProgressReporter(nullptr);
  EXPECT_EQ(outcome.result, OpenOutcome::Failed);
  // Row 3, since the header counts as row 1 and the good text as row 2.
  EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Layouten %1 kunde inte öppnas (rad 3): ").arg(file)))
      << outcome.message.toStdString();
  // The good text read before the bad line is dropped too: a layout opens whole or not at all.
  EXPECT_TRUE(layout.objects.empty());
  // The failure happens while the progress window is open, and it must still be closed.
  EXPECT_EQ(progress.open, 0);
  EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Öppnar layout trasig.vxa")});

  // A damaged container.
  const QString damaged = WriteBytes(f.File(QStringLiteral("skadad.vxb")), QByteArray("99999\t5\t\xFEtypcsz\t"));
  const OpenOutcome broken = OpenLayoutDocument(layout, state, damaged);
  EXPECT_EQ(broken.result, OpenOutcome::Failed);
  EXPECT_TRUE(broken.message.startsWith(QStringLiteral("Layoutfilen är skadad: "))) << broken.message.toStdString();
}

TEST(open, EveryLayoutTheCardViewShowsOpens) {
  // The shipped card layout has texts without a style, which the card view
  // shows plain: the designer opens it with every object.
  DesignerFiles f;
  QFile::copy(FixturePath(QStringLiteral("layout/card_full.vxb")), f.File(QStringLiteral("card_full.vxb")));
  QStringList lines;
  // The engine's own reader gives the number to compare with: one object for each line after the
  // header.
  ASSERT_TRUE(OpenLayoutFile(FixturePath(QStringLiteral("layout/card_full.vxb")), lines));
  const OpenOutcome outcome = OpenLayoutDocument(f.layout, f.state, f.File(QStringLiteral("card_full.vxb")));
  EXPECT_EQ(outcome.result, OpenOutcome::Opened) << outcome.message.toStdString();
  EXPECT_EQ(f.layout.objects.size(), size_t(lines.size() - 1));
  int plain = 0;
  for (const auto &object : f.layout.objects)
    if (object->caption == QStringLiteral("Namn") && object->font.style == 0) ++plain;
  EXPECT_EQ(plain, 1);
}

TEST(open, LabelSheetWithoutLabelsUsesOne) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  OpenState &state = f.state;
  // etk0 asks for no columns, which would mean dividing the sheet's width by zero. The layout
  // still opens, with a message, and etr8 is kept as it is.
  const QString file = WriteBytes(
      f.File(QStringLiteral("etiketter.vxe")),
      Lines({QStringLiteral("typcsz\tver4.20\twid210,00\thei297,00\temt0\teml0\temr0\temb0\tetk0\tetr8\t")}));
  ASSERT_EQ(OpenLayoutDocument(layout, state, file).result, OpenOutcome::Opened);
  EXPECT_EQ(layout.messages,
            QStringList{QStringLiteral("Antalet etiketter i layouten är ogiltigt; 1 används i stället.")});
  EXPECT_EQ(CurrentLabelSheetSettings().Columns, 1);
  EXPECT_EQ(CurrentLabelSheetSettings().Rows, 8);
  // One column takes the whole width: 210 mm x 4 pixels = 840.
  EXPECT_DOUBLE_EQ(CurrentLabelSheetSettings().CellWidth, 840.0);
}

TEST(snapshot, ReloadShowsTheNewCaptionsOnTheSameObjects) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  TextToObject(layout, kHeader);
  // Set before the text is read, because the caption is made from the field list during reading.
  layout.fields = DataFieldList({QStringLiteral("Förnamn=FNAMN")});
  DesignObject *text =
      TextToObject(layout, QStringLiteral("typdtx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsp8\tfst0\tdatFNAMN[DB]"));
  EXPECT_EQ(text->caption, QStringLiteral("{Förnamn[DB]}"));
  TempSnapshot taken;
  // A snapshot that was never taken changes nothing and returns false.
  EXPECT_FALSE(ReloadFromTempSnapshot(layout, taken));
  TakeTempSnapshot(layout, taken);
  // Each line starts with the object's id, ended by character 0xFF; by it the reload finds the
  // object to update.
  EXPECT_EQ(taken.lines.value(0).section(QChar(0xFF), 0, 0), QString::number(text->id));
  layout.fields = DataFieldList({QStringLiteral("Tilltalsnamn=FNAMN")});
  ASSERT_TRUE(ReloadFromTempSnapshot(layout, taken));
  ASSERT_EQ(layout.objects.size(), 1u);
  // The same address as before: the object is updated in place, so pointers to it stay valid.
  EXPECT_EQ(layout.objects.front().get(), text);
  EXPECT_EQ(text->caption, QStringLiteral("{Tilltalsnamn[DB]}"));
  // A successful reload uses the snapshot up, so a second one needs a new TakeTempSnapshot.
  EXPECT_FALSE(ReloadFromTempSnapshot(layout, taken));
}

TEST(roundtrip, FixturesComeBackByteForByte) {
  DesignerFiles f;
  for (const char *name : kFixtures) {
    // A new layout and state for each file, so nothing passes from one fixture to the next.
    DesignLayout opened;
    OpenState openState;
    ASSERT_EQ(OpenLayoutDocument(opened, openState, Fixture(name)).result, OpenOutcome::Opened) << name;
    const QString out = f.File(QLatin1String(name));
    const SaveOutcome saved = SaveLayoutDocument(opened, out);
    ASSERT_TRUE(saved.saved) << name;
    EXPECT_TRUE(saved.warnings.isEmpty()) << name;
    const QByteArray expected = ReadFileBytes(Fixture(name));
    const QByteArray got = ReadFileBytes(out);
    EXPECT_EQ(got, expected) << name;
    // Settings read from a list or label sheet would otherwise still be there when the next
    // fixture is opened and saved.
    ResetDesignerSheetSettings();
  }
  // The command line does the same.
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  // The test does not create the folder cli; the command has to do it.
  const QString target = f.File(QStringLiteral("cli/card_all_kinds.vxb"));
  EXPECT_EQ(RunDesignerCommand({QStringLiteral("roundtrip"), Fixture("card_all_kinds.vxb"), target}, out, err), 0)
      << errText.toStdString();
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(Fixture("card_all_kinds.vxb")));
}

TEST(roundtrip, NewShapeIsPrintedWhereItWasPlaced) {
  DesignerFiles f;
  DesignLayout &layout = f.layout;
  TextToObject(layout, kHeader);
  DesignObject *shape = NewDesignObject(layout, DesignKind::Shape);
  // Filled with black, so that a single pixel inside tells whether the shape was printed.
  shape->brushClear = false;
  shape->fillColor = 0;
  // At 4 pixels per mm this is 10, 10, 20 and 10 mm, the values expected in the saved line.
  shape->bounds = QRect(40, 40, 80, 40);
  shape->visible = true;
  const QString file = f.File(QStringLiteral("figur.vxb"));
  ASSERT_TRUE(SaveLayoutDocument(layout, file).saved);
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(file, lines));
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("typshp\tlft10,00\ttop10,00\twid20,00\thei10,00\tbcl0\t")))
      << lines.at(1).toStdString();

  // The card at 4 pixels per mm: 85,6 x 4 = 342,4, rounded up to 343, and 54 x 4 = 216. With 4000
  // dots per metre, also 4 per mm, a pixel on the card is the same pixel in the bitmap.
  QImage bitmap(343, 216, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  bitmap.setDotsPerMeterX(4000);
  bitmap.setDotsPerMeterY(4000);
  // Drawn from the saved file and not from the layout in memory, so saving and the engine's
  // reading are both tested.
  RenderLayoutToBitmap(file, bitmap);
  SaveTestShot(bitmap, QStringLiteral("shape"));
  // The shape covers x from 40 to 119: 45 lies inside and 35 just to the left of it.
  EXPECT_EQ(QColor(bitmap.pixel(45, 45)), QColor(Qt::black));
  EXPECT_EQ(QColor(bitmap.pixel(35, 45)), QColor(Qt::white));
}
