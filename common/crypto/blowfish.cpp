/*
 * Enciphers and deciphers single 8-byte blocks. InitialiseString builds the tables that Rounds and
 * F read, and LoadIVString sets the chaining register; both must come before the block calls,
 * except that ECB needs no vector. EncryptBlock and DecryptBlock first ask CheckReady, then
 * combine Apply with the register as CipherMode demands. In the three chaining modes each
 * successful call moves the register on, so blocks must be passed in stream order.
 */
#include "common/crypto/blowfish.h"

#include <cstring>

#include "common/crypto/blowfish_tables.h"

namespace {

constexpr int kRounds = 16;
// The 18 words of the P-array take 4 units each, so no unit past the 72nd would be reached.
constexpr int kMaxKeyUnits = 72;

quint32 ReadBigEndian(const quint8 *bytes) {
  return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

void WriteBigEndian(quint32 value, quint8 *bytes) {
  bytes[0] = quint8(value >> 24);
  bytes[1] = quint8(value >> 16);
  bytes[2] = quint8(value >> 8);
  bytes[3] = quint8(value);
}

BlowfishBlock Xor(const BlowfishBlock &a, const BlowfishBlock &b) {
  BlowfishBlock result;
  for (int i = 0; i < 8; ++i) result[i] = a[i] ^ b[i];
  return result;
}

}  // namespace

quint32 TBlowfish::F(quint32 x) const {
  const quint32 a = (x >> 24) & 0xFF, b = (x >> 16) & 0xFF, c = (x >> 8) & 0xFF, d = x & 0xFF;
  return ((ctx_.S[0][a] + ctx_.S[1][b]) ^ ctx_.S[2][c]) + ctx_.S[3][d];
}

// The 16 rounds; deciphering runs through the P-array backwards.
void TBlowfish::Rounds(quint32 &L, quint32 &R, bool encipher) const {
  for (int round = 0; round < kRounds; ++round) {
    L ^= ctx_.P[encipher ? round : 17 - round];
    R ^= F(L);
    std::swap(L, R);
  }
  // Undoes the swap of the last round, so that the two remaining P words meet the right halves.
  // Enciphering ends with P[16] and P[17], deciphering with P[1] and P[0].
  std::swap(L, R);
  R ^= ctx_.P[encipher ? 16 : 1];
  L ^= ctx_.P[encipher ? 17 : 0];
}

BlowfishBlock TBlowfish::Apply(const BlowfishBlock &block, bool encipher) const {
  quint32 L = ReadBigEndian(block.data()), R = ReadBigEndian(block.data() + 4);
  Rounds(L, R, encipher);
  BlowfishBlock out;
  WriteBigEndian(L, out.data());
  WriteBigEndian(R, out.data() + 4);
  return out;
}

int TBlowfish::InitialiseString(const QString &Key) {
  if (Key.isEmpty()) return kEmptyKey;
  ctx_.ct.fill(0);
  std::memcpy(ctx_.P, blowfish_tables::kInitialP, sizeof ctx_.P);
  std::memcpy(ctx_.S, blowfish_tables::kInitialS, sizeof ctx_.S);

  const int units = std::min<int>(Key.size(), kMaxKeyUnits);
  int position = 0;
  for (quint32 &p : ctx_.P) {
    quint32 word = 0;
    for (int k = 0; k < 4; ++k) {
      // The key "AB" gives the word 0x41424142. A unit above 0xFF also sets bits of the one before
      // it: "A" then U+20AC give 0x4100 | 0x20AC = 0x61AC.
      word = (word << 8) | Key.at(position).unicode();
      position = (position + 1) % units;
    }
    p ^= word;
  }

  // L and R run on from one pair to the next and each pair is stored at once, so the tables being
  // built already shape the following pairs. Another order gives other tables and makes stored
  // data unreadable.
  quint32 L = 0, R = 0;
  for (int i = 0; i < 18; i += 2) {
    Rounds(L, R, true);
    ctx_.P[i] = L;
    ctx_.P[i + 1] = R;
  }
  for (auto &box : ctx_.S) {
    for (int i = 0; i < 256; i += 2) {
      Rounds(L, R, true);
      box[i] = L;
      box[i + 1] = R;
    }
  }
  ctx_.Initialised = true;
  return kDone;
}

void TBlowfish::LoadIVString(const QString &IV) {
  ctx_.IV.fill(0);
  // The ninth character folds back onto byte 0: "ABCDEFGHI" gives 0x41 ^ 0x49 = 0x08 there.
  for (int i = 0; i < IV.size(); ++i) ctx_.IV[i % 8] ^= quint8(IV.at(i).unicode() & 0xFF);
  ctx_.IVInitialised = true;
}

int TBlowfish::CheckReady() const {
  if (!ctx_.Initialised) return kNoKey;
  if (CipherMode != TCipherMode::ECB && !ctx_.IVInitialised) return kNoIV;
  return kDone;
}

int TBlowfish::EncryptBlock(const BlowfishBlock &Input, BlowfishBlock &Output) {
  if (const int code = CheckReady(); code != kDone) return code;
  switch (CipherMode) {
    case TCipherMode::ECB:
      Output = Apply(Input, true);
      break;
    case TCipherMode::CBC:
      ctx_.IV = Apply(Xor(Input, ctx_.IV), true);
      Output = ctx_.IV;
      break;
    case TCipherMode::CFB:
      ctx_.ct = Apply(ctx_.IV, true);
      ctx_.IV = Xor(Input, ctx_.ct);
      Output = ctx_.IV;
      break;
    case TCipherMode::OFB:
      ctx_.IV = Apply(ctx_.IV, true);
      Output = Xor(Input, ctx_.IV);
      break;
  }
  return kDone;
}

int TBlowfish::DecryptBlock(const BlowfishBlock &Input, BlowfishBlock &Output) {
  if (const int code = CheckReady(); code != kDone) return code;
  const BlowfishBlock input = Input;  // Output may be the same block
  switch (CipherMode) {
    case TCipherMode::ECB:
      Output = Apply(input, false);
      break;
    case TCipherMode::CBC:
      Output = Xor(Apply(input, false), ctx_.IV);
      ctx_.IV = input;
      break;
    case TCipherMode::CFB:
      // CFB and OFB run the cipher forwards here too, since both only XOR its output with the
      // data.
      ctx_.ct = Apply(ctx_.IV, true);
      Output = Xor(input, ctx_.ct);
      ctx_.IV = input;
      break;
    case TCipherMode::OFB:
      ctx_.IV = Apply(ctx_.IV, true);
      Output = Xor(input, ctx_.IV);
      break;
  }
  return kDone;
}
