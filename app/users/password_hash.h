// Stored user passwords: "pbkdf2-sha256$<iterations>$<salt base64>$<hash
// base64>", PBKDF2 with HMAC-SHA256 over the password's UTF-8 bytes, a
// random 16-byte salt and a 32-byte key. The empty password is stored as the
// empty text.
#pragma once

#include <QString>

// The prefix that marks a stored hash; a field without it is a plain value
// from an older user list.
inline const QString kPasswordHashPrefix = QStringLiteral("pbkdf2-sha256$");

// The iterations of every new hash.
constexpr int kPasswordHashIterations = 100000;

// The stored form of a password: its hash with a fresh salt, or the empty
// text for the empty password.
QString HashUserPassword(const QString &password);

// The field starts with the hash prefix (well-formed or not).
bool IsHashedPassword(const QString &stored);

// The stored field accepts the typed password. A hash is recomputed with its
// own iterations and salt and compared in constant time; a malformed hash,
// or one whose iterations lie outside 1 000 to 10 000 000, never matches. A
// plain field is compared exactly.
bool PasswordMatches(const QString &stored, const QString &typed);
