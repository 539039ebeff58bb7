/*
 * Edits the settings of the picture import in a modal form. The settings travel as one tagged
 * text: Setup spreads its values over the controls, and Settings builds a new text from them,
 * which replaces the caller's only on OK. The id column is shown by its caption but stored by its
 * name, through columns_, whose entries run parallel to those of cbField. The picture type decides
 * which prefix fields are enabled.
 */
#include "records/register_dialogs/image_import_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "common/ui/dialog_parts.h"

namespace {

QLabel *Caption(QWidget *parent, const QString &text, int y) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(12, y, 100, 21);
  return label;
}

}  // namespace

TdlgImportImages::TdlgImportImages(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgImportImages"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Bildimport"));
  setFixedSize(400, 214);
  Caption(this, QStringLiteral("Bildmapp"), 12);
  edFolder = new QLineEdit(this);
  edFolder->setObjectName(QStringLiteral("edFolder"));
  edFolder->setReadOnly(true);
  edFolder->setGeometry(116, 12, 190, 21);
  btBrowse = new QPushButton(QStringLiteral("Bläddra..."), this);
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  btBrowse->setGeometry(312, 10, 75, 25);
  Caption(this, QStringLiteral("BildID-fält"), 42);
  cbField = new QComboBox(this);
  cbField->setObjectName(QStringLiteral("cbField"));
  cbField->setGeometry(116, 42, 190, 21);
  Caption(this, QStringLiteral("Bildtyp"), 72);
  cbType = new QComboBox(this);
  cbType->setObjectName(QStringLiteral("cbType"));
  // The index is stored as ImageType and tested in cbTypeChange (0 both, 1 photo, 2 signature), so
  // the order must stay.
  cbType->addItems({QStringLiteral("Foto & signatur"), QStringLiteral("Endast foto"), QStringLiteral("Endast signatur")});
  cbType->setGeometry(116, 72, 190, 21);
  laPhotoPrefix = Caption(this, QStringLiteral("Fotoprefix"), 102);
  edPhotoPrefix = new QLineEdit(this);
  edPhotoPrefix->setObjectName(QStringLiteral("edPhotoPrefix"));
  edPhotoPrefix->setGeometry(116, 102, 90, 21);
  laSignaturePrefix = Caption(this, QStringLiteral("Signaturprefix"), 132);
  edSignaturePrefix = new QLineEdit(this);
  edSignaturePrefix->setObjectName(QStringLiteral("edSignaturePrefix"));
  edSignaturePrefix->setGeometry(116, 132, 90, 21);
  AddOkCancelButtons(this, 232, 176, btOK, btCancel);
  connect(cbType, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { cbTypeChange(); }); });
  connect(btBrowse, &QPushButton::clicked, this, [this] { GuardUi([this] { btBrowseClick(); }); });
}

void TdlgImportImages::Setup(const QString &settings, const QString &choices) {
  edFolder->setText(GetTagValue(QStringLiteral("Directory"), settings));
  const int type = int(GetTagInt(QStringLiteral("ImageType"), settings, 0));
  // A type outside 0 to 2 is shown as 0, both pictures.
  cbType->setCurrentIndex(type >= 0 && type <= 2 ? type : 0);
  edPhotoPrefix->setText(GetTagValue(QStringLiteral("PhotoPrefix"), settings));
  edSignaturePrefix->setText(GetTagValue(QStringLiteral("SignaturePrefix"), settings));
  const QString field = GetTagValue(QStringLiteral("DataField"), settings);
  cbField->clear();
  columns_.clear();
  int chosen = -1;
  for (const QString &entry : choices.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    // Only the first "=" splits: "A=b=c" offers column A with the caption "b=c". Without "=", or
    // with nothing after it, the column name serves as caption.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    const QString column = eq < 0 ? entry : entry.left(eq);
    const QString text = eq < 0 ? entry : entry.mid(eq + 1);
    // The size before the append is the position this column is about to take; the first match
    // wins when a column is listed twice.
    if (chosen < 0 && column.compare(field, Qt::CaseInsensitive) == 0) chosen = int(columns_.size());
    columns_.append(column);
    cbField->addItem(text.isEmpty() ? column : text);
  }
  // A stored column that is not offered gives way to the first one; -1 leaves nothing chosen when
  // there are no choices.
  cbField->setCurrentIndex(columns_.isEmpty() ? -1 : qMax(chosen, 0));
  // A combo box sends no signal when its index stays the same, as with type 0 in a new dialog, so
  // the prefix fields are set here directly.
  cbTypeChange();
}

QString TdlgImportImages::Settings() const {
  // Starting from an empty record means that tags other than these five are not carried over from
  // the old settings. A prefix is written even while its field is disabled.
  QString record;
  record = SetTagValueKeepEmpty(QStringLiteral("Directory"), edFolder->text(), record);
  record = SetTagValueKeepEmpty(QStringLiteral("ImageType"), QString::number(cbType->currentIndex()), record);
  record = SetTagValueKeepEmpty(QStringLiteral("PhotoPrefix"), edPhotoPrefix->text(), record);
  record = SetTagValueKeepEmpty(QStringLiteral("SignaturePrefix"), edSignaturePrefix->text(), record);
  // value() gives an empty string for index -1, so no exception arises when there are no choices.
  record = SetTagValueKeepEmpty(QStringLiteral("DataField"), columns_.value(cbField->currentIndex()), record);
  return record;
}

void TdlgImportImages::cbTypeChange() {
  const int type = cbType->currentIndex();
  const bool photo = type == 0 || type == 1;
  const bool signature = type == 0 || type == 2;
  laPhotoPrefix->setEnabled(photo);
  edPhotoPrefix->setEnabled(photo);
  laSignaturePrefix->setEnabled(signature);
  edSignaturePrefix->setEnabled(signature);
}

void TdlgImportImages::btBrowseClick() {
  const QString folder = HookChooseFolder(QStringLiteral("Bildmapp"), edFolder->text());
  // An empty answer keeps the folder already shown.
  if (!folder.isEmpty()) edFolder->setText(folder);
}

bool ExecuteImportImages(QString &settings, const QString &choices) {
  TdlgImportImages dialog;
  dialog.Setup(settings, choices);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  settings = dialog.Settings();
  return true;
}
