/*
 * Converts between a block reason with its comment and the one stored text, and runs the two
 * dialogs on blocking and removal. ExecuteBlockReason loads the shared BlockReasonText into the
 * dialog, where ParseBlockReason splits it, and on OK ComposeBlockReason joins the choices back
 * into it. The list's row numbers are the BlockReasonCode values, so the order of the rows must
 * follow the enum. Line ends are CR LF in the stored text and LF in the edit box. The removal
 * dialog only reports a choice and removes nothing itself.
 */
#include "records/block/block_reason.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// These words serve as list entries and as the first line of the stored text, so changing one
// stops ParseBlockReason from recognising texts stored earlier.
QString ReasonWord(int reason) {
  switch (reason) {
    case kPoliceReport: return QStringLiteral("Polisanmälan");
    case kOtherReason: return QStringLiteral("Annan orsak");
    default: return QStringLiteral("Ingenting");
  }
}

// OK and "Avbryt" at the bottom right.
void AddButtons(QDialog *dialog, QVBoxLayout *layout, QPushButton **ok, QPushButton **cancel) {
  auto *row = new QHBoxLayout;
  row->addStretch();
  *ok = new QPushButton(QStringLiteral("OK"), dialog);
  (*ok)->setObjectName(QStringLiteral("btOK"));
  (*ok)->setDefault(true);
  *cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
  (*cancel)->setObjectName(QStringLiteral("btCancel"));
  (*cancel)->setAutoDefault(false);
  row->addWidget(*ok);
  row->addWidget(*cancel);
  layout->addLayout(row);
  QObject::connect(*ok, &QPushButton::clicked, dialog, [dialog] { GuardUi([dialog] { dialog->accept(); }); });
  QObject::connect(*cancel, &QPushButton::clicked, dialog, [dialog] { GuardUi([dialog] { dialog->reject(); }); });
}

}  // namespace

// Built on the first call and returned by reference, so a caller changes the shared text by
// assigning to the result.
QString &BlockReasonText() {
  static QString text;
  return text;
}

BlockReasonParts ParseBlockReason(const QString &text) {
  QString firstLine = text;
  QString rest;
  int end = text.indexOf(kCrLf);
  int skip = 2;
  const int lineFeed = text.indexOf(QLatin1Char('\n'));
  // The LF of a CR LF lies one past end, so this holds only for a lone LF that comes first.
  // "Polisanmälan", CR LF, "Stulen" gives end 12 and lineFeed 13, and the comment starts at 14;
  // "Annan orsak", LF, "Stulen" gives end 11 and skip 1.
  if (lineFeed >= 0 && (end < 0 || lineFeed < end)) {
    end = lineFeed;
    skip = 1;
  }
  if (end >= 0) {
    firstLine = text.left(end);
    rest = text.mid(end + skip);
  }
  BlockReasonParts parts;
  // A first line that is neither word leaves the defaults, so the text after it is dropped too.
  for (int reason : {kPoliceReport, kOtherReason}) {
    if (firstLine.compare(ReasonWord(reason), Qt::CaseInsensitive) == 0) {
      parts.reason = reason;
      parts.comment = rest;
    }
  }
  return parts;
}

QString ComposeBlockReason(int reason, const QString &comment) {
  if (reason != kPoliceReport && reason != kOtherReason) return QString();
  QString text = ReasonWord(reason);
  if (!comment.isEmpty()) text += kCrLf + comment;
  return text;
}

// --- TdlgSparrAnledning --------------------------------------------------------

TdlgSparrAnledning::TdlgSparrAnledning(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSparrAnledning"));
  setWindowTitle(QStringLiteral("Anledning för spärrning"));
  auto *layout = new QVBoxLayout(this);
  lReason = new QLabel(QStringLiteral("Anledning"), this);
  lReason->setObjectName(QStringLiteral("lReason"));
  lbReason = new QListWidget(this);
  lbReason->setObjectName(QStringLiteral("lbReason"));
  for (int reason : {kNoBlockReason, kPoliceReport, kOtherReason}) lbReason->addItem(ReasonWord(reason));
  // Three row heights, both frame edges and 4 pixels more, so the choices show without scrolling.
  lbReason->setFixedHeight(lbReason->sizeHintForRow(0) * 3 + 2 * lbReason->frameWidth() + 4);
  lComment = new QLabel(QStringLiteral("Kommentar"), this);
  lComment->setObjectName(QStringLiteral("lComment"));
  meComment = new QPlainTextEdit(this);
  meComment->setObjectName(QStringLiteral("meComment"));
  meComment->setTabChangesFocus(true);
  layout->addWidget(lReason);
  layout->addWidget(lbReason);
  layout->addWidget(lComment);
  layout->addWidget(meComment);
  AddButtons(this, layout, &btOK, &btCancel);
  resize(320, 280);

  connect(lbReason, &QListWidget::currentRowChanged, this, [this] { GuardUi([this] { lbReasonClick(); }); });
  lbReason->setCurrentRow(kNoBlockReason);
  lbReasonClick();
  TranslateForm(this, QString());
}

void TdlgSparrAnledning::LoadText(const QString &text) {
  const BlockReasonParts parts = ParseBlockReason(text);
  lbReason->setCurrentRow(parts.reason);
  QString comment = parts.comment;
  meComment->setPlainText(parts.reason == kNoBlockReason ? QString() : comment.replace(kCrLf, QStringLiteral("\n")));
  // setCurrentRow sends no signal when the row is already current, so the comment's state is set
  // here directly.
  lbReasonClick();
}

QString TdlgSparrAnledning::ComposedText() const {
  // The box may still hold a comment typed before "Ingenting" was chosen; ComposeBlockReason drops
  // it, as it does for row -1, when nothing is selected.
  return ComposeBlockReason(lbReason->currentRow(), meComment->toPlainText().replace(QLatin1Char('\n'), kCrLf));
}

void TdlgSparrAnledning::lbReasonClick() {
  const int reason = lbReason->currentRow();
  const bool enabled = reason == kPoliceReport || reason == kOtherReason;
  const bool wasEnabled = meComment->isEnabled();
  lComment->setEnabled(enabled);
  meComment->setEnabled(enabled);
  // Focus moves only when the box turns from disabled to enabled, so switching between the two
  // reasons leaves it in the list. Before the dialog is visible, showEvent does this instead.
  if (enabled && !wasEnabled && isVisible()) meComment->setFocus();
}

void TdlgSparrAnledning::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (meComment->isEnabled()) meComment->setFocus();
}

bool ExecuteBlockReason() {
  TdlgSparrAnledning dialog;
  dialog.LoadText(BlockReasonText());
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  BlockReasonText() = dialog.ComposedText();
  return true;
}

// --- TdlgDelete ------------------------------------------------------------------

TdlgDelete::TdlgDelete(bool allowCard, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgDelete"));
  setWindowTitle(QStringLiteral("Ta bort makulerat eller utgånget"));
  auto *layout = new QVBoxLayout(this);
  lInfo1 = new QLabel(
      QStringLiteral("Det går bara att ta bort kort vars giltighetstid har gått ut eller har blivit makulerade"), this);
  lInfo1->setObjectName(QStringLiteral("lInfo1"));
  lInfo1->setWordWrap(true);
  lInfo2 = new QLabel(QStringLiteral("Borttagna kort tas inte bort helt men blir avpersonifierade, korten ligger kvar "
                                     "för att statistiken ska fungera korrekt."),
                      this);
  lInfo2->setObjectName(QStringLiteral("lInfo2"));
  lInfo2->setWordWrap(true);
  rbCard = new QRadioButton(QStringLiteral("Aktuellt kort"), this);
  rbCard->setObjectName(QStringLiteral("rbCard"));
  rbPerson = new QRadioButton(QStringLiteral("Aktuell person"), this);
  rbPerson->setObjectName(QStringLiteral("rbPerson"));
  layout->addWidget(lInfo1);
  layout->addWidget(lInfo2);
  layout->addSpacing(6);
  layout->addWidget(rbCard);
  layout->addWidget(rbPerson);
  AddButtons(this, layout, &btOK, &btCancel);
  setFixedWidth(380);

  // Both buttons share a parent and exclude each other, so checking rbPerson below clears this one
  // and exactly one is checked.
  rbCard->setChecked(true);
  if (!allowCard) {
    rbCard->setEnabled(false);
    rbPerson->setChecked(true);
  }
  TranslateForm(this, QString());
}

int ShowDeleteDialog(bool allowCard) {
  TdlgDelete dialog(allowCard);
  // Closing the window or pressing Escape also counts as cancelling and gives -1.
  if (HookModalDialog(&dialog) != QDialog::Accepted) return -1;
  return dialog.rbPerson->isChecked() ? 1 : 0;
}
