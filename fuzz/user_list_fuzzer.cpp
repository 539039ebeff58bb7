// Feeds arbitrary bytes to the user list reader: either as the enciphered
// file itself, or (first byte odd) as the plain text of a list enciphered
// with the key file's texts. Every line is read field by field and every
// login looked up, as the login dialog does. Passwords that are hashes are
// not tried: a stored hash may ask for ten million rounds, which only costs
// time.
#include <QStringList>
#include <cstdint>

#include "app/users/password_hash.h"
#include "app/users/user_list.h"
#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  if (!bytes.isEmpty() && (uint8_t(bytes.at(0)) & 1)) {
    if (!SaveEncryptedTextFile(KeyText(QStringLiteral("UserList.Key")), KeyText(QStringLiteral("UserList.IV")),
                               FuzzFolder() + QLatin1Char('/') + kUserFileName, QString::fromLatin1(bytes.mid(1))))
      FuzzFail("the list could not be enciphered");
  } else {
    (void)FuzzFile(kUserFileName, bytes);
  }
  UserList list;
  try {
    if (list.LoadUserFile() != kUserFileLoaded) return 0;
  } catch (const FileError &) {
    return 0;
  }
  for (int i = 0; i < list.Lines().size(); ++i) {
    const UserEntry entry(list.Lines().at(i));
    int type = 0;
    (void)entry.UserType(type);
    (void)DetailsFromInfo(entry.Info());
    (void)entry.Clients();
    (void)list.HasPlainPassword(i);
    UserDetails details;
    if (list.FindLogin(entry.Login()) < 0) FuzzFail("a login of the list is not found");
    (void)list.CheckUser(entry.Login(), true, details);
    const UserEntry first(list.Lines().at(list.FindLogin(entry.Login())));
    if (!IsHashedPassword(first.Password())) (void)list.VerifyUser(entry.Login(), QStringLiteral("fel"), &details);
  }
  return 0;
}
