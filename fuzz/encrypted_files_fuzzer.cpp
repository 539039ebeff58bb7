// Feeds arbitrary bytes to the enciphered files and values: as cipher text
// of a file and of a hexadecimal value, and as plain text that must come
// back from a file and a value it was enciphered into.
#include <QStringList>
#include <cstdint>

#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "fuzz/fuzz_support.h"

namespace {

// What reading gives back for a written text: the characters 0 to 8 are
// dropped.
QString Readable(const QString &text) {
  QString kept;
  for (const QChar c : text)
    if (c.unicode() > 8) kept.append(c);
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  const QString key = KeyText(QStringLiteral("UserList.Key")), iv = KeyText(QStringLiteral("UserList.IV"));
  const QString file = FuzzFile(QStringLiteral("fuzz.enc"), bytes);
  (void)LoadEncryptedTextFile(key, iv, file);
  const QString text = QString::fromLatin1(bytes);
  try {
    (void)DecryptHexString(key, iv, text);
    QString decoded;
    DecodeIniValue(QStringLiteral("Encrypted.Hex:") + text, decoded);
  } catch (const ConversionError &) {
  }

  // A text that starts like a version header is read past it.
  if (!text.contains(QStringLiteral("version"), Qt::CaseInsensitive)) {
    if (!SaveEncryptedTextFile(key, iv, file, text)) FuzzFail("a text of 8-bit characters could not be enciphered");
    if (LoadEncryptedTextFile(key, iv, file) != Readable(text)) FuzzFail("an enciphered file read back changed");
  }
  const QString hex = EncryptStringToHex(key, iv, text);
  if (!hex.isEmpty() && DecryptHexString(key, iv, hex) != text) FuzzFail("an enciphered value read back changed");
  return 0;
}
