// The camera plug-ins: "vxPlugin_Canon.so" (Canon CD) and
// "vxPlugin_CanonQZ.so" with its command-line program "vxPlugin_CanonQZ_CL"
// (Canon QZ), both on capture_plugin_abi.h, and "vxPlugin_CanonEOS.so"
// (Canon EOS) on the program's generic plug-in interface. Each is looked for,
// ignoring case, in the "Plugin" folder of GetPluginBaseFolder() (the
// program folder, or an installed program's own) and then in that folder,
// and loaded by its absolute path. The first two hand back
// a picture result: the picture file's path, a TAB and the camera's angle.
#pragma once

#include <QString>

class QLibrary;

struct TCanonPluginDll {
  QLibrary *Module = nullptr;
  void *Dll_DoCanonSDKConnectInit = nullptr;
  void *Dll_DoCanonSDKDisConnect = nullptr;  // resolved only
  void *Dll_DoCanonSDKGetImageEx = nullptr;
};

struct TCanonQzPluginDll {
  QLibrary *Module = nullptr;
  void *Dll_DoCanonQzSDKSetConnected = nullptr;  // resolved only
  void *Dll_DoCanonQzSDKConnectInit = nullptr;
  void *Dll_DoCanonQzSDKDisConnect = nullptr;  // resolved only
  void *Dll_DoCanonQzSDKGetImageExSettings = nullptr;
  void *Dll_DoCanonQzSDKGetImageEx = nullptr;
  void *Dll_DoCanonQzSDKGetImageExAuto = nullptr;
  void *Dll_DoCanonQzSDKGetImageExAsStream = nullptr;  // resolved only
  void *Dll_DoCanonQzSDKGetImageData = nullptr;        // resolved only
  void *Dll_DoCanonQzSDKLanguage = nullptr;
};

// Looks for the three plug-ins (the start-up does this): Canon CD and EOS by
// their library, Canon QZ by its library or its command-line program.
void CheckCanonPlugins();
bool CanonCdPluginFound();
bool CanonQzPluginFound();
bool CanonEosPluginFound();

// --- Canon CD ---------------------------------------------------------------
// 0 loaded (or already loaded), 4 when the library cannot be loaded.
int LoadCanonPlugin();
const TCanonPluginDll *CanonPluginTable();
// 0 connected, -1 when the plug-in answers "error:..." or has no connect
// export, 4 when the library cannot be loaded.
int CanonConnect();
bool CanonConnected();
QString CanonCameraName();
// Connects on first use (Result stays empty when that fails) and takes a
// picture; the connection stays open for the life of the process.
void CanonGetImage(QString &Result);

// --- Canon QZ ---------------------------------------------------------------
int LoadCanonQzPlugin();
const TCanonQzPluginDll *CanonQzPluginTable();
// Passes the text layer's section for the plug-in when the language changed.
void CanonQzLanguage();
// As CanonConnect; a failed connect result becomes the last error.
int CanonQzConnect();
bool CanonQzConnected();
QString CanonQzCameraName();
QString CanonQzLastError();
// With the command-line program present, runs it (TMPDIR = the process's
// private temporary folder, an abortable wait) and gives "temp.jpg" there
// when it wrote one, else nothing; the library is then not called.
// Otherwise the library's picture result.
void CanonQzGetImage(bool Auto, QString &Result);
// The plug-in's own settings dialog: 0 with its result text, else the
// connect code. (The capture settings reach it through CanonQzSettings().)
int CanonQzPluginSettings(QString &Result);

// --- Canon EOS --------------------------------------------------------------
// The library's absolute path: where it was found, else the "Plugin" folder.
QString CanonEosLibraryPath();
bool CanonEosLoad();
QString CanonEosLastError();
// Command 1 (11 with Auto); Params becomes the plug-in's tagged record with
// "fil" and "Angle", or empty on failure. A failure is shown unless Silent.
bool CanonEosGetImage(QString &Params, bool Silent, bool Auto);
// Command 2, the plug-in's settings dialog. (The capture settings reach it
// through CanonEosSettings().)
bool CanonEosPluginSettings(bool Silent);
// Command 5 when the text layer's language changed since it was last sent.
void CanonEosLanguage();

// Forgets the three plug-ins, unloading the libraries (tests only; the
// program keeps them to its end).
void ResetCanonPlugins();
// Puts the camera plug-ins into the capture settings' provider table.
void InstallCanonProviders();

// Whether a connect result connects: false when the part before the first
// ":" is "error" in any case.
bool CanonConnectSucceeded(const QString &result);

// Puts folder in front of PATH, keeping every earlier entry; returns the
// new PATH.
QString AddToSearchPath(const QString &folder);

// The turn of a picture from a camera plug-in: the reported angle minus the
// dialog's opening angle (plus 360 below 0, minus 360 above 270) when the
// plug-in reported one, else the opening angle.
int CameraPluginTurn(bool reported, int angle, int openAngle);
