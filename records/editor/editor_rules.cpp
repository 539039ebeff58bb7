/*
 * Holds the card editor's rules as plain functions on texts and numbers, without state or windows.
 * One table ties the status list's rows to captions and codes and is searched both ways. The
 * personal number is split into century and ten digits, checked and given its dash by
 * TypePersonnr, whose result PersonnrExitMessage turns into a message. The date functions decide
 * what is saved and what is reported.
 */
#include "records/editor/editor_rules.h"

#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"

namespace {

struct StatusItem {
  const char *caption;
  int code;
};
// The order must follow the kStatusItem constants, because the row number is the item index.
constexpr StatusItem kItems[kStatusItemCount] = {
    {"Ansökan", 5}, {"Klart för tillverkning", 2}, {"Giltigt", 1},
    {"Spärrat", 3}, {"Makulerat", 4},              {"Avslag", 6},
};

// An empty text counts as digits, so callers must check the length themselves.
bool AllDigits(const QString &text) {
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The check digit of the first nine digits, or -1 when they are no digits.
int CheckDigitOf(const QString &ten) {
  if (!AllDigits(ten.left(9))) return -1;
  // For 121212121 each product is 2, the sum is 18, and 10 - 8 gives 2. A doubled 7 is 14 and
  // counts as 14 - 9 = 5, its digit sum.
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    int product = (ten.at(i).unicode() - '0') * (i % 2 == 0 ? 2 : 1);
    if (product > 9) product -= 9;
    sum += product;
  }
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return (10 - sum % 10) % 10;
}

struct SplitNumber {
  QString century;
  QString rest;
};
// "19121212-1212" gives "19" and "1212121212". Twelve characters with another start stay whole, so
// TypePersonnr leaves them unchecked.
SplitNumber Split(const QString &text) {
  QString plain = text;
  plain.remove(QLatin1Char('-'));
  if (plain.size() == 12 &&
      (plain.startsWith(QLatin1String("19")) || plain.startsWith(QLatin1String("20"))))
    return {plain.left(2), plain.mid(2)};
  return {QString(), plain};
}

}  // namespace

QString StatusItemCaption(int index) {
  if (index < 0 || index >= kStatusItemCount) return QString();
  return LangText(QString::fromUtf8(kItems[index].caption), QString::fromUtf8(kItems[index].caption));
}

int StatusCodeOfItem(int index) {
  return index >= 0 && index < kStatusItemCount ? kItems[index].code : 0;
}

int StatusItemOfCode(int code) {
  for (int i = 0; i < kStatusItemCount; ++i)
    if (kItems[i].code == code) return i;
  return kStatusItemApplication;
}

PersonnrTyping TypePersonnr(const QString &text) {
  PersonnrTyping result;
  result.text = text;
  const SplitNumber number = Split(text);
  if (number.rest.size() != 10) return result;
  result.checked = true;
  const int expected = CheckDigitOf(number.rest);
  const QChar last = number.rest.at(9);
  // Letters among the first nine give -1, and a letter in the last place matches no digit. Both
  // leave checked set, so PersonnrExitMessage reports them.
  if (expected < 0 || last != QLatin1Char(static_cast<char>('0' + expected))) return result;
  result.checkDigitOk = true;
  // "191212121212" becomes "19121212-1212"; its second-last digit, 1, is odd and gives Man.
  result.text = number.century + number.rest.left(6) + QLatin1Char('-') + number.rest.mid(6);
  result.sex = (number.rest.at(8).unicode() - '0') % 2 == 1 ? TypedSex::Man : TypedSex::Woman;
  return result;
}

QString PersonnrExitMessage(const QString &text) {
  const PersonnrTyping typed = TypePersonnr(text);
  if (!typed.checked || typed.checkDigitOk) return QString();
  return LangText(QStringLiteral("Felaktig kontrollsiffra"), QStringLiteral("Felaktig kontrollsiffra"));
}

QString SavedDateText(const QString &text) {
  if (text.trimmed().isEmpty()) return QString();
  if (!IsValidDateAllowEmpty(text, false)) return text;
  double value = 0;
  // A text that passes the check but cannot be read, or reads as 0, is saved as typed.
  if (!TryReadLocaleDate(NormalizeDateSeparators(text), value) || value == 0) return text;
  const QString iso = DateToIsoStr(value);
  return iso.isEmpty() ? text : iso;
}

QString DateFieldMessage(const QString &text, const QString &fieldCaption) {
  if (IsValidDateAllowEmpty(text, true)) return QString();
  return QLatin1Char('"') + text + QLatin1Char('"') +
         LangText(QStringLiteral("är inte ett korrekt datum för fältet"),
                  QStringLiteral(" är inte ett korrekt datum för fältet ")) +
         fieldCaption;
}

QString UsedPermitNumberQuestion(const QString &used, const QString &offered,
                                 const QString &offeredAgain, const QString &usedAgain) {
  // The values fill the %s marks in order, so the two numbers come as used, offered, offered,
  // used.
  const QString format = LangText(
      QStringLiteral("Detta löpnummer är redan använt"),
      QStringLiteral("Detta löpnummer (%s) är redan använt. Vill du använda nästa lediga nummer (%s) "
                     "istället?\r\n\r\nKlicka på \"Ja\" för att ändra till det lediga numret (%s), "
                     "klicka på \"Nej\" för att änvända detta löpnummer (%s)."));
  return FormatText(format, {used, offered, offeredAgain, usedAgain});
}
