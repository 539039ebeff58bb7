// Checks of personal identity numbers typed into data fields of type 1: the
// Swedish personal number (ten or twelve digits, Luhn check digit) and the
// Finnish personal identity code (DDMMYYCZZZQ). The checks are pure; the
// Validate... wrappers show their message and put the focus back.
#pragma once

#include <QString>

class QLineEdit;

// Positions in the data-field type icons: the personal-number type's own
// icon, a man, a woman.
enum : int { kGenderIconNone = 0, kGenderIconMan = 9, kGenderIconWoman = 10 };

struct IdentityCheck {
  bool accepted = false;
  QString text;     // what the box holds afterwards
  QString message;  // the message to show; empty when none
  int genderIcon = kGenderIconNone;
};

// Field 3 of a type-1 property string is exactly "FIN".
bool IsFinnishPropertyString(const QString &propertyString);

// The whole check of a type-1 field: empty text accepted with icon 0, a
// Finnish code when the property string says so, else the Swedish number,
// formatted by fields 1 (without separator) and 2 (twelve digits).
IdentityCheck CheckPersonalNumber(const QString &text, const QString &propertyString);
// The Finnish check. Accepted is true in every case (leaving the box is never
// refused for it); the text is upper-cased only when the code is valid.
IdentityCheck CheckFinnishPersonalCode(const QString &text);

// The gender icon of a number without any message (0 when invalid).
int SwedishNumberGender(const QString &text);
int FinnishCodeGender(const QString &text);

// Checks the box's text: a Swedish message in an information box with OK, a
// Finnish one with MsgInfo, the focus back in the box afterwards; a valid
// number is written back formatted. genderIcon (when given) gets the icon.
bool ValidatePersonalNumber(QLineEdit *box, const QString &propertyString, int *genderIcon = nullptr);
bool ValidateFinnishPersonalCode(QLineEdit *box, int *genderIcon = nullptr);
