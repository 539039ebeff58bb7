// The update wizard's work without its window: the rows it offers, the
// customer file list, the downloads, the program replacement from a signed
// pack and the installation of the fetched files. The wizard form calls
// these one page at a time; tests call them directly.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct UpdateSession;

// Set by the main window's update command before the wizard runs.
bool &MenuStartFlag();

// One row of the wizard's file list.
struct UpdateRow {
  enum class Kind { Program, Help, Manual, ServerSettings, Customer };
  Kind kind = Kind::Customer;
  QString caption, size, type, date;
  QString serverName, directory;  // where the file lies on the server
  qint64 bytes = -1;              // the size the server announces, -1 when none
  bool checked = false;
};

// The wizard's state between its pages.
struct UpdateWizardState {
  explicit UpdateWizardState(UpdateSession &session) : session(session) {}
  UpdateSession &session;
  QString FFilAndExt;  // the program pack found on the server
  bool FDoRestart = false;
  QStringList FstrKundFiler, FstrUpdateFiler;  // downloaded files, full paths
  QString packPath;                            // the downloaded program pack
  QList<UpdateRow> rows;
  QStringList log;  // the log memo's lines
  bool programReplaced = false;
  bool customerFilesInstalled = false;
  bool packagedProgramNoted = false;
  // Why the search did not reach the update server (the title of page 2),
  // empty when it answered.
  QString serverFailure;
};

// The message shown once when the server has a newer program but the
// program file cannot be replaced here.
QString PackagedProgramMessage();

// True when a file can be made (and is removed again) beside ProgramFile,
// so an update can replace it.
bool CanReplaceProgramFile(const QString &programFile);

// The local target of a customer file: "client/" for "clt", "layout/" for
// "vxb", "vxc", "vxm" below the program folder, else empty.
QString GetCustomerFileTarget(const QString &name);

// Page 0: the program, help, manual and order-server settings rows and the
// customer files. True when the program was found on the server (page 3),
// false for page 2 (the customer rows are read all the same). Messages to
// the office are shown through the UI hook. No server named, or one that
// could not be reached, is said under the error icon ("Kunde inte ansluta
// till uppdateringsservern." and what failed) and left in serverFailure.
bool SearchUpdates(UpdateWizardState &state);
// Step 8/9: the rows of the customer list of Number; Shared: the
// municipality's shared list (names kept whole, messages not deleted).
void ReadCustomerFiles(UpdateWizardState &state, const QString &number, bool shared);

// Page 3: downloads the checked rows (the program pack with its signature
// into the private temporary folder, the others into its "Dravonic
// update"), replaces the program from the verified pack. Progress gets the
// row caption and the percentage. True when any download succeeded.
bool DownloadUpdates(UpdateWizardState &state, const std::function<void(const QString &, int)> &progress);

// Replaces the program file from the signed pack: a copy "<program>.old"
// first, then the pack's entry of the program's name renamed over it. False
// with the reason when nothing or not all was replaced; the old program is
// then in place.
bool ReplaceProgramFromPack(UpdateWizardState &state, QString &error);

// Page 7 step 1. A file the program could load or run goes in only with a
// valid signature by the update key ("<file>.sig" from the server); the
// files the program reads to decide what it loads never; every other file
// goes in without the run bit (update_files.h). A file kept out is said in
// a box and in the log.
void InstallCustomerFiles(UpdateWizardState &state);
void InstallProgramFiles(UpdateWizardState &state);
// Page 7: installs and tells whether the wizard closes with OK (the main
// window then restarts the program).
bool FinishUpdate(UpdateWizardState &state);
// Empties the private "Dravonic update" folder.
void RemoveUpdateDownloads();
