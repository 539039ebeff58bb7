// Copy and paste between designer windows: the window ids, the offsets of
// pastes in the copying window, pictures carried into another window's
// store, and clipboard texts that paste nothing.
#include <gtest/gtest.h>

#include "common/text/locale_formats.h"
#include "designer/core/copy_paste.h"
#include "designer/core/copy_text.h"
#include "designer/core/layout_container.h"
#include "designer/core/logo_store.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

// Checks copying and pasting without any window: CopyObjectLines turns lines and their pictures
// into a text, and PasteObjectContainer turns that text back into lines and puts the pictures into
// the receiving store. What ties them together is the window id in the text and the PasteState of
// each window. A paste in the window that copied moves the objects further each time, while one in
// another window keeps their places. A text that cannot be read in full must change neither lines,
// store nor state.
const QString kText1 = QStringLiteral("typctx\tlft10,00\ttop5,00\twid20,00\thei4,00\tdatEtt");
const QString kText2 = QStringLiteral("typctx\tlft30,00\ttop8,50\twid20,00\thei4,00\tdatTvå");
const QString kLogo = QStringLiteral("typfim\tlft40,00\ttop5,00\twid10,00\thei10,00\trat1\tdat\\logo\\logo.jpg");

// Finds the first place where the key's letters stand, wherever in the line that is, and returns
// what follows up to the next TAB. In kText1, lft is at 7 and the next TAB at 15, so 15 - 7 - 3 =
// 5 characters are taken: 10,00. A missing key gives an empty string.
QString Key(const QString &line, const QString &key) {
  const int at = line.indexOf(key);
  return at < 0 ? QString() : line.mid(at + 3, line.indexOf(QLatin1Char('\t'), at) - at - 3);
}

}  // namespace

TEST(copypaste, PastesMoveInTheCopyingWindowAndCarryLogosToAnother) {
  // The offsets are read and written with a decimal comma, so the expected values hold under this
  // locale alone.
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  const QByteArray logo = ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg")));
  ASSERT_FALSE(logo.isEmpty());
  // The second number is padded to three digits, so 4711 and 3 give 4711003.
  EXPECT_EQ(DesignerWindowId(4711, 3), QStringLiteral("4711003"));
  const QString idA = NewDesignerWindowId();
  const QString idB = NewDesignerWindowId();
  EXPECT_NE(idA, idB);

  LogoStore storeA;
  storeA.StoreLogoFile(QStringLiteral("\\logo\\logo.jpg"), logo);  // embedded in A's container
  PasteState stateA;
  // Any count other than 0 will do; it shows that copying starts the count again.
  stateA.FPasteCount = 5;
  const QString copy = CopyObjectLines(idA, {kText1, kText2, kLogo}, storeA, stateA);
  EXPECT_TRUE(copy.startsWith(QStringLiteral("LayoutEdit CopyObject\t") + idA + QLatin1Char('\t')));
  EXPECT_EQ(stateA.FPasteCount, 0);

  // Each paste counts from the copied place, not from the previous paste: 10,00 plus 2,00 times 1,
  // 2 and 3.
  for (const char *left : {"12,00", "14,00", "16,00"}) {
    QStringList lines;
    ASSERT_EQ(PasteObjectContainer(copy, idA, storeA, stateA, &lines), PasteOutcome::Pasted);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Key(lines.at(0), QStringLiteral("lft")), QString::fromLatin1(left));
    EXPECT_EQ(Key(lines.at(2), QStringLiteral("typ")), QStringLiteral("fim"));
  }
  EXPECT_EQ(stateA.FPasteCount, 3);
  // The logo comes along with every paste, but its name is already in the store, so three pastes
  // leave one entry.
  EXPECT_EQ(storeA.names().size(), 1);

  // Window B puts them where they were in A, with the logo in its store.
  LogoStore storeB;
  PasteState stateB;
  QStringList lines;
  ASSERT_EQ(PasteObjectContainer(copy, idB, storeB, stateB, &lines), PasteOutcome::Pasted);
  EXPECT_EQ(lines, QStringList({kText1, kText2, kLogo}));
  // The pasted lines do not include the layout's own typcsz line, so one is put in front to make a
  // complete text for the container.
  const QString text = QStringLiteral("typcsz\twid85,60\thei54,00\r\n") + lines.join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\n");
  const LayoutContainerBytes saved = BuildDesignerContainer(text.toLatin1(), lines, storeB);
  EXPECT_TRUE(saved.missing.isEmpty());
  LogoStore reread;
  QStringList rereadLines;
  ReadLayoutContainerBytes(saved.bytes, QStringLiteral("b.vxb"), reread, rereadLines);
  EXPECT_EQ(reread.LoadLogoStream(QStringLiteral("\\logo\\logo.jpg")).value_or(QByteArray()), logo);

  // A copy from B in A starts A's count again; a later copy from A too.
  const QString fromB = CopyObjectLines(idB, {kText1}, storeB, stateB);
  ASSERT_EQ(PasteObjectContainer(fromB, idA, storeA, stateA, &lines), PasteOutcome::Pasted);
  EXPECT_EQ(lines, QStringList{kText1});
  ASSERT_EQ(PasteObjectContainer(copy, idA, storeA, stateA, &lines), PasteOutcome::Pasted);
  EXPECT_EQ(Key(lines.at(0), QStringLiteral("lft")), QStringLiteral("12,00"));
}

TEST(copypaste, TextsOnlyForeignIdsAndPicturesThatAreGone) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  ScopedProgramFolder program;
  LogoStore store;
  PasteState state;
  const QString copy = CopyObjectLines(QStringLiteral("77001"), {kText1}, store, state);
  // 0xFE is the character þ that ends the head, so this is everything before the text block.
  const QString head = copy.left(copy.indexOf(QChar(0xFE)));
  EXPECT_EQ(head.count(QLatin1Char('\t')), 3);  // mark, id, one count

  // An id field that is no number is pasted without offset.
  QString foreign = copy;
  // The TABs on both sides limit the change to the head. The id also stands on the first line of
  // the block, where it is followed by CR LF, and stays there.
  foreign.replace(QStringLiteral("\t77001\t"), QStringLiteral("\tabc\t"));
  QStringList lines;
  // The receiving window has the same id as the one still written in the block, and yet nothing
  // moves: the id field of the head is what counts.
  ASSERT_EQ(PasteObjectContainer(foreign, QStringLiteral("77001"), store, state, &lines), PasteOutcome::Pasted);
  EXPECT_EQ(lines, QStringList{kText1});

  // A picture whose file is gone is copied with the count 0; the rest pastes.
  QStringList missing;
  // The store is empty and the program folder holds no such file, so both places where a picture
  // is looked for fail.
  const QString gone = CopyObjectLines(QStringLiteral("77001"), {kLogo, kText2}, LogoStore(), state, &missing);
  EXPECT_EQ(missing, QStringList{QStringLiteral("\\logo\\logo.jpg")});
  LogoStore other;
  ASSERT_EQ(PasteObjectContainer(gone, QStringLiteral("88001"), other, state, &lines), PasteOutcome::Pasted);
  EXPECT_EQ(lines, QStringList({kLogo, kText2}));
  // Holds whether the store has no entry or an empty one.
  EXPECT_TRUE(other.LoadLogoStream(QStringLiteral("\\logo\\logo.jpg")).value_or(QByteArray()).isEmpty());
}

TEST(copypaste, CraftedTextsPasteNothing) {
  const QString block = QStringLiteral("5\r\n") + kLogo + QStringLiteral("\r\n");
  // The block is pure ASCII, so its size is the same in characters and in bytes.
  const QString n = QString::number(block.size());
  const QString base64 = QString::fromLatin1(QByteArray("abc").toBase64()) + QStringLiteral("\r\n");
  const QString mark = QStringLiteral("LayoutEdit CopyObject\t5\t");
  // Each text spoils one part of an otherwise valid copy. In the one with two counts of 3, the six
  // bytes of abcabc match the sum, but the block has one fim line for two pictures.
  const QString crafted[] = {
      mark + QStringLiteral("x\t\u00FE") + block,                                  // a count that is no number
      mark + QStringLiteral("99999999999999999999\t\u00FE") + block,               // too large
      mark + QString::number(block.size() + 50) + QStringLiteral("\t\u00FE") + block,  // past the end
      mark + n + QStringLiteral("\t3\t\u00FE") + block + QStringLiteral("@@@@\r\n"),  // broken base64
      mark + n + QStringLiteral("\t4\t\u00FE") + block + base64,                    // base64 of the wrong length
      mark + n + QStringLiteral("\t3\t3\t\u00FE") + block + QString::fromLatin1(QByteArray("abcabc").toBase64()),
      mark + n + QStringLiteral("\t") + block,                                     // no "þ"
  };
  LogoStore store;
  store.StoreLogoFile(QStringLiteral("keep.jpg"), "x");
  // The count and the last id get values that a successful paste would change, so that a state
  // touched too early is noticed.
  PasteState state;
  state.FPasteCount = 2;
  state.FLastPaste = QStringLiteral("9");
  for (const QString &text : crafted) {
    SCOPED_TRACE(text.left(60).toStdString());
    QStringList lines = {QStringLiteral("unchanged")};
    // The receiving window is 5, the id in the texts, so a text let through would be pasted as the
    // window's own copy and raise FPasteCount.
    EXPECT_EQ(PasteObjectContainer(text, QStringLiteral("5"), store, state, &lines), PasteOutcome::Malformed);
    EXPECT_EQ(lines, QStringList{QStringLiteral("unchanged")});
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("keep.jpg")});
    EXPECT_EQ(state.FPasteCount, 2);
    EXPECT_EQ(state.FLastPaste, QStringLiteral("9"));
  }
  // A text without the mark is no error but simply something else, and it is told apart before
  // lines is used, so null will do here.
  EXPECT_EQ(PasteObjectContainer(QStringLiteral("Hej\tdå"), QStringLiteral("5"), store, state, nullptr),
            PasteOutcome::NotACopyText);
  EXPECT_EQ(QString::fromUtf8(kMalformedCopyText), QStringLiteral("Urklippet innehåller inga giltiga layoutobjekt."));

  // The well-formed text of the same pieces pastes.
  const QString good = mark + n + QStringLiteral("\t3\t\u00FE") + block + base64;
  QStringList lines;
  ASSERT_EQ(PasteObjectContainer(good, QStringLiteral("6"), store, state, &lines), PasteOutcome::Pasted);
  EXPECT_EQ(store.LoadLogoStream(QStringLiteral("\\logo\\logo.jpg")).value_or(QByteArray()), QByteArray("abc"));
}
