// The widgets behind the UI hook: the program installs them at start.
#pragma once

#include <QMessageBox>
#include <QString>

// A QMessageBox driven by the message-box style bits: buttons, icon, default
// button and Swedish button texts. Escape and the close box answer Cancel
// where the box has one, OK on an OK-only box, and nothing otherwise.
class FlagsMessageBox : public QMessageBox {
 public:
  FlagsMessageBox(const QString &text, const QString &caption, unsigned flags,
                  QWidget *parent = nullptr);
  // The button identifier (IDOK, IDYES, ...) of the button pressed.
  int buttonId() const;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  unsigned flags_;
  bool hasEscape_ = false;
};

// Shows the box modally: owned by the active window (after pending events
// are processed) or, with the system-modal bit or no active window,
// parentless and above every window. Returns the button identifier.
int ExecFlagsMessageBox(const QString &text, const QString &caption, unsigned flags);

// Installs message boxes, modal dialogs and file choosers on real widgets.
void InstallRealUiHook();
