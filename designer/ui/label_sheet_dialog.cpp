/*
 * Builds the label sheet dialog in code and runs it on the program's shared label-sheet settings.
 * ShowLabelSheetDialog copies the settings into the boxes, and accept() hands the texts back
 * through ApplyLabelSheetInput, so the caller reads the result from the settings and not from the
 * dialog. In between, eWidthChange and rbA4PortraitClick keep the size buttons and the two measure
 * boxes in step, each able to start the other, with following_ stopping the circle.
 */
#include "designer/ui/label_sheet_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/ui/control_helpers.h"
#include "designer/core/label_sheet.h"
#include "designer/ui/properties_parts.h"

TdlgEtikProp::TdlgEtikProp(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEtikProp"));
  setWindowTitle(QStringLiteral("Etikettlayoutegenskaper"));
  auto *outer = new QVBoxLayout(this);

  const SheetSizeControls size = SheetSizeGroup(this);
  QGroupBox *sheet = size.group;
  QGridLayout *sheetGrid = size.grid;
  rbA4Portrait = size.a4Portrait;
  // Checked before the signals are connected, so no handler runs while the other boxes are still
  // being made.
  rbA4Portrait->setChecked(true);
  rbA4Landscape = size.a4Landscape;
  rbOther = size.other;
  eWidth = size.width;
  eHeight = size.height;
  laWidth = size.widthLabel;
  laHeight = size.heightLabel;
  cbOrient = size.orient;
  laNote = new QLabel(QStringLiteral("Värden i milimeter"), sheet);
  sheetGrid->addWidget(laNote, 5, 1);
  sheetGrid->addWidget(new QLabel(QStringLiteral("Orientering"), sheet), 6, 0);
  sheetGrid->addWidget(cbOrient, 6, 1);
  outer->addWidget(sheet);

  // The doubled ampersand shows as a single one; Qt would take a lone one as a shortcut mark.
  auto *grid = new QGroupBox(QStringLiteral("Kolumner && rader"), this);
  auto *gridLayout = new QGridLayout(grid);
  eColumns = NamedEdit(grid, "eColumns");
  eRows = NamedEdit(grid, "eRows");
  gridLayout->addWidget(new QLabel(QStringLiteral("Kolumner"), grid), 0, 0);
  gridLayout->addWidget(eColumns, 0, 1);
  gridLayout->addWidget(new QLabel(QStringLiteral("Rader"), grid), 1, 0);
  gridLayout->addWidget(eRows, 1, 1);
  outer->addWidget(grid);

  outer->addWidget(MarginsGroup(this, eTop, eLeft, eBottom, eRight));

  gbOther = new QGroupBox(QStringLiteral("Övrigt"), this);
  gbOther->setObjectName(QStringLiteral("gbOther"));
  auto *other = new QGridLayout(gbOther);
  cbTable = new QComboBox(gbOther);
  cbTable->setObjectName(QStringLiteral("cbTable"));
  cbTable->setEditable(true);
  // A typed table name is used as text but is not added to the list.
  cbTable->setInsertPolicy(QComboBox::NoInsert);
  other->addWidget(new QLabel(QStringLiteral("Tabell"), gbOther), 0, 0);
  other->addWidget(cbTable, 0, 1);
  outer->addWidget(gbOther);

  outer->addLayout(DialogFoot(this, btOK, btCancel));

  // textChanged also fires on setText, so filling the boxes from code picks the size button too.
  connect(eWidth, &QLineEdit::textChanged, this, [this] { eWidthChange(); });
  connect(eHeight, &QLineEdit::textChanged, this, [this] { eWidthChange(); });
  for (QRadioButton *button : {rbA4Portrait, rbA4Landscape, rbOther})
    connect(button, &QRadioButton::clicked, this, [this] { rbA4PortraitClick(); });
}

// Compares the exact texts, not numbers: "210" by "297" is portrait, while "210,0" by "297" counts
// as rbOther.
void TdlgEtikProp::eWidthChange() {
  // Going from landscape to portrait, rbA4PortraitClick writes the width first, and for a moment
  // the boxes read 210 by 210. Without this guard that pair would select rbOther.
  if (following_) return;
  const QString w = eWidth->text(), h = eHeight->text();
  QRadioButton *button = rbOther;
  if (w == QLatin1String("210") && h == QLatin1String("297")) button = rbA4Portrait;
  else if (w == QLatin1String("297") && h == QLatin1String("210")) button = rbA4Landscape;
  // Checking a size button is its click.
  button->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand.
  rbA4PortraitClick();
}

void TdlgEtikProp::rbA4PortraitClick() {
  following_ = true;
  if (rbA4Portrait->isChecked()) {
    eWidth->setText(QStringLiteral("210"));
    eHeight->setText(QStringLiteral("297"));
  } else if (rbA4Landscape->isChecked()) {
    eWidth->setText(QStringLiteral("297"));
    eHeight->setText(QStringLiteral("210"));
  }
  following_ = false;
  // With rbOther the texts are left as they stand, so the last A4 measures are the starting point
  // for typing.
  const bool other = rbOther->isChecked();
  laWidth->setEnabled(other);
  laHeight->setEnabled(other);
  laNote->setEnabled(other);
  SetEditEnabledColored(eWidth, other);
  SetEditEnabledColored(eHeight, other);
  SetComboEnabledColored(cbOrient, other);
}

void TdlgEtikProp::accept() {
  // The values are matched by position and all are texts, so two swapped entries would still
  // compile. Bottom comes before left here.
  LabelSheetInput input{eWidth->text(),  eHeight->text(), eColumns->text(), eRows->text(),
                        eTop->text(),    eBottom->text(), eLeft->text(),    eRight->text(),
                        cbTable->currentText()};
  const QString message = ApplyLabelSheetInput(CurrentLabelSheetSettings(), input);
  if (!message.isEmpty()) {
    MsgBox(message, MB_ICONERROR);
    return;
  }
  QDialog::accept();
}

bool ShowLabelSheetDialog() {
  const LabelSheetSettings &settings = CurrentLabelSheetSettings();
  TdlgEtikProp dialog;
  // Each of these two calls runs eWidthChange. For a 210 by 297 sheet the first selects rbOther,
  // as the height is still empty, and the second selects portrait.
  dialog.eWidth->setText(settings.SheetWidth);
  dialog.eHeight->setText(settings.SheetHeight);
  dialog.eColumns->setText(QString::number(settings.Columns));
  dialog.eRows->setText(QString::number(settings.Rows));
  dialog.eTop->setText(settings.MarginTop);
  dialog.eBottom->setText(settings.MarginBottom);
  dialog.eLeft->setText(settings.MarginLeft);
  dialog.eRight->setText(settings.MarginRight);
  FillTableBox(dialog.cbTable, settings.Table);
  // The group is only hidden; accept() still reads cbTable and passes its text on.
  dialog.gbOther->setVisible(!settings.HideTable);
  return HookModalDialog(&dialog) == QDialog::Accepted;
}
