// The general message box driven by a tagged record of options, with an
// optional check box whose last state stays readable after the call.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

enum class MessageIconKind { Information, Question, Error, Warning };

// The buttons a box shows; they always stand in the order Ja, OK, Nej, Avbryt.
struct MessageButtons {
  bool yes = false;
  bool ok = false;
  bool no = false;
  bool cancel = false;
};

// "Icon", else "Typ", else "Type": 64, 32, 16, 48 or a name ("Conf",
// "Quest", "Question"; "Error", "Fel"; "Warning", "Varning"), ignoring case;
// anything else is the information icon.
MessageIconKind MessageIconKindOf(const QString &options);
// "Buttons": 1 OK and Cancel, 4 Yes and No, 3 Yes, No and Cancel, any other
// number OK; else a ";"-list of "OK", "Yes", "No", "Cancel" ignoring case,
// unknown names left out. No "Buttons": no button.
MessageButtons MessageButtonsOf(const QString &options);
// "Caption", else "Cap", else the application title.
QString MessageCaptionOf(const QString &options);

class TdlgMessage : public QDialog {
 public:
  explicit TdlgMessage(QWidget *parent = nullptr);

  // Fills the box and sizes it to the message; the check box shows when
  // options hold a non-empty "Check".
  void Setup(const QString &message, const QString &options);
  MessageIconKind iconKind() const { return iconKind_; }

  QLabel *imIcon;
  QLabel *laMess;
  QWidget *paCheckbox;
  QCheckBox *ckCheck;
  QWidget *paButtons;
  QWidget *paYes;
  QWidget *paOK;
  QWidget *paNo;
  QWidget *paCancel;
  QPushButton *btYes;
  QPushButton *btOK;
  QPushButton *btNo;
  QPushButton *btCancel;

 protected:
  // Closing by the window frame or Escape answers Avbryt (2).
  void reject() override;

 private:
  MessageIconKind iconKind_ = MessageIconKind::Information;
};

// Shows the box; returns 1 OK, 6 Ja, 7 Nej, or 2 for Avbryt and a box closed
// by its frame. With a check box MessageCheckState holds its final state.
int MessageDlgEx(const QString &message, const QString &options);

// The check box's state of the last box that had one.
extern bool MessageCheckState;
