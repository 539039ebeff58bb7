// The one road by which the program asks the user anything: message boxes,
// modal dialogs and file or folder choosers. The program installs the real
// widgets at start; tests install a recorder that answers from a script, so
// nothing ever waits for a person in a headless run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

// What a file chooser is asked for.
struct FileChooserRequest {
  enum class Mode { Open, OpenMany, Save };
  Mode mode = Mode::Open;
  QString caption;
  QString folder;      // start folder, or empty
  QString fileName;    // proposed name, or empty
  QString filter;      // "Bilder (*.png *.jpg);;Alla filer (*)", or empty
};

struct UiHook {
  // Text, caption (already filled in), flags and extra flags; returns the
  // identifier of the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No, ...).
  std::function<int(const QString &text, const QString &caption, unsigned flags,
                    unsigned extraFlags)>
      messageBox;
  // Shows the dialog modally; returns its result (QDialog::Accepted is 1).
  std::function<int(QDialog *dialog)> modalDialog;
  // The chosen files; empty when the user cancels.
  std::function<QStringList(const FileChooserRequest &request)> chooseFiles;
  // The chosen folder; empty when the user cancels.
  std::function<QString(const QString &caption, const QString &startFolder)> chooseFolder;
  // Opens a file or address (a local path, or a URL with its scheme) with the
  // desktop's default program; false when the desktop refused.
  std::function<bool(const QString &target)> openUrl;
};

// Installs hook and returns the one it replaces. A member left empty falls
// back to the answer that a box gets without any hook (see below).
UiHook SetUiHook(UiHook hook);
const UiHook &CurrentUiHook();

// Routes through the installed hook.
int HookMessageBox(const QString &text, const QString &caption, unsigned flags,
                   unsigned extraFlags);
int HookModalDialog(QDialog *dialog);
QStringList HookChooseFiles(const FileChooserRequest &request);
QString HookChooseFolder(const QString &caption, const QString &startFolder);
bool HookOpenUrl(const QString &target);

// The answer of a box nobody can see: Cancel where the box has one, else No
// for Yes/No, Abort for Abort/Retry/Ignore, OK for an OK-only box.
int UnattendedMessageBoxAnswer(unsigned flags);
