// Why a card is blocked, and which cards the removal command removes.
//
// BlockReasonText is the one text the card editor and the main window's
// status change share for the card being worked on: empty for no reason,
// else "Polisanmälan" or "Annan orsak", and when a comment was written CR LF
// and the comment. It is stored as the card's note of type 3, which the
// block service and other workstations read.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

enum BlockReasonCode : int { kNoBlockReason = 0, kPoliceReport = 1, kOtherReason = 2 };

struct BlockReasonParts {
  int reason = kNoBlockReason;
  QString comment;  // lines joined by CR LF
};

// The unit's text; lives until the program ends.
QString &BlockReasonText();

// The reason of the first line (ignoring case; anything else is none) and the
// comment after it. The first line ends at the first CR LF, or at a lone LF
// in a note edited elsewhere.
BlockReasonParts ParseBlockReason(const QString &text);
// Empty for no reason (whatever the comment); else the reason's word, and
// CR LF and the comment when there is one.
QString ComposeBlockReason(int reason, const QString &comment);

class TdlgSparrAnledning : public QDialog {
 public:
  explicit TdlgSparrAnledning(QWidget *parent = nullptr);

  QLabel *lReason;
  QListWidget *lbReason;  // "Ingenting", "Polisanmälan", "Annan orsak"
  QLabel *lComment;
  QPlainTextEdit *meComment;
  QPushButton *btOK;
  QPushButton *btCancel;

  // Fills the list and the comment from a stored text.
  void LoadText(const QString &text);
  // The text the choices stand for.
  QString ComposedText() const;
  // Enables the comment only while a reason is chosen.
  void lbReasonClick();

 protected:
  void showEvent(QShowEvent *event) override;
};

// Shows the dialog on BlockReasonText: true on OK, with the text replaced;
// false on Cancel with the text unchanged.
bool ExecuteBlockReason();

class TdlgDelete : public QDialog {
 public:
  explicit TdlgDelete(bool allowCard, QWidget *parent = nullptr);

  QLabel *lInfo1;
  QLabel *lInfo2;
  QRadioButton *rbCard;    // "Aktuellt kort"
  QRadioButton *rbPerson;  // "Aktuell person"
  QPushButton *btOK;
  QPushButton *btCancel;
};

// 0 remove the current card, 1 the current person's cards, -1 cancelled.
// Without AllowCard the card cannot be chosen and the person is.
int ShowDeleteDialog(bool allowCard);
