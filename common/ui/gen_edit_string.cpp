/*
 * Asks for one line of text in a modal box with fixed positions. GenEditString fills in title,
 * prompt and start text, runs the box through HookModalDialog and reads the edit only if it ended
 * with Accepted; the buttons end it through GuardUi. An empty line after OK is a valid answer, so
 * callers have to compare with kGenEditCancelled.
 */
#include "common/ui/gen_edit_string.h"

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdlgGenEditString::TdlgGenEditString(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgGenEditString"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(352, 109);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(12, 8, 329, 18);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(12, 28, 329, 23);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(0, 59, 352, 3);

  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(184, 72, 75, 25);
  btOK->setDefault(true);

  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(264, 72, 75, 25);
  // Otherwise the button would become the default when it gets the focus, and Enter would cancel.
  btCancel->setAutoDefault(false);

  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { accept(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  TranslateForm(this, QString());
}

void TdlgGenEditString::keyPressEvent(QKeyEvent *event) {
  // QDialog would reject on Escape, so the key is used up here; btCancel and the window's close
  // button still cancel.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QString GenEditString(const QString &caption, const QString &prompt, const QString &defaultText) {
  QString result = kGenEditCancelled;
  TdlgGenEditString dialog;
  dialog.setWindowTitle(caption);
  dialog.Label1->setText(prompt);
  dialog.Edit1->setText(defaultText);
  if (HookModalDialog(&dialog) == QDialog::Accepted) result = dialog.Edit1->text();
  return result;
}
