/*
 * Checks Swedish personal numbers and Finnish personal codes, puts them in their stored form and
 * derives a gender icon from the next-to-last character. The property string of the field picks
 * the rule and, for Swedish numbers, the dash and the century. The Check functions only compute a
 * result; the Validate functions show its message and update the box. The two rules fail
 * differently: a Swedish error holds the user back, whereas a Finnish one is reported and still
 * accepted.
 */
#include "records/identity/personal_numbers.h"

#include <QDate>
#include <QLineEdit>

#include "common/messages/message_boxes.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/card_data/card_values.h"

namespace {

// The Finnish rule's 31 check characters, by the remainder of DDMMYYZZZ / 31.
const QString kFinnishCheckCharacters = QStringLiteral("0123456789ABCDEFHJKLMNPRSTUVWXY");

bool IsValidCentury(const QString &twoDigits) {
  return twoDigits == QLatin1String("18") || twoDigits == QLatin1String("19") ||
         twoDigits == QLatin1String("20");
}

// Ten digits with a Luhn check digit: every other digit from the first
// doubled, a doubled value above 9 less 9, the sum divisible by 10.
bool PassesLuhn(const QString &tenDigits) {
  // Doubling from the left is right only for exactly ten digits, so callers remove the century and
  // the dash and test for digits first. 1212121212 gives five times 2 + 2, that is 20, and passes;
  // a 7 in a doubled place counts as 14 - 9 = 5.
  int sum = 0;
  for (int i = 0; i < tenDigits.length(); ++i) {
    int digit = tenDigits.at(i).digitValue();
    if (i % 2 == 0) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return sum % 10 == 0;
}

int GenderIconOfDigit(QChar c) {
  if (!c.isDigit() || c.digitValue() < 0) return kGenderIconNone;
  return c.digitValue() % 2 == 1 ? kGenderIconMan : kGenderIconWoman;
}

// The century of the sign in position 7: 1800s "+"; 1900s "-" and the signs
// Y, X, W, V, U given out since 2023; 2000s "A" and B, C, D, E, F.
int FinnishCentury(QChar sign) {
  // Only capital letters match, so the caller passes the code in upper case.
  if (sign == QLatin1Char('+')) return 1800;
  if (QStringLiteral("-YXWVU").contains(sign)) return 1900;
  if (QStringLiteral("ABCDEF").contains(sign)) return 2000;
  return -1;
}

QString Lang(const char *key, const char *swedish) {
  return LangText(QString::fromUtf8(key), QString::fromUtf8(swedish));
}

IdentityCheck Refused(const QString &text, const QString &message) {
  IdentityCheck check;
  check.text = text;
  check.message = message;
  return check;
}

}  // namespace

bool IsFinnishPropertyString(const QString &propertyString) {
  // Field 3 is tested before fields 1 and 2 are used, as those are read only by the Swedish rule.
  return GetTabField(3, propertyString) == QLatin1String("FIN");
}

IdentityCheck CheckFinnishPersonalCode(const QString &text) {
  IdentityCheck check;
  // Stays true on every path below. A non-empty message is what marks a bad code, so callers must
  // test that and not accepted.
  check.accepted = true;
  check.text = text;
  const QString code = UpperCaseStr(text);
  if (code.isEmpty()) return check;
  // The fixed length comes first because the steps below index characters 6 to 10 directly.
  if (code.length() != 11) {
    check.message = Lang("Måste innehålla elva siffror!", "Måste innehålla elva siffror!");
    return check;
  }
  const int century = FinnishCentury(code.at(6));
  if (century < 0) {
    check.message = Lang("Felaktigt århundrade, tecken 7 måste vara \"+, - eller A\".",
                         "Felaktigt århundrade, tecken 7 måste vara \"+, - eller A\".");
    return check;
  }
  const QString datePart = code.left(6);
  const bool dateIsDigits = IsDigitsOnly(datePart);
  // The order is day, month, two-digit year. The digit test runs before the conversion, and QDate
  // rejects days the month does not have, leap years included.
  if (!dateIsDigits || !QDate(century + datePart.mid(4, 2).toInt(), datePart.mid(2, 2).toInt(),
                              datePart.left(2).toInt()).isValid()) {
    check.message = Lang("Felaktigt datum.", "Felaktigt datum.");
    return check;
  }
  // Joins the date and the three digits after the sign into one nine-digit number, which fits an
  // int. 010190-900P gives 10190900, remainder 22, and the character at index 22 is P.
  const QString number = datePart + code.mid(7, 3);
  if (!IsDigitsOnly(number)) {
    check.message = Lang("Felaktigt personnr.", "Felaktigt personnr.");
    return check;
  }
  const QChar expected = kFinnishCheckCharacters.at(number.toInt() % 31);
  if (code.at(10) != expected) {
    check.message = LangFormat(QStringLiteral("Felaktig kontrollsiffra (%s)."),
                               QStringLiteral("Felaktig kontrollsiffra (%s)."), {QString(expected)});
    return check;
  }
  // The upper-case form replaces the text only now; a code that failed keeps what the user typed.
  check.text = code;
  check.genderIcon = GenderIconOfDigit(code.at(9));
  return check;
}

IdentityCheck CheckPersonalNumber(const QString &text, const QString &propertyString) {
  if (text.isEmpty()) {
    IdentityCheck check;
    check.accepted = true;
    return check;
  }
  if (IsFinnishPropertyString(propertyString)) return CheckFinnishPersonalCode(text);

  const bool withoutSeparator = GetTabField(1, propertyString) == QLatin1String("1");
  const bool twelveDigits = GetTabField(2, propertyString) == QLatin1String("1");
  QString digits = text;
  // Dashes are removed wherever they stand, so numbers typed with or without one are treated
  // alike.
  digits.remove(QLatin1Char('-'));
  QString century;
  if (twelveDigits) {
    if (digits.length() != 10 && digits.length() != 12)
      return Refused(text, Lang("Must contain ten or twelve digits!", "Måste innehålla tio eller tolv siffror!"));
    if (digits.length() == 12) {
      if (!IsValidCentury(digits.left(2)))
        return Refused(text, Lang("Not a valid socialnumber", "Felaktigt personnummer"));
      // The century is set aside because the check digit covers the last ten digits only.
      century = digits.left(2);
      digits = digits.mid(2);
    }
  }
  if (digits.length() != 10) return Refused(text, Lang("Must contain ten digits!", "Måste innehålla tio siffror!"));
  if (!IsDigitsOnly(digits)) return Refused(text, Lang("Only numerals allowed!", "Får bara innehålla siffror!"));
  if (!PassesLuhn(digits)) return Refused(text, Lang("Not a valid socialnumber", "Felaktigt personnummer"));

  QString formatted = digits;
  // The dash goes in before the century is prepended, as position 6 counts from the two-digit
  // year: 121212-1212, then 20121212-1212.
  if (!withoutSeparator) formatted.insert(6, QLatin1Char('-'));
  if (twelveDigits) {
    // Ten digits typed: the century that does not put the birth year after
    // this year, the rule every birth year of the program follows.
    if (century.isEmpty()) century = BirthYearFromPersonnr(digits).left(2);
    formatted.prepend(century);
  }
  IdentityCheck check;
  check.accepted = true;
  check.text = formatted;
  // Counted from the end, so it is the same digit with or without the dash and the century.
  check.genderIcon = GenderIconOfDigit(formatted.at(formatted.length() - 2));
  return check;
}

// Takes ten or twelve digits whatever a field's property string says, and answers a bad number
// with no icon instead of a message.
int SwedishNumberGender(const QString &text) {
  QString digits = text;
  digits.remove(QLatin1Char('-'));
  if (digits.length() == 12) {
    if (!IsValidCentury(digits.left(2))) return kGenderIconNone;
    digits = digits.mid(2);
  }
  if (digits.length() != 10 || !IsDigitsOnly(digits) || !PassesLuhn(digits)) return kGenderIconNone;
  return GenderIconOfDigit(digits.at(8));
}

int FinnishCodeGender(const QString &text) {
  const IdentityCheck check = CheckFinnishPersonalCode(text);
  // Tests the message because accepted is true for bad codes as well.
  return check.message.isEmpty() ? check.genderIcon : kGenderIconNone;
}

bool ValidateFinnishPersonalCode(QLineEdit *box, int *genderIcon) {
  const IdentityCheck check = CheckFinnishPersonalCode(box->text());
  // The caller's icon is written before any message, so a failed check replaces the earlier icon
  // too.
  if (genderIcon) *genderIcon = check.genderIcon;
  if (!check.message.isEmpty()) {
    MsgInfo(check.message);
    box->setFocus();
  } else if (box->text() != check.text) {
    box->setText(check.text);
  }
  // True even after a message: the focus goes back to the box, but the caller is not stopped.
  return true;
}

bool ValidatePersonalNumber(QLineEdit *box, const QString &propertyString, int *genderIcon) {
  // Finnish codes branch off here because the code below returns false for any message. An empty
  // box goes on and is accepted by CheckPersonalNumber.
  if (!box->text().isEmpty() && IsFinnishPropertyString(propertyString))
    return ValidateFinnishPersonalCode(box, genderIcon);
  const IdentityCheck check = CheckPersonalNumber(box->text(), propertyString);
  if (genderIcon) *genderIcon = check.genderIcon;
  if (!check.message.isEmpty()) {
    MsgBox(check.message, MB_OK | MB_ICONINFORMATION);
    box->setFocus();
    return false;
  }
  // The box is written only when the form changed, which avoids needless change signals and a
  // moved caret.
  if (box->text() != check.text) box->setText(check.text);
  return true;
}
