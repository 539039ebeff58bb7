/*
 * Connects the camera and scanner services to the provider table that the device queries read.
 */
#include "capture/device_sources.h"

#include "capture/camera_service.h"
#include "capture/capture_sources.h"
#include "capture/twain_service.h"

void InstallDeviceSourceProviders() {
  // Starting from a copy matters because installing replaces the whole table; functions installed
  // earlier for the plug-ins would otherwise be lost.
  CaptureSourceProviders providers = CurrentCaptureSourceProviders();
  providers.dsDevices = [] { return DsDeviceNames(); };
  providers.dsFormats = [](const QString &device) { return DsDeviceFormats(device); };
  providers.dsDeviceSettings = [](const QString &device) { return DsDeviceSettings(device); };
  providers.dsHasSettings = [](const QString &device) { return DsHasFeatures(device); };
  providers.twainSources = [] { return TwainSourceList(); };
  SetCaptureSourceProviders(providers);
}
