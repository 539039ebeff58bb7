/*
 * Checks an Ed25519 signature over a whole message held in memory, using OpenSSL. The signature's
 * length, the key's encoding and the key's kind are settled before the verification runs, and the
 * first failure sets the error and ends the call. Two small holders free the OpenSSL objects on
 * whichever return is taken.
 */
#include "platform/signature_check.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace platform {
namespace {

constexpr int kEd25519SignatureSize = 64;

struct KeyHolder {
  EVP_PKEY *key = nullptr;
  ~KeyHolder() { EVP_PKEY_free(key); }
};

struct ContextHolder {
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  ~ContextHolder() { EVP_MD_CTX_free(context); }
};

}  // namespace

bool VerifyEd25519Signature(const QByteArray &message, const QByteArray &signature,
                            const QByteArray &publicKeyDer, QString &error) {
  error.clear();
  if (signature.size() != kEd25519SignatureSize) {
    error = QStringLiteral("the signature is %1 bytes, not %2").arg(signature.size()).arg(kEd25519SignatureSize);
    return false;
  }
  KeyHolder key;
  const auto *der = reinterpret_cast<const unsigned char *>(publicKeyDer.constData());
  key.key = d2i_PUBKEY(nullptr, &der, static_cast<long>(publicKeyDer.size()));
  // Decoding moves der past the bytes it used, so it must land exactly on the end: a key with one
  // stray byte after it leaves der one short and is refused.
  if (!key.key || der != reinterpret_cast<const unsigned char *>(publicKeyDer.constData()) + publicKeyDer.size()) {
    error = QStringLiteral("the public key cannot be read");
    return false;
  }
  if (EVP_PKEY_get_id(key.key) != EVP_PKEY_ED25519) {
    error = QStringLiteral("the public key is not an Ed25519 key");
    return false;
  }
  ContextHolder context;
  // Ed25519 signs the message itself: no digest is named.
  if (!context.context || EVP_DigestVerifyInit(context.context, nullptr, nullptr, nullptr, key.key) != 1) {
    error = QStringLiteral("the signature check cannot start");
    return false;
  }
  const int verified = EVP_DigestVerify(
      context.context, reinterpret_cast<const unsigned char *>(signature.constData()),
      static_cast<size_t>(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
      static_cast<size_t>(message.size()));
  // Only 1 means a match. A mismatch gives 0 and other errors may give a negative number, which a
  // plain truth test would accept.
  if (verified != 1) {
    error = QStringLiteral("the signature does not match");
    return false;
  }
  return true;
}

}  // namespace platform
