// Modulo-10 check digits for permit numbers and barcode texts.
#pragma once

#include <QString>

// The weighting, from the rightmost digit leftwards:
//   1 (and any value below 1): 2, 1, 2, 1, ... with 9 taken off products above 9 (Luhn);
//   2: 3, 1, 3, 1, ... (EAN);
//   any other value: 2, 1, 2, 1, ... with products kept whole.
using CheckDigitMethod = int;

// The digit ("0" to "9") to append to Digits; the empty text for an empty
// Digits or one holding anything but 0 to 9.
QString CalcCheckDigit(const QString &digits, CheckDigitMethod method);
QString LuhnCheckDigit(const QString &digits);
