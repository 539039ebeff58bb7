/*
 * Enciphers texts, ini values and record files with Blowfish in CBC mode and reads the first two
 * back. Plain bytes are cut into 8-byte blocks, zero-padded at the end; reading drops bytes of 8
 * or less, which removes that padding. Text files and hex values get a new cipher per call from
 * CbcCipher. A record file is gathered in one static state: InitEncryptedRecordFile sets its texts
 * and key, BeginRecordStream empties the stream, AddJpegRecord appends pictures, and
 * SaveRecordStreamFile enciphers and writes it all.
 */
#include "common/crypto/encrypted_files.h"
#include "common/files/save_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <memory>

#include "common/crypto/blowfish.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "common/text/text_helpers.h"
#include "platform/codecs.h"

namespace {

constexpr int kMaxHeadBytes = 4096;
const QString kDefaultVersionText = QStringLiteral("File Version 3.0");
const QString kVersionMark = QStringLiteral("version");
const QString kHexPrefix = QStringLiteral("Encrypted.Hex");

std::unique_ptr<TBlowfish> CbcCipher(const QString &keyText, const QString &ivText) {
  auto cipher = std::make_unique<TBlowfish>();
  cipher->CipherMode = TCipherMode::CBC;
  // The result is not examined: when no key is set up, the first block call returns kNoKey, so
  // EncipherStream gives false and DecipherStream an empty text.
  cipher->InitialiseString(keyText);
  cipher->LoadIVString(ivText);
  return cipher;
}

// One byte per character, its low 8 bits.
QByteArray LowBytes(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text) bytes.append(char(c.unicode() & 0xFF));
  return bytes;
}

bool FitsInBytes(const QString &text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Enciphers the bytes 8 at a time, the last group zero-padded, continuing the
// cipher's stream. False when a block call fails.
bool EncipherStream(TBlowfish &cipher, const QByteArray &plain, QByteArray &out) {
  for (int at = 0; at < plain.size(); at += 8) {
    // The block starts as zeros in each pass, which supplies the padding: "abc" becomes 61 62 63
    // and five zero bytes. An empty input adds no block.
    BlowfishBlock block{};
    for (int i = 0; i < 8 && at + i < plain.size(); ++i) block[i] = quint8(plain[at + i]);
    if (cipher.EncryptBlock(block, block) != TBlowfish::kDone) return false;
    out.append(reinterpret_cast<const char *>(block.data()), 8);
  }
  return true;
}

// Deciphers from the offset to the end, 8 bytes at a time (a short last group
// zero-filled); of each block, the deciphered bytes that stood in the input
// (all 8 when wholeBlocks) and are above 8 become characters.
QString DecipherStream(TBlowfish &cipher, const QByteArray &bytes, int offset, bool wholeBlocks) {
  QString text;
  for (int at = offset; at < bytes.size(); at += 8) {
    BlowfishBlock block{};
    const int count = std::min(8, int(bytes.size()) - at);
    for (int i = 0; i < count; ++i) block[i] = quint8(bytes[at + i]);
    if (cipher.DecryptBlock(block, block) != TBlowfish::kDone) break;
    const int used = wholeBlocks ? 8 : count;
    for (int i = 0; i < used; ++i)
      if (block[i] > 8) text += QChar(char16_t(block[i]));
  }
  return text;
}

// Replaces the file with the bytes; a failed write leaves the old file whole.
bool WriteWholeFile(const QString &fileName, const QByteArray &bytes) {
  QSaveFile file(fileName);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return CommitSaveFile(file);
}

bool HoldsVersionMark(const QString &versionText) { return LowerCaseStr(versionText).contains(kVersionMark); }

int HexDigit(QChar c) {
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

// DecryptHexString with the text that a conversion error shows.
QString DecipherHex(const QString &keyText, const QString &ivText, const QString &hex,
                    const QString &shownValue) {
  QByteArray bytes;
  // Pairs are taken while both characters are there, so a single last digit is ignored. "4A" gives
  // 4 * 16 + 10 = 74; a pair with one blank counts as a single digit, " A" as 10.
  for (int at = 0; at + 1 < hex.size(); at += 2) {
    const QString pair = TrimBlanks(hex.mid(at, 2));
    int value = 0;
    for (QChar c : pair) {
      const int digit = HexDigit(c);
      if (digit < 0) value = -1;
      if (value < 0) break;
      value = value * 16 + digit;
    }
    if (pair.isEmpty() || value < 0)
      throw ConversionError(QStringLiteral("\"%1\" är inte ett giltigt krypterat värde.").arg(shownValue));
    bytes.append(char(value));
  }
  const auto cipher = CbcCipher(keyText, ivText);
  QString text = DecipherStream(*cipher, bytes, 0, true);
  // Only this direction knows the marks. A text that itself holds "{cr}" comes back with a
  // carriage return instead, so it fails the comparison in EncryptStringToHex and yields no hex.
  text.replace(QStringLiteral("{cr}"), QStringLiteral("\r"));
  text.replace(QStringLiteral("{lf}"), QStringLiteral("\n"));
  return text;
}

// The state of the record file being built.
struct RecordFileState {
  QString checkText;
  QString ivText;
  QString keyText;
  QString versionText;
  std::unique_ptr<TBlowfish> cipher;
  QByteArray stream;
};

RecordFileState &RecordFile() {
  static RecordFileState state;
  return state;
}

}  // namespace

bool SaveEncryptedTextFile(const QString &keyText, const QString &ivText, const QString &fileName,
                           const QString &text) {
  // Refused before the file is touched, since LowBytes would keep just the low 8 bits of a
  // character above 0xFF.
  if (!FitsInBytes(text)) return false;
  QByteArray cipherText;
  const QByteArray plain = LowBytes(text);
  const auto cipher = CbcCipher(keyText, ivText);
  if (!EncipherStream(*cipher, plain, cipherText)) return false;
  return WriteWholeFile(fileName, cipherText);
}

QString LoadEncryptedTextFile(const QString &keyText, const QString &ivText, const QString &fileName) {
  const auto cipher = CbcCipher(keyText, ivText);
  QFile file(fileName);
  QByteArray bytes;
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly) ||
      (bytes = file.readAll(), file.error() != QFileDevice::NoError))
    throw FileError(QStringLiteral("Filen \"%1\" kan inte läsas.").arg(fileName));

  int offset = 0;
  // A first byte N counts as the length of a version text only if N bytes follow and they hold the
  // version mark; otherwise it is already cipher text. With "File Version 3.0" the byte is 16 and
  // deciphering starts at offset 17. SaveEncryptedTextFile writes no such head.
  if (!bytes.isEmpty()) {
    const int length = quint8(bytes[0]);
    if (1 + length <= bytes.size() && HoldsVersionMark(QString::fromLatin1(bytes.mid(1, length))))
      offset = 1 + length;
  }
  return DecipherStream(*cipher, bytes, offset, false);
}

QString EncryptStringToHex(const QString &keyText, const QString &ivText, const QString &text) {
  QByteArray cipherText;
  const QByteArray plain = LowBytes(text);
  const auto cipher = CbcCipher(keyText, ivText);
  if (!EncipherStream(*cipher, plain, cipherText)) return QString();
  const QString hex = QString::fromLatin1(cipherText.toHex().toUpper());
  try {
    // The trial read refuses texts that would return changed, such as U+20AC, cut to 0xAC by
    // LowBytes. An empty text also gives an empty result, so callers must tell it from a failure
    // beforehand, as WriteIniValueEncrypted does.
    if (DecryptHexString(keyText, ivText, hex) != text) return QString();
  } catch (const AppError &) {
    return QString();
  }
  return hex;
}

QString DecryptHexString(const QString &keyText, const QString &ivText, const QString &hex) {
  return DecipherHex(keyText, ivText, hex, hex);
}

void InitEncryptedRecordFile(const QString &checkText, const QString &versionText, const QString &keyText) {
  const QString ivSuffix = KeyText(QStringLiteral("OrderFile.IVSuffix"));  // may throw: nothing set yet
  RecordFileState &state = RecordFile();
  state.cipher = std::make_unique<TBlowfish>();
  state.cipher->CipherMode = TCipherMode::CBC;
  state.checkText = checkText;
  state.ivText = checkText + ivSuffix;
  state.keyText = keyText;
  // An empty version text keeps the one from an earlier call. The mark is added when lacking,
  // since LoadEncryptedTextFile knows such a head by it: "Batch 7" becomes "Batch 7File Version
  // 3.0".
  if (!versionText.isEmpty()) state.versionText = versionText;
  if (!HoldsVersionMark(state.versionText)) state.versionText += kDefaultVersionText;
}

QString EncryptedRecordCheckText() { return RecordFile().checkText; }

// InitEncryptedRecordFile leaves the stream alone, so without this call the records of an
// abandoned file would go into the next one.
void BeginRecordStream() { RecordFile().stream.clear(); }

void AddJpegRecord(const QString &name, const QImage &graphic, int quality, bool writePlaceholder) {
  QByteArray &stream = RecordFile().stream;
  if (graphic.isNull()) {
    if (writePlaceholder) stream.append("empty\t0000000000\t");
    return;
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!graphic.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", std::clamp(quality, 1, 100)))
    throw FileError(QStringLiteral("Bilden \"%1\" kan inte sparas som JPEG.").arg(name));

  // The length, padded to 10 digits, lets a reader step over the picture, whose bytes may include
  // TABs: 5321 bytes under "foto" give foto, TAB, 0000005321, TAB, a head of 16 bytes. The stream
  // grows only after the size check, so a throw adds nothing.
  const QByteArray head =
      platform::EncodeCp1252(name) + '\t' + QByteArray::number(jpeg.size()).rightJustified(10, '0') + '\t';
  if (head.size() > kMaxHeadBytes)
    throw FileError(QStringLiteral("Namnet på bilden \"%1\" är för långt för beställningsfilen.").arg(name));
  stream.append(head);
  stream.append(jpeg);
}

bool SaveRecordStreamFile(const QString &headerText, const QString &fileName) {
  RecordFileState &state = RecordFile();
  QByteArray plain = platform::EncodeCp1252(headerText) + '\xFE';
  if (plain.size() > kMaxHeadBytes)
    throw FileError(QStringLiteral("Rubriken är för lång för beställningsfilen \"%1\".").arg(fileName));
  plain.append(state.stream);
  // From here the gathered records are gone, even if a later step throws; another attempt has to
  // add them again.
  state.stream = QByteArray();

  const QString folder = QFileInfo(fileName).absolutePath();
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Kan inte skapa katalog \"%1\".").arg(folder));

  if (!state.cipher) {
    state.cipher = std::make_unique<TBlowfish>();
    state.cipher->CipherMode = TCipherMode::CBC;
  }
  // Both branches load the vector again, because the cipher object is kept between saves and its
  // register stands where the last file ended.
  if (state.checkText == QLatin1String("0000") || state.keyText.isEmpty()) {
    const QString fallback = KeyText(QStringLiteral("OrderFile.Fallback"));
    state.cipher->InitialiseString(fallback);
    state.cipher->LoadIVString(fallback);
  } else {
    state.cipher->InitialiseString(state.keyText);
    state.cipher->LoadIVString(state.ivText);
  }

  // A check text longer than 8 characters puts its first 8 into the check block.
  const QByteArray checkBlock = LowBytes(state.checkText.left(8)).leftJustified(8, '\0');
  QByteArray bytes(1, char(state.versionText.size() & 0xFF));
  bytes.append(LowBytes(state.versionText));
  if (!EncipherStream(*state.cipher, checkBlock, bytes) || !EncipherStream(*state.cipher, plain, bytes) ||
      !WriteWholeFile(fileName, bytes))
    throw FileError(QStringLiteral("Filen \"%1\" kan inte skrivas.").arg(fileName));
  return true;
}

void DecodeIniValue(const QString &value, QString &result) {
  if (!SameTextStr(TextBefore(QStringLiteral(":"), value), kHexPrefix)) {
    result = value;
    return;
  }
  // On a conversion error the result keeps its old content, and the message shows the whole ini
  // value with its prefix.
  result = DecipherHex(KeyText(QStringLiteral("Value.Key")), KeyText(QStringLiteral("Value.IV")),
                       TextAfter(QStringLiteral(":"), value), value);
}
