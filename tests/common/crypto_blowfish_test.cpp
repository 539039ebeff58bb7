/*
 * Checks TBlowfish against known answers and pins down how key texts, vector texts, chaining state
 * and result codes behave. Cipher builds a keyed object, Feed pushes bytes through it in 8-byte
 * blocks, and the tests compare the bytes that come out with hex constants or with another
 * object's output. A chaining object carries state from one block to the next, so a clean start
 * takes a new object or another LoadIVString. Cipher sets the mode first, then the key, then the
 * vector, which ECB does not get.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "common/crypto/blowfish.h"
#include "tests/support/test_support.h"

namespace {

// A key or vector text whose characters are the given bytes (U+0000 to U+00FF).
QString BytesText(const char *hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  QString text;
  // The quint8 keeps bytes from 0x80 up positive: 0xFE becomes U+00FE, where a signed char would
  // be a negative number. A zero byte becomes U+0000 and stays part of the text.
  for (char c : bytes) text += QChar(quint8(c));
  return text;
}

// Works on the caller's object, so the chaining state left by one call is where the next call
// starts. The output is a whole number of blocks: 29 bytes in give 32 out, and empty input gives
// empty output.
QByteArray Feed(TBlowfish &cipher, const QByteArray &input, bool encrypt) {
  QByteArray out;
  for (int at = 0; at < input.size(); at += 8) {
    // Starting from zeros pads a short last block with zero bytes; the loop's second bound keeps
    // it from reading past the input.
    BlowfishBlock in{}, result{};
    for (int i = 0; i < 8 && at + i < input.size(); ++i) in[i] = quint8(input[at + i]);
    const int code = encrypt ? cipher.EncryptBlock(in, result) : cipher.DecryptBlock(in, result);
    // EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. After a
    // failed block the loop goes on, so later blocks keep their places in the output.
    EXPECT_EQ(code, 0);
    out.append(reinterpret_cast<const char *>(result.data()), 8);
  }
  return out;
}

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// For a chaining mode an omitted iv still loads the empty text, so the object counts as having a
// vector. An object without any LoadIVString call answers -4 instead, which is why ResultCodes
// builds its objects by hand.
TBlowfish Cipher(const QString &key, TCipherMode mode, const QString &iv = QString()) {
  TBlowfish cipher;
  cipher.CipherMode = mode;
  EXPECT_EQ(cipher.InitialiseString(key), 0);
  if (mode != TCipherMode::ECB) cipher.LoadIVString(iv);
  return cipher;
}

const char *const kStreamKey = "0123456789ABCDEFF0E1D2C3B4A59687";
const char *const kStreamIV = "FEDCBA9876543210";
// "7654321 Now is the time for " and its closing NUL, zero-padded to 32 bytes.
const char *const kStreamPlain = "37363534333231204E6F77206973207468652074696D6520666F722000000000";

}  // namespace

TEST(crypto, PublishedEcbVectors) {
  struct Vector {
    const char *key, *plain, *cipher;
  };
  const std::vector<Vector> vectors = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
      {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
      {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
      {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
      {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
      {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
      {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
      {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
      {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
      {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
      {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
      {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
      {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
      {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
      {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
      {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
      {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
      {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
      {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
      {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
      {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
      {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
      {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
      {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
      {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
  };
  for (const Vector &v : vectors) {
    SCOPED_TRACE(v.key + std::string(" ") + v.plain);
    // One object serves both directions: ECB keeps no state between blocks, so nothing has to be
    // reset before deciphering.
    TBlowfish cipher = Cipher(BytesText(v.key), TCipherMode::ECB);
    EXPECT_EQ(Feed(cipher, Hex(v.plain), true), Hex(v.cipher));
    EXPECT_EQ(Feed(cipher, Hex(v.cipher), false), Hex(v.plain));
  }
}

// The published chaining-mode vectors for one 16-byte key, vector and text;
// the stream modes' last block is cut to the text's 29 bytes.
TEST(crypto, PublishedChainingVectors) {
  struct Case {
    TCipherMode mode;
    const char *cipher;
    // Leading ciphertext bytes to compare. Feed returns 32 in every mode; 29 is three full blocks
    // plus 5 bytes, so left() drops the 3 bytes that stem from the zero padding.
    int length;
  };
  const Case cases[] = {
      {TCipherMode::CBC, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC", 32},
      {TCipherMode::CFB, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3", 29},
      {TCipherMode::OFB, "E73214A2822139CA62B343CC5B65587310DD908D0C241B2263C2CF80DA", 29},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.mode));
    TBlowfish writer = Cipher(BytesText(kStreamKey), c.mode, BytesText(kStreamIV));
    const QByteArray cipherText = Feed(writer, Hex(kStreamPlain), true);
    EXPECT_EQ(cipherText.left(c.length), Hex(c.cipher));
    // The writer's register has moved on by four blocks, so deciphering needs an object that
    // starts from the loaded vector again. It gets all 32 bytes, and the padding must come back as
    // well.
    TBlowfish reader = Cipher(BytesText(kStreamKey), c.mode, BytesText(kStreamIV));
    EXPECT_EQ(Feed(reader, cipherText, false), Hex(kStreamPlain));
  }
}

TEST(crypto, ChainingRegisterCarriesOverUntilLoadIVString) {
  const QString key = QStringLiteral("chain key");
  const QByteArray a = Hex("0102030405060708"), b = Hex("1112131415161718");

  TBlowfish stream = Cipher(key, TCipherMode::CBC, QStringLiteral("vector"));
  const QByteArray first = Feed(stream, a, true);
  EXPECT_EQ(stream.InitialiseString(key), 0);  // a new key set-up keeps the register
  const QByteArray second = Feed(stream, b, true);

  TBlowfish alone = Cipher(key, TCipherMode::CBC, QStringLiteral("vector"));
  // Same key and vector but no block before it: b must encrypt differently here, which shows that
  // second depended on a.
  EXPECT_NE(Feed(alone, b, true), second);
  TBlowfish whole = Cipher(key, TCipherMode::CBC, QStringLiteral("vector"));
  // One Feed of 16 bytes must equal the two Feeds of 8, although InitialiseString ran between
  // those two.
  EXPECT_EQ(Feed(whole, a + b, true), first + second);

  // Loading the vector again restarts the chain on a used object; no new key set-up is needed for
  // a to give first once more.
  stream.LoadIVString(QStringLiteral("vector"));
  EXPECT_EQ(Feed(stream, a, true), first);

  // A reader deciphers the blocks of one stream in order on one object.
  TBlowfish reader = Cipher(key, TCipherMode::CBC, QStringLiteral("vector"));
  EXPECT_EQ(Feed(reader, first, false), a);
  // Holds only because first went through this object just before: in CBC a block's plaintext
  // depends on the ciphertext block ahead of it.
  EXPECT_EQ(Feed(reader, second, false), b);
}

TEST(crypto, KeyAndVectorTextsMapToBytes) {
  const QByteArray plain = Hex("0011223344556677");
  auto ecb = [&](const QString &key) {
    TBlowfish cipher = Cipher(key, TCipherMode::ECB);
    return Feed(cipher, plain, true);
  };
  QString key73;
  // Index 72 gives 'A' + 20, a 'U', the one character by which key73 differs from its left(72).
  // Equal output there means the 73rd character is not used, while unequal output for 72 against
  // 71 means the 72nd is.
  for (int i = 0; i < 73; ++i) key73 += QChar(u'A' + i % 26);
  EXPECT_EQ(ecb(key73), ecb(key73.left(72)));
  EXPECT_NE(ecb(key73.left(72)), ecb(key73.left(71)));  // no 56-byte limit
  // A unit above U+00FF ORs its high byte into the byte before it: "@" | 0x01 is "A".
  EXPECT_EQ(ecb(QStringLiteral("@\u0142")), ecb(QStringLiteral("AB")));

  // With key and plaintext fixed, equal CBC output means equal vectors. In the folding case below
  // each pair such as 'A' (0x41) and 'a' (0x61) gives 0x20 by XOR, hence the eight 0x20 bytes.
  auto cbc = [&](const QString &iv) {
    TBlowfish cipher = Cipher(QStringLiteral("key"), TCipherMode::CBC, iv);
    return Feed(cipher, plain, true);
  };
  // A 16-character vector text folds onto 8 bytes; a character's low byte counts.
  EXPECT_EQ(cbc(QStringLiteral("ABCDEFGHabcdefgh")), cbc(BytesText("2020202020202020")));
  // U+0142 has the low byte 0x42, the code of 'B', so both one-character texts load the same
  // vector.
  EXPECT_EQ(cbc(QStringLiteral("\u0142")), cbc(QStringLiteral("B")));
  EXPECT_EQ(cbc(QString()), cbc(BytesText("0000000000000000")));
}

TEST(crypto, ResultCodes) {
  const BlowfishBlock input{1, 2, 3, 4, 5, 6, 7, 8};
  // A recognisable filling: a failing call that wrote to its output would show up in the
  // comparison.
  const BlowfishBlock untouched{9, 9, 9, 9, 9, 9, 9, 9};
  BlowfishBlock output = untouched;

  TBlowfish fresh;
  fresh.CipherMode = TCipherMode::CBC;
  EXPECT_EQ(fresh.EncryptBlock(input, output), -1);  // no key comes before no vector
  EXPECT_EQ(fresh.InitialiseString(QString()), -2);
  // The refused empty key has left the object without a key, so the answer is still -1 and not the
  // missing vector's -4.
  EXPECT_EQ(fresh.DecryptBlock(input, output), -1);
  EXPECT_EQ(output, untouched);

  for (TCipherMode mode : {TCipherMode::CBC, TCipherMode::CFB, TCipherMode::OFB}) {
    TBlowfish cipher;
    cipher.CipherMode = mode;
    EXPECT_EQ(cipher.InitialiseString(QStringLiteral("key")), 0);
    EXPECT_EQ(cipher.EncryptBlock(input, output), -4);
    EXPECT_EQ(cipher.DecryptBlock(input, output), -4);
    EXPECT_EQ(output, untouched);
    // Switching the mode after the key set-up takes effect on the next block, and ECB works on an
    // object that has no vector.
    cipher.CipherMode = TCipherMode::ECB;
    EXPECT_EQ(cipher.EncryptBlock(input, output), 0);
    EXPECT_NE(output, untouched);
    // The next mode's check for an untouched output would otherwise meet this round's ciphertext.
    output = untouched;
  }

  // An empty key leaves an existing schedule as it was.
  TBlowfish keyed = Cipher(QStringLiteral("key"), TCipherMode::ECB);
  BlowfishBlock before{}, after{};
  keyed.EncryptBlock(input, before);
  EXPECT_EQ(keyed.InitialiseString(QString()), -2);
  keyed.EncryptBlock(input, after);
  EXPECT_EQ(before, after);
}
