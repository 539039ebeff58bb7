// What a new card starts with (permit counter, status, production and
// valid-until dates, typing help, update check) and who issues the cards
// (two text rows and a logo). The values live in unit state: the start-up
// loads them from the settings store, the settings commands store them after
// their dialogs, and the card editor reads them.
#pragma once

#include <QString>

struct NewCardSettings {
  bool counterOn = true;             // "Nytt kort - Löpnummer"
  int newCardStatus = 0;             // "Nytt kort - Status": 0 ready for production, 1 application
  int validFromRule = 0;             // "Nytt kort - Giltigt from": 0 today, 1 the last used date
  QString validFromLast;             // "Nytt kort - Giltigt from senast"
  int validUntilRule = 0;            // "Nytt kort - Giltigt tom": 0 plus the months, 1 the last used
  int validUntilMonths = 60;         // "Nytt kort - Giltigt tom månader"
  QString validUntilLast;            // "Nytt kort - Giltigt tom senast"
  bool numberAtApplication = false;  // "Nytt kort - Löpnummer vid ansökan"
  bool checkForUpdate = true;        // "Leta efter uppdatering vid uppstart"
  bool autoFill = true;              // workstation "Inställning"/"Fyll på text"
};

// The months a valid-until date may lie after the production date.
constexpr int kMaxValidUntilMonths = 999;

NewCardSettings &NewCardSettingsState();
// Reads every value from the settings store; a value that is missing, no
// number or out of range gives its default, without a message.
void LoadNewCardSettings();
// Writes every value to the settings store; false when a write failed.
bool StoreNewCardSettings();

// The dates the rules "the last used date" give during this run: each starts
// empty and becomes today the first time its rule uses it.
QString &RememberedValidFrom();
QString &RememberedValidUntil();

// The production date of a new card, "yyyy-mm-dd".
QString CalcValidFrom();
// The valid-until date for a production date: the remembered date, or the
// production date plus the months, the day clamped to the last day of the
// target month. Empty when FromDate is no date.
QString CalcValidUntil(const QString &fromDate);
// 4 when new cards start as applications, else 1: the card editor's first
// status item, never a card status.
int NewCardStatusCode();

struct IssuerSettings {
  QString row1;  // "Kommunuppgifter - KommunRad1"
  QString row2;  // "Kommunuppgifter - KommunRad2"
  QString logo;  // "Kommunuppgifter - KommunLogo", held absolute
};

IssuerSettings &IssuerSettingsState();
// The rows lose an ini quoting; the logo is made absolute against the
// program folder.
void LoadIssuerSettings();
// The logo is stored relative to the program folder when it lies below it.
bool StoreIssuerSettings();

// The logo as the program keeps it: a file below the program folder stays
// where it is; another one is copied into the program folder under its own
// name, or, when a different file has that name, under the first free name
// "<name> (2).<ext>", "(3)", ...; a file there with the same bytes is used as
// it is. The chosen path when the copy fails.
QString TakeOverLogo(const QString &path);
