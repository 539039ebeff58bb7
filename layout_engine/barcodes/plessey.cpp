/*
 * Maps characters to hexadecimal digits and derives two Plessey check characters from them by
 * polynomial division.
 */
#include "layout_engine/barcodes/plessey.h"

#include <vector>

namespace {

// x^8 + x^7 + x^6 + x^5 + x^3 + 1, highest power first.
constexpr bool kGenerator[9] = {1, 1, 1, 1, 0, 1, 0, 0, 1};

}  // namespace

int PlesseyDigit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return 0;
}

bool PlesseyPluginAvailable(const QString &) { return true; }

int LoadPlesseyPlugin(const QString &) { return 0; }

int GetPlesseyCrc(const QString &text, QString &checkText) {
  checkText.clear();
  std::vector<bool> bits;
  for (QChar c : text.left(255)) {
    const int digit = PlesseyDigit(c);
    for (int bit = 0; bit < 4; ++bit) bits.push_back((digit >> bit) & 1);
  }
  const size_t dataBits = bits.size();
  bits.resize(dataBits + 8, false);
  for (size_t i = 0; i < dataBits; ++i) {
    if (!bits[i]) continue;
    // Subtraction modulo 2 is an exclusive or. The generator's leading 1 clears bit i, so after
    // the last data bit the eight appended bits hold the remainder. "1" starts as 1000 plus eight
    // zeros, leaves 11101100 and gives "73".
    for (size_t k = 0; k < 9; ++k) bits[i + k] = bits[i + k] != kGenerator[k];
  }
  for (int digit = 0; digit < 2; ++digit) {
    int value = 0;
    for (int bit = 0; bit < 4; ++bit) value |= int(bits[dataBits + size_t(digit * 4 + bit)]) << bit;
    checkText += QString::number(value, 16).toUpper();
  }
  return 0;
}
