/*
 * Shows an e-mail for editing or reading and turns the edited form back into the values it came
 * from. Load splits the body into a style head and text, fills the lines, menus and tabs, and
 * hides each line whose value is "-1"; Store reverses this after OK. The text is edited as plain
 * text, and BodyToHtml builds the page around it both for the preview and for the stored body, so
 * ParseComposerBody and BodyToHtml must stay each other's inverse. Whether a style head was found
 * decides if the preview tab exists and if HTML is written at all. InstallMailComposer registers
 * the whole sequence as a callback.
 */
#include "online/ui/mail_composer.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/text/hotkey_marks.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/ui/field_tokens.h"
#include "common/messages/ui_guard.h"

namespace {

// A value of exactly "-1" means that its line is not offered: Load hides the panel, and the
// recipient check counts the text as no recipient.
const QString kHidden = QStringLiteral("-1");
const QString kCrLf = QStringLiteral("\r\n");

// The preview shows the message's own text only: nothing is fetched, from
// the network or from files.
class PreviewBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// The value of "name:" in the head up to ";", trimmed; Default when absent.
QString StyleValue(const QString &head, const QString &name, const QString &defaultValue) {
  // The first match anywhere in the head wins, whichever rule it stands in. From "font-family:
  // Verdana;" the text after the name is " Verdana", trimmed to "Verdana". Without a ";" the rest
  // of the head is taken, and a blank value counts as absent.
  const qsizetype at = head.indexOf(name, 0, Qt::CaseInsensitive);
  if (at < 0) return defaultValue;
  const qsizetype start = at + name.size();
  const qsizetype end = head.indexOf(QLatin1Char(';'), start);
  const QString value = head.mid(start, end < 0 ? -1 : end - start).trimmed();
  return value.isEmpty() ? defaultValue : value;
}

QFrame *Separator(QWidget *parent, const char *name) {
  auto *line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The label and the edit are children of the returned panel, so hiding the panel hides the whole
// line. The new edit is handed back through the reference parameter.
QWidget *LinePanel(QWidget *parent, const char *name, const QString &caption, QLineEdit *&edit, const char *editName) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 2, 4, 2);
  auto *label = new QLabel(caption, panel);
  label->setFixedWidth(80);
  edit = new QLineEdit(panel);
  edit->setObjectName(QString::fromLatin1(editName));
  row->addWidget(label);
  row->addWidget(edit);
  return panel;
}

// The message values separate addresses with tabs, the edits show semicolons. The way back turns
// each semicolon into a tab, including those the user typed.
QString TabsToSemicolons(const QString &list) { return QString(list).replace(QLatin1Char('\t'), QLatin1Char(';')); }
QString SemicolonsToTabs(const QString &list) { return QString(list).replace(QLatin1Char(';'), QLatin1Char('\t')); }

bool IsEmptyRecipient(const QString &value) { return value.trimmed().isEmpty() || value == kHidden; }

}  // namespace

ComposerBody ParseComposerBody(const QString &body) {
  ComposerBody parsed;
  // Only the bare tag counts: a body whose tag carries attributes, such as "<body class=...>", is
  // treated as plain text and keeps its markup in the edit.
  const qsizetype open = body.indexOf(QLatin1String("<body>"), 0, Qt::CaseInsensitive);
  if (open < 0) {
    parsed.text = body;
    return parsed;
  }
  parsed.hasStyleHead = true;
  parsed.styleHead = body.left(open) + kCrLf;
  parsed.fontName = StyleValue(parsed.styleHead, QStringLiteral("font-family:"), QStringLiteral("Arial"));
  // The combo box lists bare numbers, so "11pt" has to become "11" to be found there; BodyToHtml
  // adds the "pt" again.
  parsed.fontSize = StyleValue(parsed.styleHead, QStringLiteral("font-size:"), QStringLiteral("11"))
                        .remove(QStringLiteral("pt"), Qt::CaseInsensitive)
                        .trimmed();
  const qsizetype close = body.indexOf(QLatin1String("</body>"), open, Qt::CaseInsensitive);
  const QString openCrLf = QStringLiteral("<body>") + kCrLf;
  QString text;
  // This is the layout BodyToHtml writes, with a line break straight after the tag. That break
  // belongs to the page and not to the text, so it is skipped; in the other branch the text starts
  // right behind the tag.
  if (body.mid(open, openCrLf.size()).compare(openCrLf, Qt::CaseInsensitive) == 0) {
    const qsizetype start = open + openCrLf.size();
    const qsizetype end = close < 0 ? body.size() : close;
    text = body.mid(start, end - start);
    // One closing line break is dropped as part of the page. A text ending in an empty line
    // survives this: "a" plus a break is stored as "a<br>" CR LF, the chop leaves "a<br>", and the
    // replacement below restores the break.
    if (text.endsWith(kCrLf)) text.chop(2);
  } else {
    // 6 is the length of "<body>". Without a closing tag the text runs to the end of the body.
    const qsizetype start = open + 6;
    text = body.mid(start, (close < 0 ? body.size() : close) - start);
  }
  // The longer form must go first. "a<br>" CR LF "b" then gives one line break; replacing the bare
  // "<br>" first would leave its own CR LF behind and give two.
  text.replace(QStringLiteral("<br>") + kCrLf, kCrLf, Qt::CaseInsensitive);
  text.replace(QStringLiteral("<br>"), kCrLf, Qt::CaseInsensitive);
  parsed.text = text;
  return parsed;
}

TdlgSendMail::TdlgSendMail(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSendMail"));
  setWindowTitle(QStringLiteral("Skicka e-post"));
  resize(784, 562);
  auto *layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  paFrom = LinePanel(this, "paFrom", QStringLiteral("Från"), edFrom, "edFrom");
  paFromSep = Separator(this, "paFromSep");
  paTo = LinePanel(this, "paTo", QStringLiteral("Till"), edTo, "edTo");
  paCC = LinePanel(this, "paCC", QStringLiteral("Kopia"), edCC, "edCC");
  paBCC = LinePanel(this, "paBCC", QStringLiteral("Dold kopia"), edBCC, "edBCC");
  paToSep = Separator(this, "paToSep");
  paName = LinePanel(this, "paName", QStringLiteral("Namn"), edName, "edName");
  paNameSep = Separator(this, "paNameSep");
  QLineEdit *subject = nullptr;
  // The panel has no member because the subject line is shown in every mode; only its edit is
  // needed later.
  QWidget *paSubject = LinePanel(this, "paSubject", QStringLiteral("Ämne"), subject, "edSubject");
  edSubject = subject;
  for (QWidget *widget : {static_cast<QWidget *>(paFrom), static_cast<QWidget *>(paFromSep), paTo, paCC, paBCC,
                          static_cast<QWidget *>(paToSep), paName, static_cast<QWidget *>(paNameSep), paSubject})
    layout->addWidget(widget);

  paBodyStyle = new QWidget(this);
  paBodyStyle->setObjectName(QStringLiteral("paBodyStyle"));
  auto *style = new QHBoxLayout(paBodyStyle);
  style->setContentsMargins(4, 2, 4, 2);
  style->addWidget(new QLabel(QStringLiteral("Teckensnitt:"), paBodyStyle));
  cbFontName = new QComboBox(paBodyStyle);
  cbFontName->setObjectName(QStringLiteral("cbFontName"));
  cbFontName->setMinimumWidth(180);
  style->addWidget(cbFontName);
  style->addWidget(new QLabel(QStringLiteral("Storlek:"), paBodyStyle));
  cbFontSize = new QComboBox(paBodyStyle);
  cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
  for (const int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    cbFontSize->addItem(QString::number(size));
  style->addWidget(cbFontSize);
  style->addStretch(1);
  // Sits in the font row, so it also needs paBodyStyle to be visible. It stays hidden until Load
  // has found at least one attachment.
  paAtt = new QWidget(paBodyStyle);
  paAtt->setObjectName(QStringLiteral("paAtt"));
  auto *att = new QHBoxLayout(paAtt);
  att->setContentsMargins(0, 0, 0, 0);
  btAtt = new QToolButton(paAtt);
  btAtt->setObjectName(QStringLiteral("btAtt"));
  btAtt->setText(QStringLiteral("Bilagor"));
  btAtt->setPopupMode(QToolButton::InstantPopup);
  pmAtt = new QMenu(btAtt);
  pmAtt->setObjectName(QStringLiteral("pmAtt"));
  btAtt->setMenu(pmAtt);
  att->addWidget(btAtt);
  style->addWidget(paAtt);
  paAtt->hide();
  layout->addWidget(paBodyStyle);

  pcBody = new QTabWidget(this);
  pcBody->setObjectName(QStringLiteral("pcBody"));
  meBody = new QTextEdit(pcBody);
  meBody->setObjectName(QStringLiteral("meBody"));
  // Pasted formatting would be lost on saving, since BodyToHtml reads the plain text only.
  meBody->setAcceptRichText(false);
  wbPreview = new PreviewBrowser(pcBody);
  wbPreview->setObjectName(QStringLiteral("wbPreview"));
  // A click on a link must not replace the preview with another page or start a browser.
  wbPreview->setOpenLinks(false);
  wbPreview->setOpenExternalLinks(false);
  pcBody->addTab(meBody, QStringLiteral("Text"));
  pcBody->addTab(wbPreview, QStringLiteral("Granska"));
  layout->addWidget(pcBody, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  // An auto-default button takes over Enter while it has the focus; with this off, Enter stays
  // with OK.
  btCancel->setAutoDefault(false);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  pmFields = new QMenu(this);
  pmFields->setObjectName(QStringLiteral("pmFields"));
  for (QWidget *edit : {static_cast<QWidget *>(meBody), static_cast<QWidget *>(edFrom), static_cast<QWidget *>(edTo),
                        static_cast<QWidget *>(edCC), static_cast<QWidget *>(edBCC), static_cast<QWidget *>(edSubject),
                        static_cast<QWidget *>(edName)})
    AddFieldPopup(edit);

  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { btOKClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  connect(meBody, &QTextEdit::textChanged, this, [this] { HighlightFieldTokens(meBody); });
  connect(cbFontName, &QComboBox::currentTextChanged, this, [this] { GuardUi([this] { ApplyFont(); }); });
  connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] { GuardUi([this] { ApplyFont(); }); });
  connect(pcBody, &QTabWidget::currentChanged, this, [this] { GuardUi([this] { UpdatePreview(); }); });
}

// All edits share the one menu pmFields, so the edit that was clicked is remembered before the
// menu opens; by the time an entry is chosen nothing else tells which edit was meant. The custom
// policy also replaces the edit's own context menu, and with no fields loaded no menu appears.
void TdlgSendMail::AddFieldPopup(QWidget *edit) {
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &at) {
    fieldTarget_ = edit;
    if (!pmFields->actions().isEmpty()) pmFields->popup(edit->mapToGlobal(at));
  });
}

QWidget *TdlgSendMail::FieldTarget() const { return fieldTarget_ ? fieldTarget_ : focusWidget(); }

// The token comes without braces. A line edit gets them here, so "X" goes in as "{X}" and replaces
// any selected text; the body edit leaves it to InsertFieldToken. A target of another kind, or
// none, is ignored.
void TdlgSendMail::InsertField(const QString &token) {
  QWidget *target = FieldTarget();
  if (auto *text = qobject_cast<QTextEdit *>(target)) {
    InsertFieldToken(token, text);
  } else if (auto *line = qobject_cast<QLineEdit *>(target)) {
    if (!line->isReadOnly()) line->insert(QLatin1Char('{') + token + QLatin1Char('}'));
  }
}

// Meant to run once on a fresh dialog: the font list and both menus are added to, not cleared
// first. Mode -1 is read only, which leaves a single closing button and locks the edits at the
// end. A caption in the values overrides the title chosen for the mode.
void TdlgSendMail::Load(const MailComposerValues &values) {
  FTyp = values.mode;
  const bool readOnly = FTyp == -1;
  if (readOnly) {
    btOK->hide();
    btCancel->setText(QStringLiteral("Stäng"));
    setWindowTitle(QStringLiteral("Visa e-postmeddelande"));
  }
  {
    // The first family added becomes the current one and would otherwise run ApplyFont before the
    // body is loaded.
    const QSignalBlocker blockName(cbFontName);
    for (const QString &family : QFontDatabase::families())
      if (!QFontDatabase::isPrivateFamily(family)) cbFontName->addItem(family);
  }
  if (!values.caption.isEmpty()) setWindowTitle(values.caption);
  edFrom->setText(values.from);
  edTo->setText(TabsToSemicolons(values.to));
  edSubject->setText(values.subject);

  const ComposerBody body = ParseComposerBody(values.body);
  // Must be set before ApplyFont and UpdatePreview run, because BodyToHtml asks for it.
  hasStyleHead_ = body.hasStyleHead;
  pcBody->setTabVisible(1, hasStyleHead_);
  {
    const QSignalBlocker blockName(cbFontName), blockSize(cbFontSize);
    if (hasStyleHead_) {
      // Compared without regard to case. A family this computer lacks is added to the list, so
      // that storing the message keeps its font name instead of switching to an installed one.
      const int name = cbFontName->findText(body.fontName, Qt::MatchFixedString);
      if (name >= 0) cbFontName->setCurrentIndex(name);
      else {
        cbFontName->addItem(body.fontName);
        cbFontName->setCurrentIndex(cbFontName->count() - 1);
      }
      const int size = cbFontSize->findText(body.fontSize);
      if (size >= 0) cbFontSize->setCurrentIndex(size);
    }
  }
  // The edit works with "\n" line ends; BodyToHtml puts the CR LF pairs back.
  meBody->setPlainText(QString(body.text).replace(kCrLf, QStringLiteral("\n")));
  // The combo signals were blocked above, so the chosen font has to be applied by hand.
  if (hasStyleHead_) ApplyFont();

  // Modes 1 and -1 open on the finished look, but only when there is a preview tab and some text
  // to show in it.
  const bool previewFirst = (FTyp == 1 || FTyp == -1) && hasStyleHead_ && !body.text.trimmed().isEmpty();
  pcBody->setCurrentIndex(previewFirst ? 1 : 0);
  // Called directly because currentChanged is not sent when the index stays the same; on the text
  // tab it does nothing.
  UpdatePreview();

  paFrom->setVisible(values.from != kHidden);
  paFromSep->setVisible(values.from != kHidden);
  paTo->setVisible(values.to != kHidden);
  paCC->setVisible(values.cc != kHidden);
  paBCC->setVisible(values.bcc != kHidden);
  paName->setVisible(values.name != kHidden);
  paNameSep->setVisible(values.name != kHidden);
  // The separator belongs to the three recipient lines together and goes only when all of them are
  // hidden.
  paToSep->setVisible(values.to != kHidden || values.cc != kHidden || values.bcc != kHidden);
  if (values.cc != kHidden) edCC->setText(TabsToSemicolons(values.cc));
  if (values.bcc != kHidden) edBCC->setText(TabsToSemicolons(values.bcc));
  if (values.name != kHidden) edName->setText(values.name);

  // Entries are separated by tabs, each "token=caption": "A=First" shows "First" and inserts
  // "{A}". Without "=" the entry serves as both. Only the first "=" splits, so a caption may
  // contain more.
  for (const QString &entry : values.fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    const QString token = equals < 0 ? entry : entry.left(equals);
    const QString caption = equals < 0 ? entry : entry.mid(equals + 1);
    QAction *item = pmFields->addAction(EscapeHotkeyMarks(caption));
    connect(item, &QAction::triggered, this, [this, token] { GuardUi([this, token] { InsertField(token); }); });
  }
  QFileIconProvider icons;
  for (const QString &path : values.attachments.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const QFileInfo file(path);
    // A path that is no longer a file is left out of the menu, and with none left the attachment
    // button stays hidden.
    if (!file.isFile()) continue;
    QAction *item = pmAtt->addAction(icons.icon(file), EscapeHotkeyMarks(file.fileName()));
    connect(item, &QAction::triggered, this, [path] { GuardUi([path] { HookOpenUrl(path); }); });
  }
  paAtt->setVisible(!pmAtt->actions().isEmpty());
  for (QLineEdit *edit : {edFrom, edTo, edCC, edBCC, edName, edSubject}) edit->setReadOnly(readOnly);
  meBody->setReadOnly(readOnly);
  HighlightFieldTokens(meBody);
}

// isVisibleTo is used because the dialog is already closed here and isVisible would be false for
// every panel. Lines hidden by "-1" keep that value: copy, blind copy and name are skipped, while
// sender and recipient were loaded with "-1" and hand it back as it was.
void TdlgSendMail::Store(MailComposerValues &values) const {
  values.from = edFrom->text();
  values.to = SemicolonsToTabs(edTo->text());
  if (paCC->isVisibleTo(this)) values.cc = SemicolonsToTabs(edCC->text());
  if (paBCC->isVisibleTo(this)) values.bcc = SemicolonsToTabs(edBCC->text());
  if (paName->isVisibleTo(this)) values.name = edName->text();
  values.subject = edSubject->text();
  BodyToHtml(*this, values.body);
}

// Only mode 1 insists on a recipient, and one in any of the three lines is enough. A hidden line
// counts as empty, whatever its edit holds. The dialog stays open after the message.
void TdlgSendMail::btOKClick() {
  if (FTyp == 1) {
    const bool noTo = !paTo->isVisibleTo(this) || IsEmptyRecipient(edTo->text());
    const bool noCc = !paCC->isVisibleTo(this) || IsEmptyRecipient(edCC->text());
    const bool noBcc = !paBCC->isVisibleTo(this) || IsEmptyRecipient(edBCC->text());
    if (noTo && noCc && noBcc) {
      MsgInfo(LangText(QStringLiteral("E-mail recipient missing"), QStringLiteral("E-postmottagare saknas")));
      return;
    }
  }
  accept();
}

void TdlgSendMail::ApplyFont() {
  QFont font = meBody->font();
  font.setFamily(cbFontName->currentText());
  bool ok = false;
  const int size = cbFontSize->currentText().toInt(&ok);
  // Qt accepts only point sizes above zero; otherwise the edit keeps its present size.
  if (ok && size > 0) font.setPointSize(size);
  meBody->setFont(font);
  meBody->document()->setDefaultFont(font);
  UpdatePreview();
}

void TdlgSendMail::UpdatePreview() {
  // Building the page is put off until the preview is the current tab (index 1). Switching to it
  // comes back here, so skipped changes are still shown.
  if (pcBody->currentIndex() != 1) return;
  QString html;
  BodyToHtml(*this, html);
  wbPreview->setHtml(html);
}

// Without a style head the text goes out as it is, with CR LF line ends. Otherwise each line break
// becomes "<br>" CR LF, so "a", "b" on two lines is written as "a<br>" CR LF "b" directly followed
// by the closing tag.
void BodyToHtml(const TdlgSendMail &form, QString &Html) {
  QString text = form.meBody->toPlainText().replace(QLatin1Char('\n'), kCrLf);
  if (!form.HasStyleHead()) {
    Html = text;
    return;
  }
  text.replace(kCrLf, QStringLiteral("<br>") + kCrLf);
  // ParseComposerBody searches this text for "font-family:", "font-size:" and the body tag
  // followed by CR LF; a change to any of them must be made there too.
  Html = QStringLiteral("<html>\r\n<head>\r\n<style type=\"text/css\">\r\nbody, td {\r\n   font-family: ") +
         form.cbFontName->currentText() + QStringLiteral(";") + kCrLf + QStringLiteral("   font-size: ") +
         form.cbFontSize->currentText() + QStringLiteral("pt;") + kCrLf + QStringLiteral("   border-style: none;") +
         kCrLf + QStringLiteral("}") + kCrLf + QStringLiteral("</style>") + kCrLf + QStringLiteral("</head>") + kCrLf +
         QStringLiteral("<body>") + kCrLf + text + QStringLiteral("</body>") + kCrLf + QStringLiteral("</html>");
}

void InstallMailComposer() {
  // The dialog lives only for the one call, and the values are written only after OK, so a
  // cancelled message comes back unchanged.
  SetMailComposer([](MailComposerValues &values) {
    TdlgSendMail dialog;
    dialog.Load(values);
    if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
    dialog.Store(values);
    return true;
  });
}
