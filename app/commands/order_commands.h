// The main window's side of the card orders: the order-sending values it
// hands over at start and what it stores after the order settings dialog.
#pragma once

class MainSettings;
struct ServerSettings;

// OrderSettings() from the server settings file's values and, in order mode
// (when the settings hold the "Internet" rows), the workstation's method,
// copy folder, proxy (its address deciphered) and SMTP server.
void FillOrderSendSettings(const MainSettings &settings, const ServerSettings &server);

// Writes the "Internet" values "SendMethod", "KortfilerKatalog", "Använd
// Proxy", "Använd Proxy Adress" (its password enciphered), "Använd Proxy
// Port" and "SMTP Server" inside one opening of the settings cache.
void StoreOrderSendSettings();
