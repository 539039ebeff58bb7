// Whether a permit card can be printed with an issuer on it.
#pragma once

struct IssuerSettings;

// True when both issuer text rows are empty and the logo file does not
// exist: the card would name no issuer.
bool IssuerDataMissing(const IssuerSettings &issuer);
