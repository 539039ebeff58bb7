/*
 * Builds the dialog that edits the current capture settings for photo and signature, and the
 * division of one scan between them. Both kinds share the same code, steered by a CaptureKind that
 * picks the matching KindControls. The constructor builds the pages, translates them, fills them
 * from the settings and only then connects the signals, so filling has to call the handlers
 * itself. Later a change of method leads on to the source page, the rotation list and the split
 * page. The values in the controls reach the settings in WriteBack, which
 * ExecuteImportImageSettings calls after OK.
 */
#include "capture/ui/import_image_settings.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/capture_sources.h"
#include "capture/method_entries.h"
#include "capture/proportion.h"
#include "capture/ui/image_prop_dialog.h"
#include "capture/ui/method_icons.h"
#include "capture/ui/split_sample.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"

namespace {

const QString kHideScannerUI = QStringLiteral("Dölj scannerinterface");

template <typename Widget>
Widget *Named(Widget *widget, const QString &name) {
  widget->setObjectName(name);
  return widget;
}

bool Same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The entry name "Standard", in any letter case, becomes an empty string, so the settings hold no
// name for it; other names pass unchanged.
QString NameOrEmpty(const QString &entry) {
  const QString name = MethodEntryName(entry);
  return Same(name, QStringLiteral("Standard")) ? QString() : name;
}

}  // namespace

TdlgImportImageSettingsEx::TdlgImportImageSettingsEx(bool CanSplit, QWidget *parent)
    : QDialog(parent), canSplit_(CanSplit) {
  setObjectName(QStringLiteral("dlgImportImageSettingsEx"));
  setWindowTitle(QStringLiteral("Importera bild"));
  pcPages = Named(new QTabWidget(this), QStringLiteral("pcPages"));
  tsFoto = Named(new QWidget, QStringLiteral("tsFoto"));
  tsSign = Named(new QWidget, QStringLiteral("tsSign"));
  tsSplit = Named(new QWidget, QStringLiteral("tsSplit"));
  pcPages->addTab(tsFoto, QStringLiteral("Foto"));
  pcPages->addTab(tsSign, QStringLiteral("Signatur"));
  pcPages->addTab(tsSplit, QStringLiteral("Dela"));
  BuildKindPage(tsFoto, CaptureKind::Photo);
  BuildKindPage(tsSign, CaptureKind::Signature);
  BuildSplitPage();

  btOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = Named(new QPushButton(QStringLiteral("Avbryt"), this), QStringLiteral("btCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto *outer = new QVBoxLayout(this);
  outer->addWidget(pcPages);
  outer->addLayout(buttons);
  resize(400, 330);

  // The signature page's check box carries the photo page's caption.
  TranslateForm(this, QStringLiteral("cbFotoMetod,cbFotoAng,cbSignMetod,cbSignAng"));
  sign.hideScannerUI->setText(foto.hideScannerUI->text());
  // Filling comes after the translation, so the method entries it adds are not run through it, and
  // before the connections below, so no handler is triggered on a half-filled dialog.
  Fill();

  for (CaptureKind kind : {CaptureKind::Photo, CaptureKind::Signature}) {
    KindControls &c = Controls(kind);
    // The lambdas capture kind by value, because the loop variable is gone by the time a signal
    // arrives, and look the controls up again through Controls.
    connect(c.method, &QComboBox::currentIndexChanged, this,
            [this, kind] { GuardUi([this, kind] { cbFotoMetodChange(kind); }); });
    connect(c.dsSettings, &QPushButton::clicked, this, [this, kind] {
      GuardUi([this, kind] { ShowDsDeviceSettings(MethodEntryName(Controls(kind).method->currentText())); });
    });
    connect(c.pluginSettings, &QPushButton::clicked, this, [this, kind] {
      GuardUi([this, kind] {
        // The method is read at the click, so one button serves whichever plug-in is selected
        // then. The button sits on the plug-in page, which is shown for just these three methods.
        switch (RecognizeMethodEntry(Controls(kind).method->currentIndex(), Controls(kind).method->currentText(),
                                     kind)) {
          case CaptureMethodCode::CanonQz: CanonQzSettings(); break;
          case CaptureMethodCode::CanonEos: CanonEosSettings(false); break;
          case CaptureMethodCode::SignaturePad: EpadSettings(); break;
          default: break;
        }
      });
    });
    connect(c.sizeButton, &QToolButton::clicked, this, [this, kind] { GuardUi([this, kind] { SizeButtonClick(kind); }); });
  }
  for (QRadioButton *radio : {rbNoSplit, rbSplitH, rbSplitV})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      // Moving the choice emits toggled twice, off for the old button and on for the new one. Only
      // the second is acted on, so one change runs the handler once.
      if (on) GuardUi([this] { SplitDirectionChange(); });
    });
  imSplit->onChange = [this] { UpdateSplitLabel(); };
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgImportImageSettingsEx::BuildKindPage(QWidget *page, CaptureKind kind) {
  KindControls &c = Controls(kind);
  // The prefix gives each page its own object names, such as cbFotoMetod and cbSignMetod. The
  // constructor passes four of these names to TranslateForm, so a change here has to be made there
  // too.
  const QString prefix = kind == CaptureKind::Photo ? QStringLiteral("Foto") : QStringLiteral("Sign");
  auto *grid = new QGridLayout(page);
  c.method = Named(new QComboBox(page), QStringLiteral("cb%1Metod").arg(prefix));
  c.method->setMinimumWidth(240);
  grid->addWidget(new QLabel(QStringLiteral("Metod"), page), 0, 0);
  grid->addWidget(c.method, 0, 1, 1, 2);

  // Pages are added in the order of SourcePage: empty 0, Twain 1, DirectShow 2, plug-in 3.
  // cbFotoMetodChange selects them by these numbers, so a page added out of order would show the
  // wrong controls.
  c.sources = Named(new QStackedWidget(page), QStringLiteral("nb%1").arg(prefix));
  c.sources->addWidget(new QWidget);
  auto *twain = new QWidget;
  auto *twainLayout = new QVBoxLayout(twain);
  c.hideScannerUI = Named(new QCheckBox(kHideScannerUI, twain), QStringLiteral("ck%1HideUI").arg(prefix));
  twainLayout->addWidget(c.hideScannerUI);
  twainLayout->addStretch();
  c.sources->addWidget(twain);
  auto *ds = new QWidget;
  auto *dsLayout = new QHBoxLayout(ds);
  dsLayout->addWidget(new QLabel(QStringLiteral("Upplösning"), ds));
  c.dsFormat = Named(new QComboBox(ds), QStringLiteral("cb%1DsFormat").arg(prefix));
  c.dsFormat->setMinimumWidth(140);
  dsLayout->addWidget(c.dsFormat, 1);
  c.dsSettings = Named(new QPushButton(QStringLiteral("Inställn."), ds), QStringLiteral("bt%1DsSettings").arg(prefix));
  dsLayout->addWidget(c.dsSettings);
  c.sources->addWidget(ds);
  auto *plugin = new QWidget;
  auto *pluginLayout = new QHBoxLayout(plugin);
  c.pluginSettings =
      Named(new QPushButton(QStringLiteral("Inställn."), plugin), QStringLiteral("bt%1PluginSettings").arg(prefix));
  pluginLayout->addWidget(c.pluginSettings);
  pluginLayout->addStretch();
  c.sources->addWidget(plugin);
  grid->addWidget(c.sources, 1, 0, 1, 3);

  c.rotationLabel = Named(new QLabel(QStringLiteral("Rotation"), page), QStringLiteral("l%1Ang").arg(prefix));
  c.rotation = Named(new QComboBox(page), QStringLiteral("cb%1Ang").arg(prefix));
  c.rotation->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
  grid->addWidget(c.rotationLabel, 2, 0);
  grid->addWidget(c.rotation, 2, 1);
  c.size = Named(new QLineEdit(page), QStringLiteral("e%1Size").arg(prefix));
  c.size->setReadOnly(true);
  c.sizeButton = Named(new QToolButton(page), QStringLiteral("bt%1Size").arg(prefix));
  c.sizeButton->setText(QStringLiteral("..."));
  grid->addWidget(new QLabel(QStringLiteral("Bildstorlek"), page), 3, 0);
  grid->addWidget(c.size, 3, 1);
  grid->addWidget(c.sizeButton, 3, 2);
  grid->setRowStretch(4, 1);
}

void TdlgImportImageSettingsEx::BuildSplitPage() {
  auto *layout = new QGridLayout(tsSplit);
  rbNoSplit = Named(new QRadioButton(QStringLiteral("Används ej"), tsSplit), QStringLiteral("rbNoSplit"));
  rbSplitH = Named(new QRadioButton(QStringLiteral("Dela horisontellt"), tsSplit), QStringLiteral("rbSplitH"));
  rbSplitV = Named(new QRadioButton(QStringLiteral("Dela vertikalt"), tsSplit), QStringLiteral("rbSplitV"));
  auto *group = new QButtonGroup(tsSplit);
  for (QRadioButton *radio : {rbNoSplit, rbSplitH, rbSplitV}) group->addButton(radio);
  auto *radios = new QVBoxLayout;
  radios->addWidget(rbNoSplit);
  radios->addWidget(rbSplitH);
  radios->addWidget(rbSplitV);
  radios->addStretch();
  imSplit = new SplitSample(tsSplit);
  lSplit = Named(new QLabel(tsSplit), QStringLiteral("lSplit"));
  lSplitHint = Named(new QLabel(QStringLiteral("Dra strecket till önskad delning av foto och signatur."), tsSplit),
                     QStringLiteral("lSplitHint"));
  lSplitHint->setWordWrap(true);
  layout->addLayout(radios, 0, 0);
  auto *picture = new QVBoxLayout;
  picture->addWidget(imSplit);
  picture->addWidget(lSplit);
  picture->addStretch();
  layout->addLayout(picture, 0, 1);
  layout->addWidget(lSplitHint, 1, 0, 1, 2);
}

void TdlgImportImageSettingsEx::Fill() {
  const CaptureSettings &s = CurrentCaptureSettings();
  for (CaptureKind kind : {CaptureKind::Photo, CaptureKind::Signature}) {
    KindControls &c = Controls(kind);
    const CaptureKindSettings &k = s.kind(kind);
    const QStringList entries = CaptureMethodEntries(kind);
    for (int i = 0; i < entries.size(); ++i)
      c.method->addItem(CaptureMethodIcon(RecognizeMethodEntry(i, entries.at(i))), entries.at(i));
    c.method->setCurrentIndex(SelectedMethodEntry(entries, k, kind));
    c.sources->setCurrentIndex(PageEmpty);
    // The setting says show and the box says hide, so the value is turned round here and again in
    // WriteBack.
    c.hideScannerUI->setChecked(!k.showScannerUI);
    // Degrees become a list index: 270 gives 3. The clamp keeps odd values inside the list, so 450
    // gives 5 and then 3, and -90 gives -1 and then 0.
    c.rotation->setCurrentIndex(std::clamp(k.rotation / 90, 0, 3));
    c.proportion = k.proportion;
    c.size->setText(ProportionDisplayText(k.proportion));
  }
  // wasVertical_ records which direction the line position is measured for, so it has to be set
  // together with the position.
  wasVertical_ = s.splitVertical;
  imSplit->setPosition(s.splitPos);
  if (!s.split) rbNoSplit->setChecked(true);
  else (s.splitVertical ? rbSplitV : rbSplitH)->setChecked(true);
  imSplit->setDirection(!s.split ? SplitSample::Direction::None
                                 : s.splitVertical ? SplitSample::Direction::Vertical
                                                   : SplitSample::Direction::Horizontal);
  lSplitHint->setVisible(s.split);
  UpdateSplitLabel();
  // Runs once both lists are filled. Earlier, the signature list would still be empty with index
  // -1, the two indexes would differ, and UpdateSplitPage would drop a stored split.
  for (CaptureKind kind : {CaptureKind::Photo, CaptureKind::Signature}) {
    cbFotoMetodChange(kind);
    // The stored method has the last word on rotation when the dialog opens, even where the
    // selected entry is recognized as another one.
    UpdateRotationEnabled(kind, s.kind(kind).method);
  }
}

bool TdlgImportImageSettingsEx::SplitPageVisible() const { return pcPages->isTabVisible(pcPages->indexOf(tsSplit)); }

// The split page is offered only when the caller allows it, both lists stand at the same index and
// the photo entry starts with the Twain text, since one scan has to supply both pictures.
void TdlgImportImageSettingsEx::UpdateSplitPage() {
  const bool visible = canSplit_ && foto.method->currentIndex() == sign.method->currentIndex() &&
                       foto.method->currentText().startsWith(LangText(QStringLiteral("Twain"), QStringLiteral("Twain")),
                                                             Qt::CaseInsensitive);
  // A hidden page must not leave a split switched on, because WriteBack reads the radio buttons
  // whether or not the page is shown.
  if (!visible && !rbNoSplit->isChecked()) {
    rbNoSplit->setChecked(true);
    // Called directly because Fill gets here before the buttons are connected. Once they are,
    // setChecked has already run it, and the second run changes nothing.
    SplitDirectionChange();
  }
  pcPages->setTabVisible(pcPages->indexOf(tsSplit), visible);
}

void TdlgImportImageSettingsEx::cbFotoMetodChange(CaptureKind kind) {
  UpdateSplitPage();
  KindControls &c = Controls(kind);
  const CaptureMethodCode method = RecognizeMethodEntry(c.method->currentIndex(), c.method->currentText(), kind);
  switch (method) {
    case CaptureMethodCode::Twain: c.sources->setCurrentIndex(PageTwain); break;
    case CaptureMethodCode::DirectShow: {
      c.sources->setCurrentIndex(PageDs);
      const QString device = MethodEntryName(c.method->currentText());
      // The list is rebuilt whenever a DirectShow entry is selected, so a format picked but not
      // yet saved is forgotten when the user leaves the entry and returns; the stored one is
      // looked up again.
      c.dsFormat->clear();
      c.dsFormat->addItem(QStringLiteral("(Standard)"));
      c.dsFormat->addItems(GetDsFormatList(device).split(QLatin1Char('\t'), Qt::SkipEmptyParts));
      // The search ignores case. A result of -1, for an empty setting or a format this device
      // lacks, falls back to index 0, which WriteBack stores as an empty string.
      const int stored = c.dsFormat->findText(CurrentCaptureSettings().kind(kind).dsFormat, Qt::MatchFixedString);
      c.dsFormat->setCurrentIndex(stored > 0 ? stored : 0);
      c.dsSettings->setEnabled(DsDeviceHasSettings(device));
      break;
    }
    case CaptureMethodCode::CanonQz:
    case CaptureMethodCode::CanonEos:
    case CaptureMethodCode::SignaturePad: c.sources->setCurrentIndex(PagePlugin); break;
    default: c.sources->setCurrentIndex(PageEmpty); break;
  }
  UpdateRotationEnabled(kind, method);
}

// Rotation is disabled for VideoDriver and DirectShow. The list keeps its index meanwhile, and
// WriteBack still stores it.
void TdlgImportImageSettingsEx::UpdateRotationEnabled(CaptureKind kind, CaptureMethodCode method) {
  KindControls &c = Controls(kind);
  const bool enabled = method != CaptureMethodCode::VideoDriver && method != CaptureMethodCode::DirectShow;
  c.rotation->setEnabled(enabled);
  c.rotationLabel->setEnabled(enabled);
}

void TdlgImportImageSettingsEx::SplitDirectionChange() {
  using D = SplitSample::Direction;
  const D direction = rbSplitV->isChecked() ? D::Vertical : rbSplitH->isChecked() ? D::Horizontal : D::None;
  // The line keeps its place on the scan when the direction turns.
  if (direction != D::None && (direction == D::Vertical) != wasVertical_) {
    // Turning mirrors the number: a horizontal 30 becomes a vertical 70. Choosing no split leaves
    // wasVertical_ alone, so going from horizontal by way of none back to horizontal keeps 30.
    imSplit->setPosition(100 - imSplit->position());
    wasVertical_ = direction == D::Vertical;
  }
  imSplit->setDirection(direction);
  lSplitHint->setVisible(direction != D::None);
  UpdateSplitLabel();
}

void TdlgImportImageSettingsEx::UpdateSplitLabel() {
  const int p = imSplit->position();
  lSplit->setText(QStringLiteral("Dela (%1/%2)").arg(p).arg(100 - p));
}

void TdlgImportImageSettingsEx::SizeButtonClick(CaptureKind kind) {
  KindControls &c = Controls(kind);
  QString result;
  ExecuteImageProp(c.proportion, kind == CaptureKind::Photo ? 0 : 1, QString(), result);
  // A cancelled dialog gives "-1", which would otherwise be taken over as the size.
  if (result == QLatin1String("-1")) return;
  c.proportion = result;
  c.size->setText(ProportionDisplayText(result));
}

// Copies the controls into the shared settings. Each method writes only its own source fields, so
// the source chosen earlier for another method stays remembered.
void TdlgImportImageSettingsEx::WriteBack() const {
  CaptureSettings &s = CurrentCaptureSettings();
  for (CaptureKind kind : {CaptureKind::Photo, CaptureKind::Signature}) {
    const KindControls &c = kind == CaptureKind::Photo ? foto : sign;
    CaptureKindSettings &k = s.kind(kind);
    const QString entry = c.method->currentText();
    k.method = RecognizeMethodEntry(c.method->currentIndex(), entry, kind);
    switch (k.method) {
      case CaptureMethodCode::DirectShow:
        k.dsDevice = MethodEntryName(entry);
        k.dsFormat = c.dsFormat->currentIndex() > 0 ? c.dsFormat->currentText() : QString();
        break;
      case CaptureMethodCode::VideoDriver: k.videoDriver = NameOrEmpty(entry); break;
      case CaptureMethodCode::Twain: k.twainSource = NameOrEmpty(entry); break;
      default: break;
    }
    k.showScannerUI = !c.hideScannerUI->isChecked();
    k.rotation = c.rotation->currentIndex() * 90;
    k.proportion = c.proportion;
  }
  s.splitVertical = rbSplitV->isChecked();
  // The position is stored to suit splitVertical, which is false when no split is chosen. A
  // vertical 70 followed by no split is therefore saved as 30, and the next Fill takes it as
  // horizontal.
  s.splitPos = s.splitVertical == wasVertical_ ? imSplit->position() : 100 - imSplit->position();
  s.split = !rbNoSplit->isChecked();
}

CaptureMethodCode GetMethodFromCombo(const TdlgImportImageSettingsEx &Dialog, const QComboBox *Combo) {
  const QComboBox *combo = Combo ? Combo : Dialog.foto.method;
  return RecognizeMethodEntry(combo->currentIndex(), combo->currentText());
}

bool ExecuteImportImageSettings(bool CanSplit) {
  TdlgImportImageSettingsEx dialog(CanSplit);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // The dialog is closed but still exists, so its controls can be read.
  dialog.WriteBack();
  return true;
}
