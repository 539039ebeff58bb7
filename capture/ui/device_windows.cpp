/*
 * Builds the scanner options dialog and the camera settings dialog and registers them with the
 * device services as callbacks. InstallDeviceWindows connects the two sides, and each dialog lives
 * only as long as the callback that shows it. Scanner options are copied into widgets and read
 * back after the user accepts, so cancelling changes nothing. Camera sliders write to the current
 * backend as they move, so closing that dialog has nothing left to save.
 */
#include "capture/ui/device_windows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "capture/camera_service.h"
#include "common/messages/ui_hook.h"
#include "common/ui/status_windows.h"

namespace {

// A max of 0 or less counts as no known limit and gives 1000. The range is set before the value
// because the spin box clamps to it: its default upper limit of 99.99 would cut a value of 210.
QDoubleSpinBox *MmBox(double value, double max) {
  auto *box = new QDoubleSpinBox;
  box->setDecimals(1);
  box->setRange(0, max > 0 ? max : 1000);
  box->setValue(value);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}

// An unknown current text gives index -1, which is raised to 0 to select the first item. An empty
// list still leaves nothing selected.
QComboBox *ListBox(const QStringList &items, const QString &current) {
  auto *box = new QComboBox;
  box->addItems(items);
  box->setCurrentIndex(std::max(0, int(items.indexOf(current))));
  return box;
}

}  // namespace

TdlgTwainOptions::TdlgTwainOptions(const TwainScanOptions &options, QWidget *parent)
    : QDialog(parent), options_(options) {
  setWindowTitle(options.sourceName);
  auto *form = new QFormLayout;
  // A range needs exactly two entries, lowest then highest: 75 and 1200 allow any whole number
  // between them. Anything else is offered as a list.
  if (options.resolutionIsRange && options.resolutions.size() == 2) {
    edResolution = new QDoubleSpinBox;
    edResolution->setDecimals(0);
    edResolution->setRange(options.resolutions[0], options.resolutions[1]);
    edResolution->setValue(options.resolution);
    edResolution->setSuffix(QStringLiteral(" dpi"));
    form->addRow(QStringLiteral("Upplösning"), edResolution);
  } else {
    cbResolution = new QComboBox;
    // The number is stored as item data, so chosenOptions gets the exact value back instead of
    // parsing the shortened text.
    for (double r : options.resolutions) cbResolution->addItem(QString::number(r), r);
    cbResolution->setCurrentIndex(std::max(0, int(options.resolutions.indexOf(options.resolution))));
    form->addRow(QStringLiteral("Upplösning"), cbResolution);
  }
  cbMode = ListBox(options.modes, options.mode);
  form->addRow(QStringLiteral("Läge"), cbMode);
  // Without sources cbSource stays null, and chosenOptions keeps the source it was given.
  if (!options.sources.isEmpty()) {
    cbSource = ListBox(options.sources, options.source);
    form->addRow(QStringLiteral("Källa"), cbSource);
  }
  edLeft = MmBox(options.left, options.maxWidth);
  edTop = MmBox(options.top, options.maxHeight);
  edRight = MmBox(options.right, options.maxWidth);
  edBottom = MmBox(options.bottom, options.maxHeight);
  form->addRow(QStringLiteral("Vänster"), edLeft);
  form->addRow(QStringLiteral("Överkant"), edTop);
  form->addRow(QStringLiteral("Höger"), edRight);
  form->addRow(QStringLiteral("Nederkant"), edBottom);
  auto *buttons = new QDialogButtonBox;
  btScan = buttons->addButton(QStringLiteral("Skanna"), QDialogButtonBox::AcceptRole);
  btCancel = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
  btScan->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Starts from the original options, so fields without a widget, such as the limits and lists, come
// back unchanged.
TwainScanOptions TdlgTwainOptions::chosenOptions() const {
  TwainScanOptions o = options_;
  if (edResolution) o.resolution = edResolution->value();
  // With an empty list the index is -1 and the original resolution is kept; reading the item data
  // would give 0.
  if (cbResolution && cbResolution->currentIndex() >= 0) o.resolution = cbResolution->currentData().toDouble();
  o.mode = cbMode->currentText();
  if (cbSource) o.source = cbSource->currentText();
  o.left = edLeft->value();
  o.top = edTop->value();
  o.right = edRight->value();
  o.bottom = edBottom->value();
  return o;
}

TdlgCameraSettings::TdlgCameraSettings(const QString &name, const QString &id, QWidget *parent) : QDialog(parent) {
  setWindowTitle(name);
  auto *form = new QFormLayout;
  CameraBackend *backend = CurrentCameraBackend();
  // Without a backend the dialog opens with no sliders, just the close button.
  const QList<CameraFeature> features = backend ? backend->features(id) : QList<CameraFeature>();
  for (const CameraFeature &f : features) {
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(f.minimum, f.maximum);
    // Set after the range, which would otherwise clamp it, and before the connection below, so
    // building the dialog sends nothing to the camera.
    slider->setValue(f.value);
    slider->setObjectName(f.name);
    const QString feature = f.name;
    // The id and feature name are captured by value because the slider outlives the loop. The
    // backend is looked up again at each change, so no pointer to it is kept.
    connect(slider, &QSlider::valueChanged, this, [id, feature](int value) {
      if (CameraBackend *b = CurrentCameraBackend()) b->setFeature(id, feature, value);
    });
    form->addRow(f.name, slider);
    sliders.append(slider);
  }
  auto *buttons = new QDialogButtonBox;
  btClose = buttons->addButton(QStringLiteral("Stäng"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void InstallDeviceWindows() {
  SetDsPropertyWindow([](const QString &name, const QString &id) {
    TdlgCameraSettings dialog(name, id);
    HookModalDialog(&dialog);
  });
  TwainWindows windows;
  // Returns false on cancel and leaves the caller's options untouched; they are replaced only
  // after acceptance.
  windows.options = [](TwainScanOptions &options) {
    TdlgTwainOptions dialog(options);
    if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
    options = dialog.chosenOptions();
    return true;
  };
  // An empty text is the signal to close the wait window; any other text shows it with a way to
  // abort, which waitCancelled reports.
  windows.showWait = [](const QString &text) {
    if (text.isEmpty())
      CloseDispStatus();
    else
      ShowDispStatusAbortable(text, true);
  };
  windows.waitCancelled = [] { return DispStatusAborted(); };
  SetTwainWindows(windows);
}
