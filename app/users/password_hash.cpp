/*
 * Turns a password into a salted PBKDF2 text for storage and checks a typed password against such
 * a text or an older plain value. HashUserPassword writes the iterations and the salt beside the
 * key; PasswordMatches parses them back and repeats the derivation, so existing hashes still match
 * after the default iteration count changes. No state is kept between calls.
 */
#include "app/users/password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// kPasswordHashIterations must stay within these two limits, or PasswordMatches would refuse every
// newly made hash.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

QByteArray Derive(const QString &password, const QByteArray &salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                            iterations, kKeyBytes);
}

// Strict base64: any character outside the alphabet makes the field malformed.
bool DecodeBase64(const QString &text, QByteArray &bytes) {
  const auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return false;
  bytes = *result;
  return true;
}

// Equal length and content, in time that does not depend on where they differ.
bool ConstantTimeEqual(const QByteArray &a, const QByteArray &b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

QString HashUserPassword(const QString &password) {
  if (password.isEmpty()) return QString();
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  // Fills the uninitialised salt as 16 / 4 = 4 words of 32 bits; a salt size not divisible by 4
  // would leave its last bytes unset.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                        kSaltBytes / int(sizeof(quint32)));
  const QByteArray key = Derive(password, salt, kPasswordHashIterations);
  return kPasswordHashPrefix + QString::number(kPasswordHashIterations) + QLatin1Char('$') +
         QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
         QString::fromLatin1(key.toBase64());
}

bool IsHashedPassword(const QString &stored) { return stored.startsWith(kPasswordHashPrefix); }

bool PasswordMatches(const QString &stored, const QString &typed) {
  if (!IsHashedPassword(stored)) return stored == typed;
  // The prefix ends in a "$" of its own, so it is cut off first; base64 has no "$", which leaves
  // exactly count, salt and key.
  const QStringList parts = stored.mid(kPasswordHashPrefix.size()).split(QLatin1Char('$'));
  if (parts.size() != 3) return false;
  // Digits only: no sign, blank or other form that toInt would also accept.
  const QString &count = parts[0];
  // Eight digits are enough for the largest allowed count, 10000000, and even 99999999 fits an
  // int, so toInt cannot overflow.
  if (count.isEmpty() || count.size() > 8) return false;
  for (const QChar c : count)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  const int iterations = count.toInt();
  if (iterations < kMinIterations || iterations > kMaxIterations) return false;
  QByteArray salt;
  QByteArray key;
  if (!DecodeBase64(parts[1], salt) || !DecodeBase64(parts[2], key)) return false;
  if (salt.isEmpty() || key.size() != kKeyBytes) return false;
  return ConstantTimeEqual(Derive(typed, salt, iterations), key);
}
