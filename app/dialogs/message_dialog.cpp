/*
 * Shows a modal message box whose title, icon, buttons and check box come from a tagged option
 * string. MessageDlgEx creates the form, Setup reads the options and then works out the size, and
 * a clicked button ends the box with its own result code. The constructor makes the button panels
 * and the check box hidden; Setup shows the wanted ones before it measures, as the size depends on
 * them. MessageCheckState carries the check box's state out to the caller.
 */
#include "app/dialogs/message_dialog.h"

#include "common/ui/dialog_parts.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

// Overwritten by a box that has a check box, first with its starting state and then with its final
// one; a box without one leaves it. Read it before the next such box is shown.
bool MessageCheckState = false;

namespace {

constexpr int kIconLeft = 24;
constexpr int kTextLeft = 64;
constexpr int kTop = 24;
constexpr int kMinTextHeight = 32;
constexpr int kButtonStripHeight = 49;
constexpr int kCheckStripHeight = 29;
constexpr int kButtonPanelWidth = 79;
constexpr int kRightMargin = 8;

// The first non-empty value of the keys.
QString FirstTagValue(std::initializer_list<const char *> keys, const QString &options) {
  for (const char *key : keys) {
    const QString value = GetTagValue(QString::fromLatin1(key), options);
    if (!value.isEmpty()) return value;
  }
  return QString();
}

bool IsOneOf(const QString &value, std::initializer_list<const char *> names) {
  for (const char *name : names)
    if (value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QStyle::StandardPixmap StandardIconOf(MessageIconKind kind) {
  switch (kind) {
    case MessageIconKind::Question:
      return QStyle::SP_MessageBoxQuestion;
    case MessageIconKind::Error:
      return QStyle::SP_MessageBoxCritical;
    case MessageIconKind::Warning:
      return QStyle::SP_MessageBoxWarning;
    case MessageIconKind::Information:
      break;
  }
  return QStyle::SP_MessageBoxInformation;
}

QWidget *ButtonPanel(QWidget *strip, const QString &name, const QString &caption, int result,
                     QDialog *dialog, QPushButton *&button) {
  auto *panel = new QWidget(strip);
  panel->setObjectName(name);
  panel->resize(kButtonPanelWidth, kButtonStripHeight);
  panel->hide();
  button = new QPushButton(caption, panel);
  // Swaps the two-letter prefix, so the panel paYes holds the button btYes.
  button->setObjectName(QStringLiteral("bt") + name.mid(2));
  button->setGeometry(2, 12, 75, 25);
  QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
  return panel;
}

}  // namespace

MessageIconKind MessageIconKindOf(const QString &options) {
  QString kind = FirstTagValue({"Icon", "Typ", "Type"}, options);
  bool isNumber = false;
  // An empty or non-numeric value fails here and goes on to the names; an empty one matches none
  // of them and ends as Information.
  const int number = kind.toInt(&isNumber);
  if (isNumber) {
    switch (number) {
      case 32:
        return MessageIconKind::Question;
      case 16:
        return MessageIconKind::Error;
      case 48:
        return MessageIconKind::Warning;
      default:
        return MessageIconKind::Information;
    }
  }
  if (IsOneOf(kind, {"Conf", "Quest", "Question"})) return MessageIconKind::Question;
  if (IsOneOf(kind, {"Error", "Fel"})) return MessageIconKind::Error;
  if (IsOneOf(kind, {"Warning", "Varning"})) return MessageIconKind::Warning;
  return MessageIconKind::Information;
}

MessageButtons MessageButtonsOf(const QString &options) {
  QString names = GetTagValue(QStringLiteral("Buttons"), options);
  bool isNumber = false;
  const int number = names.toInt(&isNumber);
  if (isNumber) {
    // A number is turned into the list form, so one loop below handles both: 4 becomes "Yes;No".
    switch (number) {
      case 1:
        names = QStringLiteral("OK;Cancel");
        break;
      case 4:
        names = QStringLiteral("Yes;No");
        break;
      case 3:
        names = QStringLiteral("Yes;No;Cancel");
        break;
      default:
        names = QStringLiteral("OK");
    }
  }
  MessageButtons buttons;
  // Names are compared untrimmed; their order and repeats do not matter, as a match only sets a
  // flag.
  for (const QString &name : names.split(QLatin1Char(';'))) {
    if (IsOneOf(name, {"OK"})) buttons.ok = true;
    if (IsOneOf(name, {"Yes"})) buttons.yes = true;
    if (IsOneOf(name, {"No"})) buttons.no = true;
    if (IsOneOf(name, {"Cancel"})) buttons.cancel = true;
  }
  return buttons;
}

QString MessageCaptionOf(const QString &options) {
  const QString caption = FirstTagValue({"Caption", "Cap"}, options);
  return caption.isEmpty() ? ApplicationTitle() : caption;
}

TdlgMessage::TdlgMessage(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgMessage"));
  SetFixedDialogFrame(this);
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Light));
  setPalette(background);
  setAutoFillBackground(true);

  imIcon = new QLabel(this);
  imIcon->setObjectName(QStringLiteral("imIcon"));
  imIcon->move(kIconLeft, kTop);

  laMess = new QLabel(this);
  laMess->setObjectName(QStringLiteral("laMess"));
  laMess->setTextFormat(Qt::PlainText);
  laMess->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  laMess->move(kTextLeft, kTop);

  paCheckbox = new QWidget(this);
  paCheckbox->setObjectName(QStringLiteral("paCheckbox"));
  paCheckbox->hide();
  ckCheck = new QCheckBox(paCheckbox);
  ckCheck->setObjectName(QStringLiteral("ckCheck"));
  ckCheck->move(kTextLeft, 4);

  paButtons = new QWidget(this);
  paButtons->setObjectName(QStringLiteral("paButtons"));
  QPalette face = paButtons->palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  paButtons->setPalette(face);
  paButtons->setAutoFillBackground(true);
  paYes = ButtonPanel(paButtons, QStringLiteral("paYes"), QStringLiteral("Ja"), IDYES, this, btYes);
  paOK = ButtonPanel(paButtons, QStringLiteral("paOK"), QStringLiteral("OK"), IDOK, this, btOK);
  paNo = ButtonPanel(paButtons, QStringLiteral("paNo"), QStringLiteral("Nej"), IDNO, this, btNo);
  paCancel = ButtonPanel(paButtons, QStringLiteral("paCancel"), QStringLiteral("Avbryt"), IDCANCEL,
                         this, btCancel);
}

void TdlgMessage::Setup(const QString &message, const QString &options) {
  setWindowTitle(MessageCaptionOf(options));

  iconKind_ = MessageIconKindOf(options);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  imIcon->setPixmap(style()->standardIcon(StandardIconOf(iconKind_), nullptr, this).pixmap(iconSize));
  imIcon->resize(iconSize, iconSize);

  const MessageButtons buttons = MessageButtonsOf(options);
  QList<QWidget *> shown;
  // The order here is the order on screen from left to right, and the first panel's button also
  // gets the focus.
  if (buttons.yes) shown << paYes;
  if (buttons.ok) shown << paOK;
  if (buttons.no) shown << paNo;
  if (buttons.cancel) shown << paCancel;
  for (QWidget *panel : shown) panel->show();

  const QString check = GetTagValue(QStringLiteral("Check"), options);
  if (!check.isEmpty()) {
    paCheckbox->show();
    ckCheck->setText(check);
    ckCheck->adjustSize();
    // Sets the global too, so it starts from this box's "Checked" and not from an earlier box's
    // answer.
    MessageCheckState = GetTagBool(QStringLiteral("Checked"), options);
    ckCheck->setChecked(MessageCheckState);
  }

  // The label takes the text's own size; a text wider than the screen wraps
  // within it.
  QString text = message;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  laMess->setText(text);
  const QScreen *screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  // 88 is the 64 to the left of the text and 24 to its right; a screen 1920 wide leaves 1832 for
  // the text.
  const int widest = qMax(kMinTextHeight, screenWidth - 88);
  QSize textSize = laMess->sizeHint();
  if (textSize.width() > widest) {
    // Wrapping must be on before the height is asked for, or it would be the height of the
    // unwrapped lines.
    laMess->setWordWrap(true);
    textSize = QSize(widest, laMess->heightForWidth(widest));
  }
  textSize.setHeight(qMax(kMinTextHeight, textSize.height()));
  laMess->resize(textSize);

  // Room for every button and the check box, so none is cut off.
  int width = textSize.width() + 88;
  // Three buttons need 3 * 79 + 8 + 24 = 269, which is more than a short message asks for.
  width = qMax(width, int(shown.size()) * kButtonPanelWidth + kRightMargin + kIconLeft);
  if (paCheckbox->isVisibleTo(this)) width = qMax(width, kTextLeft + ckCheck->width() + kRightMargin);
  // The screen width overrides the widths wanted above.
  width = qMin(width, qMax(screenWidth, kTextLeft));
  // 48 is 24 above and 24 below the text, so a text of minimum height gives 32 + 48 + 49 = 129, or
  // 158 with the check box.
  int height = textSize.height() + 48 + kButtonStripHeight;
  if (paCheckbox->isVisibleTo(this)) height += kCheckStripHeight;
  setFixedSize(width, height);

  paButtons->setGeometry(0, height - kButtonStripHeight, width, kButtonStripHeight);
  // The panels are right-aligned: two of them in a width of 300 start at 300 - 8 - 158 = 134 and
  // at 213, and end 8 short of the edge.
  int x = width - kRightMargin - int(shown.size()) * kButtonPanelWidth;
  for (QWidget *panel : shown) {
    panel->move(x, 0);
    x += kButtonPanelWidth;
  }
  paCheckbox->setGeometry(0, height - kButtonStripHeight - kCheckStripHeight, width,
                          kCheckStripHeight);
  // Options without a known button leave the list empty, and front() needs at least one element.
  if (!shown.isEmpty()) {
    shown.front()->findChild<QPushButton *>()->setFocus();
  }
}

// QDialog's own reject would end with 0; this way Escape and the frame give the same code as
// btCancel.
void TdlgMessage::reject() { done(IDCANCEL); }

int MessageDlgEx(const QString &message, const QString &options) {
  TdlgMessage dialog;
  dialog.Setup(message, options);
  // True when Setup found a "Check" text, since it shows the panel only then.
  const bool withCheck = dialog.paCheckbox->isVisibleTo(&dialog);
  const int result = HookModalDialog(&dialog);
  if (withCheck) MessageCheckState = dialog.ckCheck->isChecked();
  // A plain Rejected, which is 0, is turned into IDCANCEL so callers have one cancel code to test
  // for.
  return result == QDialog::Rejected ? IDCANCEL : result;
}
