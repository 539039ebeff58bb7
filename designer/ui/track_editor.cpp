/*
 * Lets the user edit three track texts in a modal dialog and writes them back only on OK. Each row
 * joins an edit, a token button and the shared field popup, all fed from the same field list. Text
 * passes from the array into the edits, is recoloured on each change and returns through
 * TrackText, which flattens it to one line.
 */
#include "designer/ui/track_editor.h"

#include <QGroupBox>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

#include "common/messages/ui_hook.h"
#include "common/ui/dialog_parts.h"
#include "common/ui/field_tokens.h"
#include "designer/core/data_fields.h"
#include "designer/core/design_objects.h"
#include "designer/fields/edit_field.h"
#include "designer/ui/field_menu.h"

TdlgMag::TdlgMag(const QString (&tracks)[3], const QString &fieldList, QWidget *parent)
    : QDialog(parent), fieldList_(fieldList) {
  setObjectName(QStringLiteral("dlgMag"));
  setWindowTitle(QStringLiteral("Kodning"));
  SetFixedDialogFrame(this);
  resize(420, 170);

  auto *group = new QGroupBox(QStringLiteral("Magnetkodning"), this);
  group->setObjectName(QStringLiteral("gbMag"));
  group->setGeometry(8, 8, 404, 118);

  // Created before the loop, because each of the three edits is attached to this one menu.
  pmInsertField = new TInsertFieldMenu(this, false);
  pmInsertField->SetFieldList(fieldList);
  for (int i = 0; i < 3; ++i) {
    const int y = 22 + i * 30;
    auto *label = new QLabel(QStringLiteral("Spår %1").arg(i + 1), group);
    label->setGeometry(10, y + 3, 50, 18);

    QTextEdit *edit = new QTextEdit(group);
    edit->setObjectName(QStringLiteral("edTr%1").arg(i + 1));
    edit->setAcceptRichText(false);
    // No wrapping and no scroll bars only make the edit look like a single line; a line break can
    // still get in, which is why TrackText replaces them.
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setGeometry(64, y, 300, 24);
    edit->setPlainText(tracks[i]);
    // The starting text was set before the signal was connected, so it has to be coloured by hand
    // once.
    HighlightFieldTokens(edit);
    connect(edit, &QTextEdit::textChanged, this, [edit] { HighlightFieldTokens(edit); });
    AttachInsertFieldMenu(edit, pmInsertField);
    label->setBuddy(edit);
    edTr[i] = edit;

    QToolButton *button = new QToolButton(group);
    button->setObjectName(QStringLiteral("btTr%1").arg(i + 1));
    button->setText(QStringLiteral("..."));
    button->setGeometry(368, y, 26, 24);
    // The lambda keeps its own copy of the edit pointer, so each button works on the edit of its
    // row.
    connect(button, &QToolButton::clicked, this, [this, edit] { EditFieldToken(fieldList_, edit); });
    btField[i] = button;
  }
  AddOkCancelButtons(this, 256, 136, btOK, btCancel);
}

// The index runs from 0 to 2. Characters are replaced one for one, so the length stays the same
// and CR followed by LF gives two blanks.
QString TdlgMag::TrackText(int index) const {
  QString text = edTr[index]->toPlainText();
  for (QChar &c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      c = u' ';
  return text;
}

bool EditMagneticTracks(QString (&tracks)[3], const QString &fieldList) {
  TdlgMag dialog(tracks, fieldList);
  // Cancel returns before the array is touched, so the caller's texts stay as they were.
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  for (int i = 0; i < 3; ++i) tracks[i] = dialog.TrackText(i);
  return true;
}

// The layout's texts are overwritten in place. True means OK was pressed, not that a text differs.
bool EditMagneticTracks(DesignLayout &layout) {
  return EditMagneticTracks(layout.tracks, GetDataFields(layout.fields));
}
