/*
 * Asks for the name and quality of a scanned picture, with a preview and a running size estimate.
 * A changed option restarts a short timer; when it fires, the cached, scaled picture is coloured
 * anew and an estimate job goes to the worker thread. The job's answer returns through the
 * application's event queue and counts only if its number is still the newest. A new panel size
 * takes a second timer, which rescales the picture first and then follows the same path.
 * ExecuteSaveScan runs the dialog modally and writes the outcome into the caller's strings.
 */
#include "capture/ui/save_scan_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/scan_pdf.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/worker_thread.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/images/resample.h"

namespace {

constexpr int kSimpleWidth = 305, kSimpleHeight = 145;
constexpr int kMinAdvancedWidth = 370, kMinAdvancedHeight = 320;
constexpr double kA4Aspect = 210.0 / 297.0;

// Guards the gate function, which is set by one thread and read by estimate jobs on another.
QMutex gateMutex;
std::function<void()> &Gate() {
  static std::function<void()> gate;
  return gate;
}

// A tick of 0 leaves the slider without tick marks.
QSlider *Slider(QWidget *parent, const char *name, int low, int high, int tick) {
  auto *slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(low, high);
  if (tick > 0) {
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBelow);
  }
  return slider;
}

QLabel *ValueLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setMinimumWidth(28);
  return label;
}

}  // namespace

void SetSaveScanEstimateGate(std::function<void()> gate) {
  QMutexLocker lock(&gateMutex);
  Gate() = std::move(gate);
}

// Separators and control characters are replaced first, then the leading dots go: "../a" becomes
// ".._a" and then "_a". A name of dots alone ends up empty, which btOKClick treats as no name at
// all.
QString PlainScanName(const QString &name) {
  QString plain;
  for (const QChar c : name)
    plain += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
                 ? QLatin1Char('_')
                 : c;
  int dots = 0;
  while (dots < plain.size() && plain.at(dots) == QLatin1Char('.')) ++dots;
  return plain.mid(dots);
}

// Start values are set before the option signals are connected, so filling in the fields starts
// neither timers nor estimates. Keep that order when adding an option.
TdlgSaveScan::TdlgSaveScan(const QImage &Bitmap, const QString &Settings, const QString &Names, QWidget *parent)
    : QDialog(parent), fbm_(Bitmap.convertToFormat(QImage::Format_RGB32)), settings_(Settings) {
  setObjectName(QStringLiteral("dlgSaveScan"));
  setWindowTitle(QStringLiteral("Spara bilaga"));
  // Top: the name, the size and the buttons.
  auto *nameLabel = new QLabel(QStringLiteral("Namn"), this);
  QWidget *nameField;
  // Blank lines are skipped. Exactly one of cbName and eName is created, and the rest of the code
  // tells the two cases apart by testing cbName for null.
  const QStringList names = Names.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  if (!names.isEmpty()) {
    cbName = new QComboBox(this);
    cbName->setObjectName(QStringLiteral("cbName"));
    cbName->setEditable(true);
    cbName->addItems(names);
    // A combo box selects its first item when filled; clearing the index and the text makes the
    // field start blank, so that no listed name is taken by accident.
    cbName->setCurrentIndex(-1);
    cbName->setEditText(QString());
    nameField = cbName;
  } else {
    eName = new QLineEdit(this);
    eName->setObjectName(QStringLiteral("eName"));
    nameField = eName;
  }
  lSize = new QLabel(this);
  lSize->setObjectName(QStringLiteral("lSize"));
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btAdvanced = new QPushButton(QStringLiteral("Avancerat >>"), this);
  btAdvanced->setObjectName(QStringLiteral("btAdvanced"));
  auto *top = new QGridLayout;
  top->addWidget(nameLabel, 0, 0);
  top->addWidget(nameField, 0, 1, 1, 3);
  top->addWidget(lSize, 1, 0, 1, 4);
  top->addWidget(btAdvanced, 2, 0, 1, 2);
  top->addWidget(btOK, 2, 2);
  top->addWidget(btCancel, 2, 3);

  // The advanced panel.
  pnAdvanced = new QWidget(this);
  pnAdvanced->setObjectName(QStringLiteral("pnAdvanced"));
  auto *options = new QFormLayout;
  cbResolution = new QComboBox(pnAdvanced);
  cbResolution->setObjectName(QStringLiteral("cbResolution"));
  cbResolution->addItems({QStringLiteral("96"), QStringLiteral("144"), QStringLiteral("200"), QStringLiteral("300")});
  cbFormat = new QComboBox(pnAdvanced);
  cbFormat->setObjectName(QStringLiteral("cbFormat"));
  cbFormat->addItems({QStringLiteral("Färg (24 bit)"), QStringLiteral("Gråskala (8 bit)")});
  // With "No1Bit" set the list has two entries only, so index 2, which the other methods read as
  // black and white, cannot occur.
  if (GetTagValue(QStringLiteral("No1Bit"), Settings) != QLatin1String("1"))
    cbFormat->addItem(QStringLiteral("Svart och vit (1 bit)"));
  tbBrightness = Slider(pnAdvanced, "tbBrightness", -50, 50, 10);
  lBrightness = ValueLabel(pnAdvanced, "lBrightness");
  tbContrast = Slider(pnAdvanced, "tbContrast", -50, 50, 10);
  lContrast = ValueLabel(pnAdvanced, "lContrast");
  auto row = [](QWidget *a, QWidget *b) {
    auto *line = new QHBoxLayout;
    line->addWidget(a, 1);
    line->addWidget(b);
    return line;
  };
  options->addRow(QStringLiteral("Upplösning (dpi)"), cbResolution);
  options->addRow(QStringLiteral("Format"), cbFormat);
  options->addRow(QStringLiteral("Ljus"), row(tbBrightness, lBrightness));
  options->addRow(QStringLiteral("Kontrast"), row(tbContrast, lContrast));
  pcFormat = new QStackedWidget(pnAdvanced);
  pcFormat->setObjectName(QStringLiteral("pcFormat"));
  auto *jpegPage = new QWidget;
  auto *jpegLayout = new QVBoxLayout(jpegPage);
  jpegLayout->setContentsMargins(0, 0, 0, 0);
  ckJpeg = new QCheckBox(QStringLiteral("Spara som JPEG"), jpegPage);
  ckJpeg->setObjectName(QStringLiteral("ckJpeg"));
  tbJpegQuality = Slider(jpegPage, "tbJpegQuality", 0, 100, 0);
  tbJpegQuality->setValue(80);
  lJpegQuality = ValueLabel(jpegPage, "lJpegQuality");
  jpegLayout->addWidget(ckJpeg);
  jpegLayout->addLayout(row(tbJpegQuality, lJpegQuality));
  // The order of the pages matters: UpdateFormatPage selects them by number, 0 for JPEG, 1 for
  // black and white and 2 for the empty grey page.
  pcFormat->addWidget(jpegPage);
  auto *bwPage = new QWidget;
  tbThreshold = Slider(bwPage, "tbThreshold", 0, 255, 0);
  tbThreshold->setValue(128);
  tbThreshold->hide();
  pcFormat->addWidget(bwPage);
  pcFormat->addWidget(new QWidget);  // grey
  options->addRow(pcFormat);
  pnPreview = new QWidget(pnAdvanced);
  pnPreview->setObjectName(QStringLiteral("pnPreview"));
  pnPreview->setMinimumSize(120, 120);
  imPreview = new QLabel(pnPreview);
  imPreview->setObjectName(QStringLiteral("imPreview"));
  imPreview->setFrameShape(QFrame::Box);
  imPreview->setAlignment(Qt::AlignCenter);
  auto *advancedLayout = new QHBoxLayout(pnAdvanced);
  advancedLayout->setContentsMargins(0, 0, 0, 0);
  advancedLayout->addLayout(options);
  advancedLayout->addWidget(pnPreview, 1);

  auto *outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addWidget(pnAdvanced, 1);

  // Both timers are single-shot and are restarted by each new event, so the work runs once, 300 ms
  // after the last change, and not for every step of a drag.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(300);
  previewTimer_ = new QTimer(this);
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(300);
  connect(refreshTimer_, &QTimer::timeout, this, [this] { GuardUi([this] { RefreshPreview(); }); });
  connect(previewTimer_, &QTimer::timeout, this, [this] { GuardUi([this] { PreviewSizeChange(); }); });

  // Start values.
  tbBrightness->setValue(int(GetTagInt(QStringLiteral("Brightness"), Settings, 0)));
  tbContrast->setValue(int(GetTagInt(QStringLiteral("Contrast"), Settings, 0)));
  const QString format = GetTagValue(QStringLiteral("ColorBit"), Settings);
  // "8" selects grey, and "1" black and white if that entry exists. Anything else, including "1"
  // when the entry was left out, falls back to colour.
  cbFormat->setCurrentIndex(format == QLatin1String("8") ? 1 : format == QLatin1String("1") && cbFormat->count() > 2 ? 2 : 0);
  tbThreshold->setValue(int(GetTagInt(QStringLiteral("OneBit"), Settings, 128)));
  // A resolution that is not in the list gives -1 and falls back to the first entry, 96.
  const int resolution = cbResolution->findText(GetTagValue(QStringLiteral("Resolution"), Settings));
  cbResolution->setCurrentIndex(resolution < 0 ? 0 : resolution);
  // The presence of the tag is what ticks the box; without it the slider keeps its 80.
  if (HasTag(QStringLiteral("JpegQuality"), Settings)) {
    ckJpeg->setChecked(true);
    tbJpegQuality->setValue(int(GetTagInt(QStringLiteral("JpegQuality"), Settings, 80)));
  }
  // Nothing is connected yet, so the labels must be filled by hand.
  lBrightness->setText(QString::number(tbBrightness->value()));
  lContrast->setText(QString::number(tbContrast->value()));
  lJpegQuality->setText(QString::number(tbJpegQuality->value()));
  UpdateFormatPage();
  // This size, 500 by 420, is the fallback that width() and height() supply in the next statement
  // when the settings hold no size, so it has to come first.
  resize(kMinAdvancedWidth + 130, kMinAdvancedHeight + 100);
  advancedSize_ = QSize(int(GetTagInt(QStringLiteral("SaveScanSettingsWidth"), Settings, width())),
                        int(GetTagInt(QStringLiteral("SaveScanSettingsHeight"), Settings, height())));
  SetAdvanced(GetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), Settings) == QLatin1String("1"));

  for (QSlider *slider : {tbBrightness, tbContrast, tbJpegQuality})
    connect(slider, &QSlider::valueChanged, this, [this] { GuardUi([this] { OptionChange(); }); });
  connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { OptionChange(); }); });
  connect(ckJpeg, &QCheckBox::toggled, this, [this] { GuardUi([this] { OptionChange(); }); });
  // The resolution does not alter the preview, so only the estimate is renewed, and without
  // waiting for a timer.
  connect(cbResolution, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { StartEstimate(); }); });
  connect(btAdvanced, &QPushButton::clicked, this, [this] { GuardUi([this] { SetAdvanced(!advanced_); }); });
  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { btOKClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  TranslateForm(this, QString());
  // In advanced mode SetAdvanced has already started the preview timer, whose refresh ends in an
  // estimate. Simple mode has no preview, so the first estimate is started here.
  if (!advanced_) StartEstimate();
}

TdlgSaveScan::~TdlgSaveScan() { closed_ = true; }

QString TdlgSaveScan::NameText() const { return cbName ? cbName->currentText() : eName->text(); }

void TdlgSaveScan::SetAdvanced(bool on) {
  // The size is noted only when leaving advanced mode, before the window shrinks. The
  // constructor's call comes with advanced_ still false, so the size read from the settings
  // survives it.
  if (advanced_ && !on) advancedSize_ = size();
  advanced_ = on;
  pnAdvanced->setVisible(on);
  btAdvanced->setText(on ? QStringLiteral("<< Enkel") : QStringLiteral("Avancerat >>"));
  // Changing the frame hides a shown window; it is shown again.
  const bool shown = isVisible();
  if (on) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Simple mode fixes minimum and maximum to the same size. Both limits have to be opened before
    // the resize, which would otherwise be held to the small size.
    setMinimumSize(kMinAdvancedWidth, kMinAdvancedHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Each dimension is raised on its own: a stored 300 by 500 opens as 370 by 500.
    resize(advancedSize_.expandedTo(QSize(kMinAdvancedWidth, kMinAdvancedHeight)));
    // Started explicitly because no resize event comes when the window already has the wanted
    // size.
    previewTimer_->start();
  } else {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kSimpleWidth, kSimpleHeight);
  }
  if (shown) show();
  // The label's wording depends on the mode, so it is written again even though the estimate has
  // not changed.
  ShowSize();
}

// The JPEG box can be used with colour only, and the quality slider shows only while the box is
// also ticked. Disabling the box keeps its tick, so going back to colour restores the choice.
void TdlgSaveScan::UpdateFormatPage() {
  const int format = cbFormat->currentIndex();
  const bool colour = format == 0;
  pcFormat->setCurrentIndex(colour ? 0 : format == 2 ? 1 : 2);
  ckJpeg->setEnabled(colour);
  const bool quality = colour && ckJpeg->isChecked();
  tbJpegQuality->setVisible(quality);
  lJpegQuality->setVisible(quality);
}

// The labels and the format page follow at once; the costly preview and estimate wait for the
// timer.
void TdlgSaveScan::OptionChange() {
  lBrightness->setText(QString::number(tbBrightness->value()));
  lContrast->setText(QString::number(tbContrast->value()));
  lJpegQuality->setText(QString::number(tbJpegQuality->value()));
  UpdateFormatPage();
  refreshTimer_->start();
}

void TdlgSaveScan::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  if (advanced_) previewTimer_->start();
}

// Rescales the full picture into previewSource_, which RefreshPreview then reuses for each option
// change. Only a new panel size or a switch to advanced mode needs this slower step.
void TdlgSaveScan::PreviewSizeChange() {
  if (!advanced_) return;
  // An A4-shaped area inside the panel, framed one pixel beyond it.
  const int w = pnPreview->width() - 10, h = pnPreview->height() - 10;
  if (w < 1 || h < 1) return;
  QSize area(w, h);
  // The tighter side decides. A panel of 310 by 310 leaves 300 by 300; 300/297 is less than
  // 300/210, so the width becomes 300 × 210/297, rounded to 212, and the frame is placed at (48,
  // 4) with 214 by 302 pixels.
  if (h / 297.0 >= w / 210.0) area.setHeight(int(RoundHalfEven(w / kA4Aspect)));
  else area.setWidth(int(RoundHalfEven(h * kA4Aspect)));
  imPreview->setGeometry((pnPreview->width() - area.width()) / 2 - 1, (pnPreview->height() - area.height()) / 2 - 1,
                         area.width() + 2, area.height() + 2);
  // The picture keeps its own proportions inside the A4 area. A very thin strip can come out with
  // a side of zero pixels, and then there is nothing to scale.
  const QSize fitted = fbm_.size().scaled(area, Qt::KeepAspectRatio);
  if (fitted.isEmpty()) return;
  QImage source = fbm_;
  QImage scaled(fitted, QImage::Format_RGB32);
  // If the filtered resize reports failure, Qt's smooth scaling takes its place.
  previewSource_ = ResizeBitmapFiltered(source, scaled) ? scaled : fbm_.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  RefreshPreview();
}

// Every refresh starts from the untouched previewSource_ and works on a separate image, so
// repeated changes of brightness or contrast do not add up. Without a scaled picture the estimate
// is still started.
void TdlgSaveScan::RefreshPreview() {
  if (!previewSource_.isNull()) {
    QImage shown;
    AdjustBitmapColors(previewSource_, shown, tbContrast->value(), tbBrightness->value(), 0, 0, 0, 0);
    if (cbFormat->currentIndex() == 1) ConvertBitmapToGrayscale(shown);
    else if (cbFormat->currentIndex() == 2) SetBitmapMonochromePalette(shown);
    imPreview->setPixmap(QPixmap::fromImage(shown));
  }
  StartEstimate();
}

// Builds on the settings handed in, so tags that the dialog does not handle are carried along.
QString TdlgSaveScan::ChoiceOptions() const {
  QString options = settings_;
  options = SetTagInt(QStringLiteral("Brightness"), options, tbBrightness->value());
  options = SetTagInt(QStringLiteral("Contrast"), options, tbContrast->value());
  const int format = cbFormat->currentIndex();
  // Colour is stored as an empty value, which the constructor reads back as index 0.
  options = SetTagValue(QStringLiteral("ColorBit"),
                        format == 1 ? QStringLiteral("8") : format == 2 ? QStringLiteral("1") : QString(), options);
  options = SetTagValue(QStringLiteral("OneBit"), format == 2 ? QStringLiteral("-2") : QString(), options);
  options = SetTagValue(QStringLiteral("Resolution"), cbResolution->currentText(), options);
  // The empty value replaces a quality from the earlier settings when JPEG no longer applies.
  options = SetTagValue(QStringLiteral("JpegQuality"),
                        format == 0 && ckJpeg->isChecked() ? QString::number(tbJpegQuality->value()) : QString(),
                        options);
  return options;
}

QString TdlgSaveScan::ResultSettings(bool accepted) const {
  const QString mode = advanced_ ? QStringLiteral("1") : QStringLiteral("0");
  if (!accepted) return SetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), mode, settings_);
  QString settings = ChoiceOptions();
  // In simple mode the window has its fixed small size, so the remembered advanced size is stored
  // instead.
  const QSize kept = advanced_ ? size() : advancedSize_;
  settings = SetTagInt(QStringLiteral("SaveScanSettingsWidth"), settings, kept.width());
  settings = SetTagInt(QStringLiteral("SaveScanSettingsHeight"), settings, kept.height());
  return SetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), mode, settings);
}

// Raising request_ first makes every estimate still under way outdated and lets ShowSize switch to
// the "calculating" text. The job gets copies of all it needs and does not touch the dialog's
// members from the worker thread.
void TdlgSaveScan::StartEstimate() {
  const int request = ++request_;
  ShowSize();
  const QString options = SetTagValue(QStringLiteral("JustGetSize"), QStringLiteral("1"), ChoiceOptions());
  const QImage picture = fbm_.copy();  // on the GUI thread, before the job is posted
  QPointer<TdlgSaveScan> dialog(this);
  DoWithThread(
      [dialog, request, options, picture] {
        // The gate is copied under the lock but called without it: a gate that holds the job back
        // must not block SetSaveScanEstimateGate meanwhile.
        std::function<void()> gate;
        {
          QMutexLocker lock(&gateMutex);
          gate = Gate();
        }
        if (gate) gate();
        QString result;
        SaveImagesToPdf(picture, QStringLiteral("temp.pdf"), options, result);
        bool ok = false;
        int size = result.toInt(&ok);
        // A result that is not a number counts as one byte, which ShowSize displays as 0 kB.
        if (!ok) size = 1;
        // The answer is posted to the application object, since the dialog may be gone by then.
        // The QPointer is tested on the receiving thread, where the dialog also lives and is
        // destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [dialog, request, size] {
              if (dialog) dialog->EstimateDone(request, size);
            },
            Qt::QueuedConnection);
      },
      false, 0);
}

// With requests 4 and 5 started, answer 4 finds request_ at 5 and is ignored; the label keeps its
// "calculating" text until answer 5 makes answered_ equal to request_.
void TdlgSaveScan::EstimateDone(int request, int size) {
  // An older estimate, or one after the dialog closed, is dropped.
  if (closed_ || request != request_) return;
  lastSize_ = size;
  answered_ = request;
  ShowSize();
}

void TdlgSaveScan::ShowSize() {
  if (answered_ != request_) {
    lSize->setText(QStringLiteral("Beräknar filstorlek..."));
    return;
  }
  const QString format = advanced_ ? QStringLiteral("Beräknad filstorlek: %d kB") : QStringLiteral("%d kB");
  // The division drops the remainder: 150000 bytes show as 146 kB.
  lSize->setText(FormatText(format, {lastSize_ / 1024}));
}

void TdlgSaveScan::btOKClick() {
  // Tests the cleaned name, not the typed one, so "..." or blanks alone are refused and the dialog
  // stays open.
  if (PlainScanName(NameText()).trimmed().isEmpty()) {
    QWidget *field = cbName ? static_cast<QWidget *>(cbName) : eName;
    field->setFocus();
    MsgInfo(LangText(QStringLiteral("Namn måste fyllas i"), QStringLiteral("Namn måste fyllas i")));
    return;
  }
  accept();
}

// accept() and reject() both end here, so closed_ is set on either way out and late estimates no
// longer reach the label.
void TdlgSaveScan::done(int result) {
  closed_ = true;
  QDialog::done(result);
}

bool ExecuteSaveScan(const QImage &Bitmap, QString &Name, QString &Settings, const QString &Names) {
  TdlgSaveScan dialog(Bitmap, Settings, Names);
  // A name handed in (one refused before) stands in the field.
  if (dialog.cbName) dialog.cbName->setEditText(Name);
  else dialog.eName->setText(Name);
  const bool ok = HookModalDialog(&dialog) == QDialog::Accepted;
  // The settings are written back on cancel too, because the mode is kept in both cases; Name
  // changes on OK only.
  Settings = dialog.ResultSettings(ok);
  if (ok) Name = PlainScanName(dialog.NameText());
  return ok;
}
