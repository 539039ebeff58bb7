// The capture dialog's adjustment tools: the standard column, the classic
// column with its picker, the preview region and the column's menu.
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "capture/adjust_settings.h"
#include "capture/colour_adjust.h"
#include "capture/ui/adjust_dialog.h"
#include "capture/ui/adjust_widgets.h"
#include "capture/ui/capture_dialog.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"

namespace {

// One row of the standard column: its two step buttons and its value label. The tags name the
// buttons, so lessTag 1 gives btAdj1, and are also set as the "tag" property; the value label
// carries the tag of its "more" button.
struct SliderInfo {
  const char *label;  // the value label's name
  int lessTag;
  int moreTag;
  const char *lessText;
  const char *moreText;
  const char *lessHint;
  const char *moreHint;
};

// The position in this table is the slider index. It must stay in step with StandardValue and with
// the order of sliders in the header, or a control would change another value than its label
// shows.
const SliderInfo kSliders[6] = {
    {"laLM", 1, 3, "◐", "◑", "Mindre kontrast", "Mer kontrast"},
    {"laDL", 4, 6, "☾", "☼", "Mörkare", "Ljusare"},
    {"laSat", 21, 22, "▫", "▪", "Mindre färgmättnad", "Mer färgmättnad"},
    {"laCR", 11, 7, "C", "R", "Mer cyan", "Mer rött"},
    {"laMG", 12, 8, "M", "G", "Mer magenta", "Mer grönt"},
    {"laYB", 10, 9, "Y", "B", "Mer gult", "Mer blått"},
};

// Indexed by cell number, not by place in the grid: cell 0 is drawn in the third row but takes the
// first colour here.
const QColor kPickerColours[kPickerCells] = {
    QColor(200, 200, 200), QColor(150, 150, 150), QColor(128, 128, 128), QColor(60, 60, 60),
    QColor(80, 80, 80),    QColor(160, 160, 160), QColor(240, 240, 240), QColor(230, 40, 40),
    QColor(40, 200, 40),   QColor(40, 40, 230),   QColor(235, 225, 40),  QColor(40, 220, 230),
    QColor(220, 40, 220),  QColor(255, 255, 255),
};

// The picker's cells in rows: contrast, brightness, the resets, the colours.
const int kPickerLayout[5][3] = {{1, 2, 3}, {4, 5, 6}, {0, 13, -1}, {7, 8, 9}, {10, 11, 12}};

// Shared by the dialogs of the whole process, not kept per instance, so the choice outlives the
// dialog it was made in. It starts as off.
bool ShowOutlineAlways = false;

// Maps a slider index to its field and returns a reference, so that reading and writing use the
// same mapping. An index outside 0 to 4 ends at yellowBlue, which is why SetStandardValue and
// StepStandard check the range first.
int &StandardValue(StandardAdjustValues &v, int index) {
  switch (index) {
    case 0: return v.contrast;
    case 1: return v.brightness;
    case 2: return v.saturation;
    case 3: return v.cyanRed;
    case 4: return v.magentaGreen;
    default: return v.yellowBlue;
  }
}

// The button takes no keyboard focus, so a click on a tool leaves the focus where it was.
QToolButton *SmallButton(QWidget *parent, const QString &name, const QString &text, const QString &hint) {
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Values equal to a newly constructed set count as "no adjustment".
bool AllZero(const ClassicAdjustValues &v) { return v == ClassicAdjustValues(); }

}  // namespace

// Creates both columns once, inside the layout that column already has. Either column's grey,
// histogram and restore buttons run the same methods, so the two differ in controls and not in
// what they do to the picture. ShowControlSet later decides which one is seen.
void TdlgCapture::BuildAdjustTools(QWidget *column) {
  // The cast is unchecked: column must already carry a QVBoxLayout.
  auto *layout = static_cast<QVBoxLayout *>(column->layout());
  paStandard = new QWidget(column);
  paStandard->setObjectName(QStringLiteral("paStandard"));
  auto *standard = new QVBoxLayout(paStandard);
  standard->setContentsMargins(0, 0, 0, 0);
  standard->setSpacing(1);
  for (int i = 0; i < 6; ++i) {
    const SliderInfo &slider = kSliders[i];
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    stepLess[i] = SmallButton(paStandard, QStringLiteral("btAdj%1").arg(slider.lessTag), QString::fromUtf8(slider.lessText),
                              QString::fromUtf8(slider.lessHint));
    stepMore[i] = SmallButton(paStandard, QStringLiteral("btAdj%1").arg(slider.moreTag), QString::fromUtf8(slider.moreText),
                              QString::fromUtf8(slider.moreHint));
    for (QToolButton *b : {stepLess[i], stepMore[i]}) {
      b->setFixedWidth(8);
      b->installEventFilter(this);
    }
    stepLess[i]->setProperty("tag", slider.lessTag);
    stepMore[i]->setProperty("tag", slider.moreTag);
    sliders[i] = new AdjustSliderBar(paStandard);
    sliders[i]->setObjectName(QStringLiteral("sbAdj%1").arg(i));
    row->addWidget(stepLess[i]);
    row->addWidget(sliders[i]);
    row->addWidget(stepMore[i]);
    valueLabels[i] = new AdjustValueLabel(paStandard);
    valueLabels[i]->setObjectName(QString::fromLatin1(slider.label));
    valueLabels[i]->setProperty("tag", slider.moreTag);
    valueLabels[i]->setText(QStringLiteral("0"));
    standard->addLayout(row);
    standard->addWidget(valueLabels[i]);
    // The handlers below capture this number by value and so keep their own row after the loop has
    // moved on.
    const int index = i;
    sliders[i]->onChange = [this, index](int value, bool dragging) { SetStandardValue(index, value, dragging); };
    // A click on the number sets that slider back to 0 and applies it to the whole picture, since
    // dragging is false.
    valueLabels[i]->onClick = [this, index] { SetStandardValue(index, 0, false); };
    connect(stepLess[i], &QToolButton::clicked, this, [this, index] { GuardUi([=] { StepStandard(index, -1); }); });
    connect(stepMore[i], &QToolButton::clicked, this, [this, index] { GuardUi([=] { StepStandard(index, 1); }); });
  }
  auto *toolBar = new QHBoxLayout;
  toolBar->setSpacing(1);
  btToolGray = SmallButton(paStandard, QStringLiteral("btToolGray"), QStringLiteral("Grå"), QStringLiteral("Gråskala"));
  btToolOrg = SmallButton(paStandard, QStringLiteral("btToolOrg"), QStringLiteral("Org"), QStringLiteral("Återställ färg"));
  btToolHisto =
      SmallButton(paStandard, QStringLiteral("btToolHisto"), QStringLiteral("Hist"), QStringLiteral("Histokontrast"));
  btToolGray->setCheckable(true);
  btToolHisto->setCheckable(true);
  // Nothing can be restored until a conversion has kept the colours; ConvertColours enables this
  // button and its classic twin.
  btToolOrg->setEnabled(false);
  for (QToolButton *b : {btToolGray, btToolOrg, btToolHisto}) toolBar->addWidget(b);
  standard->addLayout(toolBar);
  connect(btToolGray, &QToolButton::clicked, this, [this] { GuardUi([this] { GreyScale(); }); });
  connect(btToolHisto, &QToolButton::clicked, this, [this] { GuardUi([this] { HistoContrast(); }); });
  connect(btToolOrg, &QToolButton::clicked, this, [this] { GuardUi([this] { RestoreColours(); }); });

  paClassic = new QWidget(column);
  paClassic->setObjectName(QStringLiteral("paClassic"));
  auto *classic = new QVBoxLayout(paClassic);
  classic->setContentsMargins(0, 0, 0, 0);
  classic->setSpacing(1);
  auto *zoomRow = new QHBoxLayout;
  btClZoomIn = SmallButton(paClassic, QStringLiteral("btClZoomIn"), QStringLiteral("+"), QStringLiteral("Zooma in"));
  btClZoomOut = SmallButton(paClassic, QStringLiteral("btClZoomOut"), QStringLiteral("-"), QStringLiteral("Zooma ut"));
  btClZoomReset =
      SmallButton(paClassic, QStringLiteral("btClZoomReset"), QStringLiteral("1:1"), QStringLiteral("Återställ zoom"));
  for (QToolButton *b : {btClZoomIn, btClZoomOut, btClZoomReset}) zoomRow->addWidget(b);
  classic->addLayout(zoomRow);
  btClGray = SmallButton(paClassic, QStringLiteral("btClGray"), QStringLiteral("Gråskala"), QStringLiteral("Gråskala"));
  btClHisto =
      SmallButton(paClassic, QStringLiteral("btClHisto"), QStringLiteral("Histokontrast"), QStringLiteral("Histokontrast"));
  btClOrg =
      SmallButton(paClassic, QStringLiteral("btClOrg"), QStringLiteral("Återställ färg"), QStringLiteral("Återställ färg"));
  btClGray->setCheckable(true);
  btClHisto->setCheckable(true);
  btClOrg->setEnabled(false);
  for (QToolButton *b : {btClGray, btClHisto, btClOrg}) classic->addWidget(b);
  auto *rotateRow = new QHBoxLayout;
  btClRotLeft = SmallButton(paClassic, QStringLiteral("btClRotLeft"), QStringLiteral("«"),
                            QStringLiteral("Rotera 90 grader vänster"));
  btClRotRight = SmallButton(paClassic, QStringLiteral("btClRotRight"), QStringLiteral("»"),
                             QStringLiteral("Rotera 90 grader höger"));
  rotateRow->addWidget(btClRotLeft);
  rotateRow->addWidget(btClRotRight);
  classic->addLayout(rotateRow);
  auto *grid = new QGridLayout;
  grid->setSpacing(1);
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col) {
      const int cell = kPickerLayout[row][col];
      // A negative entry leaves its place in the grid empty.
      if (cell < 0) continue;
      picker[cell] = new PickerCellWidget(cell, kPickerColours[cell], paClassic);
      picker[cell]->onEnter = [this](int c) { PickerEnter(c); };
      picker[cell]->onLeave = [this](int c) { PickerLeave(c); };
      picker[cell]->onClick = [this](int c) { PickerClick(c); };
      grid->addWidget(picker[cell], row, col);
    }
  classic->addLayout(grid);
  paClassic->hide();
  connect(btClZoomIn, &QToolButton::clicked, this, [this] { GuardUi([this] { ZoomBy(true); }); });
  connect(btClZoomOut, &QToolButton::clicked, this, [this] { GuardUi([this] { ZoomBy(false); }); });
  connect(btClZoomReset, &QToolButton::clicked, this, [this] { GuardUi([this] { ZoomReset(); }); });
  connect(btClGray, &QToolButton::clicked, this, [this] { GuardUi([this] { GreyScale(); }); });
  connect(btClHisto, &QToolButton::clicked, this, [this] { GuardUi([this] { HistoContrast(); }); });
  connect(btClOrg, &QToolButton::clicked, this, [this] { GuardUi([this] { RestoreColours(); }); });
  connect(btClRotLeft, &QToolButton::clicked, this, [this] { GuardUi([this] { SetAngle(MAngle - 90); }); });
  connect(btClRotRight, &QToolButton::clicked, this, [this] { GuardUi([this] { SetAngle(MAngle + 90); }); });

  layout->addWidget(paStandard);
  layout->addWidget(paClassic);
  layout->addStretch(1);
  btSettings = new QPushButton(QStringLiteral("Inställningar"), column);
  btSettings->setObjectName(QStringLiteral("btSettings"));
  // Without this, Enter in the dialog could open the settings menu, as push buttons in a QDialog
  // are auto-default.
  btSettings->setAutoDefault(false);
  QFont small = btSettings->font();
  // One and a half points smaller, but at least 6: 9 gives 7.5 and 7 gives 6. A font sized in
  // pixels reports -1 and also ends at 6.
  small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
  btSettings->setFont(small);
  auto *settingsMenu = new QMenu(btSettings);
  // Filled anew each time it opens, so the check marks follow changes made meanwhile through the
  // column's popup menu.
  connect(settingsMenu, &QMenu::aboutToShow, this, [this, settingsMenu] {
    settingsMenu->clear();
    AddPreviewMenu(settingsMenu->addMenu(QStringLiteral("Granskaruta")));
  });
  btSettings->setMenu(settingsMenu);
  layout->addWidget(btSettings);
}

// Copies standard_ to the controls. The values live in standard_; sliders and labels just show
// them.
void TdlgCapture::ShowStandardValues() {
  for (int i = 0; i < 6; ++i) {
    const int value = StandardValue(standard_, i);
    sliders[i]->setValue(value);
    valueLabels[i]->setText(QString::number(value));
  }
}

// Stores the value even when there is no picture yet. While dragging, the small preview is
// recomputed and Im stays untouched, so a final call with dragging false is needed to bring the
// value into the picture.
void TdlgCapture::SetStandardValue(int index, int value, bool dragging) {
  if (index < 0 || index >= 6) return;
  StandardValue(standard_, index) = value;
  ShowStandardValues();
  if (Im.isNull()) return;
  if (dragging) {
    if (previewStale_) RebuildPreviewSource();
    // The same reduction as in ApplyStandard, so the preview and the final picture are made from
    // equal values.
    const StandardAdjustValues v = WithoutCommonColour(standard_);
    QImage adjusted;
    AdjustBitmapColours(previewSource_, adjusted, v.contrast, v.brightness, v.cyanRed, v.magentaGreen, v.yellowBlue,
                        v.saturation);
    ShowPreview(adjusted);
    return;
  }
  ApplyStandard();
}

// A step is 10, or 1 with Shift: from 20, "less" gives 10, or 19 with Shift. The sum goes through
// SetStandardValue and reaches the whole picture at once.
void TdlgCapture::StepStandard(int index, int sign) {
  if (index < 0 || index >= 6) return;
  SetStandardValue(index, StandardValue(standard_, index) + sign * (ShiftHeld() ? 1 : 10), false);
}

// Builds Im afresh from ImCopy, so settings replace each other instead of adding up: contrast 10
// followed by 20 gives the result of 20, not of 30.
void TdlgCapture::ApplyStandard() {
  if (ImCopy.isNull()) return;
  const StandardAdjustValues v = WithoutCommonColour(standard_);
  // With nothing to adjust, Im simply shares the pixels of ImCopy. In the other case note the
  // argument order: saturation goes last, although it is the third slider.
  if (v.contrast == 0 && v.brightness == 0 && v.saturation == 0 && v.cyanRed == 0 && v.magentaGreen == 0 &&
      v.yellowBlue == 0)
    Im = ImCopy;
  else
    AdjustBitmapColours(ImCopy, Im, v.contrast, v.brightness, v.cyanRed, v.magentaGreen, v.yellowBlue, v.saturation);
  // The picture now carries the values itself, so the preview laid over it is taken away.
  previewShown_ = false;
  CountColours();
  pIm->update();
}

// The classic counterpart of ApplyStandard, also computed from ImCopy, with saturation fixed at 0.
// It does not count the colours; callers that need a new count call CountColours afterwards.
void TdlgCapture::ApplyClassic() {
  if (ImCopy.isNull()) return;
  const ClassicAdjustValues &c = classic_;
  if (AllZero(c))
    Im = ImCopy;
  else
    AdjustBitmapColours(ImCopy, Im, c.contrast, c.brightness, c.red, c.green, c.blue, 0);
  // The preview picture is refreshed too but previewShown_ is left alone, so a preview already on
  // screen shows the committed values.
  if (previewStale_) RebuildPreviewSource();
  if (!previewSource_.isNull()) AdjustBitmapColours(previewSource_, previewImage_, c.contrast, c.brightness, c.red, c.green, c.blue, 0);
  pIm->update();
}

// For use after ImCopy has changed. The preview must be marked stale before the apply step,
// because ApplyClassic reads the mark and would otherwise adjust a cut-out of the former picture.
void TdlgCapture::ReapplyAdjustments() {
  previewStale_ = true;
  if (controlSet_ == 2)
    ApplyClassic();
  else
    ApplyStandard();
}

// Just the first conversion keeps the colours. After grey and then histogram contrast, ImColOrg
// still holds the picture from before the grey step, so a single restore undoes both.
void TdlgCapture::KeepColours() {
  if (colOrgHeld_) return;
  ImColOrg = ImCopy;
  colOrgHeld_ = true;
}

// Converts ImCopy as well as Im, because later adjustments start from ImCopy and would bring the
// old colours back if it were left out. KeepColours must run before either is changed.
void TdlgCapture::ConvertColours(void (*convert)(QImage &)) {
  if (Im.isNull()) return;
  KeepColours();
  convert(Im);
  convert(ImCopy);
  previewStale_ = true;
  // The classic set keeps the Im converted above. The standard set rebuilds Im from the converted
  // ImCopy, and ApplyStandard does its own counting and repainting.
  if (controlSet_ == 2) {
    CountColours();
    pIm->update();
  } else {
    ApplyStandard();
  }
  btToolOrg->setEnabled(true);
  btClOrg->setEnabled(true);
}

void TdlgCapture::GreyScale() { ConvertColours(GrayScaleBitmap); }

void TdlgCapture::HistoContrast() { ConvertColours(HistoContrastBitmap); }

// Takes back the conversions but not the slider or picker values: the kept picture becomes the
// base again and the current values are applied to it. Does nothing when no conversion has been
// made.
void TdlgCapture::RestoreColours() {
  if (!colOrgHeld_) return;
  colOrgHeld_ = false;
  ImCopy = ImColOrg;
  Im = ImColOrg;
  ImColOrg = QImage();
  // setChecked does not emit clicked, so clearing the marks starts no new conversion.
  for (QToolButton *b : {btToolGray, btToolHisto, btClGray, btClHisto}) b->setChecked(false);
  btToolOrg->setEnabled(false);
  btClOrg->setEnabled(false);
  ReapplyAdjustments();
  // Needed for the classic set, where ApplyClassic leaves the count out.
  CountColours();
}

// Puts the hovered cell's values into classic_ at once and shows them in the preview region; Im is
// unchanged until a click. beforeHover_ holds what was in force before, for PickerLeave.
void TdlgCapture::PickerEnter(int cell) {
  if (Im.isNull()) return;
  hoverCell_ = cell;
  beforeHover_ = classic_;
  classic_ = PickerHover(cell, classic_);
  if (previewStale_) RebuildPreviewSource();
  QImage adjusted;
  AdjustBitmapColours(previewSource_, adjusted, classic_.contrast, classic_.brightness, classic_.red, classic_.green,
                      classic_.blue, 0);
  ShowPreview(adjusted);
}

// Ignores a leave that does not match the hovered cell. That includes an enter that was refused
// for lack of a picture, where hoverCell_ stayed -1.
void TdlgCapture::PickerLeave(int cell) {
  if (hoverCell_ != cell) return;
  // The :: is required: inside the class the plain name means this method, not the free function.
  classic_ = ::PickerLeave(cell, classic_, beforeHover_);
  hoverCell_ = -1;
  previewShown_ = false;
  pIm->update();
}

// classic_ already holds the hovered values, so committing is just applying them to the whole
// picture. Without a preceding enter for the same cell there is nothing to commit. The enter at
// the end also resets beforeHover_ to the committed values, so leaving the cell goes back to those
// and not to the ones before the click.
void TdlgCapture::PickerClick(int cell) {
  if (Im.isNull() || hoverCell_ != cell) return;
  ApplyClassic();
  CountColours();
  // The committed values are the base of the next step, previewed at once.
  PickerEnter(cell);
}

// Cuts the region out of the unadjusted ImCopy and scales it to its size on screen, so that a drag
// computes those few pixels and not the full still. The stale mark is cleared first, so an empty
// region or picture leaves an empty source until something marks it stale again.
void TdlgCapture::RebuildPreviewSource() {
  previewStale_ = false;
  previewSource_ = QImage();
  if (ImCopy.isNull() || previewRegion_.isEmpty()) return;
  const double s = geom_.Scale();
  // From frame coordinates to picture pixels: subtract the picture's position, then multiply by
  // the scale. With the picture at left -100, a region starting at 50 and scale 2, the cut starts
  // at (50 + 100) * 2 = 300, and a region 80 wide covers 160 pixels.
  const QRectF source((previewRegion_.left() - geom_.left()) * s, (previewRegion_.top() - geom_.top()) * s,
                      previewRegion_.width() * s, previewRegion_.height() * s);
  QImage part(previewRegion_.size(), QImage::Format_RGB32);
  // The white stays visible where the region reaches beyond the picture.
  part.fill(Qt::white);
  QPainter painter(&part);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(QPointF(0, 0), QSizeF(previewRegion_.size())), ImCopy, source);
  painter.end();
  previewSource_ = part;
}

void TdlgCapture::ShowPreview(const QImage &adjusted) {
  previewImage_ = adjusted;
  // An empty result, as from an empty region, switches the preview off.
  previewShown_ = !adjusted.isNull();
  pIm->update();
}

// The region is derived from the stored record and the present frame, so it has to be placed again
// when either changes.
void TdlgCapture::PlacePreviewRegion() {
  previewRegion_ = PreviewRegionFromRecord(CurrentCaptureAdjustSettings().preview, geom_.frame());
  previewStale_ = true;
  pIm->update();
}

// The whole frame is stored as an empty record, not as a Half tag without a value; AddPreviewMenu
// relies on this when it checks "Hela bilden".
void TdlgCapture::SetPreviewHalf(const QString &half) {
  CaptureAdjustSettings &settings = CurrentCaptureAdjustSettings();
  settings.preview = half.isEmpty() ? QString() : SetTagValue(QStringLiteral("Half"), half, QString());
  settings.previewChanged = true;
  PlacePreviewRegion();
}

void TdlgCapture::SetShowPreviewOutline(bool on) {
  ShowOutlineAlways = on;
  pIm->update();
}

// Also decides whether the outline can be grabbed, as OutlineHit refuses while it is hidden.
bool TdlgCapture::outlineVisible() const { return ShowOutlineAlways || ctrlHeld_; }

// The user's choice: it is written to the settings, and marked as changed only when it differs
// from the set in use. ShowControlSet alone displays a set without storing it.
void TdlgCapture::SetControlSet(int set) {
  set = CaptureAdjustControlsFromStored(set);
  if (set != controlSet_) {
    CaptureAdjustSettings &settings = CurrentCaptureAdjustSettings();
    settings.controls = set;
    settings.controlsChanged = true;
  }
  ShowControlSet(set);
}

// paTools goes away together with the standard column, since the classic one has zoom and rotation
// buttons of its own. Just the visibility changes here; the picture is not recomputed.
void TdlgCapture::ShowControlSet(int set) {
  controlSet_ = CaptureAdjustControlsFromStored(set);
  paStandard->setVisible(set != 2);
  paTools->setVisible(set != 2);
  paClassic->setVisible(set == 2);
}

void TdlgCapture::AddPreviewMenu(QMenu *menu) {
  const std::pair<const char *, const char *> halves[] = {
      {"Hela bilden", ""},
      {"Halva bilden vänsterkant", "Left"},
      {"Halva bilden högerkant", "Right"},
      {"Halva bilden överkant", "Top"},
      {"Halva bilden nederkant", "Bottom"},
      {"Halva bilden centrerad", "Center"},
  };
  const QString current = GetTagValue(QStringLiteral("Half"), CurrentCaptureAdjustSettings().preview);
  for (const auto &[text, half] : halves) {
    QAction *action = menu->addAction(QString::fromUtf8(text));
    action->setCheckable(true);
    const QString name = QString::fromLatin1(half);
    // The empty name needs the whole record to be empty, so a record with other content does not
    // check "Hela bilden".
    action->setChecked(current.compare(name, Qt::CaseInsensitive) == 0 &&
                       (!name.isEmpty() || CurrentCaptureAdjustSettings().preview.isEmpty()));
    connect(action, &QAction::triggered, this, [this, name] { GuardUi([=] { SetPreviewHalf(name); }); });
  }
  menu->addSeparator();
  QAction *show = menu->addAction(QStringLiteral("Visa granskaruta"));
  show->setCheckable(true);
  show->setChecked(ShowOutlineAlways);
  connect(show, &QAction::triggered, this, [this](bool on) { GuardUi([=] { SetShowPreviewOutline(on); }); });
}

QMenu *TdlgCapture::BuildColumnMenu(bool shiftHeld) {
  auto *menu = new QMenu(this);
  AddPreviewMenu(menu->addMenu(QStringLiteral("Granskaruta")));
  QMenu *controls = menu->addMenu(QStringLiteral("Kontroller för justering"));
  const std::pair<const char *, int> sets[] = {{"Klassisk", 2}, {"Standard", 0}};
  for (const auto &[text, set] : sets) {
    QAction *action = controls->addAction(QString::fromUtf8(text));
    action->setCheckable(true);
    action->setChecked(controlSet_ == set);
    const int chosen = set;
    connect(action, &QAction::triggered, this, [this, chosen] { GuardUi([=] { SetControlSet(chosen); }); });
  }
  if (shiftHeld) {
    QAction *old = menu->addAction(QStringLiteral("Justera som Hedenhös"));
    connect(old, &QAction::triggered, this, [this] { GuardUi([this] { OldAdjust(); }); });
  }
  return menu;
}

// Outside the right-hand column, and while a picture is being acquired, the event goes to the base
// class and no tools menu opens.
void TdlgCapture::contextMenuEvent(QContextMenuEvent *event) {
  if (!paRight->geometry().contains(event->pos()) || acquiring_) {
    QDialog::contextMenuEvent(event);
    return;
  }
  QMenu *menu = BuildColumnMenu((event->modifiers() & Qt::ShiftModifier) != 0 ||
                                QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
  // popup returns at once, so the menu must outlive this method; it deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// Hides the outline that Ctrl brought up, unless ShowOutlineAlways keeps it visible.
void TdlgCapture::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Control && ctrlHeld_) {
    ctrlHeld_ = false;
    pIm->update();
  }
  QDialog::keyReleaseEvent(event);
}

// The order matters: the region is placed, and the preview marked stale, before ApplyClassic uses
// them. Classic values left from an earlier call of the same dialog are applied to the new
// picture, and the count comes last so that it sees the result.
void TdlgCapture::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  ShowControlSet(CurrentCaptureAdjustSettings().controls);
  PlacePreviewRegion();
  if (!AllZero(classic_)) ApplyClassic();
  CountColours();
}

// True on the outline's border or its resize handle, with handle telling which. The interior is no
// hit.
bool TdlgCapture::OutlineHit(QPoint pos, bool &handle) const {
  handle = false;
  if (!outlineVisible() || previewRegion_.isEmpty()) return false;
  // Tested before the border because the two overlap. For a region of 100 by 100 at 0,0 the handle
  // covers 93 to 100 both ways.
  const QRect handleRect(previewRegion_.right() - 6, previewRegion_.bottom() - 6, 8, 8);
  if (handleRect.contains(pos)) {
    handle = true;
    return true;
  }
  // The border band runs from 3 pixels outside the region to 3 inside: with a left edge at 0, x
  // from -3 to 3 hits and 4 does not.
  const QRect outer = previewRegion_.adjusted(-3, -3, 3, 3);
  const QRect inner = previewRegion_.adjusted(4, 4, -4, -4);
  return outer.contains(pos) && !inner.contains(pos);
}

// Hands the framed part to the older dialog, a smaller one for signatures. Any answer but Accepted
// leaves the pictures as they were.
void TdlgCapture::OldAdjust() {
  if (Im.isNull()) return;
  const double s = geom_.Scale();
  // The frame in picture pixels: with the picture at left -40 and scale 2.5 the part starts at
  // 100, and a frame 120 wide covers 300. ImageToAdjust takes top before left.
  const int left = int(RoundHalfEven(-geom_.left() * s));
  const int top = int(RoundHalfEven(-geom_.top() * s));
  const int width = int(RoundHalfEven(geom_.frame().width() * s));
  const int height = int(RoundHalfEven(geom_.frame().height() * s));
  const bool signature = FCapTyp == int(CaptureKind::Signature);
  std::unique_ptr<TdlgAdjustBase> dialog;
  if (signature)
    dialog = std::make_unique<TdlgSmallAdjust>(this);
  else
    dialog = std::make_unique<TdlgAdjust>(this);
  dialog->ImageToAdjust(Im, top, left, width, height);
  if (HookModalDialog(dialog.get()) != QDialog::Accepted) return;
  if (!signature) RememberAdjustDefaults(*dialog);
  // Both pictures are adjusted, as the tools rebuild Im from ImCopy and would otherwise lose this
  // change at the next slider move.
  dialog->MakeAdjustment(Im);
  dialog->MakeAdjustment(ImCopy);
  // ImCopy is already turned, so as the new base it must count as angle 0. If MAngle stayed at 90,
  // the next quarter turn would ask for 180 on a picture already turned by 90.
  ImOrgRot = ImCopy;
  MAngle = 0;
  laAng->setText(QStringLiteral("0"));
  previewStale_ = true;
  CountColours();
  pIm->update();
}
