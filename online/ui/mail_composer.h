// The e-mail composer: sender, recipients, subject, a plain or HTML body
// with data-field tokens, a preview and the attachments. SendMail (online/
// send_mail.h) shows it through the composer InstallMailComposer installs.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "online/send_mail.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTextEdit;
class QToolButton;
class QWidget;

// A body as the composer edits it: with "<body>" (ASCII case ignored) the
// style head (the text before "<body>" + CR LF), the font family and size
// the head names ("Arial" and "11" by default) and the text between the
// body tags, its "<br>" + CR LF and "<br>" turned into CR LF; else the body
// unchanged.
struct ComposerBody {
  bool hasStyleHead = false;
  QString styleHead, fontName = QStringLiteral("Arial"), fontSize = QStringLiteral("11"), text;
};
ComposerBody ParseComposerBody(const QString &body);

class TdlgSendMail : public QDialog {
 public:
  explicit TdlgSendMail(QWidget *parent = nullptr);

  QWidget *paFrom, *paTo, *paCC, *paBCC, *paName, *paAtt, *paBodyStyle;
  QFrame *paFromSep, *paToSep, *paNameSep;
  QLineEdit *edFrom, *edTo, *edCC, *edBCC, *edName, *edSubject;
  QComboBox *cbFontName, *cbFontSize;
  QTabWidget *pcBody;
  QTextEdit *meBody;
  QTextBrowser *wbPreview;
  QToolButton *btAtt;
  QMenu *pmAtt, *pmFields;
  QPushButton *btOK, *btCancel;
  int FTyp = 1;

  // Fills the form for Values (mode, lines, body, fields, attachments).
  void Load(const MailComposerValues &values);
  // Writes the edited values back (after OK).
  void Store(MailComposerValues &values) const;
  bool HasStyleHead() const { return hasStyleHead_; }
  // The edit the data-field pop-up inserts into: the one whose pop-up opened
  // last, else the focused one.
  QWidget *FieldTarget() const;
  // Inserts "{" + Token + "}" at the caret of the field target.
  void InsertField(const QString &token);
  void UpdatePreview();

 private:
  void btOKClick();
  void ApplyFont();
  void AddFieldPopup(QWidget *edit);
  bool hasStyleHead_ = false;
  QWidget *fieldTarget_ = nullptr;
};

// The message body from the composer: the plain text, or with a style head
// the whole HTML page around it in the chosen font.
void BodyToHtml(const TdlgSendMail &form, QString &Html);

// Makes SendMail's dialog modes show TdlgSendMail.
void InstallMailComposer();
