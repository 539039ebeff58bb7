// Checking detached signatures, a thin layer over OpenSSL 3's EVP interface.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// True when Signature (64 bytes) is the Ed25519 signature of the whole of
// Message by the key whose DER SubjectPublicKeyInfo is PublicKeyDer. False
// with Error in English for a key that cannot be read, a key of another
// kind, a signature of the wrong length or one that does not verify.
bool VerifyEd25519Signature(const QByteArray &message, const QByteArray &signature,
                            const QByteArray &publicKeyDer, QString &error);

}  // namespace platform
