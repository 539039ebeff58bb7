/*
 * Computes a modulo-10 check digit by weighting the digits from the right and keeping only the
 * last digit of the sum.
 */
#include "common/text/check_digits.h"

QString CalcCheckDigit(const QString &digits, CheckDigitMethod method) {
  if (digits.isEmpty()) return QString();
  if (method < 1) method = 1;
  const int firstWeight = method == 2 ? 3 : 2;
  int weight = firstWeight;
  int sum = 0;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    const QChar c = digits[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
    int product = (c.unicode() - '0') * weight;
    // Equals adding the product's two digits: 7 * 2 = 14 becomes 5.
    if (method == 1 && product > 9) product -= 9;
    sum += product;
    while (sum > 9) sum -= 10;
    weight = weight == 1 ? firstWeight : 1;
  }
  // The outer remainder turns 10 into 0 when the sum ends in 0.
  return QString(QChar(u'0' + (10 - sum) % 10));
}

QString LuhnCheckDigit(const QString &digits) { return CalcCheckDigit(digits, 1); }
