/*
 * Finds a plug-in file, loads it with QLibrary and passes calls to its two exports. LoadGenericDll
 * fills the caller's pointer with the library and the export addresses, and the call functions use
 * those addresses until UnloadGenericDll empties the pointer. Text goes to the plug-in as UTF-16
 * units and comes back through the SetParamsText callback, so neither side frees the other's
 * memory.
 */
#include "common/plugins/generic_dll.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "common/messages/message_boxes.h"
#include "common/plugins/plugin_folder.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"

// Both are defined here because destroying the unique_ptr to QLibrary needs the complete class,
// which the header only declares.
TGenericDll::TGenericDll() = default;
TGenericDll::~TGenericDll() = default;

namespace {

QString ExistingFile(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() ? info.absoluteFilePath() : QString();
}

QString ResolvePluginPath(const QString &path) {
  if (path.isEmpty()) return QString();
  if (QDir::isAbsolutePath(path)) return ExistingFile(path);
  // Leading separators are dropped because the folders put in front already end with one.
  QString relative = path;
  while (!relative.isEmpty() && IsPathSeparator(relative.front())) relative.remove(0, 1);
  if (relative.isEmpty()) return QString();
  const QString folder = GetPluginBaseFolder();
  // A file in "Plugin/" wins over one of the same name in the folder itself.
  for (const QString &base : {folder + QStringLiteral("Plugin/"), folder}) {
    const QString found = ExistingFile(ResolvePathNoCase(base + relative));
    if (!found.isEmpty()) return found;
  }
  return QString();
}

// The host side of PluginParams::set_text.
struct ParamsHost {
  QString text;
};

int32_t SetParamsText(void *host, const uint16_t *text, int32_t length) {
  // A null text is accepted with length 0 and sets an empty text.
  if (!host || length < 0 || length > PLUGIN_MAX_TEXT_UNITS || (length > 0 && !text)) return -1;
  static_cast<ParamsHost *>(host)->text =
      QString(reinterpret_cast<const QChar *>(text), static_cast<qsizetype>(length));
  return 0;
}

}  // namespace

bool LoadGenericDll(const QString &Path, std::unique_ptr<TGenericDll> &Dll) {
  // The old library goes first; if its unloading fails, nothing new is loaded and Dll is already
  // empty.
  if (Dll && !UnloadGenericDll(Dll)) return false;
  const QString file = ResolvePluginPath(Path);
  if (file.isEmpty()) return false;
  // Built apart from Dll, so a failed load leaves Dll empty instead of half filled.
  auto loaded = std::make_unique<TGenericDll>();
  loaded->Module = std::make_unique<QLibrary>(file);
  if (!loaded->Module->load()) return false;
  loaded->Path = file;
  // A missing export gives a null pointer here, which the call functions answer with
  // PLUGIN_MISSING_EXPORT.
  loaded->ParamsW = reinterpret_cast<PluginParamsWFunction>(loaded->Module->resolve("Dll_ParamsW"));
  loaded->GetData = reinterpret_cast<PluginGetDataFunction>(loaded->Module->resolve("Dll_GetData"));
  Dll = std::move(loaded);
  return true;
}

bool UnloadGenericDll(std::unique_ptr<TGenericDll> &Dll) {
  if (!Dll) return true;
  // Moving the pointer out first clears Dll whether or not the unloading succeeds.
  const std::unique_ptr<TGenericDll> old = std::move(Dll);
  const bool unloaded = !old->Module || old->Module->unload();
  if (!unloaded) ShowTextBox(QStringLiteral("err"));
  return unloaded;
}

int GenericDllParamsW(int Command, QString &Params, std::unique_ptr<TGenericDll> &Dll) {
  if (!Dll || !Dll->ParamsW) return PLUGIN_MISSING_EXPORT;
  // Starts with the caller's text, so Params keeps it when the plug-in never calls set_text.
  ParamsHost host{Params};
  // Keeps the units that the plug-in reads alive and unchanged while set_text replaces host.text
  // during the same call.
  const QString sent = Params;
  PluginParams params{reinterpret_cast<const uint16_t *>(sent.utf16()),
                      static_cast<int32_t>(sent.size()), &host, SetParamsText};
  const int result = Dll->ParamsW(Command, &params);
  Params = host.text;
  return result;
}

int GenericDllParams(int Command, QString &Params, std::unique_ptr<TGenericDll> &Dll) {
  return GenericDllParamsW(Command, Params, Dll);
}

int GenericDllGetData(unsigned char *Buffer, int Size, std::unique_ptr<TGenericDll> &Dll) {
  if (!Dll || !Dll->GetData) return PLUGIN_MISSING_EXPORT;
  const int32_t copied = Dll->GetData(Buffer, Size);
  // The count comes from the plug-in, and callers may use it as a length in Buffer, so one outside
  // 0 to Size is not passed on.
  if (copied < 0 || copied > Size) {
    WriteLogFile(QStringLiteral("GenericDllGetData: %1 answered %2 for a buffer of %3 bytes")
                     .arg(Dll->Path).arg(copied).arg(Size),
                 true, QStringLiteral("log.txt"));
    return -1;
  }
  return copied;
}
