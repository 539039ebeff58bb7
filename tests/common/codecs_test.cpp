/*
 * Checks conversion between bytes and text for code pages 1252 and 850 and for byte order marks,
 * pinning single characters besides the round trips, which alone would also pass with two
 * characters swapped in both directions.
 */
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

#include "platform/codecs.h"

TEST(text, Cp1252EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  const QString text = platform::DecodeCp1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(platform::EncodeCp1252(text), all);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x9F], QChar(0x0178));
  // Byte 0x81 has no character in code page 1252; it passes through as the same number, which
  // keeps the round trip whole.
  EXPECT_EQ(text[0x81], QChar(0x0081));
  EXPECT_EQ(text[0xE5], QChar(0x00E5));
}

TEST(text, Cp1252EncodesUnmappedAsQuestionMark) {
  EXPECT_EQ(platform::EncodeCp1252(QStringLiteral("€åÄ\u4E2D")), QByteArray("\x80\xE5\xC4?"));
}

TEST(text, Cp850RoundTripAndSwedishLetters) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(platform::EncodeCp850(platform::DecodeCp850(all)), all);
  EXPECT_EQ(platform::DecodeCp850(QByteArray("\x86\x84\x94\x8F\x8E\x99")), QStringLiteral("åäöÅÄÖ"));
  EXPECT_EQ(platform::EncodeCp850(QStringLiteral("€")), QByteArray("?"));
}

TEST(text, ReadsByteOrderMarks) {
  EXPECT_EQ(platform::DecodeAnsiOrBom(QByteArray("\xEF\xBB\xBF\xC3\xA5")), QStringLiteral("å"));
  // The length is given because the data holds a zero byte, where a plain C string would end.
  EXPECT_EQ(platform::DecodeAnsiOrBom(QByteArray("\xFF\xFE\xE5\x00", 4)), QStringLiteral("å"));
  EXPECT_EQ(platform::DecodeAnsiOrBom(QByteArray("\xFE\xFF\x00\xE5", 4)), QStringLiteral("å"));
  EXPECT_EQ(platform::DecodeAnsiOrBom(QByteArray("\xE5")), QStringLiteral("å"));
  EXPECT_EQ(platform::DecodeAnsiOrBom(QByteArray()), QString());
}
