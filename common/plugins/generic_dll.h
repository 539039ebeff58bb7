// Loads a plug-in library of the program's own interface (plugin_abi.h) and
// calls its two exports.
//
// Callers keep one std::unique_ptr<TGenericDll> per plug-in and pass it to
// every call; an empty pointer means "not loaded".
#pragma once

#include <QString>
#include <memory>

#include "common/plugins/plugin_abi.h"

class QLibrary;

struct TGenericDll {
  TGenericDll();
  ~TGenericDll();
  QString Path;  // the absolute file name that was loaded
  std::unique_ptr<QLibrary> Module;
  PluginParamsWFunction ParamsW = nullptr;
  PluginGetDataFunction GetData = nullptr;
};

// Unloads what Dll holds (false when that fails), then loads the library that
// Path names. An absolute Path must exist as a file; a relative one is looked
// up, ignoring case, below the "Plugin" folder of GetPluginBaseFolder() and
// then below that folder (the program folder, unless the program is an
// installed one); the system's library search path is never used. False,
// with Dll cleared, when the file cannot be found or loaded. A missing export
// is no failure.
bool LoadGenericDll(const QString &Path, std::unique_ptr<TGenericDll> &Dll);

// Unloads the library; true when Dll was empty or unloading succeeded. A
// failure shows "err" and gives false. Dll is cleared in every case.
bool UnloadGenericDll(std::unique_ptr<TGenericDll> &Dll);

// Calls "Dll_ParamsW" with Command and Params; Params takes the text the
// plug-in set. -98 (Params unchanged) when the export is missing.
int GenericDllParamsW(int Command, QString &Params, std::unique_ptr<TGenericDll> &Dll);
int GenericDllParams(int Command, QString &Params, std::unique_ptr<TGenericDll> &Dll);

// Calls "Dll_GetData"; -98 when the export is missing, -1 (logged) when the
// plug-in answers a count below 0 or above Size.
int GenericDllGetData(unsigned char *Buffer, int Size, std::unique_ptr<TGenericDll> &Dll);
