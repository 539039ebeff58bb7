// The card editor's rules that need no window: the status list and its
// codes, the personal number while it is typed, and the date texts the
// editor saves.
#pragma once

#include <QString>

// Items of the status list, by index: the card status each stands for.
enum : int {
  kStatusItemApplication = 0,  // "Ansökan", 5
  kStatusItemReady = 1,        // "Klart för tillverkning", 2
  kStatusItemValid = 2,        // "Giltigt", 1
  kStatusItemBlocked = 3,      // "Spärrat", 3
  kStatusItemCancelled = 4,    // "Makulerat", 4
  kStatusItemRejected = 5,     // "Avslag", 6
};
constexpr int kStatusItemCount = 6;

// The caption of an item ("" outside the list).
QString StatusItemCaption(int index);
// The status code an item stands for; 0 outside the list.
int StatusCodeOfItem(int index);
// The item a stored status shows: 0 ("Ansökan") for 0, negative (removed)
// and unknown codes.
int StatusItemOfCode(int code);

enum class TypedSex { None, Man, Woman };

// What the editor does with the personal number after a change.
struct PersonnrTyping {
  QString text;               // the field's text afterwards
  bool checked = false;       // ten digits (after a century) were checked
  bool checkDigitOk = false;  // ... and the check digit was right
  TypedSex sex = TypedSex::None;
};
// The text without "-"; a century "19" or "20" is set apart only when that
// text has twelve characters. Exactly ten remaining characters are checked:
// a right check digit gives [century]YYMMDD-NNNN and the sex of the
// second-last digit; a wrong one or any other length keeps the text.
PersonnrTyping TypePersonnr(const QString &text);
// "Felaktig kontrollsiffra" when the text is ten checkable characters (after
// a century) with a wrong check digit; else empty. Shown on leaving the
// field, so that typing a twelve-digit number passes its ten-digit middle
// state without a message.
QString PersonnrExitMessage(const QString &text);

// The text a date field is saved as: empty stays empty, a date the Swedish
// reader accepts in any form becomes "yyyy-mm-dd", anything else is kept.
QString SavedDateText(const QString &text);
// " är inte ett korrekt datum för fältet <caption>" after the quoted text,
// or empty when the text is empty or a valid date.
QString DateFieldMessage(const QString &text, const QString &fieldCaption);

// "Detta löpnummer (%s) är redan använt. ..." filled with the four numbers.
QString UsedPermitNumberQuestion(const QString &used, const QString &offered,
                                 const QString &offeredAgain, const QString &usedAgain);
