/*
 * Fills an issuer record, or one named text, from the "Kund" section through the shared ini object
 * of program_ini. Each key is a separate read, so when a caller has another ini file open at that
 * moment, the values come from that file.
 */
#include "common/config/issuer_configuration.h"

#include <QStringList>

#include "common/config/program_ini.h"
#include "common/text/text_helpers.h"

namespace {

const QString kSection = QStringLiteral("Kund");

QString ReadText(const QString &key) { return ReadIniString(kSection, key, QString()); }

}  // namespace

IssuerConfig IssuerConfiguration() {
  IssuerConfig config;
  config.customerNumber = ReadText(QStringLiteral("Kundnummer"));
  config.municipalityCode = ReadText(QStringLiteral("Kommunkod"));
  config.municipalityName = ReadText(QStringLiteral("Kommunnamn"));
  config.orderMode = ReadIniBool(kSection, QStringLiteral("Beställningsläge"), false);
  config.sharedMunicipalityFiles = ReadIniBool(kSection, QStringLiteral("GemensammaFiler"), false);
  config.blockUpdateServer = ReadText(QStringLiteral("VudarUvavUpdateServer"));
  config.blockStatusServer = ReadText(QStringLiteral("VudarUvavStatusServer"));
  config.blockReference = ReadText(QStringLiteral("DovaRer"));
  return config;
}

void GetNamedConfigValue(const QString &name, QString &value) {
  static const QStringList names = {
      QStringLiteral("VudarUvavUpdateServer"), QStringLiteral("VudarUvavStatusServer"),
      QStringLiteral("DovaRer"),               QStringLiteral("VudarUvavServer"),
      QStringLiteral("OnlineServer"),
      QStringLiteral("OnlineDir.Auto"),
      QStringLiteral("OnlineDir.ClientBase"),  QStringLiteral("OnlineDir.Client"),
      QStringLiteral("OnlineDir.ClientAsp"),   QStringLiteral("OnlineDir.Update"),
  };
  // Cleared before the comparison, so name and value must not be the same string.
  value.clear();
  // The listed names differ even without regard to case, so at most one matches; a name outside
  // the list, such as "Kundnummer", leaves the value empty.
  for (const QString &known : names)
    if (SameTextStr(known, name)) value = ReadText(known);
}
