/*
 * Edits a layout's properties on tabs: page size, background picture, the layouts used for print
 * and backside, and magnetic and chip encoding. The caller fills the public fields and hints,
 * chooses the optional pages with OfferPages and then runs FormShow, which brings the size fields
 * and layout previews in line with them. After that the signals keep things in step: a size choice
 * rewrites width and height, and a changed name redraws its preview. The hint strings carry the
 * state behind the visible names, such as the background's full path, the layout folder and the
 * name each preview was last drawn for.
 */
#include "designer/ui/layout_props_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/paths.h"
#include "common/ui/control_helpers.h"
#include "designer/core/label_sheet.h"
#include "designer/core/layout_properties.h"
#include "designer/core/units.h"
#include "designer/ui/layout_previews.h"
#include "designer/core/design_objects.h"
#include "designer/ui/track_editor.h"
#include "designer/ui/properties_parts.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/resample.h"
#include "layout_engine/jobs/layout_pictures.h"

namespace {

// Marks a name that has no file behind it; UpdatePreview and eBGChange switch back to the window
// text colour once the file is found.
const QColor kGreyText(128, 128, 128);

// The colour of the text of an edit box or of a combo box's edit field.
void SetTextColour(QWidget *control, const QColor &colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Text, colour);
  control->setPalette(palette);
  // The edit field of an editable combo box is a widget of its own, so it is given the palette as
  // well.
  if (auto *box = qobject_cast<QComboBox *>(control); box && box->lineEdit()) box->lineEdit()->setPalette(palette);
}

// Looked up at each use, so it follows a changed application palette.
QColor WindowText() { return QPalette().color(QPalette::WindowText); }

// The picture reduced into a frame of the preview's size, not centred, cut
// to the drawn size; a null image when nothing was drawn.
QImage ReducedPreview(const Picture &picture) {
  QImage bitmap(TdlgCardSize::PreviewSize(), QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  QSize drawn;
  FitGraphicIntoBitmapEx(picture, bitmap, false, drawn);
  if (drawn.width() <= 0 || drawn.height() <= 0) return QImage();
  // The cut is capped at the frame: a drawn size of 180 x 135 is copied as 180 x 130. QImage::copy
  // would otherwise add pixels from outside the bitmap.
  return bitmap.copy(QRect(QPoint(0, 0), drawn.boundedTo(bitmap.size())));
}

QLabel *PreviewLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  // Four pixels more than the picture each way, which leaves room for the frame around it.
  label->setFixedSize(TdlgCardSize::PreviewSize() + QSize(4, 4));
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::StyledPanel);
  return label;
}

QToolButton *PickerButton(QWidget *parent, const char *name) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(QStringLiteral("..."));
  return button;
}

QComboBox *NameBox(QWidget *parent, const char *name) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setEditable(true);
  // A typed name stays in the edit field and is not added to the list on Enter.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(220);
  return box;
}

}  // namespace

QSize TdlgCardSize::PreviewSize() { return QSize(180, 130); }

TdlgCardSize::TdlgCardSize(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgCardSize"));
  setWindowTitle(QStringLiteral("Layoutegenskaper"));
  auto *outer = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  outer->addWidget(PageControl1);

  // Storlek.
  tsSize = new QWidget;
  tsSize->setObjectName(QStringLiteral("tsSize"));
  auto *size = new QGridLayout(tsSize);
  cbSize = new QComboBox(tsSize);
  cbSize->setObjectName(QStringLiteral("cbSize"));
  // Entries follow the preset table, so a combo index is also a preset index. "Egen" comes right
  // after them, and kCustomSizeIndex has to be its position.
  for (int i = 0; i < kLayoutSizePresetCount; ++i) cbSize->addItem(QString::fromUtf8(LayoutSizePresets()[i].caption));
  cbSize->addItem(QStringLiteral("Egen"));
  rbPort = new QRadioButton(QStringLiteral("Stående"), tsSize);
  rbPort->setObjectName(QStringLiteral("rbPort"));
  rbPort->setChecked(true);
  rbLand = new QRadioButton(QStringLiteral("Liggande"), tsSize);
  rbLand->setObjectName(QStringLiteral("rbLand"));
  eWidth = NamedEdit(tsSize, "eWidth");
  eHeight = NamedEdit(tsSize, "eHeight");
  // Each box with its label, which a screen reader reads as its name.
  const auto labelled = [this, size](const QString &text, QWidget *box, int row) {
    auto *label = new QLabel(text, tsSize);
    label->setBuddy(box);
    size->addWidget(label, row, 0);
    size->addWidget(box, row, 1);
  };
  labelled(QStringLiteral("Storlek"), cbSize, 0);
  size->addWidget(rbPort, 1, 1);
  size->addWidget(rbLand, 2, 1);
  labelled(QStringLiteral("Bredd"), eWidth, 3);
  labelled(QStringLiteral("Höjd"), eHeight, 4);
  size->addWidget(new QLabel(QStringLiteral("Värden i milimeter"), tsSize), 5, 1);
  size->setRowStretch(6, 1);
  PageControl1->addTab(tsSize, QStringLiteral("Storlek"));

  // Bakgrund.
  tsBackground = new QWidget;
  tsBackground->setObjectName(QStringLiteral("tsBackground"));
  auto *background = new QGridLayout(tsBackground);
  eBG = NamedEdit(tsBackground, "eBG");
  SpeedButton3 = PickerButton(tsBackground, "SpeedButton3");
  ckBGInLay = new QCheckBox(QStringLiteral("Spara i layout"), tsBackground);
  ckBGInLay->setObjectName(QStringLiteral("ckBGInLay"));
  ImBG = PreviewLabel(tsBackground, "ImBG");
  background->addWidget(eBG, 0, 0);
  background->addWidget(SpeedButton3, 0, 1);
  background->addWidget(ckBGInLay, 1, 0, 1, 2);
  background->addWidget(ImBG, 2, 0, 1, 2, Qt::AlignCenter);
  PageControl1->addTab(tsBackground, QStringLiteral("Bakgrund"));

  // Utsktift and Baksida.
  const auto layoutPage = [this](const char *name, QComboBox *&box, const char *boxName, QToolButton *&picker,
                                 const char *pickerName, QLabel *&preview, const char *previewName) {
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(page);
    // The three parameters are references to the dialog's own members, which are set here; the
    // page itself is returned for the caller to store.
    box = NameBox(page, boxName);
    picker = PickerButton(page, pickerName);
    preview = PreviewLabel(page, previewName);
    grid->addWidget(box, 0, 0);
    grid->addWidget(picker, 0, 1);
    grid->addWidget(preview, 1, 0, 1, 2, Qt::AlignCenter);
    return page;
  };
  tsPrintType = layoutPage("tsPrintType", cbMould, "cbMould", SpeedButton1, "SpeedButton1", imMall, "imMall");
  PageControl1->addTab(tsPrintType, QStringLiteral("Utsktift"));
  tsBackside = layoutPage("tsBackside", cbBack, "cbBack", SpeedButton2, "SpeedButton2", imBak, "imBak");
  PageControl1->addTab(tsBackside, QStringLiteral("Baksida"));

  // Kodning.
  tsEncoding = new QWidget;
  tsEncoding->setObjectName(QStringLiteral("tsEncoding"));
  auto *encoding = new QVBoxLayout(tsEncoding);
  gbMag = new QGroupBox(QStringLiteral("Magnetkodning"), tsEncoding);
  gbMag->setObjectName(QStringLiteral("gbMag"));
  auto *mag = new QGridLayout(gbMag);
  // Addresses of the members, so the loop can create the edits and store them: the first turn sets
  // edMag1 beside the label "Spår 1". They are read-only because the texts come from trackLayout
  // through btMagEdit.
  QLineEdit **tracks[] = {&edMag1, &edMag2, &edMag3};
  for (int i = 0; i < 3; ++i) {
    *tracks[i] = new QLineEdit(gbMag);
    (*tracks[i])->setObjectName(QStringLiteral("edMag%1").arg(i + 1));
    (*tracks[i])->setReadOnly(true);
    mag->addWidget(new QLabel(QStringLiteral("Spår %1").arg(i + 1), gbMag), i, 0);
    mag->addWidget(*tracks[i], i, 1);
  }
  btMagEdit = new QPushButton(QStringLiteral("Ändra"), gbMag);
  btMagEdit->setObjectName(QStringLiteral("btMagEdit"));
  mag->addWidget(btMagEdit, 3, 1, Qt::AlignRight);
  gbChipLayout = new QGroupBox(QStringLiteral("Chiplayout"), tsEncoding);
  gbChipLayout->setObjectName(QStringLiteral("gbChipLayout"));
  auto *chip = new QVBoxLayout(gbChipLayout);
  cbChipLayout = new QComboBox(gbChipLayout);
  cbChipLayout->setObjectName(QStringLiteral("cbChipLayout"));
  chip->addWidget(cbChipLayout);
  encoding->addWidget(gbMag);
  encoding->addWidget(gbChipLayout);
  encoding->addStretch(1);
  PageControl1->addTab(tsEncoding, QStringLiteral("Kodning"));

  // Tabell: never shown; the table passes through.
  gbOther = new QGroupBox(QStringLiteral("Tabell"), this);
  gbOther->setObjectName(QStringLiteral("gbOther"));
  auto *other = new QVBoxLayout(gbOther);
  cbTable = NameBox(gbOther, "cbTable");
  other->addWidget(cbTable);
  gbOther->hide();
  outer->addWidget(gbOther);

  outer->addLayout(DialogFoot(this, btOK, btCancel));

  // Connected after the combo box is filled, since adding the first item already changes its
  // index. The radio buttons use clicked, not toggled, so setChecked in code does not run the
  // handler.
  connect(cbSize, &QComboBox::currentIndexChanged, this, [this] { cbSizeChange(); });
  connect(rbPort, &QRadioButton::clicked, this, [this] { cbSizeChange(); });
  connect(rbLand, &QRadioButton::clicked, this, [this] { cbSizeChange(); });
  connect(eBG, &QLineEdit::textChanged, this, [this] { GuardUi([this] { eBGChange(); }); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { GuardUi([this] { SpeedButton3Click(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { GuardUi([this] { SpeedButton1Click(); }); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { GuardUi([this] { SpeedButton2Click(); }); });
  connect(btMagEdit, &QPushButton::clicked, this, [this] { GuardUi([this] { btMagEditClick(); }); });
  connect(cbMould, &QComboBox::currentTextChanged, this, [this] { GuardUi([this] { UpdateLayoutPreviews(); }); });
  connect(cbBack, &QComboBox::currentTextChanged, this, [this] { GuardUi([this] { UpdateLayoutPreviews(); }); });

  // The optional pages start hidden and appear when the caller offers them.
  OfferPages(false, false, false, false);
  PageControl1->setCurrentIndex(0);
}

// The encoding tab holds two groups and shows when either is offered. A hidden tab keeps its place
// in the tab widget, so indexOf still finds it and it can be offered later.
void TdlgCardSize::OfferPages(bool printType, bool backside, bool magnetic, bool chipLayout) {
  PageControl1->setTabVisible(PageControl1->indexOf(tsPrintType), printType);
  PageControl1->setTabVisible(PageControl1->indexOf(tsBackside), backside);
  gbMag->setVisible(magnetic);
  gbChipLayout->setVisible(chipLayout);
  PageControl1->setTabVisible(PageControl1->indexOf(tsEncoding), magnetic || chipLayout);
}

// Selects the preset that matches the given size, or the custom entry with the size as text.
// Signals of cbSize are blocked, so for a preset the width and height fields are not written here;
// they follow when UpdateSizeFields next runs, as FormShow does.
void TdlgCardSize::SetLaySize(const QString &Width, const QString &Height) {
  const LayoutSizeChoice choice = RecogniseLayoutSize(Width, Height);
  const QSignalBlocker blockSize(cbSize);
  if (choice.preset != kCustomSizeIndex) {
    cbSize->setCurrentIndex(choice.preset);
    (choice.landscape ? rbLand : rbPort)->setChecked(true);
    return;
  }
  eWidth->setText(choice.width);
  eHeight->setText(choice.height);
  cbSize->setCurrentIndex(kCustomSizeIndex);
}

void TdlgCardSize::cbSizeChange() { UpdateSizeFields(); }

// Locks the fields as for a preset first, then reverses that for a custom size. Landscape swaps
// the preset's sides: 50 x 80 is shown as 80 x 50. In the custom case the texts are left alone, so
// the user goes on from the last preset's numbers. An index of -1, nothing selected, counts as
// custom too.
void TdlgCardSize::UpdateSizeFields() {
  SetEditEnabledColored(eWidth, false);
  SetEditEnabledColored(eHeight, false);
  rbPort->setEnabled(true);
  rbLand->setEnabled(true);
  if (!rbPort->isChecked() && !rbLand->isChecked()) rbPort->setChecked(true);
  const int index = cbSize->currentIndex();
  if (index >= 0 && index < kLayoutSizePresetCount) {
    const LayoutSizePreset &preset = LayoutSizePresets()[index];
    const bool landscape = rbLand->isChecked();
    eWidth->setText(FormatFixed2(landscape ? preset.height : preset.width));
    eHeight->setText(FormatFixed2(landscape ? preset.width : preset.height));
    return;
  }
  SetEditEnabledColored(eWidth, true);
  SetEditEnabledColored(eHeight, true);
  rbPort->setEnabled(false);
  rbLand->setEnabled(false);
}

// The text decides whether there is a background at all; which file is drawn comes from ImBGHint,
// so that has to be set first.
void TdlgCardSize::eBGChange() {
  if (eBG->text().isEmpty()) {
    ImBG->clear();
    return;
  }
  const QString file = ResolvePathNoCase(ImBGHint);
  // Without a file the name turns grey but the preview stays, which keeps a picture put there by
  // SetBgImage.
  if (ImBGHint.isEmpty() || !QFileInfo(file).isFile()) {
    SetTextColour(eBG, kGreyText);
    return;
  }
  SetTextColour(eBG, WindowText());
  Picture picture;
  if (!LoadImageIntoControl(picture, file)) return;
  const QImage preview = ReducedPreview(picture);
  if (!preview.isNull()) ImBG->setPixmap(QPixmap::fromImage(preview));
}

namespace {

// A layout chosen by its thumbnail goes into the box by its name without
// the last extension ("kort.v2.vxm" is "kort.v2").
void PickLayoutInto(QComboBox *box, const QString &folder, const QString &mask) {
  const QString chosen = ShowLayoutPreviews(folder, mask, false);
  if (chosen.isEmpty()) return;
  // Changing the edit text fires currentTextChanged, which redraws the preview.
  box->setEditText(ExtractFileNameEx(chosen, false));
}

}  // namespace

void TdlgCardSize::SpeedButton1Click() { PickLayoutInto(cbMould, cbMouldHint, QStringLiteral("*.vxm")); }

// Backsides are taken from the same folder as the print layouts and differ in extension only, as
// UpdateLayoutPreviews also assumes.
void TdlgCardSize::SpeedButton2Click() { PickLayoutInto(cbBack, cbMouldHint, QStringLiteral("*.vxc")); }

// Does nothing while no trackLayout is set or when the editor reports no change. The three fields
// are display copies, read again from the layout afterwards.
void TdlgCardSize::btMagEditClick() {
  if (trackLayout == nullptr || !EditMagneticTracks(*trackLayout)) return;
  const auto &tracks = trackLayout->tracks;
  edMag1->setText(tracks[0]);
  edMag2->setText(tracks[1]);
  edMag3->setText(tracks[2]);
}

void TdlgCardSize::SpeedButton3Click() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = QStringLiteral("Öppna bild");
  request.filter = QStringLiteral("Bilder (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff);;Alla filer (*)");
  const QString current = ResolvePathNoCase(ImBGHint);
  // The chooser opens at the current background if that file exists, otherwise in the folder
  // eBGHint.
  if (!ImBGHint.isEmpty() && QFileInfo(current).isFile()) {
    request.folder = QFileInfo(current).path();
    request.fileName = current;
  } else {
    request.folder = eBGHint;
  }
  const QStringList files = HookChooseFiles(request);
  if (files.isEmpty()) return;
  // Set before the text, because setText runs eBGChange, which reads the path from here.
  ImBGHint = QFileInfo(files.first()).absoluteFilePath();
  const QString name = QFileInfo(files.first()).fileName();
  // setText with an unchanged text sends no signal. Swapping "logo.png" for a "logo.png" in
  // another folder would then keep the old preview, so the handler is called directly.
  if (eBG->text() == name) eBGChange();
  else eBG->setText(name);
}

// Shows a picture that is already in memory, without touching the background's name or path. An
// empty picture, or one of zero width, leaves the preview as it is.
void TdlgCardSize::SetBgImage(const Picture &Image) {
  if (Image.isEmpty() || Image.width() == 0) return;
  const QImage preview = ReducedPreview(Image);
  if (!preview.isNull()) ImBG->setPixmap(QPixmap::fromImage(preview));
}

void TdlgCardSize::UpdatePreview(QComboBox *box, QLabel *preview, QString &drawnName, const QString &extension) {
  const QString name = box->currentText();
  // drawnName is the caller's hint string and spares drawing the same layout again. The pixmap
  // test makes the first call draw even when the name is empty and equals the empty hint.
  if (name.compare(drawnName, Qt::CaseInsensitive) == 0 && !preview->pixmap().isNull()) return;
  QImage bitmap(PreviewSize(), QImage::Format_RGB32);
  bitmap.fill(palette().color(QPalette::Window));
  // At 4 dots per millimetre the 180 x 130 pixels cover 45 x 32.5 mm.
  bitmap.setDotsPerMeterX(4000);
  bitmap.setDotsPerMeterY(4000);
  // The parts are joined as they are, so cbMouldHint must end in a path delimiter; "kort" becomes
  // "kort.vxm" in that folder.
  const QString file = name.isEmpty() ? QString() : ResolvePathNoCase(cbMouldHint + name + extension);
  // An entry beginning with "[" is not taken as a file name. It gets grey text and a blank
  // preview, like a name without a file.
  const bool names = !name.isEmpty() && !name.startsWith(u'[') && QFileInfo(file).isFile();
  if (names) {
    SetTextColour(box, WindowText());
    try {
      RenderLayoutToBitmap(file, bitmap);
    } catch (const std::exception &error) {
      // Wipes whatever was drawn before the failure, so that half a layout is not shown.
      bitmap.fill(palette().color(QPalette::Window));
      MsgBox(QString::fromUtf8(error.what()), MB_ICONERROR);
    }
  } else {
    SetTextColour(box, kGreyText);
  }
  // Also recorded after a failed drawing, so the error message does not return for the same name
  // each time the other box changes.
  drawnName = name;
  preview->setPixmap(QPixmap::fromImage(bitmap));
}

// Either box's change runs both updates; the one whose name is unchanged returns early.
void TdlgCardSize::UpdateLayoutPreviews() {
  UpdatePreview(cbMould, imMall, imMallHint, QStringLiteral(".vxm"));
  UpdatePreview(cbBack, imBak, imBakHint, QStringLiteral(".vxc"));
}

// Belongs after the caller has filled the fields. It writes the width and height that SetLaySize
// leaves out for a preset, which accept later checks.
void TdlgCardSize::FormShow() {
  UpdateSizeFields();
  UpdateLayoutPreviews();
}

// CheckPageSize returns an empty text for an acceptable size. Otherwise its message is shown and
// the dialog stays open with the entries intact, as QDialog::accept is not reached.
void TdlgCardSize::accept() {
  const QString message = CheckPageSize(eWidth->text(), eHeight->text());
  if (!message.isEmpty()) {
    MsgBox(message, MB_ICONERROR);
    return;
  }
  QDialog::accept();
}
