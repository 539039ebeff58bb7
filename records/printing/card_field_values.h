// The values a permit card or a document is filled from: one line per name
// (name, TAB, value) in the engine's print variable list, built from the
// card's record, the issuer, the holder's and the card's notes and the
// logged-in user; the names a document layout may use; and the permit
// layout file of each layout code.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class RecordSet;

// The permit layout file of a layout code: -1 "morvikFP.vxb", 0
// "morvikEU.vxb", 1 "DuZor.vxb"; any other code counts as -1.
QString PermitLayoutFileName(int layoutCode);
// The code a permit layout file name stands for (compared ignoring case);
// false for a name outside the table.
bool PermitLayoutCodeOf(const QString &fileName, int &layoutCode);

using NamedValues = QList<QPair<QString, QString>>;

// Everything the values of one card are made of.
struct CardFieldInputs {
  NamedValues columns;      // every column of the card row, its value as text
  int passage = 0;          // PASSAGE
  int layout = -1;          // LAYOUT
  bool isMan = false;       // KON is not 0
  QString permitNumber;     // TILLSTNR as stored
  QString validUntil;       // GILTIGTTOM as stored
  QString permitBarcode;    // the card's permit barcode text
  QString fullName;
  QString birthYear;
  QString municipalityCode;
  QString municipalityName;
  QString issuerRow1;
  QString issuerRow2;
  QString issuerLogo;
  QString personNote;
  QString cardNote;
  QString userLogin;
  QString userName;
  QString userMail;
  QString userPhone;
  QString today;            // "yyyy-mm-dd"
};

// The card's lines in their fixed order: the columns (but TILLSTNR,
// GILTIGTTOM, KON and PASSAGE), "passage" (only for 1 and 2), "tillstnr",
// "streckkod", "kommunkod", "kommunnamn", "kommunqzeurad1",
// "kommunqzeurad2", "giltigttom", "realgiltigttom", "fnamnenamn",
// "birthyear", "kommunlogo", "löpnummer", "län", "kommunid", "kon", "idag",
// "Dagens datum", "Notes.Person", "Notes.Card" and the four "User." lines.
NamedValues CardFieldValueLines(const CardFieldInputs &inputs);

// Line breaks (CR LF, CR, LF) as the layout's line-break mark U+00FF.
QString LayoutLineBreaks(QString text);

// The inputs of the current row of cards: its record, the issuer
// configuration and settings, the notes of its ID_PERSON and ID_KORT, the
// logged-in user and today. A failing note query throws DbError.
CardFieldInputs ReadCardFieldInputs(const RecordSet &cards);

// Empties the engine's print variables and fixed texts (creating either
// list) and fills the print variables with the card's lines, the "User."
// lines through AddPrintVariable. Null cards: the card list of the data
// module.
void BuildCardFieldValues(const RecordSet *cards = nullptr);

// The names a document layout may use, as a tagged record name=caption: the
// card list's columns but the keys ("realgiltigttom" and "GILTIGTTOM ...
// special" for the validity), then the notes, today, the municipality and
// the user. Null cards: the card list of the data module.
QString GetAvailableDataFields(const RecordSet *cards = nullptr);

// The names a card layout may use, as a tagged record name=caption: those
// of GetAvailableDataFields, then every other name of the card's values
// (CardFieldValueLines) as its own caption, the key columns left out.
QString CardLayoutDataFields(const RecordSet *cards = nullptr);
