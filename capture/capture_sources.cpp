/*
 * Answers questions about capture devices by passing them on to a table of installed functions.
 * The table is one static object read afresh by the queries, so newly installed functions count
 * from the next call. An entry that is empty leads to empty text, false or no action, because
 * calling an empty std::function would throw.
 */
#include "capture/capture_sources.h"

#include <utility>

namespace {

CaptureSourceProviders &Providers() {
  static CaptureSourceProviders providers;
  return providers;
}

// A source that is installed but finds no devices gives the same empty text as one that is not
// installed.
QString Names(const std::function<QStringList()> &list) {
  return list ? list().join(QLatin1Char('\t')) : QString();
}

bool Available(const std::function<bool()> &check) { return check && check(); }

}  // namespace

// Replaces the whole table and merges nothing. To change a few entries, copy the current table,
// alter the copy and install that; the returned table can be installed again to restore the former
// state.
CaptureSourceProviders SetCaptureSourceProviders(CaptureSourceProviders providers) {
  return std::exchange(Providers(), std::move(providers));
}

const CaptureSourceProviders &CurrentCaptureSourceProviders() { return Providers(); }

QString GetDsDeviceList() { return Names(Providers().dsDevices); }

QString GetDsFormatList(const QString &device) {
  const auto &formats = Providers().dsFormats;
  return formats ? formats(device).join(QLatin1Char('\t')) : QString();
}

bool ShowDsDeviceSettings(const QString &device) {
  const auto &settings = Providers().dsDeviceSettings;
  return settings && settings(device);
}

bool DsDeviceHasSettings(const QString &device) {
  const auto &has = Providers().dsHasSettings;
  return has && has(device);
}

QString GetVideoDriverList() { return QString(); }

QString GetTwainSourceList() { return Names(Providers().twainSources); }

bool CanonCdAvailable() { return Available(Providers().canonCdAvailable); }
bool CanonQzAvailable() { return Available(Providers().canonQzAvailable); }
bool CanonEosAvailable() { return Available(Providers().canonEosAvailable); }
bool EpadAvailable() { return Available(Providers().padAvailable); }

void CanonQzSettings() {
  if (Providers().canonQzSettings) Providers().canonQzSettings();
}
void CanonEosSettings(bool flag) {
  if (Providers().canonEosSettings) Providers().canonEosSettings(flag);
}
void EpadSettings() {
  if (Providers().padSettings) Providers().padSettings();
}
