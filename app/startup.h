// The program's entry and its start-up: one instance per user, the login,
// the register named in the ini file, the settings, and the main window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TForm1;

// How a start ended.
enum class StartOutcome {
  Running,             // the main window is shown; the event loop may run
  AlreadyRunning,      // another instance holds the lock
  LoginRefused,        // the login was cancelled or refused
  SettingsTableRoad,   // "Settings": the settings-table road ran; no window
  SettingsTableDenied, // "Settings" without the right "Systemunderhåll"
  ServerFileDamaged,   // the server settings file is damaged
  FolderDenied,        // this user may not use the program folder or its files,
                       // or the ini file is past its limit
};

struct StartOptions {
  // The command-line items after the program, TAB-separated.
  QString commandLine;
  // Told each text the start-up status window shows, with its second line.
  std::function<void(const QString &text, const QString &secondLine)> onStatus;
};

struct ProgramStart {
  StartOutcome outcome = StartOutcome::Running;
  std::unique_ptr<TForm1> window;  // set when Running
  int exitCode = 0;
};

// Takes the single-instance lock, creates the main window and runs its
// start-up (FormCreate); on Running the window is shown.
ProgramStart StartProgram(const StartOptions &options);
// StartProgram, then the event loop while the window runs; the exit code.
int RunProgram(const StartOptions &options);

// The user's name and login in the status bar, with the details as hint.
void ShowCurrentUser(TForm1 &form);

class MainSettings;
// Start-up step 23: the settings into the window and into the units that own
// them. Whatever re-applies the main settings while the program runs calls it
// again.
void ApplyMainSettings(TForm1 &form, const MainSettings &settings);

// The start-up of the main window, in its order; the outcome.
StartOutcome FormCreate(TForm1 &form, const StartOptions &options);

// Ends this instance and starts Program again with Arguments, telling it
// this process's id (kRestartOfVariable): the new one waits until this one
// has ended (at most RestartWaitLimit; else it says so and ends) before it
// takes the lock and opens the register. The window is hidden first. When
// the new process cannot be started the user is told, the window shown
// again, and false returned; this instance keeps running.
bool RestartProgram(TForm1 &form, const QString &program, const QStringList &arguments);
// How long a restarted program waits for the one it replaces (30 s).
int RestartWaitLimit();
void SetRestartWaitLimit(int milliseconds);

// The program file a restart starts: the running executable unless a test
// named another (an empty name returns to the executable).
QString RestartProgramFile();
void SetRestartProgramFile(const QString &program);
