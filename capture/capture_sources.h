// Where the method lists of the capture settings find their sources: the
// camera, scanner and plug-in services install their functions here at
// program start; a member left empty means that source is not available.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct CaptureSourceProviders {
  std::function<QStringList()> dsDevices;
  std::function<QStringList(const QString &device)> dsFormats;
  std::function<bool(const QString &device)> dsDeviceSettings;
  // Whether the device has anything its settings window could set.
  std::function<bool(const QString &device)> dsHasSettings;
  std::function<QStringList()> twainSources;
  // Whether each plug-in's library is available.
  std::function<bool()> canonCdAvailable;
  std::function<bool()> canonQzAvailable;
  std::function<bool()> canonEosAvailable;
  std::function<bool()> padAvailable;
  // The plug-ins' own settings dialogs.
  std::function<void()> canonQzSettings;
  std::function<void(bool)> canonEosSettings;
  std::function<void()> padSettings;
};

// Installs providers and returns the ones they replace.
CaptureSourceProviders SetCaptureSourceProviders(CaptureSourceProviders providers);
const CaptureSourceProviders &CurrentCaptureSourceProviders();

// TAB-joined names; empty when the source is not available.
QString GetDsDeviceList();
QString GetDsFormatList(const QString &device);
bool ShowDsDeviceSettings(const QString &device);
bool DsDeviceHasSettings(const QString &device);
// Always empty: there are no Video for Windows capture drivers here.
QString GetVideoDriverList();
QString GetTwainSourceList();

bool CanonCdAvailable();
bool CanonQzAvailable();
bool CanonEosAvailable();
bool EpadAvailable();
void CanonQzSettings();
void CanonEosSettings(bool flag);
void EpadSettings();
