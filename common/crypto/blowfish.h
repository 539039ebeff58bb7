// The Blowfish block cipher with the key and vector rules that every stored
// enciphered file and value of the program depends on.
#pragma once

#include <QString>
#include <array>

enum class TCipherMode { ECB = 0, CBC = 1, CFB = 2, OFB = 3 };

using BlowfishBlock = std::array<quint8, 8>;

// The key context: flags, the chaining register and the key-dependent tables.
struct Tblf_ctx {
  bool Initialised = false;
  bool IVInitialised = false;
  BlowfishBlock IV{};  // the loaded vector, afterwards the chaining register
  BlowfishBlock ct{};  // scratch space of the CFB and OFB modes
  quint32 S[4][256]{};
  quint32 P[18]{};
};

// One cipher object per file or value. Result codes of the block calls:
// 0 done, -1 no key set up, -4 a chaining mode without a loaded vector.
class TBlowfish {
 public:
  static constexpr int kDone = 0;
  static constexpr int kNoKey = -1;
  static constexpr int kEmptyKey = -2;
  static constexpr int kNoIV = -4;

  TCipherMode CipherMode = TCipherMode::ECB;

  // Builds the key schedule from the key text's 16-bit units: four units per
  // key word, each OR-ed in after an 8-bit shift, cycling through the text;
  // at most the first 72 units count. -2 (nothing changes) for an empty key.
  int InitialiseString(const QString &Key);

  // The vector is the XOR fold of the text's low bytes onto 8 bytes. The
  // chaining register restarts from it; nothing else restarts the register.
  void LoadIVString(const QString &IV);

  // Input and Output may be the same block. Output and the chaining register
  // change only when the result is 0.
  int EncryptBlock(const BlowfishBlock &Input, BlowfishBlock &Output);
  int DecryptBlock(const BlowfishBlock &Input, BlowfishBlock &Output);

 private:
  int CheckReady() const;
  void Rounds(quint32 &L, quint32 &R, bool encipher) const;
  BlowfishBlock Apply(const BlowfishBlock &block, bool encipher) const;
  quint32 F(quint32 x) const;

  Tblf_ctx ctx_;
};
