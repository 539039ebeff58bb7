/*
 * Sets up the frame and buttons of small dialogs. The buttons are children of the dialog, which
 * deletes them, and their clicks run through GuardUi.
 */
#include "common/ui/dialog_parts.h"

#include "common/messages/ui_guard.h"

#include <QDialog>
#include <QPushButton>

void SetFixedDialogFrame(QDialog *dialog) {
  // Replaces all window flags, and Qt hides a visible window when they change, so call this before
  // the dialog shows.
  dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void AddOkCancelButtons(QDialog *dialog, int x, int y, QPushButton *&ok, QPushButton *&cancel,
                        std::function<void()> onOK) {
  ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("btOK"));
  ok->setGeometry(x, y, 75, 25);
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
  cancel->setObjectName(QStringLiteral("btCancel"));
  cancel->setGeometry(x + 81, y, 75, 25);
  // Keeps this button from becoming the default when it gets the focus, so OK stays the default.
  cancel->setAutoDefault(false);
  // The fallback must be in place before the connect below, whose lambda copies onOK.
  if (!onOK) onOK = [dialog] { dialog->accept(); };
  QObject::connect(ok, &QPushButton::clicked, dialog, [onOK] { GuardUi(onOK); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { GuardUi([dialog] { dialog->reject(); }); });
}

QPushButton *NewOkButton(QDialog *dialog) {
  auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("btOK"));
  ok->setFixedSize(75, 25);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { GuardUi([dialog] { dialog->accept(); }); });
  return ok;
}
