// The small modal dialog that asks for one line of text.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// What GenEditString returns when the user cancels.
inline const QString kGenEditCancelled = QStringLiteral("-999xxx");

class TdlgGenEditString : public QDialog {
 public:
  explicit TdlgGenEditString(QWidget *parent = nullptr);

  QLabel *Label1;
  QLineEdit *Edit1;
  QFrame *Bevel1;
  QPushButton *btOK;
  QPushButton *btCancel;

 protected:
  // Escape does not close the dialog: it has no cancel button.
  void keyPressEvent(QKeyEvent *event) override;
};

// Shows the dialog (through the UI hook) with Caption, Prompt and Default in
// the line; returns the line after OK, kGenEditCancelled otherwise.
QString GenEditString(const QString &caption, const QString &prompt, const QString &defaultText);
