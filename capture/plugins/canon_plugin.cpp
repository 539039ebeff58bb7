/*
 * Finds, loads and calls three camera plug-ins, each with one state object that lives as long as
 * the process. CheckCanonPlugins only records which files exist; the libraries are loaded later,
 * by the first call that needs one. Canon CD and QZ share templates that load a table of exports,
 * connect and read counted text from a result buffer, while EOS sends numbered commands through
 * one generic interface. InstallCanonProviders makes the found flags and the settings dialogs
 * reachable from the capture settings.
 */
#include "capture/plugins/canon_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <cstring>
#include <memory>

#include "capture/capture_sources.h"
#include "capture/plugins/capture_plugin_abi.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/plugins/generic_dll.h"
#include "common/plugins/plugin_folder.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/system_names.h"
#include "common/text/tagged_records.h"

namespace {

const QString kCdLibrary = QStringLiteral("vxPlugin_Canon.so");
const QString kQzLibrary = QStringLiteral("vxPlugin_CanonQZ.so");
const QString kQzProgram = QStringLiteral("vxPlugin_CanonQZ_CL");
const QString kEosLibrary = QStringLiteral("vxPlugin_CanonEOS.so");

// The camera name and angle the plug-ins leave in the system settings after
// each picture; kept, as nothing else reads them.
struct RegistryValues {
  QString camera;
  int angle = 0;
};

// State of a plug-in called through a table of exports. A set table means loaded, and connected is
// only set once a table is there, so code that has seen connected may use the table unchecked.
template <typename Table>
struct CameraState {
  bool found = false;
  std::unique_ptr<QLibrary> module;
  std::unique_ptr<Table> table;
  bool connected = false;
  QString cameraName;
  QString lastError;
  QString language;  // the language last passed
  RegistryValues registry;
};

// State of the EOS plug-in; a set dll means loaded.
struct EosState {
  bool found = false;
  std::unique_ptr<TGenericDll> dll;
  QString lastError;
  // Retaining the settings between calls and a rights text: nothing sets
  // either, so the settings commands run only when they are set.
  bool retainSettings = false;
  QString settings;
  bool settingsChanged = false;
  QString rights;
  QString language;
  // Tells "nothing sent yet" from "the empty language was sent", which language alone cannot, as
  // it starts out empty.
  bool languageSent = false;
};

CameraState<TCanonPluginDll> &Cd() {
  static CameraState<TCanonPluginDll> state;
  return state;
}

CameraState<TCanonQzPluginDll> &Qz() {
  static CameraState<TCanonQzPluginDll> state;
  return state;
}

EosState &Eos() {
  static EosState state;
  return state;
}

// Where the plug-ins are: the program folder, or an installed program's own.
QString PluginFolderWithSeparator() {
  QString folder = GetPluginBaseFolder();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The file in the "Plugin" folder, else in the folder above it.
QString FindPluginFile(const QString &name) {
  const QString program = PluginFolderWithSeparator();
  // The first hit wins, so a copy in "Plugin" hides one in the folder above.
  for (const QString &folder : {program + QStringLiteral("Plugin/"), program}) {
    const QFileInfo info(ResolvePathNoCase(folder + name));
    if (info.isFile()) return info.absoluteFilePath();
  }
  return QString();
}

void ReadRegistry(const QString &application, RegistryValues &values) {
  QSettings settings(QSettings::SystemScope, QStringLiteral("Dravonic"), application);
  // The stored record separates its fields with semicolons, while the tag functions are given
  // tabs, hence the replacement. A record without an angle gives 0.
  const QString record =
      settings.value(QStringLiteral("CameraSettings")).toString().replace(QLatin1Char(';'), QLatin1Char('\t'));
  values.camera = GetTagValue(QStringLiteral("Camera"), record);
  values.angle = int(GetTagInt(QStringLiteral("Angle"), record, 0));
}

// A result buffer's counted text: up to its length byte, as UTF-8.
QString CountedText(const uint8_t *buffer) {
  // The first byte counts bytes, not characters, so the text is at most 255 bytes long and a
  // letter such as "å" uses two of them. No terminating zero is needed.
  return QString::fromUtf8(reinterpret_cast<const char *>(buffer + 1), buffer[0]);
}

// The loading shared by both camera libraries: the maker's folder on PATH,
// the library by its absolute path, the exports by name.
template <typename Table, size_t N>
int LoadCameraLibrary(CameraState<Table> &state, const QString &sdkFolder, const QString &library,
                      void *Table::*const (&exports)[N], const char *const (&names)[N]) {
  // N is deduced from both arrays, so lists of different lengths do not compile. Until the last
  // two assignments everything is held in locals: a failed load leaves the state as it was, and
  // the next call tries again.
  if (state.table) return 0;
  AddToSearchPath(PluginFolderWithSeparator() + sdkFolder);
  const QString path = FindPluginFile(library);
  if (path.isEmpty()) return 4;
  auto module = std::make_unique<QLibrary>(path);
  if (!module->load()) return 4;
  auto table = std::make_unique<Table>();
  // The raw pointer stays valid after the move below, because moving the unique_ptr does not move
  // the QLibrary itself.
  table->Module = module.get();
  // A name the library lacks resolves to null and the load still returns 0, so each export has to
  // be checked before it is called.
  for (size_t i = 0; i < N; ++i) (*table).*exports[i] = reinterpret_cast<void *>(module->resolve(names[i]));
  state.module = std::move(module);
  state.table = std::move(table);
  return 0;
}

// Calls a connect export with an empty camera settings file name.
template <typename Table>
int ConnectCamera(CameraState<Table> &state, void *entry) {
  auto connect = reinterpret_cast<CanonConnectInitFunction>(entry);
  if (!connect) return -1;
  const uint8_t params[CAPTURE_PLUGIN_RESULT_SIZE] = {};
  uint8_t result[CAPTURE_PLUGIN_RESULT_SIZE] = {};
  connect(params, result);
  const QString text = CountedText(result);
  // The same text is either the error or the camera's name. After a failure connected stays false,
  // so the next picture tries to connect again.
  if (!CanonConnectSucceeded(text)) {
    state.lastError = text;
    return -1;
  }
  state.connected = true;
  state.cameraName = text;
  return 0;
}

// Calls an export that takes only a result buffer. A missing export gives an empty text, which the
// caller cannot tell from an empty answer.
QString CallResult(void *entry) {
  auto call = reinterpret_cast<CanonGetImageExFunction>(entry);
  if (!call) return QString();
  uint8_t result[CAPTURE_PLUGIN_RESULT_SIZE] = {};
  call(result);
  return CountedText(result);
}

template <typename Table>
void Forget(CameraState<Table> &state) {
  // The table goes first, as its pointers lead into the library. The unload must be explicit,
  // because destroying a QLibrary does not unload it.
  state.table.reset();
  if (state.module) state.module->unload();
  state.module.reset();
  // This clears the found flag too, so CheckCanonPlugins has to run again before the plug-in is
  // offered.
  state = CameraState<Table>();
}

// Runs the command-line program and waits for it; the user may give up
// waiting. Result: the picture it left in the private temporary folder.
QString RunQzProgram(const QString &program) {
  const QString folder = GetTempFolder();
  if (folder.isEmpty()) return QString();
  const QString picture = folder + QStringLiteral("temp.jpg");
  // An earlier picture would otherwise pass for the result of this run, since only the file's
  // presence is tested at the end.
  QFile::remove(picture);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TMPDIR"), QDir(folder).absolutePath());
  process.setProcessEnvironment(environment);
  process.setProgram(program);
  process.start();
  // Leaving here, before the progress window is opened, keeps BeginCancellableSteps and EndSteps
  // paired.
  if (!process.waitForStarted()) return QString();
  Progress().BeginCancellableSteps(QStringLiteral("Väntar på kameran..."), 0, QStringLiteral("Avbryt"));
  bool cancelled = false;
  while (!process.waitForFinished(100)) {
    QCoreApplication::processEvents();
    if (Progress().CancelRequested() || QCoreApplication::closingDown()) {
      cancelled = true;
      process.kill();
      // Waits for the killed program to end before its picture is removed below.
      process.waitForFinished();
      break;
    }
  }
  Progress().EndSteps();
  // A cancelled run may have left a partly written picture.
  if (cancelled) {
    QFile::remove(picture);
    return QString();
  }
  // The exit code is not looked at; the file alone decides.
  return QFileInfo(picture).isFile() ? picture : QString();
}

// The text goes both ways: it carries the parameters in and the answer or error out, so callers
// must expect it to be changed. Answer -1 brings a complete message, while any other code but 0
// gets the prefix, for example "GetImage - Unknown Error: " and the text.
bool EosCommand(int command, QString &text, const QString &prefix) {
  EosState &e = Eos();
  const int answer = GenericDllParamsW(command, text, e.dll);
  if (answer == 0) return true;
  e.lastError = answer == -1 ? text : prefix + text;
  return false;
}

// Commands 3 and 4 keep the settings in force.
bool EosSettingsCommand(int command, const QString &prefix) {
  EosState &e = Eos();
  // Command 4 sends the kept settings, command 3 starts from an empty text and fetches them.
  // Either way the text that comes back replaces the kept one if it differs.
  QString text = command == 4 ? e.settings : QString();
  if (!EosCommand(command, text, prefix)) return false;
  if (text != e.settings) {
    e.settings = text;
    e.settingsChanged = true;
  }
  return true;
}

void EosShowError(bool silent) {
  if (!silent && !Eos().lastError.isEmpty()) MsgInfo(Eos().lastError);
}

}  // namespace

void CheckCanonPlugins() {
  // Only the file is looked for, so a library that later fails to load still counts as found.
  Cd().found = !FindPluginFile(kCdLibrary).isEmpty();
  Qz().found = !FindPluginFile(kQzLibrary).isEmpty() || !FindPluginFile(kQzProgram).isEmpty();
  Eos().found = !FindPluginFile(kEosLibrary).isEmpty();
}

bool CanonCdPluginFound() { return Cd().found; }
bool CanonQzPluginFound() { return Qz().found; }
bool CanonEosPluginFound() { return Eos().found; }

// --- Canon CD ---------------------------------------------------------------

int LoadCanonPlugin() {
  // Field and name are paired by position, so both lists must keep the same order. The compiler
  // would not notice a swap, as every field is a plain void pointer.
  static void *TCanonPluginDll::*const exports[] = {&TCanonPluginDll::Dll_DoCanonSDKConnectInit,
                                                    &TCanonPluginDll::Dll_DoCanonSDKDisConnect,
                                                    &TCanonPluginDll::Dll_DoCanonSDKGetImageEx};
  static const char *const names[] = {"Dll_DoCanonSDKConnectInit", "Dll_DoCanonSDKDisConnect",
                                      "Dll_DoCanonSDKGetImageEx"};
  return LoadCameraLibrary(Cd(), QStringLiteral("CanonSDK_redist"), kCdLibrary, exports, names);
}

const TCanonPluginDll *CanonPluginTable() { return Cd().table.get(); }

// Does not test whether a connection exists: a second call connects again, so CanonGetImage checks
// connected first.
int CanonConnect() {
  const int loaded = LoadCanonPlugin();
  if (loaded != 0) return loaded;
  return ConnectCamera(Cd(), Cd().table->Dll_DoCanonSDKConnectInit);
}

bool CanonConnected() { return Cd().connected; }
QString CanonCameraName() { return Cd().cameraName; }

void CanonGetImage(QString &Result) {
  Result.clear();
  if (!Cd().connected && CanonConnect() != 0) return;
  Result = CallResult(Cd().table->Dll_DoCanonSDKGetImageEx);
  ReadRegistry(QStringLiteral("CanonPlugin"), Cd().registry);
}

// --- Canon QZ ---------------------------------------------------------------

int LoadCanonQzPlugin() {
  using T = TCanonQzPluginDll;
  // The same pairing by position as for Canon CD, here with nine exports.
  static void *T::*const exports[] = {&T::Dll_DoCanonQzSDKSetConnected,       &T::Dll_DoCanonQzSDKConnectInit,
                                      &T::Dll_DoCanonQzSDKDisConnect,         &T::Dll_DoCanonQzSDKGetImageExSettings,
                                      &T::Dll_DoCanonQzSDKGetImageEx,         &T::Dll_DoCanonQzSDKGetImageExAuto,
                                      &T::Dll_DoCanonQzSDKGetImageExAsStream, &T::Dll_DoCanonQzSDKGetImageData,
                                      &T::Dll_DoCanonQzSDKLanguage};
  static const char *const names[] = {"Dll_DoCanonQzSDKSetConnected",       "Dll_DoCanonQzSDKConnectInit",
                                      "Dll_DoCanonQzSDKDisConnect",         "Dll_DoCanonQzSDKGetImageExSettings",
                                      "Dll_DoCanonQzSDKGetImageEx",         "Dll_DoCanonQzSDKGetImageExAuto",
                                      "Dll_DoCanonQzSDKGetImageExAsStream", "Dll_DoCanonQzSDKGetImageData",
                                      "Dll_DoCanonQzSDKLanguage"};
  return LoadCameraLibrary(Qz(), QStringLiteral("CanonQzSDK_redist"), kQzLibrary, exports, names);
}

const TCanonQzPluginDll *CanonQzPluginTable() { return Qz().table.get(); }

void CanonQzLanguage() {
  auto &q = Qz();
  // Without a loaded library there is nothing to tell; CanonQzConnect calls this again after
  // loading.
  if (!q.table) return;
  auto language = reinterpret_cast<CanonQzLanguageFunction>(q.table->Dll_DoCanonQzSDKLanguage);
  const QString current = LangCurrentName();
  if (!language || current == q.language) return;
  q.language = current;
  // An empty language name or an empty section is passed as a null pointer. The byte array must
  // outlive the call, since the plug-in gets a pointer into it.
  const QByteArray text = current.isEmpty() ? QByteArray() : LangSection(QStringLiteral("vxPlugin_CanonQZ")).toUtf8();
  language(text.isEmpty() ? nullptr : text.constData());
}

int CanonQzConnect() {
  // The last error thus belongs to the latest attempt, and a library that cannot be loaded returns
  // 4 and leaves it empty.
  Qz().lastError.clear();
  const int loaded = LoadCanonQzPlugin();
  if (loaded != 0) return loaded;
  CanonQzLanguage();
  return ConnectCamera(Qz(), Qz().table->Dll_DoCanonQzSDKConnectInit);
}

bool CanonQzConnected() { return Qz().connected; }
QString CanonQzCameraName() { return Qz().cameraName; }
QString CanonQzLastError() { return Qz().lastError; }

void CanonQzGetImage(bool Auto, QString &Result) {
  Result.clear();
  // Looked up again for each picture, so the program takes precedence even over a library that is
  // already connected. Auto has no effect on this path.
  const QString program = FindPluginFile(kQzProgram);
  if (!program.isEmpty()) {
    Result = RunQzProgram(program);
    return;
  }
  if (!Qz().connected && CanonQzConnect() != 0) return;
  CanonQzLanguage();
  const TCanonQzPluginDll &t = *Qz().table;
  Result = CallResult(Auto ? t.Dll_DoCanonQzSDKGetImageExAuto : t.Dll_DoCanonQzSDKGetImageEx);
  ReadRegistry(QStringLiteral("CanonQzPlugin"), Qz().registry);
}

int CanonQzPluginSettings(QString &Result) {
  Result.clear();
  if (!Qz().connected) {
    const int connected = CanonQzConnect();
    if (connected != 0) return connected;
  }
  CanonQzLanguage();
  Result = CallResult(Qz().table->Dll_DoCanonQzSDKGetImageExSettings);
  ReadRegistry(QStringLiteral("CanonQzPlugin"), Qz().registry);
  return 0;
}

// --- Canon EOS --------------------------------------------------------------

QString CanonEosLibraryPath() {
  const QString found = FindPluginFile(kEosLibrary);
  // The fallback gives CanonEosLoad a full path to name in its error message.
  return found.isEmpty() ? PluginFolderWithSeparator() + QStringLiteral("Plugin/") + kEosLibrary : found;
}

void CanonEosLanguage() {
  EosState &e = Eos();
  const QString current = LangCurrentName();
  if (e.languageSent && current == e.language) return;
  QString text = current.isEmpty() ? QString() : LangSection(QStringLiteral("vxPlugin_CanonEOS"));
  // The language is recorded only after the plug-in accepted it, so a refused one is sent again at
  // the next call.
  if (EosCommand(5, text, QStringLiteral("Language - Unknown Error: "))) {
    e.language = current;
    e.languageSent = true;
  }
}

bool CanonEosLoad() {
  EosState &e = Eos();
  if (e.dll) return true;
  e.lastError.clear();
  const QString path = CanonEosLibraryPath();
  if (!LoadGenericDll(path, e.dll)) {
    e.lastError = QStringLiteral("Failed to load ") + path;
    return false;
  }
  e.settingsChanged = false;
  // A freshly loaded library knows no language, so the flag is cleared to force sending.
  // CanonEosLanguage returns nothing, and the flag then also tells whether it succeeded. Settings
  // and rights follow in that order, and the first failure skips the rest.
  e.languageSent = false;
  CanonEosLanguage();
  bool ok = e.languageSent;
  if (ok && e.retainSettings) ok = EosSettingsCommand(4, QStringLiteral("SetSettings - Unknown Error: "));
  if (ok && !e.rights.isEmpty()) {
    // A copy, because EosCommand may overwrite its text and the kept rights must survive for a
    // later load.
    QString rights = e.rights;
    ok = EosCommand(6, rights, QStringLiteral("SetRights - Unknown Error: "));
  }
  return ok;
}

QString CanonEosLastError() { return Eos().lastError; }

bool CanonEosGetImage(QString &Params, bool Silent, bool Auto) {
  EosState &e = Eos();
  e.lastError.clear();
  bool ok = (e.dll || CanonEosLoad()) &&
            EosCommand(Auto ? 11 : 1, Params, QStringLiteral("GetImage - Unknown Error: "));
  // The settings are fetched only when the answer reports a change. If that fetch fails the whole
  // call fails, and Params is emptied although the picture command succeeded.
  if (ok && e.retainSettings && GetTagValue(QStringLiteral("SettingsChanged"), Params) == QLatin1String("1"))
    ok = EosSettingsCommand(3, QStringLiteral("GetSettings - Unknown Error: "));
  if (!ok) {
    Params.clear();
    EosShowError(Silent);
  }
  return ok;
}

bool CanonEosPluginSettings(bool Silent) {
  EosState &e = Eos();
  e.lastError.clear();
  QString text = e.retainSettings ? e.settings : QString();
  const bool ok = (e.dll || CanonEosLoad()) && EosCommand(2, text, QStringLiteral("Settings - Unknown Error: "));
  // Closing the dialog without a change returns the same text and leaves the changed mark alone.
  if (ok && e.retainSettings && text != e.settings) {
    e.settings = text;
    e.settingsChanged = true;
  }
  if (!ok) EosShowError(Silent);
  return ok;
}

void ResetCanonPlugins() {
  Forget(Cd());
  Forget(Qz());
  // The library is unloaded while the state still holds it; the assignment after that restores the
  // defaults.
  UnloadGenericDll(Eos().dll);
  Eos() = EosState();
}

void InstallCanonProviders() {
  // Starts from the current table, so providers set by others, such as those for scanners, are
  // kept and only the Canon entries are replaced.
  CaptureSourceProviders providers = CurrentCaptureSourceProviders();
  providers.canonCdAvailable = [] { return CanonCdPluginFound(); };
  providers.canonQzAvailable = [] { return CanonQzPluginFound(); };
  providers.canonEosAvailable = [] { return CanonEosPluginFound(); };
  providers.canonQzSettings = [] {
    QString result;
    CanonQzPluginSettings(result);
  };
  providers.canonEosSettings = [](bool silent) { CanonEosPluginSettings(silent); };
  SetCaptureSourceProviders(providers);
}

bool CanonConnectSucceeded(const QString &result) {
  // "Error: no camera" has its colon at 5 and "Error" before it, so it fails. "Canon: 1" connects,
  // and so does a text without a colon.
  const int colon = result.indexOf(QLatin1Char(':'));
  return colon < 0 || result.left(colon).compare(QLatin1String("error"), Qt::CaseInsensitive) != 0;
}

QString AddToSearchPath(const QString &folder) {
  const QString old = qEnvironmentVariable("PATH");
  // An empty PATH gets no trailing colon, because an empty element there stands for the current
  // directory. The change holds for the whole process and for programs it starts afterwards.
  const QString path = old.isEmpty() ? folder : folder + QLatin1Char(':') + old;
  qputenv("PATH", QFile::encodeName(path));
  return path;
}

int CameraPluginTurn(bool reported, int angle, int openAngle) {
  if (!reported) return openAngle;
  // Each correction is made once, so both angles should lie within 0 to 359, which gives a turn
  // from -89 to 270. Reported 90 with opening angle 180 gives -90, then 270, which is kept;
  // reported 350 with 0 gives 350, then -10.
  int turn = angle - openAngle;
  if (turn < 0) turn += 360;
  if (turn > 270) turn -= 360;
  return turn;
}
