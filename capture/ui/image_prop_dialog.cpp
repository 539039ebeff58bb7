/*
 * Lets the user edit an image's width and height as text in one of three units, with a small
 * preview of the shape, and returns the size as a string. The constructor fills the fields from
 * ImageSizeStart, and from then on each text change runs eSizeChange, which decides whether OK is
 * available. A change of unit converts the texts, which in turn refreshes the preview. The member
 * unit_ records the unit the texts are currently in, and it lags behind the combo box until the
 * conversion is done. ExecuteImageProp runs the dialog and fetches the string that btOKClick
 * stored.
 */
#include "capture/ui/image_prop_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/text_helpers.h"

TdlgImageProp::TdlgImageProp(const QString &Proportion, int KindIndex, QWidget *parent)
    : QDialog(parent), kindIndex_(KindIndex) {
  setObjectName(QStringLiteral("dlgImageProp"));
  setWindowTitle(QStringLiteral("Bildstorlek"));
  auto *grid = new QGridLayout;
  auto label = [this](const char *name, const QString &text) {
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  eWidth = new QLineEdit(this);
  eWidth->setObjectName(QStringLiteral("eWidth"));
  eHeight = new QLineEdit(this);
  eHeight->setObjectName(QStringLiteral("eHeight"));
  cbUnit = new QComboBox(this);
  cbUnit->setObjectName(QStringLiteral("cbUnit"));
  // The order must match the values of SizeUnit, because the index is cast to that type and back.
  cbUnit->addItems({QStringLiteral("Förhållande"), QStringLiteral("Millimeter"), QStringLiteral("Pixlar")});
  lRes = label("lRes", QStringLiteral("Upplösning"));
  eRes = new QSpinBox(this);
  eRes->setObjectName(QStringLiteral("eRes"));
  eRes->setRange(0, 9999);
  lDpi = label("lDpi", QStringLiteral("dpi"));
  grid->addWidget(label("lWidth", QStringLiteral("Bredd")), 0, 0);
  grid->addWidget(eWidth, 0, 1);
  grid->addWidget(label("lHeight", QStringLiteral("Höjd")), 1, 0);
  grid->addWidget(eHeight, 1, 1);
  grid->addWidget(label("lUnit", QStringLiteral("Enhet")), 2, 0);
  grid->addWidget(cbUnit, 2, 1);
  grid->addWidget(lRes, 3, 0);
  auto *res = new QHBoxLayout;
  res->addWidget(eRes);
  res->addWidget(lDpi);
  grid->addLayout(res, 3, 1);

  pnPreview = new QFrame(this);
  pnPreview->setObjectName(QStringLiteral("pnPreview"));
  // The panel's width is also the box size handed to ImageSizePreview, so changing it rescales the
  // preview.
  pnPreview->setFixedSize(101, 101);
  static_cast<QFrame *>(pnPreview)->setFrameShape(QFrame::Box);
  // A child of the panel and in no layout: eSizeChange positions it in the panel's own
  // coordinates.
  shPreview = new QFrame(pnPreview);
  shPreview->setObjectName(QStringLiteral("shPreview"));
  // Without this the widget would not paint the grey Window colour set below.
  shPreview->setAutoFillBackground(true);
  QPalette shape = shPreview->palette();
  shape.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  shPreview->setPalette(shape);

  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto *top = new QHBoxLayout;
  top->addLayout(grid);
  top->addWidget(pnPreview, 0, Qt::AlignTop);
  auto *outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addLayout(buttons);

  // The start values go in before the signals are connected, so no handler sees half-filled fields
  // or converts values already in the right unit. That is why eSizeChange is called by hand
  // afterwards.
  const ImageSizeValues start = ImageSizeStart(Proportion, KindIndex);
  unit_ = start.unit;
  eRes->setValue(start.dpi);
  eWidth->setText(start.width);
  eHeight->setText(start.height);
  cbUnit->setCurrentIndex(int(start.unit));
  const bool mm = start.unit == SizeUnit::Millimeter;
  lRes->setVisible(mm);
  eRes->setVisible(mm);
  lDpi->setVisible(mm);
  eSizeChange();

  connect(cbUnit, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { cbUnitChange(); }); });
  connect(eWidth, &QLineEdit::textChanged, this, [this] { GuardUi([this] { eSizeChange(); }); });
  connect(eHeight, &QLineEdit::textChanged, this, [this] { GuardUi([this] { eSizeChange(); }); });
  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { btOKClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  TranslateForm(this, QString());
}

// Reports unit_ and not the combo box, since only unit_ is sure to match the texts.
ImageSizeValues TdlgImageProp::Values() const {
  ImageSizeValues values;
  values.width = eWidth->text();
  values.height = eHeight->text();
  values.unit = unit_;
  values.dpi = eRes->value();
  return values;
}

void TdlgImageProp::cbUnitChange() {
  const auto to = SizeUnit(cbUnit->currentIndex());
  const bool mm = to == SizeUnit::Millimeter;
  lRes->setVisible(mm);
  eRes->setVisible(mm);
  lDpi->setVisible(mm);
  // Has to be read before unit_ changes: the conversion needs the old unit together with the old
  // texts.
  ImageSizeValues values = Values();
  ConvertImageSizeUnit(values, to);
  unit_ = to;
  // Each changed text triggers eSizeChange. After the first, the new width is briefly paired with
  // the old height; the second call settles the preview and the OK button.
  eWidth->setText(values.width);
  eHeight->setText(values.height);
}

// Starts from the refused state, preview hidden and OK disabled, so both early returns leave it
// that way. With a width of "20" and an empty height, for example, it stops at the first check.
void TdlgImageProp::eSizeChange() {
  shPreview->hide();
  btOK->setEnabled(false);
  if (eWidth->text().isEmpty() || eHeight->text().isEmpty()) return;
  // Both must be above 0: a negative size would give a frame of negative width.
  const QRect shape = ImageSizePreview(StrToFloatAnySep(eWidth->text().trimmed()),
                                       StrToFloatAnySep(eHeight->text().trimmed()), pnPreview->width());
  if (shape.isEmpty()) return;
  shPreview->setGeometry(shape);
  shPreview->show();
  btOK->setEnabled(true);
}

void TdlgImageProp::btOKClick() {
  // The result is stored before accept ends the dialog, because ExecuteImageProp reads it as soon
  // as the modal call returns.
  result_ = ImageSizeResult(Values(), kindIndex_);
  accept();
}

// Result is overwritten in both cases: with the stored size after OK, and with "-1" when the
// dialog is cancelled or closed.
bool ExecuteImageProp(const QString &Proportion, int KindIndex, const QString &Options, QString &Result) {
  Q_UNUSED(Options);
  TdlgImageProp dialog(Proportion, KindIndex);
  const bool ok = HookModalDialog(&dialog) == QDialog::Accepted;
  Result = ok ? dialog.Result() : QStringLiteral("-1");
  return ok;
}
