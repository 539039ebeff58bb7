/*
 * Connects the main window and the start-up check to the online update. Both take the update
 * settings list from the same system value, so what the wizard stores also serves the next check.
 * The menu command passes the list through shared variables and restarts the program when the
 * wizard asks for it.
 */
#include "app/commands/update_commands.h"

#include <QAction>
#include <QCoreApplication>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/update_check.h"
#include "common/messages/ui_guard.h"
#include "database/settings/settings_store.h"
#include "online/ui/update_wizard_dialog.h"
#include "online/update_session.h"
#include "online/update_wizard_steps.h"

void InstallUpdateInfoProvider() {
  InstallUpdateWizard();
  if (HasUpdateInfoProvider()) return;
  SetUpdateInfoProvider([](const QString &settings, QString &info) {
    // Read at every call, so a list stored after installation is used.
    const QString list = ReadSystemVarDef(QStringLiteral("UppdateraOnlineInställningar"), QString()).toString();
    return StartUpUpdateInfo(list, settings, info);
  });
}

bool RunOnlineUpdateCommand(const QString &programFile) {
  const QString name = QStringLiteral("UppdateraOnlineInställningar");
  const QString stored = ReadSystemVarDef(name, QString()).toString();
  UpdateSettingsList() = stored;
  MenuStartFlag() = true;
  const bool restart = CheckForUpdates(QString(), programFile);
  MenuStartFlag() = false;
  if (UpdateSettingsList() != stored) WriteSystemVar(name, UpdateSettingsList());
  // Comes after the comparison and the write, which need the list as the wizard left it.
  UpdateSettingsList() = QStringLiteral("-1");
  return restart;
}

void ConnectOnlineUpdateCommand(TForm1 &form) {
  QObject::connect(form.Uppdateraonline1, &QAction::triggered, &form, [&form] {
    form.RunCommand([&form] {
      // One path serves both the update and the restart; mid(1) drops the program name from the
      // arguments passed on.
      const QString program = RestartProgramFile();
      if (RunOnlineUpdateCommand(program)) RestartProgram(form, program, QCoreApplication::arguments().mid(1));
    });
  });
}
