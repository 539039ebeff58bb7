/*
 * Runs the import dialog: the user picks the old program, the dialog shows what its installation
 * holds, and an accepted dialog is followed by the conversion. A new path sets off edPathChange,
 * which analyses the folder, fills or clears the preview and switches OK. The OldInstallation
 * member carries the result of the analysis to the conversion, so the dialog object must live
 * until ConvertOldDatabase has returned. ShowKonvertData keeps to that order and asks before
 * existing cards are replaced.
 */
#include "database/ui/konvert_data.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/ui/dialog_parts.h"
#include "database/db_connection.h"
#include "database/sql_helpers.h"

namespace {

// The value is shown as plain text because it comes from the old installation, and a label left to
// guess the format could read "<" as markup. The caption is decoded as UTF-8 for its Swedish
// letters.
QLabel *AddRow(QFormLayout *form, const char *caption) {
  auto *value = new QLabel;
  value->setTextFormat(Qt::PlainText);
  value->setMinimumWidth(160);
  form->addRow(QString::fromUtf8(caption), value);
  return value;
}

}  // namespace

TdlgKonvertData::TdlgKonvertData(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgKonvertData"));
  setWindowTitle(QStringLiteral("Importera data från Morvik version 2.xx"));
  SetFixedDialogFrame(this);
  auto *layout = new QVBoxLayout(this);

  auto *pathRow = new QHBoxLayout;
  pathRow->addWidget(new QLabel(QStringLiteral("Mapp med Morvik version 2.xx:")));
  edPath = new QLineEdit;
  // The user cannot type a path; it comes from the file chooser in btBrowseClick.
  edPath->setReadOnly(true);
  edPath->setMinimumWidth(320);
  pathRow->addWidget(edPath, 1);
  btBrowse = new QPushButton(QStringLiteral("Bläddra..."));
  pathRow->addWidget(btBrowse);
  layout->addLayout(pathRow);

  auto *columns = new QHBoxLayout;
  auto *left = new QFormLayout;
  lbCards = AddRow(left, "Kort:");
  lbPersonNotes = AddRow(left, "Anteckningar person:");
  lbCardNotes = AddRow(left, "Anteckningar kort:");
  lbProductionDate = AddRow(left, "Tillverkningsdatum:");
  lbCounter = AddRow(left, "Löpnummerräknare:");
  lbStatus = AddRow(left, "Status:");
  lbValidTo = AddRow(left, "Giltigt tom:");
  lbPhotoMethod = AddRow(left, "Importera foto metod:");
  lbSignatureMethod = AddRow(left, "Importera signatur metod:");
  lbSplit = AddRow(left, "Dela");
  columns->addLayout(left);
  auto *right = new QVBoxLayout;
  auto *issuer = new QFormLayout;
  lbRow1 = AddRow(issuer, "Rad 1:");
  lbRow2 = AddRow(issuer, "Rad 2:");
  lbLogo = AddRow(issuer, "Logo:");
  lbReports = AddRow(issuer, "Rapporter:");
  lbLayouts = AddRow(issuer, "Layouter:");
  right->addLayout(issuer);
  pcSettings = new QTabWidget;
  auto *printPage = new QWidget;
  auto *print = new QFormLayout(printPage);
  lbPrinter = AddRow(print, "Skrivare:");
  lbLeft = AddRow(print, "Vänsterkant:");
  lbTop = AddRow(print, "Överkant:");
  lbOrientation = AddRow(print, "Orientering:");
  pcSettings->addTab(printPage, QStringLiteral("Utskriftsinställningar"));
  right->addWidget(pcSettings);
  columns->addLayout(right);
  layout->addLayout(columns);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btOK = new QPushButton(QStringLiteral("OK"));
  btOK->setDefault(true);
  // Stays off until edPathChange has found a readable installation, which can't happen while the
  // path is empty at the start.
  btOK->setEnabled(false);
  btCancel = new QPushButton(QStringLiteral("Avbryt"));
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  connect(btBrowse, &QPushButton::clicked, this, [this] { GuardUiCall([this] { btBrowseClick(); }); });
  connect(edPath, &QLineEdit::textChanged, this, [this] { GuardUiCall([this] { edPathChange(); }); });
  connect(btOK, &QPushButton::clicked, this, [this] { GuardUiCall([this] { accept(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUiCall([this] { reject(); }); });
}

// Setting the path is what starts the analysis, through the field's textChanged signal. Choosing
// the same folder again leaves the text as it is, so no signal comes and nothing is read anew.
void TdlgKonvertData::btBrowseClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = QStringLiteral("Välj det tidigare programmet");
  request.folder = edPath->text();
  request.filter = QStringLiteral("Morvik Version 2.xx (Morvik.exe)");
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  const QFileInfo file(chosen.first());
  // The chosen name is checked here and not left to the chooser's filter. Case doesn't matter, so
  // "MORVIK.EXE" is accepted; another file or a folder leaves the path unchanged.
  if (!file.isFile() || file.fileName().compare(QLatin1String("Morvik.exe"), Qt::CaseInsensitive) != 0) return;
  edPath->setText(file.absolutePath() + QLatin1Char('/'));
}

void TdlgKonvertData::edPathChange() {
  // The folder is analysed only once the old program has been found in it.
  const bool ready = HasOldProgram(edPath->text()) && AnalyseOldInstallation();
  // Clears the figures of a folder chosen earlier, which would otherwise stand beside a path they
  // don't belong to.
  if (!ready) showPreview(nullptr);
  btOK->setEnabled(ready);
}

bool TdlgKonvertData::AnalyseOldInstallation() {
  if (!installation_.Analyse(edPath->text())) return false;
  showPreview(&installation_.Preview());
  return true;
}

// Without a preview the counts become empty texts, while an installation that really has no cards
// shows "0".
void TdlgKonvertData::showPreview(const OldInstallationPreview *p) {
  const OldInstallationPreview empty;
  const OldInstallationPreview &v = p ? *p : empty;
  auto count = [p](qint64 n) { return p ? QString::number(n) : QString(); };
  lbCards->setText(count(v.cards));
  lbPersonNotes->setText(count(v.personNotes));
  lbCardNotes->setText(count(v.cardNotes));
  lbProductionDate->setText(v.productionDate);
  lbCounter->setText(v.counter);
  lbStatus->setText(v.status);
  lbValidTo->setText(v.validTo);
  lbPhotoMethod->setText(v.photoMethod);
  lbSignatureMethod->setText(v.signatureMethod);
  lbSplit->setText(v.split);
  lbRow1->setText(v.row1);
  lbRow2->setText(v.row2);
  lbLogo->setText(v.logo);
  lbReports->setText(count(v.reports));
  lbLayouts->setText(count(v.layouts));
  lbPrinter->setText(v.printer);
  lbLeft->setText(v.left);
  lbTop->setText(v.top);
  lbOrientation->setText(v.orientation);
  adjustSize();
}

// Works on what the last analysis left in installation_, so a successful AnalyseOldInstallation
// has to come first.
bool TdlgKonvertData::ConvertOldDatabase(DbConnection &target, const QString &reportFolder, ImportedSettings &settings) {
  return installation_.Convert(target, reportFolder, settings);
}

bool ShowKonvertData(DbConnection &target, const QString &reportFolder, ImportedSettings &settings) {
  TdlgKonvertData dialog;
  // The installation must be open as well as the dialog accepted, since the conversion reads from
  // it.
  if (HookModalDialog(&dialog) != QDialog::Accepted || !dialog.Installation().IsOpen()) return false;
  // The question comes after OK and only when the count of QzData rows isn't 0, so importing into
  // an empty register goes ahead without it. An answer other than Yes ends here, before anything
  // is converted.
  if (CountRows(QStringLiteral("QzData"), QString(), target) != 0 &&
      MsgBox(QStringLiteral("Detta kommer att tömma dina befintliga databaser. Vill du fortsätta?"),
             MB_ICONQUESTION | MB_YESNO) != IDYES)
    return false;
  return dialog.ConvertOldDatabase(target, reportFolder, settings);
}
