/*
 * Cuts an enciphered record file at its length byte into version text, check block and the plain
 * bytes after it; a wrong length or a failed block is reported as a test failure and the parsing
 * goes on.
 */
#include "tests/support/record_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/crypto/blowfish.h"
#include "tests/support/test_support.h"

QByteArray Decipher(const QString &keyText, const QString &ivText, const QByteArray &bytes) {
  TBlowfish cipher;
  cipher.CipherMode = TCipherMode::CBC;
  cipher.InitialiseString(keyText);
  cipher.LoadIVString(ivText);
  QByteArray plain;
  // Bytes after the last whole block of 8 are left out: 20 bytes give 16 plain ones.
  for (int at = 0; at + 8 <= bytes.size(); at += 8) {
    BlowfishBlock block;
    std::copy(bytes.begin() + at, bytes.begin() + at + 8, block.begin());
    EXPECT_EQ(cipher.DecryptBlock(block, block), 0);
    plain.append(reinterpret_cast<const char *>(block.data()), 8);
  }
  return plain;
}

RecordFile ParseRecordFile(const QString &path, const QString &keyText, const QString &ivText) {
  RecordFile file;
  const QByteArray bytes = ReadFileBytes(path);
  if (bytes.isEmpty()) return file;
  // Read unsigned, so that a length of 128 or more does not turn negative.
  file.versionLength = quint8(bytes[0]);
  file.versionText = bytes.mid(1, file.versionLength);
  const QByteArray cipherText = bytes.mid(1 + file.versionLength);
  EXPECT_EQ(cipherText.size() % 8, 0);
  const QByteArray plain = Decipher(keyText, ivText, cipherText);
  file.checkBlock = plain.left(8);
  file.plain = plain.mid(8);
  return file;
}
