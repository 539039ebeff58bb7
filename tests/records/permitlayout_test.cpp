// The permit card on screen: the layout of a card's code loaded once onto
// its panels, a missing file, the data texts from a card row and from tags,
// and the holder's pictures in the card view.
#include "tests/records/card_print_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include "layout_engine/images/image_control.h"
#include "layout_engine/view/rotate_label.h"

namespace {

// Fixture for the card view. It adds two white panels in one parent widget to the base fixture, so
// that a layout can be loaded onto real widgets and read back from their children. The tests first
// call install() and then select(), which hands both panels to the code under test; label() and
// Texts() look only at the direct children of a panel.
class permitlayout : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    LoadTestFonts();
    // The card view: "Framsida" over the front panel, "Baksida" over the back.
    view_.resize(295, 473);
    QPalette grey = view_.palette();
    grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    view_.setPalette(grey);
    view_.setAutoFillBackground(true);
    auto *frontCaption = new QLabel(QStringLiteral("Framsida"), &view_);
    frontCaption->move(4, 4);
    auto *backCaption = new QLabel(QStringLiteral("Baksida"), &view_);
    backCaption->move(4, 243);
    front_ = newPanel(24);
    back_ = newPanel(263);
  }
  // Builds one 286 x 200 panel at the given top. The tops leave room for the captions inside the
  // 295 x 473 view: the front covers 24 to 224, the back's caption sits at 243 and the back covers
  // 263 to 463.
  QWidget *newPanel(int top) {
    auto *panel = new QWidget(&view_);
    panel->setGeometry(4, top, 286, 200);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    // A plain child widget does not paint its own palette background unless this is on; the grey
    // of the view would show through instead of the white.
    panel->setAutoFillBackground(true);
    return panel;
  }
  void select(int code) { SelectPermitLayout(code, FrontPanel(front_), BackPanel(back_)); }
  QObjectList frontControls() const { return front_->children(); }
  // Returns the first label with exactly this caption, or nullptr, so callers check the result
  // before using it. The caption is read as UTF-8, which the Swedish letters need.
  static TzrRotateLabel *label(QWidget *panel, const char *caption) {
    for (QObject *child : panel->children())
      if (auto *found = dynamic_cast<TzrRotateLabel *>(child))
        if (found->Caption() == QString::fromUtf8(caption)) return found;
    return nullptr;
  }
  // The texts the labels of a panel show.
  static QStringList Texts(QWidget *panel) {
    QStringList texts;
    for (QObject *child : panel->children())
      if (auto *label = dynamic_cast<TzrRotateLabel *>(child)) texts.append(label->Caption());
    return texts;
  }

  // Parent of the captions and panels, and so their owner: front_ and back_ are borrowed pointers
  // that must not be deleted.
  QWidget view_;
  QWidget *front_ = nullptr;
  QWidget *back_ = nullptr;
};

}  // namespace

// The name in loadedName decides whether a layout is built again. The test follows it through a
// repeated code, an emptied name, a missing file and a file name in another case; each step starts
// from the state the one before left, so their order matters.
TEST_F(permitlayout, LoadsEachLayoutOnceAndKeepsThePanelsWhenMissing) {
  install();
  select(-1);
  EXPECT_EQ(PermitLayoutUnit().loadedName, QStringLiteral("morvikFP.vxb"));
  EXPECT_TRUE(Texts(back_).contains(QStringLiteral("Innehavarens namnteckning")));
  // A second call for the code builds nothing: a changed text stays.
  TzrRotateLabel *title = label(front_, "PARKERINGSTILLSTÅND");
  ASSERT_NE(title, nullptr);
  // Marks the label on the panel: a rebuild from the file would bring the old heading back.
  title->setCaption(QStringLiteral("ÄNDRAD"));
  select(-1);
  EXPECT_EQ(title->Caption(), QStringLiteral("ÄNDRAD"));

  // Code 7 is the code -1 layout; emptied, the name forces a new build.
  PermitLayoutUnit().loadedName.clear();
  // Code 7 ends up as currentCode -1, so the unit keeps the code of the layout used, not the one
  // asked for.
  select(7);
  EXPECT_EQ(PermitLayoutUnit().loadedName, QStringLiteral("morvikFP.vxb"));
  EXPECT_EQ(PermitLayoutUnit().currentCode, -1);
  EXPECT_TRUE(Texts(front_).contains(QStringLiteral("PARKERINGSTILLSTÅND")));

  // No file for code 0: the name is emptied and the panels stay.
  const QObjectList shown = frontControls();
  select(0);
  EXPECT_EQ(PermitLayoutUnit().loadedName, QString());
  EXPECT_EQ(PermitLayoutUnit().currentCode, -1);
  EXPECT_EQ(frontControls(), shown);

  // Found in another case: code 1.
  ASSERT_TRUE(QFile::copy(programFile(QStringLiteral("Layout/morvikFP.vxb")),
                          programFile(QStringLiteral("Layout/duzor.VXB"))));
  // The file on disk is duzor.VXB, yet loadedName gets the spelling DuZor.vxb.
  select(1);
  EXPECT_EQ(PermitLayoutUnit().loadedName, QStringLiteral("DuZor.vxb"));
  EXPECT_EQ(PermitLayoutUnit().currentCode, 1);
}

// Shows that a layout already loaded is not read again when its file changes, until
// DropLoadedPermitLayout() forgets it. The same select(-1) runs before and after the drop, so only
// the drop can explain the new heading.
TEST_F(permitlayout, ChangedLayoutIsShownAgainOnceDropped) {
  install();
  select(-1);
  ASSERT_TRUE(Texts(front_).contains(QStringLiteral("PARKERINGSTILLSTÅND")));
  // The file is changed under the same name (a text of the same length, so
  // that the container's sizes hold).
  const QString file = programFile(QStringLiteral("Layout/morvikFP.vxb"));
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  in.close();
  // Latin-1 gives Å one byte, so the heading is 19 bytes, as long as the replacement; in UTF-8 it
  // would be 20 and the sizes would no longer match.
  const QByteArray heading = QStringLiteral("PARKERINGSTILLSTÅND").toLatin1();
  ASSERT_TRUE(bytes.contains(heading));
  const QByteArray changed("NYTT KORT RUBRIKTXT");
  ASSERT_EQ(changed.size(), heading.size());
  bytes.replace(heading, changed);
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  // Closing flushes the written bytes, so that a later load reads the whole changed file.
  out.close();
  select(-1);
  EXPECT_FALSE(Texts(front_).contains(QStringLiteral("NYTT KORT RUBRIKTXT")));
  // A value put in by hand, so that the empty key after the drop proves it was cleared and not
  // merely empty all along.
  Engine().LoadedLayoutKey.Front = QStringLiteral("kept");
  DropLoadedPermitLayout();
  EXPECT_EQ(Engine().LoadedLayoutKey.Front, QString());
  select(-1);
  EXPECT_TRUE(Texts(front_).contains(QStringLiteral("NYTT KORT RUBRIKTXT")));
}

// The printed folder comes first, and the configured one is added only when it is a different
// folder. A missing end slash or a "./" in the path does not make it different, so those cases
// still give a single entry.
TEST_F(permitlayout, LayoutFoldersAreThePrintedOneAndTheShownOne) {
  install();
  const QString printed = programFile(QStringLiteral("Layout/"));
  const QString other = programFile(QStringLiteral("Egna/"));
  QDir().mkpath(other);
  const struct {
    QString configured;
    QStringList folders;
  } cases[] = {{QString(), {printed}},
               {programFile(QStringLiteral("Layout")), {printed}},
               {programFile(QStringLiteral("./Layout/")), {printed}},
               {other, {printed, other}}};
  for (const auto &c : cases) {
    PermitLayoutUnit().layoutFolder = c.configured;
    const QStringList folders = PermitLayoutFolders();
    // Stops the test on a wrong count, because the loop below indexes the expected list by the
    // position in the returned one.
    ASSERT_EQ(folders.size(), c.folders.size()) << c.configured.toStdString();
    for (int i = 0; i < folders.size(); ++i)
      EXPECT_EQ(QDir::cleanPath(folders[i]), QDir::cleanPath(c.folders[i])) << c.configured.toStdString();
  }
  // The setting lives in the unit and not in this fixture, so it is emptied again after the last
  // case.
  PermitLayoutUnit().layoutFolder.clear();
}

// Checks the texts by name, from the card row and from a tab-separated tag string, and then on the
// panels. The barcode is the permit number without its separators and ending: 1234 and 00042 give
// 123400042.
TEST_F(permitlayout, DataTextsFromACardAndFromTags) {
  install();
  const NamedValues texts = PermitLayoutDataTexts(PermitCardTextsOf(cards()));
  const auto value = [](const NamedValues &lines, const char *name) {
    for (const auto &line : lines)
      if (line.first == QLatin1String(name)) return line.second;
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(value(texts, "Streckkod"), QStringLiteral("123400042"));
  EXPECT_EQ(value(texts, "tillstnr"), QStringLiteral("1234-00042-56K-F"));
  EXPECT_EQ(value(texts, "GiltigtTom"), QStringLiteral("31-MAJ-2019"));
  EXPECT_EQ(value(texts, "fnamnenamn"), QStringLiteral("Anna Berg"));
  EXPECT_EQ(value(texts, "BirthYear"), QStringLiteral("1956"));
  EXPECT_EQ(value(texts, "Kommun"), QStringLiteral("Åby"));
  EXPECT_EQ(value(texts, "kommunqzeurad1"), QStringLiteral("Åby kommun"));
  EXPECT_EQ(value(texts, "kommunqzwinkommun"), QString());

  // Tags: without "layout" and "passage" the card counts as layout -1
  // without passage; "kon" 1 is a man.
  struct Case {
    const char *tags;
    const char *tillstnr;
  };
  // The number is built from 1234, which is not among the tags, the permit number as given (7 is
  // not padded), the two-digit birth year, a letter and an ending for the passage. So
  // 19400101-1111 with kon=1 and passage=2 ends in 40M-F, while passage=1 gives -P and no passage
  // gives no ending.
  const Case cases[] = {
      {"fnamn=Anna\tenamn=Berg\tpersonnr=19560412-1234\ttillstnr=00042\t", "1234-00042-56K"},
      {"personnr=19560412-1234\ttillstnr=00042\tlayout=1\tpassage=1\t", "1234-00042-56F-P"},
      {"personnr=19400101-1111\ttillstnr=7\tkon=1\tpassage=2\t", "1234-7-40M-F"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(value(PermitLayoutDataTexts(PermitCardTextsOfTags(QString::fromUtf8(c.tags))), "tillstnr"),
              QString::fromUtf8(c.tillstnr))
        << c.tags;
  // Without a first name the full name is "Berg" alone, with no space before it.
  const NamedValues tagged = PermitLayoutDataTexts(PermitCardTextsOfTags(
      QStringLiteral("enamn=Berg\ttillstnr=00042\tGiltigtTom=2019-05-31\t")));
  EXPECT_EQ(value(tagged, "fnamnenamn"), QStringLiteral("Berg"));
  EXPECT_EQ(value(tagged, "Streckkod"), QStringLiteral("123400042"));
  EXPECT_EQ(value(tagged, "GiltigtTom"), QStringLiteral("31-MAJ-2019"));

  // On the panels.
  select(-1);
  SetLayoutVariablesFromTags(QStringLiteral("fnamn=Per\tenamn=Lind\tpersonnr=19400101-1111\tkon=1\t"
                                            "tillstnr=00043\tGiltigtTom=2020-01-31\t"),
                             FrontPanel(front_), BackPanel(back_));
  EXPECT_TRUE(Texts(back_).contains(QStringLiteral("Per Lind")));
  EXPECT_TRUE(Texts(front_).contains(QStringLiteral("1234-00043-40M")));
}

// Loads two holders after each other into the same panels and picture objects. The first has a
// photo and a signature and the second has neither, so anything left over from the first would
// show.
TEST_F(permitlayout, CardViewShowsTheCardWithItsPictures) {
  install();
  addSecondCard(-1);
  Picture photo;
  Picture signature;
  PermitLayoutUnit().logoPath = FixturePath(QStringLiteral("img/logo.jpg"));

  LoadPermitCardView(cards(), photo, signature, FrontPanel(front_), BackPanel(back_));
  // The hint carries the holder's person id, 7 here and 8 for the second card.
  EXPECT_EQ(photo.Hint, QStringLiteral("7"));
  EXPECT_EQ(signature.Hint, QStringLiteral("7"));
  EXPECT_FALSE(photo.isEmpty());
  EXPECT_FALSE(signature.isEmpty());
  for (const char *text : {"1234-00042-56K-F", "31-MAJ-2019", "PARKERINGSTILLSTÅND", "Åby kommun"})
    EXPECT_TRUE(Texts(front_).contains(QString::fromUtf8(text))) << text;
  EXPECT_TRUE(Texts(back_).contains(QStringLiteral("Anna Berg")));
  // The front's photo-box holder on the back shows Anna's photo.
  int filled = 0;
  for (QObject *child : back_->children())
    if (auto *image = dynamic_cast<ImageControl *>(child))
      if (image->picture().Tag == 105 && !image->picture().isEmpty()) ++filled;
  EXPECT_EQ(filled, 2);
  view_.show();
  SaveTestShot(&view_);

  // A holder without pictures: both holders and boxes empty.
  cards().Next();
  // photo and signature still hold the first holder's pictures when they go in, so finding them
  // empty shows that the load clears them.
  LoadPermitCardView(cards(), photo, signature, FrontPanel(front_), BackPanel(back_));
  EXPECT_EQ(photo.Hint, QStringLiteral("8"));
  EXPECT_TRUE(photo.isEmpty());
  EXPECT_TRUE(signature.isEmpty());
  for (QObject *child : back_->children())
    if (auto *image = dynamic_cast<ImageControl *>(child))
      if (image->picture().Tag == 105) EXPECT_TRUE(image->picture().isEmpty());
}
