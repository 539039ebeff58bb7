// Layout lines and files as the designer writes them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/core/layout_document.h"
#include "platform/codecs.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

namespace {

const QString kCard = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t");

class save : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetDesignerSheetSettings();
    layout.fileName = program.path() + QStringLiteral("/kort.vxb");
    TextToObject(layout, kCard);
  }
  void TearDown() override {
    ResetDesignerSheetSettings();
    EngineTest::TearDown();
  }
  // The line of the object read from line, written as the designer writes a
  // line of its own: its entries in its order, the values it still holds as
  // read. (Untouched, the object is written as the line it was read from.)
  QString Again(const QString &line) {
    const DesignObject *object = TextToObject(layout, line);
    EXPECT_EQ(ObjectToText(layout, *object), line);
    return WithValuesAsRead(object->writtenAsRead, object->readLine, object->writtenAsRead, object->kind);
  }
  QString File(const QString &name) const { return program.path() + u'/' + name; }
  ScopedProgramFolder program;
  DesignLayout layout;
};

const QString kBox = QStringLiteral("lft1,00\ttop1,00\twid20,00\thei5,00\t");

}  // namespace

TEST_F(save, ObjectLinesAreWrittenInTheirKeyOrder) {
  struct Case {
    const char *read;
    const char *written;
  };
  const Case cases[] = {
      // Centred, wrapped, bottom-aligned; opacity below 100. The millimetres
      // of 8 points: 8 x 25,4 / 72.
      {"typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\talicenter\tfsp8\tfst0\twwp1\tvalBottom\topa60\tdatA",
       "typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\talicenter\tang0\tfnmMS Sans Serif\tfsz2,82\tfsp8\tfst0\t"
       "col0\tfxs0\topa60\twwp1\tvalBottom\tdatA"},
      // Unwrapped: no val even when the line had one; opa 100 is not written.
      {"typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsp8\tfst0\tvalBottom\topa100\tdatA",
       "typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tang0\tfnmMS Sans Serif\tfsz2,82\tfsp8\tfst0\tcol0\tfxs0\t"
       "datA"},
      // One field token, not changed: the kind and the text as read (it is
      // written as a data text once the text changes, below).
      {"typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsp8\tfst0\tdat!!special:kd\"FNAMN\"!",
       "typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tang0\tfnmMS Sans Serif\tfsz2,82\tfsp8\tfst0\tcol0\tfxs0\t"
       "dat!!special:kd\"FNAMN\"!"},
      {"typshp\tlft1,00\ttop1,00\twid20,00\thei5,00\tbcl-1\tpcl0\tpsz0,25\tprn0\t",
       "typshp\tlft1,00\ttop1,00\twid20,00\thei5,00\tbcl-1\tpcl0\tpsz0,25\tknd0\tprn0\t"},
      // A data field without mul writes no hei.
      {"typdfl\tlft1,00\ttop1,00\twid20,00\thei9,00\tfsz2,75\tdatFNAMN[DB]",
       "typdfl\tlft1,00\ttop1,00\twid20,00\tbcl-16777211\tfnmMS Sans Serif\tfsz2,75\tfst0\tcol0\t"
       "datFNAMN[DB]"},
      {"typbam\tlft1,00\ttop1,00\twid20,00\thei5,00\tbtpcode39\tang0\ttdt1\tchk0\tdat!!special:ft\"12345\"!",
       "typbam\tlft1,00\ttop1,00\twid20,00\thei5,00\tbtpcode39\tang0\ttdt1\tdat!!special:ft\"12345\"!"},
      // An empty data, not changed, stays empty.
      {"typbam\tlft1,00\ttop1,00\twid20,00\thei5,00\tbtpcode39\tang0\ttdt1\tchk2\tdat",
       "typbam\tlft1,00\ttop1,00\twid20,00\thei5,00\tbtpcode39\tang0\ttdt1\tchk2\tdat"},
      // A colour number is written as read, a system colour included.
      {"typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsp8\tfst0\tcol-16777208\tdatA",
       "typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tang0\tfnmMS Sans Serif\tfsz2,82\tfsp8\tfst0\t"
       "col-16777208\tfxs0\tdatA"},
  };
  layout.fields = DataFieldList({QStringLiteral("Förnamn=FNAMN")});
  for (const Case &c : cases) EXPECT_EQ(Again(QString::fromUtf8(c.read)), QString::fromUtf8(c.written)) << c.read;

  DesignObject *text = TextToObject(layout, QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdatA"));
  text->caption = QStringLiteral("{Förnamn[DB]}");
  EXPECT_TRUE(ObjectToText(layout, *text).startsWith(QStringLiteral("typdtx\t")));
  EXPECT_TRUE(ObjectToText(layout, *text).endsWith(QStringLiteral("\tdatFNAMN[DB]")));
  text->caption = QStringLiteral("Namn: {Förnamn[DB]}");
  EXPECT_TRUE(ObjectToText(layout, *text).startsWith(QStringLiteral("typftx\t")));

  DesignObject *shape = TextToObject(layout, QStringLiteral("typshp\t") + kBox + QStringLiteral("bcl0\tpcl0\t"));
  shape->keyText = QStringLiteral("1");
  EXPECT_TRUE(ObjectToText(layout, *shape).endsWith(QStringLiteral("\tknd0\tprn1\t")));
}

TEST_F(save, KeysTheDesignerDoesNotEditAreKept) {
  struct Case {
    const char *read;
    const char *kept;  // entries that must come back, in this order
  };
  const Case cases[] = {
      {"typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tlsp120\tfsp8\tfst0\tdsp1\tknd7\tdatA", "lsp120\tdsp1\tknd7\t"},
      {"typpho\tlft1,00\ttop1,00\twid20,00\thei5,00\tknd34\talp50\tdatfoto.jpg\t", "alp50\tdatfoto.jpg\t"},
      {"typrtf\tlft1,00\ttop1,00\twid20,00\thei5,00\tafs1\tdat{\\rtf1 x}", "afs1\t"},
  };
  for (const Case &c : cases) {
    const QString line = QString::fromUtf8(c.read);
    DesignObject *object = TextToObject(layout, line);
    ASSERT_NE(object, nullptr) << c.read;
    // Untouched, it is written as read.
    EXPECT_EQ(ObjectToText(layout, *object), line);
    // Moved, the entries are still there, after the designer's own.
    object->bounds.translate(8, 4);
    const QString moved = ObjectToText(layout, *object);
    EXPECT_TRUE(moved.contains(QStringLiteral("lft3,00\ttop2,00\t"))) << moved.toStdString();
    EXPECT_TRUE(moved.contains(QString::fromUtf8(c.kept))) << moved.toStdString();
  }
  DesignObject *card = TextToObject(layout, QStringLiteral("typcrd\t") + kBox + QStringLiteral("ena0\t"));
  EXPECT_FALSE(card->enabled);
  EXPECT_TRUE(ObjectToText(layout, *card).contains(QStringLiteral("\tena0\t")));
}

TEST_F(save, MeasuresFollowTheGridAndTheDecimalSeparator) {
  // Read measures stay as read while the object sits at their pixels; a
  // moved one is written from its pixels, on the 0,25 mm grid.
  const QString line = QStringLiteral("typshp\tlft10,30\ttop1.00\twid20,00\thei5,00\tbcl0\tpcl0\tpsz0,25\t");
  for (double zoom : {1.0, 2.0}) {
    layout.zoom = zoom;
    DesignObject *shape = TextToObject(layout, line);
    EXPECT_EQ(shape->bounds.left(), zoom == 1.0 ? 41 : 82);
    EXPECT_TRUE(ObjectToText(layout, *shape).contains(QStringLiteral("\tlft10,30\ttop1.00\t")));
    shape->bounds.translate(zoom == 1.0 ? 1 : 2, 0);
    EXPECT_TRUE(ObjectToText(layout, *shape).contains(QStringLiteral("\tlft10,50\ttop1.00\t")));
  }
  layout.zoom = 1.0;
  ScopedLocaleFormats dots(DotFormats());
  EXPECT_EQ(HeaderLine(layout), QStringLiteral("typcsz\tver4.20\twid85.60\thei54.00\t"));
  DesignLayout again;
  TextToObject(again, HeaderLine(layout));
  EXPECT_EQ(again.cardWidth, layout.cardWidth);
}

// A layout written back untouched keeps its lines where they stood: the
// list line and a background line among the objects, and in the order read
// where the two stood at one place.
TEST_F(save, ListAndBackgroundLinesKeepTheirPlaces) {
  const QString header = QStringLiteral("typcsz\tver4.20\twid210,00\thei297,00\t");
  const QString list = QStringLiteral("typlob\tlft10,00\ttop20,00\twid190,00\thei257,00\tfnmArial\t");
  const QString background =
      QStringLiteral("typfim\tlft0,00\ttop0,00\twid210,00\thei297,00\tprn0\ttrp0\trat0\tdatbgb_bild.png");
  const QString one = QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdatEtt");
  const QString two = QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdatTvå");
  const QList<QStringList> orders = {
      {list, background, one},      {background, list, one},      {one, list, background, two},
      {one, background, list, two}, {one, two, background, list}, {list, one, background},
      {background, one, list},
  };
  for (const QStringList &order : orders) {
    ResetDesignerSheetSettings();
    DesignLayout read;
    read.fileName = File(QStringLiteral("lista.vxl"));
    read.isList = true;
    for (const QString &line : QStringList{header} + order) TextToObject(read, line);
    NoteHeaderAsRead(read);
    const QStringList written = LayoutLines(read);
    EXPECT_EQ(written, QStringList{header} + order) << written.join(u'\n').toStdString();
  }
}

// The header as read while nothing of it changed, its version included; a
// changed one is this designer's own line and carries its version.
TEST_F(save, ChangedHeaderCarriesTheDesignersVersion) {
  const QString older = QStringLiteral("typcsz\tver4.12\twid85,00\thei54,00\tmalmall\t");
  DesignLayout read;
  read.fileName = File(QStringLiteral("kort.vxb"));
  TextToObject(read, older);
  NoteHeaderAsRead(read);
  ASSERT_NE(read.version, QStringLiteral("4.12"));
  EXPECT_EQ(HeaderLine(read), older);
  read.cardWidth += 4;  // a millimetre wider
  EXPECT_EQ(HeaderLine(read),
            QStringLiteral("typcsz\tver") + read.version + QStringLiteral("\twid86,00\thei54,00\tmalmall\t"));
  read.cardWidth -= 4;
  read.mould = QStringLiteral("annan");
  EXPECT_EQ(HeaderLine(read),
            QStringLiteral("typcsz\tver") + read.version + QStringLiteral("\twid85,00\thei54,00\tmalannan\t"));
}

TEST_F(save, FilesOfEachKind) {
  // An empty layout is its header alone.
  ASSERT_TRUE(SaveLayoutDocument(layout, File(QStringLiteral("leer.vxa"))).saved);
  EXPECT_EQ(ReadFileBytes(File(QStringLiteral("leer.vxa"))), QByteArray("typcsz\tver4.20\twid85,60\thei54,00\t\r\n"));

  layout.mould = QStringLiteral("mall");
  layout.back = QStringLiteral("baksida");
  ASSERT_TRUE(SaveLayoutDocument(layout, File(QStringLiteral("a.vxb"))).saved);
  ASSERT_TRUE(SaveLayoutDocument(layout, File(QStringLiteral("b.VXB"))).saved);
  const QByteArray vxb = ReadFileBytes(File(QStringLiteral("a.vxb")));
  EXPECT_TRUE(vxb.contains("\tmalmall\tbakbaksida\t"));
  EXPECT_EQ(ReadFileBytes(File(QStringLiteral("b.VXB"))), vxb);
  ASSERT_TRUE(SaveLayoutDocument(layout, File(QStringLiteral("c.vxc"))).saved);
  EXPECT_FALSE(ReadFileBytes(File(QStringLiteral("c.vxc"))).contains("mal"));
  EXPECT_TRUE(layout.mould.isEmpty());
  EXPECT_TRUE(layout.back.isEmpty());

  // "undo" is a file like any other.
  ASSERT_TRUE(SaveLayoutDocument(layout, File(QStringLiteral("undo"))).saved);
  EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("undo"))));

  // A label layout saved as plain text keeps the label keys once.
  layout.isLabel = true;
  CurrentLabelSheetSettings().Columns = 2;
  ASSERT_TRUE(SaveLayoutDocument(layout, File(QStringLiteral("etikett.vxa"))).saved);
  EXPECT_TRUE(ReadFileBytes(File(QStringLiteral("etikett.vxa"))).contains("\temt0\teml0\temr0\temb0\tetk2\tetr7\t"));
  EXPECT_FALSE(layout.isLabel);
}

TEST_F(save, FailedWriteChangesNothing) {
  const QString target = File(QStringLiteral("kort.vxb"));
  const QByteArray old(4000, 'x');
  WriteBytes(target, old);
  for (int i = 0; i < 60; ++i)
    TextToObject(layout, QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdatEn lång text"));
  layout.fileName = File(QStringLiteral("annan.vxb"));
  layout.newLayout = true;
  SaveOutcome outcome;
  WithFileSizeLimit(2000, [&] {
    outcome = SaveLayoutDocument(layout, target);
    return true;
  });
  EXPECT_FALSE(outcome.saved);
  EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("Layouten kunde inte sparas till ") + target + u'.'));
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(layout.fileName, File(QStringLiteral("annan.vxb")));
  EXPECT_TRUE(layout.newLayout);

  // A folder that cannot be written.
  WriteBytes(File(QStringLiteral("blockerad")), "en fil");
  EXPECT_FALSE(SaveLayoutDocument(layout, File(QStringLiteral("blockerad/x.vxa"))).saved);
}

TEST_F(save, TextsOutsideTheCodePageAndLostPictures) {
  TextToObject(layout, QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdat5 €"));
  TextToObject(layout, QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdatΩ och Ω"));
  TextToObject(layout, QStringLiteral("typftx\t") + kBox + QStringLiteral("fsp8\tfst0\tdatΩ igen"));
  TextToObject(layout, QStringLiteral("typfim\t") + kBox + QStringLiteral("rat1\tang0\tdat\\logo\\borta.jpg"));
  const SaveOutcome outcome = SaveLayoutDocument(layout, File(QStringLiteral("tecken.vxb")));
  ASSERT_TRUE(outcome.saved);
  const QByteArray bytes = ReadFileBytes(File(QStringLiteral("tecken.vxb")));
  EXPECT_TRUE(bytes.contains("dat5 \x80\r\n"));
  EXPECT_TRUE(bytes.contains("dat? och ?\r\n"));
  ASSERT_EQ(outcome.warnings.size(), 2);
  EXPECT_EQ(outcome.warnings.at(0),
            QStringLiteral("Vissa tecken i \"Ω och Ω\" kan inte sparas i layoutfilen och har ersatts med \"?\"."));
  EXPECT_EQ(outcome.warnings.at(1),
            QStringLiteral("Bilderna kunde inte hittas och följer inte med layouten: \\logo\\borta.jpg"));
  // The picture is packed with the count 0.
  EXPECT_TRUE(bytes.left(bytes.indexOf('\xFE')).endsWith("\t0\t"));
}

TEST_F(save, PictureBelowTheProgramFolderIsStoredRelative) {
  WriteBytes(program.path() + QStringLiteral("/logo/bild.jpg"), ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg"))));
  DesignObject *picture =
      TextToObject(layout, QStringLiteral("typfim\t") + kBox + QStringLiteral("rat1\tang0\tdatannan.jpg"));
  // The picture chosen for the object: its file, as the image page sets it.
  picture->keyText = PutTagValueSep(QStringLiteral("fln"), program.path() + QStringLiteral("/logo/bild.jpg"),
                                    picture->keyText, QStringLiteral("\t"));
  EXPECT_TRUE(ObjectToText(layout, *picture).endsWith(QStringLiteral("\tdat\\logo\\bild.jpg")));
}
