/*
 * Asks for folders, either one at a time through the UI hook's chooser or three together in a
 * form. SelectDirIntoEdit hands an edit's text to SelectDirectoryEx, which starts the chooser at
 * the folder NearestExistingFolder finds, and puts the answer back into the edit. The browse
 * buttons of TdlgSearchPaths take that same route, while SearchPathsDialog carries the texts in
 * and, after OK, out again.
 */
#include "app/dialogs/folder_dialogs.h"

#include "common/ui/dialog_parts.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString NearestExistingFolder(const QString &path) {
  QString folder = path;
  while (!folder.isEmpty()) {
    if (QFileInfo(folder).isDir()) return folder;
    const QString parent = ParentFolderOf(folder);
    // Stops at the top, where going up gives the same path or nothing; without the first test the
    // loop could run forever.
    if (parent == folder || parent.isEmpty()) break;
    folder = parent;
  }
  return QString();
}

bool SelectDirectoryEx(QString &path) {
  const QString chosen = HookChooseFolder(LangText(QStringLiteral("Select folder"),
                                                   QStringLiteral("Välj mapp")),
                                          NearestExistingFolder(path));
  if (chosen.isEmpty()) return false;
  path = IncludeTrailingBackslashIfAny(chosen);
  return true;
}

bool SelectDirIntoEdit(QLineEdit *edit) {
  QString path = edit->text();
  if (!SelectDirectoryEx(path)) return false;
  edit->setText(path);
  return true;
}

TdlgSearchPaths::TdlgSearchPaths(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSearchPaths"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Sökvägar"));
  setFixedSize(480, 184);

  // Builds one line of label, edit and button; the reference parameters store the widgets in the
  // members.
  const auto row = [this](int top, const QString &name, const QString &caption, QLabel *&label,
                          QLineEdit *&edit, QPushButton *&button) {
    label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("la") + name);
    label->setGeometry(12, top, 360, 16);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("ed") + name);
    edit->setGeometry(12, top + 18, 360, 23);
    button = new QPushButton(QStringLiteral("Bläddra..."), this);
    button->setObjectName(QStringLiteral("bt") + name);
    button->setGeometry(380, top + 17, 88, 25);
    // Keeps a browse button from becoming the default button that Enter presses.
    button->setAutoDefault(false);
    QLineEdit *target = edit;
    connect(button, &QPushButton::clicked, this,
            [target] { GuardUi([target] { SelectDirIntoEdit(target); }); });
  };
  row(8, QStringLiteral("Dok"), QStringLiteral("Dokument"), laDok, edDok, btDok);
  row(52, QStringLiteral("Rap"), QStringLiteral("Rapporter"), laRap, edRap, btRap);
  row(96, QStringLiteral("Lay"), QStringLiteral("Layouter"), laLay, edLay, btLay);

  AddOkCancelButtons(this, 312, 148, btOK, btCancel);
  TranslateForm(this, QString());
}

bool SearchPathsDialog(QString &documents, QString &reports, QString &layouts) {
  TdlgSearchPaths dialog;
  dialog.edDok->setText(documents);
  dialog.edRap->setText(reports);
  dialog.edLay->setText(layouts);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // The texts go back as they stand, typed or chosen, with no check here that the folder exists.
  documents = dialog.edDok->text();
  reports = dialog.edRap->text();
  layouts = dialog.edLay->text();
  return true;
}
