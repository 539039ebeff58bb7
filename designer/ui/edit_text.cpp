/*
 * Lets the user edit a text in a modal dialog and hands it back only on OK. EditTextObjectEx and
 * EditPlainText each fill a TdlgEditText, run it and copy the outcome to the label or the string;
 * cancelling leaves these untouched. Inside the dialog SetMultiLine sets both the size and the
 * usable buttons, and the event filter asks IsMultiLine whether Enter may break the line.
 * BuildFieldMenu has to be called before the dialog runs, because the context menu and btCombo
 * work from the list it stores.
 */
#include "designer/ui/edit_text.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include "common/messages/ui_hook.h"
#include "common/text/hotkey_marks.h"
#include "common/text/tagged_records.h"
#include "common/ui/dialog_parts.h"
#include "common/ui/field_tokens.h"
#include "designer/fields/edit_field.h"
#include "layout_engine/view/rotate_label.h"

namespace {

// The hint serves as tool tip and as first text; the constructor then replaces the text with a
// short sign.
QToolButton *NewToolButton(QWidget *parent, const char *name, const QString &hint, int x) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setText(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(true);
  button->setGeometry(x, 0, 23, 22);
  return button;
}

}  // namespace

TdlgEditText::TdlgEditText(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEditText"));
  setWindowTitle(QStringLiteral("Redigera"));
  SetFixedDialogFrame(this);

  re = new QTextEdit(this);
  re->setObjectName(QStringLiteral("re"));
  re->setAcceptRichText(false);
  re->setLineWrapMode(QTextEdit::NoWrap);
  re->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  re->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  re->installEventFilter(this);
  connect(re, &QTextEdit::textChanged, this, [this] { HighlightFieldTokens(re); });

  btCombo = new QToolButton(this);
  btCombo->setObjectName(QStringLiteral("btCombo"));
  btCombo->setToolTip(QStringLiteral("Infoga/ändra datafält"));
  btCombo->setText(QStringLiteral("{}"));
  connect(btCombo, &QToolButton::clicked, this, [this] { EditFieldToken(fieldList, re); });

  toolBar = new QWidget(this);
  toolBar->setObjectName(QStringLiteral("tbText"));
  btSingle = NewToolButton(toolBar, "btSingle", QStringLiteral("Enkel rad"), 0);
  btMulti = NewToolButton(toolBar, "btMulti", QStringLiteral("Flera rader"), 23);
  btAutoFontShrink = NewToolButton(toolBar, "btAutoFontShrink", QStringLiteral("Minska typsnitt automatiskt"), 54);
  btTop = NewToolButton(toolBar, "btTop", QStringLiteral("Justera överkant"), 85);
  btMiddle = NewToolButton(toolBar, "btMiddle", QStringLiteral("Justrera centrerat"), 108);
  btBottom = NewToolButton(toolBar, "btBottom", QStringLiteral("Justera nederkant"), 131);
  btSingle->setText(QStringLiteral("1"));
  btMulti->setText(QStringLiteral("≡"));
  btAutoFontShrink->setText(QStringLiteral("A↓"));
  btTop->setText(QStringLiteral("⤒"));
  btMiddle->setText(QStringLiteral("↕"));
  btBottom->setText(QStringLiteral("⤓"));
  // A button group is exclusive by default, so one button of each is down at a time. Two groups
  // keep the choice of lines apart from the alignment.
  auto *lines = new QButtonGroup(this);
  lines->addButton(btSingle);
  lines->addButton(btMulti);
  auto *alignment = new QButtonGroup(this);
  alignment->addButton(btTop, 0);
  alignment->addButton(btMiddle, 1);
  alignment->addButton(btBottom, 2);
  btTop->setChecked(true);
  connect(btSingle, &QToolButton::clicked, this, [this] { SetMultiLine(false); });
  connect(btMulti, &QToolButton::clicked, this, [this] { SetMultiLine(true); });

  pmFields = new QMenu(this);
  pmFields->setObjectName(QStringLiteral("pmFields"));
  re->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt gives this position in the viewport's coordinates, so the viewport must
  // do the mapping.
  connect(re, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { pmFields->popup(re->viewport()->mapToGlobal(at)); });

  QPushButton *ok = nullptr;
  QPushButton *cancel = nullptr;
  AddOkCancelButtons(this, 0, 0, ok, cancel);
  setFixedWidth(420);
  // Comes last because it places the OK and Cancel buttons, made above at 0, 0, and reckons with
  // the width just fixed.
  SetMultiLine(false);
}

void TdlgEditText::SetMultiLine(bool multi) {
  (multi ? btMulti : btSingle)->setChecked(true);
  btAutoFontShrink->setEnabled(!multi);
  btTop->setEnabled(multi);
  btMiddle->setEnabled(multi);
  btBottom->setEnabled(multi);
  // The rest is placed from this height. One line: 121 high, the button row at 88 and the editor
  // 72 high. Several: 360, 327 and 311. With the width of 420 the editor is 372 wide and btCombo
  // stands at 386.
  const int height = multi ? 360 : 121;
  setFixedHeight(height);
  const int bottom = height - 33;
  auto *ok = findChild<QPushButton *>(QStringLiteral("btOK"));
  auto *cancel = findChild<QPushButton *>(QStringLiteral("btCancel"));
  if (ok) ok->move(width() - 170, bottom);
  if (cancel) cancel->move(width() - 89, bottom);
  toolBar->setGeometry(8, bottom, 160, 24);
  re->setGeometry(8, 8, width() - 48, bottom - 16);
  btCombo->setGeometry(width() - 34, 8, 26, 26);
}

bool TdlgEditText::IsMultiLine() const { return btMulti->isChecked(); }

void FillFieldTokenMenu(QMenu *menu, const QString &fields, bool flat, QTextEdit *edit) {
  const int count = CountTabFields(fields);
  for (int i = 0; i < count; ++i) {
    const QString entry = GetTabField(i, fields);
    if (entry.isEmpty()) continue;
    QMenu *parentMenu = menu;
    QString caption = entry;
    // Only the first bar divides: "A|B|C" goes into group A with the caption "B|C". Without a bar
    // the entry stays at the top level.
    const int bar = entry.indexOf(QLatin1Char('|'));
    if (!flat && bar >= 0) {
      const QString group = entry.left(bar);
      const QString name = QStringLiteral("miFldGroup") + group;
      // Looks for the group's submenu by object name, so entries of one group share it even when
      // they are not next to each other in the list. The first entry of a group creates it.
      parentMenu = menu->findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
      if (!parentMenu) {
        parentMenu = menu->addMenu(EscapeHotkeyMarks(group));
        parentMenu->setObjectName(name);
      }
      caption = entry.mid(bar + 1);
    }
    QAction *item = parentMenu->addAction(EscapeHotkeyMarks(caption));
    // The entry is copied into the lambda whole, so the token keeps its group although the caption
    // lacks it. With edit as context the connection ends when the editor is destroyed.
    QObject::connect(item, &QAction::triggered, edit, [edit, entry] { InsertFieldToken(entry, edit); });
  }
}

void TdlgEditText::BuildFieldMenu(const QString &fields, bool flat) {
  fieldList = fields;
  pmFields->clear();
  FillFieldTokenMenu(pmFields, fields, flat, re);
}

// The editor separates lines with LF. "a\nb\n" becomes "a\r\nb\r\n" and then "a\r\nb"; just one
// ending is cut, so a further empty line at the end remains.
QString TdlgEditText::Text() const {
  QString text = re->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
  return text;
}

void TdlgEditText::SetText(const QString &text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  re->setPlainText(plain);
  HighlightFieldTokens(re);
}

// With one line, both Enter keys are swallowed before the editor sees them; with several they pass
// through and break the line.
bool TdlgEditText::eventFilter(QObject *watched, QEvent *event) {
  if (watched == re && event->type() == QEvent::KeyPress && !IsMultiLine()) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool EditTextObjectEx(TzrRotateLabel *label, const QString &fieldList, bool selectAll) {
  if (!label) return false;
  TdlgEditText dialog;
  // The alignment is read only from a wrapped label; for a single line the constructor's choice,
  // top, stays.
  if (label->WordWrap()) {
    (label->Layout == tlCenter ? dialog.btMiddle : label->Layout == tlBottom ? dialog.btBottom : dialog.btTop)
        ->setChecked(true);
  }
  // Any value but "1", or no afs key at all, leaves the button up.
  dialog.btAutoFontShrink->setChecked(FindTagValueExact(QStringLiteral("afs"), label->Hint) == QLatin1String("1"));
  dialog.SetMultiLine(label->WordWrap());
  dialog.SetText(label->Caption());
  if (selectAll) dialog.re->selectAll();
  dialog.BuildFieldMenu(fieldList, false);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  const bool multi = dialog.IsMultiLine();
  label->setWordWrap(multi);
  // A single line is stored as top, whichever alignment button is still down.
  label->Layout = !multi                         ? tlTop
                  : dialog.btMiddle->isChecked() ? tlCenter
                  : dialog.btBottom->isChecked() ? tlBottom
                                                 : tlTop;
  // Written as "0" too when off. The button is disabled for several lines but keeps its state, so
  // a label's setting survives a switch to several lines.
  label->Hint = PutTagValueSep(QStringLiteral("afs"),
                               dialog.btAutoFontShrink->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                               label->Hint, QStringLiteral("\t"));
  label->setCaption(dialog.Text());
  return true;
}

bool EditTextObject(TzrRotateLabel *label, const QString &fieldList) {
  return EditTextObjectEx(label, fieldList, false);
}

// The text is both input and result, and is replaced only on OK. With the tool bar hidden the user
// cannot change the number of lines, so the caller's multi holds. The field menu is flat, showing
// each entry whole.
bool EditPlainText(QString &text, const QString &fieldList, bool multi, bool selectAll) {
  TdlgEditText dialog;
  dialog.btTop->setChecked(true);
  dialog.btAutoFontShrink->setChecked(false);
  dialog.SetMultiLine(multi);
  dialog.toolBar->hide();
  dialog.SetText(text);
  if (selectAll) dialog.re->selectAll();
  dialog.BuildFieldMenu(fieldList, true);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  text = dialog.Text();
  return true;
}
