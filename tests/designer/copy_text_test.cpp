// The copy text that carries design objects and their pictures over the
// clipboard.
#include <gtest/gtest.h>

#include "common/text/errors.h"
#include "designer/core/copy_text.h"
#include "designer/core/logo_store.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

// Checks the copy text itself, as BuildLayoutCopyText writes it and ParseLayoutCopyText reads it.
// The text is a mark, a handle and the counts, each ended by a TAB, then þ, a block with the
// handle and the object lines, and last the pictures as base64. The counts give the characters of
// the block and the bytes of each picture before encoding. Parsing gives Ok, NotACopyText for a
// text without the mark, or Malformed. OffsetPastedLine, tested here as well, works on a single
// line.
const QString kText1 = QStringLiteral("typftx\tlft10,00\ttop5,00\twid20,00\thei4,00\tdatEtt");
const QString kText2 = QStringLiteral("typftx\tlft10,00\ttop12,00\twid20,00\thei4,00\tdatTvå");
const QString kLogo = QStringLiteral("typfim\tlft30,00\ttop5,00\twid10,00\thei10,00\trat\tdat\\logo\\logo.jpg");

}  // namespace

TEST(copytext, ObjectsAndPictureRoundTrip) {
  ScopedProgramFolder program;
  const QByteArray logo = ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg")));
  ASSERT_FALSE(logo.isEmpty());
  // The picture lies in the program folder and the store passed below is empty, so the first copy
  // must read it from disk.
  WriteBytes(program.path() + QStringLiteral("/logo/logo.jpg"), logo);

  const QString text = BuildLayoutCopyText(QStringLiteral("4711001"), {kText1, kText2, kLogo}, LogoStore());
  const QString block = QStringLiteral("4711001\r\n") + kText1 + QStringLiteral("\r\n") + kText2 +
                        QStringLiteral("\r\n") + kLogo + QStringLiteral("\r\n");
  // The text count is in characters, with the handle line and all line ends, so the å in kText2
  // counts as one. The logo count is its size in bytes, not the length of its base64.
  const QString head = QStringLiteral("LayoutEdit CopyObject\t4711001\t%1\t%2\t\u00FE").arg(block.size()).arg(logo.size());
  ASSERT_TRUE(text.startsWith(head + block));
  const QString base64 = text.mid(head.size() + block.size());
  const QStringList base64Lines = base64.split(QStringLiteral("\r\n"));
  ASSERT_GE(base64Lines.size(), 3);
  EXPECT_TRUE(base64Lines.last().isEmpty());  // every line is ended
  // i + 2 leaves out the empty piece after the last line end and the last line with content, which
  // may be shorter. All the others must be 76 characters long.
  for (qsizetype i = 0; i + 2 < base64Lines.size(); ++i) EXPECT_EQ(base64Lines.at(i).size(), 76);
  EXPECT_LE(base64Lines.at(base64Lines.size() - 2).size(), 76);

  LayoutCopyText parsed;
  ASSERT_EQ(ParseLayoutCopyText(text, &parsed), CopyTextParse::Ok);
  // handle comes from the head and handleLine from the first line of the block; here they agree.
  EXPECT_EQ(parsed.handle, QStringLiteral("4711001"));
  EXPECT_EQ(parsed.handleLine, QStringLiteral("4711001"));
  EXPECT_EQ(parsed.lines, (QStringList{kText1, kText2, kLogo}));
  ASSERT_EQ(parsed.files.size(), 1);
  EXPECT_EQ(parsed.files.at(0).first, QStringLiteral("\\logo\\logo.jpg"));
  EXPECT_EQ(parsed.files.at(0).second, logo);

  // The store comes first; a picture found nowhere is copied with the count 0.
  LogoStore store;
  // The program folder still holds the real logo under this name. That the copy has the bytes
  // "stored" shows that the store wins and that case is ignored.
  store.StoreLogoFile(QStringLiteral("\\LOGO\\LOGO.JPG"), "stored");
  const QString gone = QStringLiteral("typfim\tlft1,00\ttop1,00\twid1,00\thei1,00\trat\tdat\\gone.jpg");
  QStringList missing;
  const QString withGone = BuildLayoutCopyText(QStringLiteral("-7"), {gone, kLogo}, store, &missing);
  EXPECT_EQ(missing, QStringList{QStringLiteral("\\gone.jpg")});
  ASSERT_EQ(ParseLayoutCopyText(withGone, &parsed), CopyTextParse::Ok);
  EXPECT_EQ(parsed.handle, QStringLiteral("-7"));
  // The missing picture keeps its place with empty bytes, so the second entry still belongs to the
  // second fim line.
  ASSERT_EQ(parsed.files.size(), 2);
  EXPECT_EQ(parsed.files.at(0).second, QByteArray());
  EXPECT_EQ(parsed.files.at(1).first, QStringLiteral("\\logo\\logo.jpg"));
  EXPECT_EQ(parsed.files.at(1).second, QByteArray("stored"));
}

TEST(copytext, TextsOnlyAndForeignHandle) {
  const QString text = BuildLayoutCopyText(QStringLiteral("12"), {kText1}, LogoStore());
  const QString block = QStringLiteral("12\r\n") + kText1 + QStringLiteral("\r\n");
  EXPECT_EQ(text, QStringLiteral("LayoutEdit CopyObject\t12\t%1\t\u00FE").arg(block.size()) + block);

  // A handle field that is no number is passed over; the handle is empty.
  const QString foreign = QStringLiteral("LayoutEdit CopyObject\tabc\t%1\t\u00FE").arg(block.size()) + block;
  LayoutCopyText parsed;
  // Parsing still succeeds, since only the head's handle is unusable; the block keeps its 12 in
  // handleLine.
  ASSERT_EQ(ParseLayoutCopyText(foreign, &parsed), CopyTextParse::Ok);
  EXPECT_TRUE(parsed.handle.isEmpty());
  EXPECT_EQ(parsed.handleLine, QStringLiteral("12"));
  EXPECT_EQ(parsed.lines, QStringList{kText1});
  EXPECT_TRUE(parsed.files.isEmpty());
}

TEST(copytext, OffsetMovesTwoMillimetresPerPaste) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // The value of dat is the word lft, which must not be taken for a second position key.
  const QString line = QStringLiteral("typftx\tlft10,00\ttop5,00\twid20,00\thei4,00\tdatlft");
  const char *expected[][2] = {{"12,00", "7,00"}, {"14,00", "9,00"}, {"16,00", "11,00"}};
  // The line passed in is the unmoved one each time, so the offset is 2 mm times the count: with
  // 3, lft goes from 10 to 16 and top from 5 to 11.
  for (int count = 1; count <= 3; ++count) {
    const QString moved = OffsetPastedLine(line, count);
    EXPECT_EQ(moved, QStringLiteral("typftx\tlft%1\ttop%2\twid20,00\thei4,00\tdatlft")
                         .arg(QLatin1String(expected[count - 1][0]), QLatin1String(expected[count - 1][1])));
  }
  // A decimal point is accepted too, but the result is written with the comma and two decimals:
  // 1.5 + 2 = 3,50. A line without top just has lft moved.
  EXPECT_EQ(OffsetPastedLine(QStringLiteral("typcrd\tlft1.5\t"), 1), QStringLiteral("typcrd\tlft3,50\t"));
  EXPECT_THROW(OffsetPastedLine(QStringLiteral("typftx\tlftx\t"), 1), ConversionError);
}

TEST(copytext, MalformedCopyTextsGiveNothing) {
  const QString block = QStringLiteral("5\r\n") + kLogo + QStringLiteral("\r\n");
  const QString n = QString::number(block.size());
  const QString mark = QStringLiteral("LayoutEdit CopyObject\t5\t");
  const QString abcd64 = QStringLiteral("YWJjZA==\r\n");  // "abcd"
  struct Case {
    const char *what;
    QString text;
    CopyTextParse result;
  };
  // The first case is whole, and the others change one thing in it. "cut short" keeps 40
  // characters: 30 of head and 10 of the 68 in the block. In "more pictures than lines" 2 + 2
  // matches the 4 bytes of abcd, so the sizes agree and the number of pictures alone is wrong. The
  // encoded bytes must fit the counts exactly, neither fewer nor more.
  const Case cases[] = {
      {"well formed", mark + n + "\t4\t\u00FE" + block + abcd64, CopyTextParse::Ok},
      {"another text", QStringLiteral("Hej\tdå"), CopyTextParse::NotACopyText},
      {"mark without TAB", QStringLiteral("LayoutEdit CopyObject"), CopyTextParse::NotACopyText},
      {"no þ", mark + n + "\t4\t" + block + abcd64, CopyTextParse::Malformed},
      {"cut short", (mark + n + "\t4\t\u00FE" + block).left(40), CopyTextParse::Malformed},
      {"count no number", mark + "x\t4\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"negative count", mark + n + "\t-4\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"empty count", mark + n + "\t\t4\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"no counts", mark + "\u00FE" + block, CopyTextParse::Malformed},
      {"text past the end", mark + "9999\t4\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"zero text", mark + "0\t\u00FE" + block, CopyTextParse::Malformed},
      {"broken base64", mark + n + "\t4\t\u00FE" + block + "YW*jZA==\r\n", CopyTextParse::Malformed},
      {"fewer bytes", mark + n + "\t5\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"more bytes", mark + n + "\t3\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"base64 without count", mark + n + "\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"more pictures than lines", mark + n + "\t2\t2\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
      {"huge count", mark + n + "\t99999999999999999999\t\u00FE" + block + abcd64, CopyTextParse::Malformed},
  };
  for (const Case &c : cases) {
    LayoutCopyText parsed;
    // The result must be filled in only after the whole text has passed: a refused one leaves the
    // old handle and no lines, even when the fault is in the pictures at the very end.
    parsed.handle = QStringLiteral("untouched");
    EXPECT_EQ(ParseLayoutCopyText(c.text, &parsed), c.result) << c.what;
    if (c.result != CopyTextParse::Ok) {
      EXPECT_EQ(parsed.handle, QStringLiteral("untouched")) << c.what;
      EXPECT_TRUE(parsed.lines.isEmpty()) << c.what;
    }
  }
}
