// Plessey check characters, computed here with the Plessey generator
// polynomial.
#pragma once

#include <QString>

// The value a Plessey symbol draws for a character: 0-9 and A-F (either
// case) as hexadecimal digits, anything else as 0.
int PlesseyDigit(QChar c);

// The encoder is built in: always available and always loaded.
bool PlesseyPluginAvailable(const QString &folder);
int LoadPlesseyPlugin(const QString &folder);

// Sets checkText to the two hexadecimal check characters of Text (its first
// 255 characters) and gives 0. The data bits are taken as the barcode draws
// them: each hexadecimal digit least significant bit first, ASCII letters
// upper-cased, any character that is no hexadecimal digit counting as 0.
// The eight remainder bits of x^8 + x^7 + x^6 + x^5 + x^3 + 1 become two
// digits whose bits, least significant first, are those bits in order.
int GetPlesseyCrc(const QString &text, QString &checkText);
