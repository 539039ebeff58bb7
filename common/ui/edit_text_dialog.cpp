/*
 * Shows a text in a modal editor and returns the edited text, or the given one on cancel. Both
 * entry functions build the dialog on the stack and hand it to Run, which fills it, shows it and
 * reads the result. SetText notes the kind of line break that Text later restores, so Text relies
 * on the latest SetText. The sized variant also applies the caller's window size before the run
 * and reports it afterwards.
 */
#include "common/ui/edit_text_dialog.h"

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TdlgGenEditText::TdlgGenEditText(bool sizeable, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgGenEditText"));
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (!sizeable) flags |= Qt::MSWindowsFixedSizeDialogHint;
  setWindowFlags(flags);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setFixedSize(75, 25);
  // With this off for both buttons, the dialog picks neither as its default when it shows.
  btOK->setAutoDefault(false);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setFixedSize(75, 25);
  btCancel->setAutoDefault(false);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);

  if (sizeable) {
    setMinimumSize(200, 120);
    resize(kDesignSize);
  } else {
    setFixedSize(kDesignSize);
  }
  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { accept(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  TranslateForm(this, QString());
}

void TdlgGenEditText::SetText(const QString &text) {
  // One CR LF is enough to set the flag, and Text then writes every break that way: "a\r\nb\nc"
  // comes back as "a\r\nb\r\nc".
  crlf_ = text.contains(QStringLiteral("\r\n"));
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo1->setPlainText(shown);
  Memo1->selectAll();
}

QString TdlgGenEditText::Text() const {
  QString text = Memo1->toPlainText();
  if (crlf_) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

namespace {

QString Run(TdlgGenEditText &dialog, const QString &text, const QString &caption) {
  dialog.setWindowTitle(caption);
  dialog.SetText(text);
  // Cancel returns the caller's own string, untouched by the line break conversion.
  return HookModalDialog(&dialog) == QDialog::Accepted ? dialog.Text() : text;
}

}  // namespace

QString EditTextDialog(const QString &text, const QString &caption) {
  TdlgGenEditText dialog(false);
  return Run(dialog, text, caption);
}

QString EditTextDialogSized(const QString &text, const QString &caption, int &width, int &height) {
  TdlgGenEditText dialog(true);
  QSize size = dialog.size();
  // Zero or less keeps the design size in that direction. The dialog's minimum of 200 by 120 still
  // holds, so a width of 100 opens at 200.
  if (width > 0) size.setWidth(width);
  if (height > 0) size.setHeight(height);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  dialog.resize(size);
  const QString result = Run(dialog, text, caption);
  // Each direction is stored on its own, after cancel too: closing at 480 by 400 gives 0 and 400,
  // and passing these back opens the same size again.
  width = dialog.width() == TdlgGenEditText::kDesignSize.width() ? 0 : dialog.width();
  height = dialog.height() == TdlgGenEditText::kDesignSize.height() ? 0 : dialog.height();
  return result;
}
