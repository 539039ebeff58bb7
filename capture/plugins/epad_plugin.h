// The signature pad plug-in "vxPlugin_ePad.so" (capture_plugin_abi.h): the
// availability check at start, loading by absolute path, the pad's own
// settings window and the written signature as a picture. The signature is
// decoded from memory; nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QLibrary;

// The function table: the module and one entry per export, resolved by
// name; a missing export leaves its entry empty and is never called.
struct TePadPluginDll {
  QLibrary *Module = nullptr;
  void *dll_ePad_GetSignature = nullptr;  // resolved only
  void *dll_ePad_GetSignatureStream = nullptr;
  void *dll_ePad_GetImageData = nullptr;
  void *dll_ePad_FreeImageData = nullptr;
  void *dll_ePad_VersionInfo = nullptr;  // resolved only
  void *dll_ePad_CreateSignatureAsJpegData = nullptr;
  void *dll_ePad_GetJpegData = nullptr;   // resolved only
  void *dll_ePad_FreeJpegData = nullptr;  // resolved only
  void *dll_ePad_Settings = nullptr;
};

// Looks for the library in folder (GetPluginBaseFolder() when empty: the
// program folder, or an installed program's own), else in that folder,
// which then becomes the plug-in folder.
bool EpadPluginAvailable(const QString &folder);
bool EpadPluginChecked();
bool EpadPluginFound();
QString EpadPluginFolder();
// 0 loaded, 2 already loaded, 4 the library cannot be loaded.
int LoadEpadPlugin();
const TePadPluginDll *EpadPluginTable();
// The pad's settings window (mode 0) with the settings text kept in memory.
bool EpadPluginSettings();
QByteArray EpadSettingsText();
bool GetEpadSignatureJpeg(QByteArray &stream);
bool GetEpadSignatureImage(QImage &bitmap);
// Unloads and forgets the check (the program does this only at its end).
void ResetEpadPlugin();
// Puts the pad into the capture settings' provider table.
void InstallEpadProvider();
