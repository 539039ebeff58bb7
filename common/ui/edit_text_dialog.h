// The multi-line text editor of notes and other free texts.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TdlgGenEditText : public QDialog {
 public:
  // The window's size as designed.
  static constexpr QSize kDesignSize{480, 320};

  explicit TdlgGenEditText(bool sizeable, QWidget *parent = nullptr);

  // Shows the text, wholly selected. Line breaks come back in the form the
  // text had (CR LF or LF).
  void SetText(const QString &text);
  QString Text() const;

  QPlainTextEdit *Memo1;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  bool crlf_ = false;
};

// OK returns the edited text, cancel the given one.
QString EditTextDialog(const QString &text, const QString &caption);
// The same in a sizeable window. A width or height above 0 sizes the window
// before it shows (never beyond the screen); afterwards both hold the
// window's size, or 0 where it equals the design size.
QString EditTextDialogSized(const QString &text, const QString &caption, int &width, int &height);
