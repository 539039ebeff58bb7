// Feeds arbitrary bytes to the key file reader; every pair of key and IV
// texts it gives must encipher a file and a value that read back unchanged.
#include <QStringList>
#include <cstdint>

#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const KeyFile keys(FuzzFile(QStringLiteral("fuzz-keys.ini"), FuzzBytes(data, size)));
  const QString text = QStringLiteral("Anna\tpbkdf2-sha256$1000$x$y\tName=Anna Ek;\t1\r\nÅsa\t\tÖrebro\t2\r\n");
  const QString value = QStringLiteral("Ett värde: 42");
  const QString file = FuzzFolder() + QStringLiteral("/fuzz-keys.enc");
  for (const char *name : {"UserList", "Rights", "ServerFile", "Value"}) {
    QString key, iv;
    try {
      key = keys.Text(QLatin1String(name) + QStringLiteral(".Key"));
      iv = keys.Text(QLatin1String(name) + QStringLiteral(".IV"));
    } catch (const FileError &) {
      continue;
    }
    if (!SaveEncryptedTextFile(key, iv, file, text)) FuzzFail("enciphering with the key file's texts failed");
    if (LoadEncryptedTextFile(key, iv, file) != text) FuzzFail("a file enciphered with the key file's texts changed");
    const QString hex = EncryptStringToHex(key, iv, value);
    if (hex.isEmpty() || DecryptHexString(key, iv, hex) != value) FuzzFail("a value enciphered with the key file's texts changed");
  }
  (void)keys.Exists();
  return 0;
}
