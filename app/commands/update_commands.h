// The main window's side of the online update.
#pragma once

#include <QString>

class TForm1;

// Installs the update wizard and the start-up check's provider (each unless
// one is installed already). The provider asks the online update for
// information only, with the update settings list
// taken from the system value "UppdateraOnlineInställningar" when it holds
// one, so the check goes through the proxy the update wizard stored.
void InstallUpdateInfoProvider();

// The update command: the system value "UppdateraOnlineInställningar" as
// the update settings list, MenuStartFlag set, the update wizard run, and
// the list written back when it changed. True when the program shall be
// restarted from ProgramFile.
bool RunOnlineUpdateCommand(const QString &programFile);

// Connects "Uppdatera online..." (Uppdateraonline1): RunOnlineUpdateCommand
// with the program file the main window restarts, then RestartProgram when
// it says so.
void ConnectOnlineUpdateCommand(TForm1 &form);
