/*
 * Checks enciphered text files, hex values and record files by writing them, reading them back and
 * looking at the stored bytes. The text-file tests share the key and vector texts from UserKey and
 * UserIV, while the others fetch theirs by name through KeyText. A record file takes a fixed order
 * of calls: InitEncryptedRecordFile sets check text, version and key, BeginRecordStream starts the
 * stream, AddJpegRecord appends to it, and SaveRecordStreamFile writes it behind a header. Those
 * settings live outside the tests and last from one save to the next, so the order of calls and
 * table rows matters.
 */
#include "common/crypto/encrypted_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "common/crypto/blowfish.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "platform/codecs.h"
#include "tests/support/record_file_reader.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

QString UserKey() { return KeyText(QStringLiteral("UserList.Key")); }
QString UserIV() { return KeyText(QStringLiteral("UserList.IV")); }

}  // namespace

TEST(encfile, TextFileRoundTrips) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("User.enc"));
  struct Case {
    QString text, readBack;
  };
  // Tabs, line breaks and letters up to ÿ survive, but the control characters 1 and 8 are gone
  // after reading. Zeros at the end are lost too, since they look the same as the padding; the
  // explicit length 6 is what gets them into the string at all. The literals are split after \x01
  // and \x08 because the b and c that follow would otherwise count as hex digits of the escape.
  const Case cases[] = {
      {QStringLiteral("Anna\tBerg\r\nÅsa Öberg\nÿ"), QStringLiteral("Anna\tBerg\r\nÅsa Öberg\nÿ")},
      {QStringLiteral("a\x01"
                      "b\x08"
                      "c"),
       QStringLiteral("abc")},
      {QStringLiteral("exakt 8!"), QStringLiteral("exakt 8!")},
      {QString::fromLatin1("slut\0\0", 6), QStringLiteral("slut")},
      {QString(), QString()},
  };
  // The cases share one path, so each save must also replace what the case before left there. The
  // first text has 22 characters and fills 24 bytes, "exakt 8!" gets no extra padding block, and
  // the empty text gives 0 bytes.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    ASSERT_TRUE(SaveEncryptedTextFile(UserKey(), UserIV(), path, c.text));
    // No header, the text length rounded up to whole blocks.
    EXPECT_EQ(ReadFileBytes(path).size(), (c.text.size() + 7) / 8 * 8);
    EXPECT_EQ(LoadEncryptedTextFile(UserKey(), UserIV(), path), c.readBack);
  }
}

// openssl's Blowfish deciphers what the program writes, with the key file's
// 16-character key as key bytes and the vector folded from the IV text.
TEST(encfile, OpensslReadsUserList) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("User.enc"));
  const QString text = QStringLiteral("admin\tAdministratör\r\nanna\tAnna Berg");
  ASSERT_TRUE(SaveEncryptedTextFile(UserKey(), UserIV(), path, text));

  const QString key = UserKey();
  // The -bf-cbc cipher of openssl takes a 16-byte key and fills up a shorter one with zeros, which
  // would no longer be a plain comparison of key bytes.
  ASSERT_EQ(key.size(), 16);
  QByteArray iv(8, '\0');
  // Character i is XORed into byte i % 8, so character 8 lands on byte 0 again and a text of any
  // length folds into the 8 bytes of one block.
  for (int i = 0; i < UserIV().size(); ++i) iv[i % 8] = char(iv[i % 8] ^ UserIV().at(i).unicode());

  QProcess openssl;
  // Blowfish sits in the legacy provider of OpenSSL 3, and naming one provider stops the default
  // one from loading by itself, so both are named. With -nopad openssl returns the last block as
  // it is; otherwise it would look for its own padding there and fail on the zeros.
  openssl.start(
      QStringLiteral("openssl"),
      {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-bf-cbc"), QStringLiteral("-provider"),
       QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default"),
       QStringLiteral("-nopad"), QStringLiteral("-K"), QString::fromLatin1(key.toLatin1().toHex()),
       QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()), QStringLiteral("-in"), path});
  // This also fails when openssl cannot be started, so the test needs the program on the search
  // path.
  ASSERT_TRUE(openssl.waitForFinished(ScaledMs(30000))) << openssl.errorString().toStdString();
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  QByteArray expected = platform::EncodeCp1252(text);  // the same bytes for Latin-1 text
  // The outer % 8 turns a full block of padding into none. Here 35 bytes leave a remainder of 3,
  // so 5 zeros are added to reach 40.
  expected.append(QByteArray((8 - expected.size() % 8) % 8, '\0'));
  EXPECT_EQ(openssl.readAllStandardOutput(), expected);
}

TEST(encfile, TextFileHeaders) {
  QTemporaryDir dir;
  const QString plainPath = dir.filePath(QStringLiteral("plain.enc"));
  const QString text = QStringLiteral("Version=3\r\nCanFtp=0");
  ASSERT_TRUE(SaveEncryptedTextFile(UserKey(), UserIV(), plainPath, text));
  const QByteArray cipherText = ReadFileBytes(plainPath);

  struct Case {
    const char *what;
    QByteArray prefix;
    bool readable;
  };
  // A header is one length byte followed by that many characters: 0x10 for the 16 of "File Version
  // 3.0", 0x09 for the 9 of "VERSION 2". The first literal must be split, since the F of "File"
  // would be read as part of the hex escape.
  const Case cases[] = {
      {"version header",
       QByteArray("\x10"
                  "File Version 3.0"),
       true},
      {"header in any case",
       QByteArray("\x09"
                  "VERSION 2"),
       true},
      {"no header", QByteArray(), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("headed.enc"));
    ASSERT_TRUE(WriteFileBytes(path, c.prefix + cipherText));
    EXPECT_EQ(LoadEncryptedTextFile(UserKey(), UserIV(), path), text);
  }

  // Damaged files are read as far as they go, never past the end.
  const QString path = dir.filePath(QStringLiteral("damaged.enc"));
  // The length byte claims 200 characters while only 7 follow.
  ASSERT_TRUE(WriteFileBytes(path, QByteArray("\xC8"
                                              "version",
                                              8)));  // the length byte points past the end
  EXPECT_NO_THROW(LoadEncryptedTextFile(UserKey(), UserIV(), path));
  // Of the 24 cipher bytes one whole block and 3 bytes of the next remain.
  ASSERT_TRUE(WriteFileBytes(path, cipherText.left(11)));  // not a multiple of 8
  // Only the first 8 characters are compared, because that block alone is complete after the cut.
  EXPECT_TRUE(text.startsWith(LoadEncryptedTextFile(UserKey(), UserIV(), path).left(8)));
  ASSERT_TRUE(WriteFileBytes(path, QByteArray()));
  EXPECT_EQ(LoadEncryptedTextFile(UserKey(), UserIV(), path), QString());
}

// Loading reports trouble by throwing FileError, saving by returning false, so the two are checked
// in different ways.
TEST(encfile, TextFileFailures) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("saknas.enc"));
  try {
    LoadEncryptedTextFile(UserKey(), UserIV(), missing);
    FAIL() << "no error";
  } catch (const FileError &error) {
    EXPECT_EQ(error.message(), QStringLiteral("Filen \"%1\" kan inte läsas.").arg(missing));
  }
  EXPECT_THROW(LoadEncryptedTextFile(UserKey(), UserIV(), dir.path()), FileError);

  // A character that one byte cannot hold is refused; the old file stays whole.
  const QString path = dir.filePath(QStringLiteral("User.enc"));
  // This file serves twice: as the old content that a refused save must not touch, and later as a
  // regular file standing where a folder would be needed.
  ASSERT_TRUE(SaveEncryptedTextFile(UserKey(), UserIV(), path, QStringLiteral("anna")));
  const QByteArray before = ReadFileBytes(path);
  EXPECT_FALSE(SaveEncryptedTextFile(UserKey(), UserIV(), path, QStringLiteral("Łukasz")));
  EXPECT_EQ(ReadFileBytes(path), before);

  // A folder in place of the file's parent.
  EXPECT_FALSE(
      SaveEncryptedTextFile(UserKey(), UserIV(), path + QStringLiteral("/x.enc"), QStringLiteral("anna")));
}

TEST(encfile, HexValues) {
  const QString key = KeyText(QStringLiteral("Value.Key"));
  const QString iv = KeyText(QStringLiteral("Value.IV"));

  for (const QString &value : {QStringLiteral("hemligt"), QStringLiteral("lösen med blanka "),
                               QStringLiteral("exakt 8!"), QStringLiteral("rad\r\nbrytning\t")}) {
    const QString hex = EncryptStringToHex(key, iv, value);
    SCOPED_TRACE(hex.toStdString());
    // One block of 8 bytes is 16 hex digits, so the 7 characters of "hemligt" give 16 digits and
    // the 17 of "lösen med blanka " give 48.
    EXPECT_EQ(hex.size() % 16, 0);
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(DecryptHexString(key, iv, hex), value);
    EXPECT_EQ(DecryptHexString(key, iv, hex.toLower() + QStringLiteral("F")), value);  // odd last ignored
    QString decoded;
    // DecodeIniValue takes no key, so the value comes back only if it deciphers with the same key
    // and vector as above. The prefix is matched in any case.
    DecodeIniValue(QStringLiteral("ENCRYPTED.hex:") + hex, decoded);
    EXPECT_EQ(decoded, value);
  }

  // Values that would not read back give the empty text.
  for (const QString &value : {QString(), QStringLiteral("a{cr}b"), QStringLiteral("a{lf}"),
                               QStringLiteral("Łukasz"), QStringLiteral("a\x01")})
    EXPECT_EQ(EncryptStringToHex(key, iv, value), QString()) << value.toStdString();

  // Marks in a stored value become line breaks: such a value comes from a
  // cipher text written without the check, here through the text file.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("v.enc"));
  ASSERT_TRUE(SaveEncryptedTextFile(key, iv, path, QStringLiteral("a{cr}{lf}b{LF}")));
  // The text file has no header, so its bytes in hex are exactly what a stored value would hold
  // for the same key and vector.
  const QString marked = QString::fromLatin1(ReadFileBytes(path).toHex());
  // Only the marks in small letters are turned into line breaks; {LF} stays as text.
  EXPECT_EQ(DecryptHexString(key, iv, marked), QStringLiteral("a\r\nb{LF}"));

  // Values that are not enciphered stay as they are.
  for (const QString &value : {QStringLiteral("encrypted.hex"), QStringLiteral("Db\\Morvik.sqlite"),
                               QStringLiteral("Encrypted.Hexa:00")}) {
    // The result must equal the input unless the whole prefix with its colon is there: the first
    // value lacks the colon and the last has a letter before it.
    QString result;
    DecodeIniValue(value, result);
    EXPECT_EQ(result, value);
  }

  try {
    QString result;
    // G is not a hex digit. The message quotes the whole value, prefix included.
    DecodeIniValue(QStringLiteral("Encrypted.Hex:1G"), result);
    FAIL() << "no error";
  } catch (const ConversionError &error) {
    EXPECT_EQ(error.message(), QStringLiteral("\"Encrypted.Hex:1G\" är inte ett giltigt krypterat värde."));
  }
  // A wrong character is an error even after a good pair, unlike a single digit left over at the
  // end.
  EXPECT_THROW(DecryptHexString(key, iv, QStringLiteral("00 x")), ConversionError);
}

namespace {

// Gives the JPEG bytes that a record is expected to hold. They are compared byte for byte, so
// pixel format and quality must match what AddJpegRecord uses. A failed encoding shows up as an
// empty result, which the caller checks.
QByteArray Jpeg(const QImage &image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", quality);
  return bytes;
}

}  // namespace

TEST(encfile, RecordFileLayout) {
  QTemporaryDir dir;
  QImage photo(40, 30, QImage::Format_ARGB32);
  photo.fill(QColor(200, 40, 90));
  const QString path = dir.filePath(QStringLiteral("order/sub/0001.enc"));  // folders made

  InitEncryptedRecordFile(QStringLiteral("1234567"), QString(), QStringLiteral("2180"));
  EXPECT_EQ(EncryptedRecordCheckText(), QStringLiteral("1234567"));
  BeginRecordStream();
  AddJpegRecord(QStringLiteral("foto"), photo, 70, true);
  // A null image with the last argument true leaves an entry named "empty" of size 0; the name
  // "sign" is not stored.
  AddJpegRecord(QStringLiteral("sign"), QImage(), 70, true);
  AddJpegRecord(QStringLiteral("extra"), QImage(), 70, false);  // adds nothing
  EXPECT_TRUE(SaveRecordStreamFile(QStringLiteral("Anna Öberg\t1234"), path));

  // The vector text for reading is the check text followed by the suffix from the key texts.
  const RecordFile file =
      ParseRecordFile(path, QStringLiteral("2180"),
                      QStringLiteral("1234567") + KeyText(QStringLiteral("OrderFile.IVSuffix")));
  EXPECT_EQ(file.versionLength, 16);
  EXPECT_EQ(file.versionText, QByteArray("File Version 3.0"));
  EXPECT_EQ(file.checkBlock, QByteArray("1234567\0", 8));

  const QByteArray jpeg = Jpeg(photo, 70);
  ASSERT_FALSE(jpeg.isEmpty());
  // The plain text is the header, the byte 0xFE, then for each record name, tab, size as ten
  // digits, tab and data. A picture of 812 bytes would be written as 0000000812.
  QByteArray expected = platform::EncodeCp1252(QStringLiteral("Anna Öberg\t1234")) + '\xFE' + "foto\t" +
                        QByteArray::number(jpeg.size()).rightJustified(10, '0') + '\t' + jpeg +
                        "empty\t0000000000\t";
  expected.append(QByteArray((8 - expected.size() % 8) % 8, '\0'));
  EXPECT_EQ(file.plain, expected);

  // The record stream was freed: the next file holds only its own records.
  BeginRecordStream();
  // The settings from InitEncryptedRecordFile still apply. A zero directly after 0xFE is padding,
  // which shows that no record follows.
  EXPECT_TRUE(SaveRecordStreamFile(QStringLiteral("H"), path));
  EXPECT_TRUE(ParseRecordFile(path, QStringLiteral("2180"),
                              QStringLiteral("1234567") + KeyText(QStringLiteral("OrderFile.IVSuffix")))
                  .plain.startsWith(QByteArray("H\xFE\0", 3)));
}

TEST(encfile, RecordFileTexts) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("o.enc"));
  const QString fallback = KeyText(QStringLiteral("OrderFile.Fallback"));
  const QString suffix = KeyText(QStringLiteral("OrderFile.IVSuffix"));
  struct Case {
    QString check, version, key;
    QByteArray storedVersion;
    QString readKey, readIV;
    QByteArray checkBlock;
  };
  // The version text carries over from one call to the next.
  const Case cases[] = {
      {QStringLiteral("0000"), QString(), QStringLiteral("2180"), "File Version 3.0", fallback, fallback,
       QByteArray("0000\0\0\0\0", 8)},
      {QStringLiteral("77"), QStringLiteral("Release 1"), QString(), "Release 1File Version 3.0", fallback,
       fallback, QByteArray("77\0\0\0\0\0\0", 8)},
      {QStringLiteral("123456789"), QStringLiteral("Version 2"), QStringLiteral("k"), "Version 2",
       QStringLiteral("k"), QStringLiteral("123456789") + suffix, QByteArray("12345678")},
      {QStringLiteral("55"), QString(), QStringLiteral("k"), "Version 2", QStringLiteral("k"),
       QStringLiteral("55") + suffix, QByteArray("55\0\0\0\0\0\0", 8)},
  };
  // The rows must keep their order, as the last expects "Version 2" from the row before. The first
  // expects "File Version 3.0" for an empty version, so a test that runs earlier in the same
  // process must not leave another text behind. Check text "0000" or an empty key leads to the
  // fallback text as both key and vector. The check block holds at most 8 characters, so
  // "123456789" is cut there but goes whole into the vector.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.check.toStdString());
    InitEncryptedRecordFile(c.check, c.version, c.key);
    BeginRecordStream();
    SaveRecordStreamFile(QStringLiteral("rad"), path);
    const RecordFile file = ParseRecordFile(path, c.readKey, c.readIV);
    EXPECT_EQ(file.versionText, c.storedVersion);
    EXPECT_EQ(file.checkBlock, c.checkBlock);
    EXPECT_TRUE(file.plain.startsWith("rad\xFE"));
  }
}

TEST(encfile, RecordFileLimits) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("o.enc"));
  QImage photo(8, 8, QImage::Format_RGB32);
  photo.fill(Qt::white);
  InitEncryptedRecordFile(QStringLiteral("42"), QString(), QStringLiteral("k"));
  const QString suffix = KeyText(QStringLiteral("OrderFile.IVSuffix"));

  // A name whose record head would pass 4096 bytes adds nothing.
  BeginRecordStream();
  // The head is the name plus 12 bytes: tab, ten digits, tab. A name of 4085 gives 4097 and is
  // refused, one of 4084 gives exactly 4096.
  EXPECT_THROW(AddJpegRecord(QString(4096 - 11, QLatin1Char('n')), photo, 70, true), FileError);
  EXPECT_NO_THROW(AddJpegRecord(QString(4096 - 12, QLatin1Char('n')), photo, 70, true));
  EXPECT_TRUE(SaveRecordStreamFile(QString(4095, QLatin1Char('h')), path));  // 4095 + 0xFE fits
  const RecordFile file = ParseRecordFile(path, QStringLiteral("k"), QStringLiteral("42") + suffix);
  // The header fills bytes 0 to 4095, so the record starts at 4096. Had the refused name of 4085
  // letters been left in the stream, an n would stand where the tab is expected.
  EXPECT_EQ(file.plain.mid(4096, 4085), QByteArray(4084, 'n') + '\t');  // the only record

  // A header that would pass 4096 bytes writes nothing.
  const QString other = dir.filePath(QStringLiteral("p.enc"));
  BeginRecordStream();
  // With the 0xFE byte the header comes to 4097 bytes.
  EXPECT_THROW(SaveRecordStreamFile(QString(4096, QLatin1Char('h')), other), FileError);
  EXPECT_FALSE(QFile::exists(other));

  // A regular file in place of the folder.
  EXPECT_THROW(SaveRecordStreamFile(QStringLiteral("h"), path + QStringLiteral("/x.enc")), FileError);
}
