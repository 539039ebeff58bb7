/*
 * Builds two picture adjustment dialogs on one shared base, with five value fields, a knob for
 * each and a live preview. ImageToAdjust has to run before the dialog is shown, because showing it
 * calls Rebuild, which derives the working copy ImOrg from ImRealOrg and goes on to PreviewChanged
 * and PaintPreview. A knob writes its value into its field and a typed value moves the knob, with
 * flags that keep the two from answering each other in a loop. The preview is computed from ImOrg
 * again on each change, so adjustments do not add up. The subclasses differ mainly in layout and
 * in the size of ImOrg.
 */
#include "capture/ui/adjust_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "capture/adjust_tools.h"
#include "capture/colour_adjust.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/lang.h"

namespace {

// The 112 pixels less the knob's 12 leave 100 pixels of travel, which is where the top's range
// 0..100 comes from. Changing one constant alone breaks that match.
constexpr int kTrack = 112;
constexpr int kKnobHeight = 12;
// Side of the square detail frame, in preview pixels.
constexpr int kDetail = 100;
const QSize kVariantSize(114, 152);

// The large dialog's values kept for its next use in the process.
struct AdjustDefaults {
  // Stays false until RememberAdjustDefaults has run, so a first dialog keeps the "0" texts from
  // BuildSliders.
  bool held = false;
  QString values[5];
};
AdjustDefaults &Defaults() {
  static AdjustDefaults defaults;
  return defaults;
}

// The index order is shared by the fields, the knobs, the icons and the kept defaults, and the
// references MCon to MBriB in the header rely on it too.
const char *const kFieldNames[5] = {"MCon", "MBri", "MBriR", "MBriG", "MBriB"};
const char *const kSliderIcons[5] = {"◐", "☼", "R", "G", "B"};

}  // namespace

AdjustKnob::AdjustKnob(QWidget *parent) : QWidget(parent) { setFixedSize(20, kTrack); }

// Moves the knob without calling onChange, so FieldEdited can place it without the change coming
// back as a knob event.
void AdjustKnob::setTop(int top) {
  top_ = KnobTopClamped(top);
  update();
}

void AdjustKnob::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  // The line stops half a knob height from both ends, so it ends at the knob's middle in the
  // extreme positions: top 0 has its middle at 6, top 100 at 106.
  painter.drawLine(width() / 2, kKnobHeight / 2, width() / 2, height() - kKnobHeight / 2);
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(palette().color(QPalette::Button));
  painter.drawRect(1, top_, width() - 3, kKnobHeight - 1);
}

// A press on the knob only starts a drag and reports nothing yet. A press elsewhere jumps by 10 at
// once: above a knob at top 50 it gives top 40, which is value 10. FAdjDown stays false then, so
// moving on with the button held does not drag.
void AdjustKnob::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  const int y = event->position().toPoint().y();
  if (y >= top_ && y < top_ + kKnobHeight) {
    FAdjDown = true;
    FAdjY = y;
    startTop_ = top_;
    return;
  }
  setTop(y < top_ ? top_ - 10 : top_ + 10);
  GuardUi([this] {
    if (onChange) onChange(top_, false);
  });
}

void AdjustKnob::mouseMoveEvent(QMouseEvent *event) {
  if (!FAdjDown) return;
  // Measured from the press and not from the previous move, so a pointer that runs past the end of
  // the track and returns meets the knob at the same spot. Pressed at y 55 with top 50, a move to
  // y 45 gives top 40.
  const int top = KnobTopClamped(startTop_ + event->position().toPoint().y() - FAdjY);
  if (top == top_) return;
  setTop(top);
  GuardUi([this] {
    if (onChange) onChange(top_, true);
  });
}

void AdjustKnob::mouseReleaseEvent(QMouseEvent *event) {
  if (!FAdjDown || event->button() != Qt::LeftButton) return;
  FAdjDown = false;
  setTop(startTop_ + event->position().toPoint().y() - FAdjY);
  // Reported even when the top has not changed since the last move, because only this call with
  // false replaces the detail view by a full preview.
  GuardUi([this] {
    if (onChange) onChange(top_, false);
  });
}

TdlgAdjustBase::TdlgAdjustBase(QWidget *parent, QSize previewSize, const QString &originalText)
    : QDialog(parent), previewSize_(previewSize) {
  setWindowTitle(QStringLiteral("Justera"));
  imPreview = new QLabel(this);
  imPreview->setObjectName(QStringLiteral("imPreview"));
  imPreview->setFixedSize(previewSize);
  imPreview->setMouseTracking(true);
  imPreview->installEventFilter(this);
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btGray = new QPushButton(QStringLiteral("Gråskala"), this);
  btGray->setObjectName(QStringLiteral("btGray"));
  btHisto = new QPushButton(QStringLiteral("Histokontrast"), this);
  btHisto->setObjectName(QStringLiteral("btHisto"));
  btOriginal = new QPushButton(originalText, this);
  btOriginal->setObjectName(QStringLiteral("btOriginal"));
  btOriginal->hide();
  // With autoDefault off on the others, Enter keeps going to OK wherever the focus is among the
  // buttons.
  for (QPushButton *b : {btCancel, btGray, btHisto, btOriginal}) b->setAutoDefault(false);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The numbers 1 and 2 are the FImMode values that MakeAdjustment tests later.
  connect(btGray, &QPushButton::clicked, this, [this] { GuardUi([this] { Convert(1); }); });
  connect(btHisto, &QPushButton::clicked, this, [this] { GuardUi([this] { Convert(2); }); });
  connect(btOriginal, &QPushButton::clicked, this, [this] { GuardUi([this] { ShowOriginal(); }); });
}

// Called by each subclass constructor, which places the returned panel in its own layout. Before
// this call the field and knob pointers are null, so nothing may read or set a value earlier.
QWidget *TdlgAdjustBase::BuildSliders() {
  auto *panel = new QWidget(this);
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 5; ++i) {
    auto *column = new QVBoxLayout;
    auto *icon = new QLabel(QString::fromUtf8(kSliderIcons[i]), panel);
    icon->setAlignment(Qt::AlignCenter);
    knobs[i] = new AdjustKnob(panel);
    knobs[i]->setObjectName(QStringLiteral("knob%1").arg(i));
    fields[i] = new QLineEdit(QStringLiteral("0"), panel);
    fields[i]->setObjectName(QString::fromLatin1(kFieldNames[i]));
    fields[i]->setFixedWidth(36);
    fields[i]->installEventFilter(this);
    column->addWidget(icon);
    column->addWidget(knobs[i], 0, Qt::AlignHCenter);
    column->addWidget(fields[i], 0, Qt::AlignHCenter);
    row->addLayout(column);
    const int index = i;
    knobs[i]->onChange = [this, index](int top, bool dragging) { KnobChanged(index, top, dragging); };
    connect(fields[i], &QLineEdit::textChanged, this, [this, index] { GuardUi([=] { FieldEdited(index); }); });
  }
  // From here on FieldEdited reacts to text changes.
  MemosReseted = true;
  return panel;
}

void TdlgAdjustBase::ImageToAdjust(const QImage &ImToAdj, int iTop, int iLeft, int iWidth, int iHeight) {
  // The parameters come as top, left while QRect takes left, top. Clipping shortens the area: in a
  // picture 100 wide, iLeft 80 with iWidth 50 leaves 20 columns.
  const QRect area = QRect(iLeft, iTop, iWidth, iHeight).intersected(ImToAdj.rect());
  if (area.isEmpty() || ImToAdj.isNull()) {
    ImRealOrg = ImColOrg = QImage();
    return;
  }
  ImRealOrg = ImToAdj.copy(area).convertToFormat(QImage::Format_RGB32);
  // Kept apart from ImRealOrg, which Convert overwrites, so that ShowOriginal can return to it.
  ImColOrg = ImRealOrg;
}

// MakeAdjustment passes one image as both src and dst, so the colour routine must go on working in
// place.
void TdlgAdjustBase::AdjustFromSliders(const QImage &src, QImage &dst) const {
  AdjustBitmapColours(src, dst, ValueFieldOrZero(MCon->text()), ValueFieldOrZero(MBri->text()),
                      ValueFieldOrZero(MBriR->text()), ValueFieldOrZero(MBriG->text()), ValueFieldOrZero(MBriB->text()),
                      0);
}

// Works on the caller's picture at its own size, not on the preview. ImRealOrg serves only as the
// sign that there was an area to adjust. The mode comes before the sliders, so their values act on
// the converted colours.
void TdlgAdjustBase::MakeAdjustment(QImage &ImToAdj) const {
  if (ImRealOrg.isNull() || ImToAdj.isNull()) return;
  ImToAdj = ImToAdj.convertToFormat(QImage::Format_RGB32);
  if (FImMode == 1) GrayScaleBitmap(ImToAdj);
  if (FImMode == 2) HistoContrastBitmap(ImToAdj);
  AdjustFromSliders(ImToAdj, ImToAdj);
}

void TdlgAdjustBase::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FImMode = 0;
  Rebuild();
  // The large dialog takes keypad digits only while OK has the focus, so they work as soon as it
  // opens.
  btOK->setFocus();
}

// The overrides set ImOrg and then call this one, which only scales it; the order matters because
// previewBase_ and the preview both come from ImOrg.
void TdlgAdjustBase::Rebuild() {
  if (ImRealOrg.isNull()) {
    ImOrg = ImAdj = previewBase_ = QImage();
    PaintPreview();
    return;
  }
  previewBase_ = ImOrg.scaled(previewSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Centres the frame: in a preview of 246 x 328 it starts at (73, 114). Each rebuild puts it back
  // there, wherever the user had dragged it.
  detailFrame_ = QRect(QPoint((previewSize_.width() - kDetail) / 2, (previewSize_.height() - kDetail) / 2),
                       QSize(kDetail, kDetail));
  PreviewChanged();
}

void TdlgAdjustBase::PreviewChanged() {
  if (ImOrg.isNull()) return;
  // Starts from ImOrg and not from the last ImAdj, so moving a slider away and back gives the same
  // picture again.
  AdjustFromSliders(ImOrg, ImAdj);
  detailShown_ = false;
  UpdateDetail();
  PaintPreview();
}

// Adjusts just the 100 x 100 cut-out of the scaled copy, which keeps the work per mouse move small
// while a knob is dragged.
void TdlgAdjustBase::UpdateDetail() {
  if (previewBase_.isNull()) return;
  ImOrgBriCon = previewBase_.copy(detailFrame_);
  AdjustFromSliders(ImOrgBriCon, ImBriCon);
}

void TdlgAdjustBase::PaintPreview() {
  if (ImAdj.isNull()) {
    imPreview->clear();
    return;
  }
  QImage shown = ImAdj.scaled(previewSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&shown);
  if (detailShown_) painter.drawImage(detailFrame_.topLeft(), ImBriCon);
  if (underMouse() || detailShown_ || imPreview->underMouse()) {
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // shrunk by one to keep the outline on the detail's own pixels.
    painter.drawRect(detailFrame_.adjusted(0, 0, -1, -1));
  }
  painter.end();
  imPreview->setPixmap(QPixmap::fromImage(shown));
}

void TdlgAdjustBase::FieldEdited(int index) {
  // Ignores texts set while the sliders are being built and those KnobChanged writes itself, since
  // the knob already stands where it should.
  if (!MemosReseted || dragging_) return;
  QLineEdit *field = fields[index];
  const ValueFieldCheck check = CheckValueField(field->text());
  // An unfinished entry leaves the knob and the preview at the last usable value.
  if (check.kind == ValueFieldCheck::Waiting) return;
  if (check.kind == ValueFieldCheck::Invalid) {
    MsgBoxEx(QStringLiteral("You can only use numerals here"), QString(), MB_OK | MB_ICONERROR, 0);
    field->clear();
    return;
  }
  if (!check.clampedText.isEmpty()) {
    field->setText(check.clampedText);  // edits again with the clamped value
    return;
  }
  knobs[index]->setTop(KnobTopFromValue(check.value));
  // ChooseVariant and the large dialog's constructor switch DoBriCon off to set several fields in
  // a row; the knobs still follow, but the preview is not computed for each field.
  if (DoBriCon) PreviewChanged();
}

void TdlgAdjustBase::KnobChanged(int index, int top, bool dragging) {
  // setText emits textChanged before it returns, so the flag needs to be set only around this
  // call. It is set for clicks on the track as well as for drags.
  dragging_ = true;
  fields[index]->setText(QString::number(KnobValueFromTop(top)));
  dragging_ = false;
  // During a drag only the detail is computed and painted over the older ImAdj; the whole picture
  // follows on release.
  if (dragging) {
    UpdateDetail();
    detailShown_ = true;
    PaintPreview();
    return;
  }
  PreviewChanged();
}

void TdlgAdjustBase::Convert(int mode) {
  if (ImAdj.isNull()) return;
  QImage converted = ImAdj;
  if (mode == 1)
    GrayScaleBitmap(converted);
  else
    HistoContrastBitmap(converted);
  ImRealOrg = converted;
  ImOrg = ImRealOrg;
  // Virtual, so the large dialog also draws its nine variants from the converted picture.
  Rebuild();
  FImMode = mode;
  btOriginal->show();
}

// Goes back past all conversions in one step, to the picture ImageToAdjust stored. The field
// values stay and are applied to it again.
void TdlgAdjustBase::ShowOriginal() {
  btOriginal->hide();
  ImRealOrg = ImColOrg;
  ImOrg = ImRealOrg;
  Rebuild();
  FImMode = 0;
}

bool TdlgAdjustBase::eventFilter(QObject *watched, QEvent *event) {
  for (int i = 0; i < 5; ++i) {
    if (watched != fields[i]) continue;
    // Deferred to the event loop because the mouse press that gives the focus goes on to place the
    // cursor, which would drop a selection made now. With the field as context, the call lapses if
    // the field is destroyed first.
    if (event->type() == QEvent::FocusIn) QTimer::singleShot(0, fields[i], [field = fields[i]] { field->selectAll(); });
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      int step = 0;
      if (key == Qt::Key_Up) step = 1;
      if (key == Qt::Key_Down) step = -1;
      if (key == Qt::Key_PageUp) step = 10;
      if (key == Qt::Key_PageDown) step = -10;
      if (step != 0) {
        // Takes the same path as typing, so FieldEdited does the clamping, the knob and the
        // preview. An empty field counts as 0: Up gives 1, Page Down gives -10. Returning true
        // keeps the line edit from handling the key too.
        fields[i]->setText(QString::number(ValueFieldOrZero(fields[i]->text()) + step));
        return true;
      }
    }
  }
  if (watched == imPreview) {
    // Painted again because the dashed frame depends on whether the mouse is over the preview.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) PaintPreview();
    if (event->type() == QEvent::MouseButtonPress) {
      const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
      if (detailFrame_.contains(pos)) {
        detailDrag_ = true;
        detailPos_ = pos;
      }
    }
    if (event->type() == QEvent::MouseMove && detailDrag_) {
      const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
      QRect moved = detailFrame_.translated(pos - detailPos_);
      // Keeps the whole frame inside the preview: at 246 x 328 its left stays in 0..146 and its
      // top in 0..228. The inner max keeps the upper bound from going below 0 in a preview smaller
      // than the frame, which std::clamp does not allow.
      moved.moveLeft(std::clamp(moved.left(), 0, std::max(0, previewSize_.width() - kDetail)));
      moved.moveTop(std::clamp(moved.top(), 0, std::max(0, previewSize_.height() - kDetail)));
      detailFrame_ = moved;
      detailPos_ = pos;
      PaintPreview();
    }
    if (event->type() == QEvent::MouseButtonRelease && detailDrag_) {
      detailDrag_ = false;
      // While the frame moves only its outline is painted; the detail is cut out at the new place
      // once, here.
      UpdateDetail();
      PaintPreview();
    }
  }
  return QDialog::eventFilter(watched, event);
}

TdlgAdjust::TdlgAdjust(QWidget *parent) : TdlgAdjustBase(parent, QSize(246, 328), QStringLiteral("Original")) {
  setObjectName(QStringLiteral("dlgAdjust"));
  auto *grid = new QGridLayout;
  grid->setSpacing(2);
  for (int i = 0; i < 9; ++i) {
    variants[i] = new QLabel(this);
    variants[i]->setObjectName(QStringLiteral("imVariant%1").arg(i));
    variants[i]->setFixedSize(kVariantSize);
    variants[i]->setFrameShape(QFrame::Panel);
    variants[i]->installEventFilter(this);
    grid->addWidget(variants[i], i / 3, i % 3);
  }
  auto *gridFrame = new QFrame(this);
  gridFrame->setObjectName(QStringLiteral("paVariants"));
  gridFrame->setFrameShape(QFrame::Box);
  gridFrame->setLayout(grid);
  laColors = new QLabel(this);
  laColors->setObjectName(QStringLiteral("laColors"));
  laSignCon = new QLabel(QStringLiteral("0"), this);
  laSignCon->setObjectName(QStringLiteral("laSignCon"));
  laSignBri = new QLabel(QStringLiteral("0"), this);
  laSignBri->setObjectName(QStringLiteral("laSignBri"));
  auto *signs = new QHBoxLayout;
  signs->addWidget(laColors);
  signs->addStretch(1);
  signs->addWidget(laSignCon);
  signs->addWidget(laSignBri);
  auto *centre = new QVBoxLayout;
  centre->addLayout(signs);
  centre->addWidget(imPreview);
  centre->addWidget(BuildSliders());
  auto *buttons = new QVBoxLayout;
  for (QPushButton *b : {btOK, btCancel, btGray, btHisto, btOriginal}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto *outer = new QHBoxLayout(this);
  outer->addWidget(gridFrame, 0, Qt::AlignTop);
  outer->addLayout(centre);
  outer->addLayout(buttons);
  // The base filter watches the fields and the preview; OK is added here for the keypad digits.
  btOK->installEventFilter(this);
  // Has to come after BuildSliders, which creates the fields. Setting the texts also moves the
  // knobs through FieldEdited, while the preview waits until the dialog is shown.
  const AdjustDefaults &defaults = Defaults();
  if (defaults.held) {
    DoBriCon = false;
    for (int i = 0; i < 5; ++i)
      if (!defaults.values[i].isEmpty()) fields[i]->setText(defaults.values[i]);
    DoBriCon = true;
  }
  TranslateForm(this, QString());
}

// ImOrg keeps the full size of the area here, so the colour count covers its real pixels. The nine
// variants start from one small copy, scaled once; a variant with contrast and brightness 0 shows
// that copy unchanged.
void TdlgAdjust::Rebuild() {
  ImOrg = ImRealOrg;
  if (!ImOrg.isNull()) {
    const QImage small = ImOrg.scaled(kVariantSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int i = 0; i < 9; ++i) {
      const AdjustVariant &v = AdjustVariantAt(i);
      QImage variant = small;
      if (v.contrast != 0 || v.brightness != 0) AdjustBrightnessContrast(small, variant, v.contrast, v.brightness);
      variants[i]->setPixmap(QPixmap::fromImage(variant));
    }
  }
  TdlgAdjustBase::Rebuild();
}

void TdlgAdjust::PreviewChanged() {
  // The base call comes first because it computes the ImAdj that is counted. Knob moves during a
  // drag do not come through here, so the count changes on release.
  TdlgAdjustBase::PreviewChanged();
  laColors->setText(ImAdj.isNull() ? QString() : QString::number(CountBitmapColours(ImAdj)));
}

// The index runs row by row through the grid, so 5 is the middle row's right picture. Red, green
// and blue go back to 0, and the single PreviewChanged after the five texts replaces one for each
// changed field.
void TdlgAdjust::ChooseVariant(int index) {
  if (index < 0 || index > 8) return;
  const AdjustVariant &v = AdjustVariantAt(index);
  DoBriCon = false;
  MBri->setText(QString::number(v.brightness));
  MCon->setText(QString::number(v.contrast));
  MBriR->setText(QStringLiteral("0"));
  MBriG->setText(QStringLiteral("0"));
  MBriB->setText(QStringLiteral("0"));
  DoBriCon = true;
  PreviewChanged();
  laSignCon->setText(QString::fromLatin1(v.contrastSign));
  laSignBri->setText(QString::fromLatin1(v.brightnessSign));
}

bool TdlgAdjust::eventFilter(QObject *watched, QEvent *event) {
  if (watched == btOK && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & Qt::KeypadModifier) {
      // Other keypad keys reach this too and give numbers outside 0..9; a negative answer lets
      // them go on to the normal handling.
      const int variant = AdjustVariantOfDigit(key->key() - Qt::Key_0);
      if (variant >= 0) {
        GuardUi([=] { ChooseVariant(variant); });
        return true;
      }
    }
  }
  for (int i = 0; i < 9; ++i) {
    if (watched != variants[i]) continue;
    if (event->type() == QEvent::MouseButtonRelease) GuardUi([=] { ChooseVariant(i); });
    if (event->type() == QEvent::Enter) variants[i]->setFrameShadow(QFrame::Raised);
    if (event->type() == QEvent::Leave) variants[i]->setFrameShadow(QFrame::Plain);
  }
  // Needed for the base's own handling of arrow keys in the fields and of dragging in the preview.
  return TdlgAdjustBase::eventFilter(watched, event);
}

TdlgSmallAdjust::TdlgSmallAdjust(QWidget *parent)
    : TdlgAdjustBase(parent, QSize(246, 246), QStringLiteral("Orginal")) {
  setObjectName(QStringLiteral("dlgSmallAdjust"));
  auto *outerPanel = new QFrame(this);
  outerPanel->setObjectName(QStringLiteral("paPreview"));
  // Room for the largest preview with a margin of 4 on each side: 4 + 246 + 4.
  outerPanel->setFixedSize(254, 254);
  imPreview->setParent(outerPanel);
  imPreview->move(4, 4);
  auto *left = new QVBoxLayout;
  left->addWidget(outerPanel);
  left->addWidget(BuildSliders());
  auto *buttons = new QVBoxLayout;
  for (QPushButton *b : {btOK, btCancel, btGray, btHisto, btOriginal}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto *outer = new QHBoxLayout(this);
  outer->addLayout(left);
  outer->addLayout(buttons);
}

// Must run before the dialog is shown, since Rebuild scales to the size chosen here. The preview
// is centred in the 254-pixel panel: one of 246 x 123 would sit at (4, 65).
void TdlgSmallAdjust::ImageToAdjust(const QImage &ImToAdj, int iTop, int iLeft, int iWidth, int iHeight) {
  TdlgAdjustBase::ImageToAdjust(ImToAdj, iTop, iLeft, iWidth, iHeight);
  const QRect area = QRect(iLeft, iTop, iWidth, iHeight).intersected(ImToAdj.rect());
  previewSize_ = SmallAdjustPreviewSize(area.width(), area.height());
  imPreview->setFixedSize(previewSize_);
  imPreview->move((254 - previewSize_.width()) / 2, (254 - previewSize_.height()) / 2);
}

// ImOrg is reduced to the preview's size, so each slider change computes only the pixels on
// screen; MakeAdjustment still works on the caller's full picture.
void TdlgSmallAdjust::Rebuild() {
  ImOrg = ImRealOrg.isNull() ? QImage()
                             : ImRealOrg.scaled(previewSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  TdlgAdjustBase::Rebuild();
}

void ForgetAdjustDefaults() { Defaults() = AdjustDefaults(); }

void RememberAdjustDefaults(const TdlgAdjustBase &dialog) {
  AdjustDefaults &defaults = Defaults();
  defaults.held = true;
  for (int i = 0; i < 5; ++i) {
    const ValueFieldCheck check = CheckValueField(dialog.fields[i]->text());
    // A field without a usable number leaves the value kept from an earlier dialog in place; if
    // there is none, the text stays empty and the next constructor skips it.
    if (check.kind == ValueFieldCheck::Value) defaults.values[i] = QString::number(check.value);
  }
}
