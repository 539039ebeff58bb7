// The installation's issuer configuration: who issues the cards and how the
// office gets them. It lives in the program's ini file, section "Kund",
// because the start-up needs it before the card register is open. An office
// sets it once with a text editor, as it sets the "Databas" section.
#pragma once

#include <QString>

struct IssuerConfig {
  QString customerNumber;            // "Kundnummer"
  QString municipalityCode;          // "Kommunkod": two digits county, two municipality
  QString municipalityName;          // "Kommunnamn"
  bool orderMode = false;            // "Beställningsläge": cards ordered, not printed here
  bool sharedMunicipalityFiles = false;  // "GemensammaFiler"
  QString blockUpdateServer;         // "VudarUvavUpdateServer"
  QString blockStatusServer;         // "VudarUvavStatusServer"
  QString blockReference;            // "DovaRer"
};

// Read afresh from the ini file on every call. Texts are trimmed and empty
// when absent; a flag is on for a non-zero integer and off for 0, another
// text or no key. The municipality code is returned as written: callers that
// need four digits check it themselves.
IssuerConfig IssuerConfiguration();

// The names under which the designer, reports and online services ask.
inline IssuerConfig CustomerRecord() { return IssuerConfiguration(); }
inline bool OrderMode() { return IssuerConfiguration().orderMode; }

// Value := the key of that name in the issuer section, for the block-service
// names above, "VudarUvavServer" (the block service's host), "OnlineServer" (the update server's host) and "OnlineDir.Auto", "OnlineDir.ClientBase",
// "OnlineDir.Client", "OnlineDir.ClientAsp", "OnlineDir.Update" (names
// compared without regard to case); the empty text for any other name or a
// missing key.
void GetNamedConfigValue(const QString &name, QString &value);
