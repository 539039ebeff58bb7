/*
 * Finds, loads and calls the signature pad plug-in and turns a written signature into a picture.
 * State sits in one process-wide PadState: the availability check sets the folder, loading then
 * resolves the exports into a table, and the settings and signature calls go through CheckAndLoad,
 * which runs both steps when they are still due. Signature bytes are pulled in chunks after a call
 * that reports their total size. The provider installed at the end lets the capture settings reach
 * the pad through two callbacks.
 */
#include "capture/plugins/epad_plugin.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/capture_sources.h"
#include "capture/plugins/capture_plugin_abi.h"
#include "common/plugins/plugin_folder.h"
#include "common/text/paths.h"
#include "layout_engine/images/image_loading.h"

namespace {

const QString kLibrary = QStringLiteral("vxPlugin_ePad.so");
constexpr int kChunk = 1024;

// Shared by the functions here without a lock. The table holds addresses inside the library and a
// raw pointer to the module, so it must not outlive the module.
struct PadState {
  QString folder;  // with a trailing separator
  bool checked = false;
  bool found = false;
  std::unique_ptr<QLibrary> module;
  std::unique_ptr<TePadPluginDll> table;
  // The pad's settings as a counted text; in memory only.
  QByteArray settings;
};

PadState &Pad() {
  static PadState state;
  return state;
}

QString WithSeparator(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The library's absolute path in folder, its name matched ignoring case.
QString LibraryIn(const QString &folder) {
  // The folder must already end in a separator, because the name is appended directly.
  const QFileInfo info(ResolvePathNoCase(folder + kLibrary));
  return info.isFile() ? info.absoluteFilePath() : QString();
}

template <typename F>
F Entry(void *entry) {
  return reinterpret_cast<F>(entry);
}

// Reads size bytes in chunks; false on a count the plug-in should not
// give (below 0 or above the buffer), with nothing kept.
bool ReadChunks(int size, QByteArray &stream) {
  const TePadPluginDll &t = *Pad().table;
  auto read = Entry<EpadGetImageDataFunction>(t.dll_ePad_GetImageData);
  auto release = Entry<EpadFreeImageDataFunction>(t.dll_ePad_FreeImageData);
  stream.clear();
  if (!read || size < 0) return false;
  std::vector<uint8_t> buffer(kChunk);
  bool ok = true;
  // Stops at size even if the plug-in offers more: of 2500 bytes, two full chunks give 2048 and
  // the third adds at most 452. An early 0 ends the read as good with fewer bytes, so callers have
  // to judge the content.
  while (stream.size() < size) {
    const int32_t got = read(buffer.data(), kChunk);
    if (got < 0 || got > kChunk) {
      ok = false;
      break;
    }
    if (got == 0) break;
    stream.append(reinterpret_cast<const char *>(buffer.data()), std::min<qsizetype>(got, size - stream.size()));
  }
  // The plug-in's data is released after a broken read too.
  if (release) release();
  if (!ok) stream.clear();
  return ok;
}

// Load results 0 and 2 both mean a usable table. The check comes first because it sets the folder
// that LoadEpadPlugin searches.
bool CheckAndLoad() {
  if (!Pad().checked) EpadPluginAvailable(QString());
  const int loaded = LoadEpadPlugin();
  return loaded == 0 || loaded == 2;
}

}  // namespace

// When neither folder holds the library, the requested folder is kept and a later load answers 4.
// A plug-in that is already loaded stays in use even if another folder is checked.
bool EpadPluginAvailable(const QString &folder) {
  PadState &p = Pad();
  p.checked = false;
  p.found = false;
  const QString program = WithSeparator(GetPluginBaseFolder());
  p.folder = folder.isEmpty() ? program : WithSeparator(folder);
  if (!LibraryIn(p.folder).isEmpty()) {
    p.found = true;
  } else if (!LibraryIn(program).isEmpty()) {
    p.folder = program;
    p.found = true;
  }
  // A pad plug-in for this system carries its own driver: the library alone
  // makes the pad available.
  p.checked = true;
  return p.found;
}

bool EpadPluginChecked() { return Pad().checked; }
bool EpadPluginFound() { return Pad().checked && Pad().found; }
QString EpadPluginFolder() { return Pad().folder; }
const TePadPluginDll *EpadPluginTable() { return Pad().table.get(); }
QByteArray EpadSettingsText() { return Pad().settings; }

// Builds the module and table in locals and stores them when complete, so a failed load leaves
// PadState as it was and can be tried again.
int LoadEpadPlugin() {
  PadState &p = Pad();
  if (p.table) return 2;
  const QString path = LibraryIn(p.folder);
  if (path.isEmpty()) return 4;
  auto module = std::make_unique<QLibrary>(path);
  if (!module->load()) return 4;
  auto table = std::make_unique<TePadPluginDll>();
  // Stays valid after the move below, which hands over the pointer and not the QLibrary object.
  table->Module = module.get();
  const std::pair<void **, const char *> exports[] = {
      {&table->dll_ePad_GetSignature, "dll_ePad_GetSignature"},
      {&table->dll_ePad_GetSignatureStream, "dll_ePad_GetSignatureStream"},
      {&table->dll_ePad_GetImageData, "dll_ePad_GetImageData"},
      {&table->dll_ePad_FreeImageData, "dll_ePad_FreeImageData"},
      {&table->dll_ePad_VersionInfo, "dll_ePad_VersionInfo"},
      {&table->dll_ePad_CreateSignatureAsJpegData, "dll_ePad_CreateSignatureAsJpegData"},
      {&table->dll_ePad_GetJpegData, "dll_ePad_GetJpegData"},
      {&table->dll_ePad_FreeJpegData, "dll_ePad_FreeJpegData"},
      {&table->dll_ePad_Settings, "dll_ePad_Settings"},
  };
  // A missing export resolves to null and loading still succeeds, so callers test the entry they
  // need.
  for (const auto &[entry, name] : exports) *entry = reinterpret_cast<void *>(module->resolve(name));
  p.module = std::move(module);
  p.table = std::move(table);
  return 0;
}

bool EpadPluginSettings() {
  if (!CheckAndLoad()) return false;
  auto settings = Entry<EpadSettingsFunction>(Pad().table->dll_ePad_Settings);
  if (!settings) return false;
  uint8_t buffer[CAPTURE_PLUGIN_RESULT_SIZE] = {};
  const QByteArray &text = Pad().settings;
  // The length must fit in one byte, so longer settings are cut to 255 bytes.
  const int length = int(std::min<qsizetype>(text.size(), CAPTURE_PLUGIN_MAX_TEXT));
  buffer[0] = uint8_t(length);
  std::memcpy(buffer + 1, text.constData(), size_t(length));
  const bool ok = settings(0, buffer) != 0;
  // Kept even when the plug-in answers false. The length byte cannot exceed 255, so this read
  // stays inside the 256-byte buffer.
  Pad().settings = QByteArray(reinterpret_cast<const char *>(buffer + 1), buffer[0]);
  return ok;
}

// The JPEG is read through the same image data export as the bitmap stream; the create call
// decides which data comes.
bool GetEpadSignatureJpeg(QByteArray &stream) {
  if (!CheckAndLoad()) return false;
  auto create = Entry<EpadSizeFunction>(Pad().table->dll_ePad_CreateSignatureAsJpegData);
  if (!create) return false;
  const int32_t size = create();
  if (size == 0) return false;
  return ReadChunks(size, stream) && !stream.isEmpty();
}

// The JPEG is the fallback for a plug-in without the stream export, not for an empty or unreadable
// stream. The caller's bitmap changes on success only.
bool GetEpadSignatureImage(QImage &bitmap) {
  if (!CheckAndLoad()) return false;
  auto streamSize = Entry<EpadSizeFunction>(Pad().table->dll_ePad_GetSignatureStream);
  if (streamSize) {
    const int32_t size = streamSize();
    if (size == 0) return false;
    QByteArray stream;
    if (!ReadChunks(size, stream)) return false;
    QImage picture = QImage::fromData(stream, "BMP");
    // A stream that does not load as BMP gets a second try with the format detected from its
    // content.
    if (picture.isNull()) picture = QImage::fromData(stream);
    if (picture.isNull()) return false;
    bitmap = picture.convertToFormat(QImage::Format_RGB32);
    return true;
  }
  QByteArray jpeg;
  if (!GetEpadSignatureJpeg(jpeg)) return false;
  QImage picture;
  if (LoadJpegStreamToBitmap(picture, jpeg) <= 0 || picture.isNull()) return false;
  bitmap = picture.convertToFormat(QImage::Format_RGB32);
  return true;
}

void ResetEpadPlugin() {
  PadState &p = Pad();
  // The table goes first because its entries point into the library. The unload is explicit
  // because destroying a QLibrary does not unload it.
  p.table.reset();
  if (p.module) p.module->unload();
  p.module.reset();
  p.checked = false;
  p.found = false;
  p.folder.clear();
  p.settings.clear();
}

void InstallEpadProvider() {
  // Starts from the current table so that the other providers stay in place.
  CaptureSourceProviders providers = CurrentCaptureSourceProviders();
  providers.padAvailable = [] {
    if (!EpadPluginChecked()) EpadPluginAvailable(QString());
    return EpadPluginFound();
  };
  providers.padSettings = [] { EpadPluginSettings(); };
  SetCaptureSourceProviders(providers);
}
