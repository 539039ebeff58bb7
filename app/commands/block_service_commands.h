// The main window's side of the block service: the values it hands over at
// start, the check it installs behind the card commands, and what it stores
// after the settings dialog.
#pragma once

struct IssuerConfig;
class MainSettings;

// BlockService() from the issuer's reference (else the system value
// "Spärrtjänst - DovaRer") and the "Spärrtjänst - ..." system values, the
// stored proxy address deciphered; the URLs from the issuer configuration.
void FillBlockServiceConfig(const IssuerConfig &issuer, const MainSettings &settings);

// Installs the online check behind SetCardSyncCheck and the progress window
// of the bulk run.
void InstallBlockServiceCheck();

// Writes Active, Use proxy, the proxy address (its password enciphered) and
// port inside one opening of the settings cache.
void StoreBlockServiceSettings();

// After the settings dialog: unless it synchronised, counts the pending
// cards and, when some are valid, blocked or cancelled, asks whether to
// synchronise them now.
void OfferPendingSynchronisation();
