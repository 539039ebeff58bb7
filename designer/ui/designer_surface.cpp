// The designer's card surface: the layout's objects drawn by the print
// engine's own painters, so that the card a user designs is the card that
// prints; the guides and marks of the designer over it, and the measures of
// texts taken with the print's fonts.
#include <QFontMetrics>
#include <QPainter>
#include <QAction>
#include <QPointer>
#include <QSignalBlocker>

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "designer/core/card_surface.h"
#include "designer/core/units.h"
#include "designer/ui/designer_window.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/painters/paint_context.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

bool IsTextKind(int kind) {
  return kind == DesignKind::FixedText || kind == DesignKind::DataText || kind == DesignKind::Text;
}

std::shared_ptr<const Picture> PictureOf(const ImageControl *control) {
  if (control == nullptr || control->picture().isEmpty()) return nullptr;
  return std::make_shared<const Picture>(control->picture());
}

// A device of the card's resolution at the zoom, for measuring fonts.
const QImage &MeasureDevice(double zoom) {
  static QImage device;
  const int dotsPerMetre = int(RoundHalfEven(4000 * zoom));
  if (device.isNull() || device.dotsPerMeterY() != dotsPerMetre) {
    device = QImage(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
  }
  return device;
}

PaintContext MeasureContext(double zoom, const FieldValues &values) {
  PaintContext paint;
  paint.PixelsPerMmX = paint.PixelsPerMmY = 4 * zoom;
  paint.LogPixelsY = kCardPixelsPerInch * zoom;
  paint.LayoutZoom = 100;
  paint.Values = values;
  return paint;
}

}  // namespace

void TMain::SetSurfaceOptions(const SurfaceOptions &options) {
  surfaceOptions_ = options;
  if (miDesignAids != nullptr) {
    const QSignalBlocker blocker(miDesignAids);
    miDesignAids->setChecked(options.guides || options.marks);
  }
  pCard->update();
  for (const QPointer<QWidget> &control : std::as_const(controls_))
    if (control) control->update();
}

void TMain::SetFieldValues(const QStringList &values) {
  fieldValues_ = values;
  pCard->update();
}

bool TMain::IsShownOnSurface(const DesignObject &object) const {
  if (!object.visible) return false;
  // While its editor lies over it, a rich text shows in the editor only.
  const TTransparentRichEdit *editor = RtfEditorOf(object.id);
  return editor == nullptr || !editor->isVisible();
}

QList<SurfaceLine> TMain::CurrentSurfaceLines() const {
  return SurfaceLines(layout_, [this](const DesignObject &object) { return IsShownOnSurface(object); });
}

FieldValues TMain::SurfaceValues() const { return SurfaceFieldValues(layout_, CurrentSurfaceLines(), fieldValues_); }

SurfacePaintInputs TMain::SurfaceInputs(const QList<SurfaceLine> &lines) const {
  SurfacePaintInputs inputs;
  inputs.zoom = layout_.zoom;
  inputs.values = SurfaceFieldValues(layout_, lines, fieldValues_);
  inputs.photo = PictureOf(ImP34);
  inputs.signature = PictureOf(ImP41);
  inputs.logos = &layout_.logos;
  return inputs;
}

QString TMain::SurfaceKey(const QList<SurfaceLine> &lines) const {
  QString key = QStringLiteral("%1|%2%3|%4x%5|%6|%7|%8\n")
                    .arg(layout_.zoom)
                    .arg(surfaceOptions_.guides)
                    .arg(surfaceOptions_.marks)
                    .arg(pCard->width())
                    .arg(pCard->height())
                    .arg(ImP34->picture().image().cacheKey())
                    .arg(ImP41->picture().image().cacheKey())
                    .arg(imBG->picture().image().cacheKey());
  key += HeaderLine(layout_) + u'\n' + fieldValues_.join(u'\n') + u'\n';
  for (const SurfaceLine &line : lines) key += QString::number(line.objectId) + u'\t' + line.line + u'\n';
  return key;
}

// The controls of the objects of the kind that the print has no painter for,
// drawn onto the picture.
void TMain::RenderOwnControls(QImage &image, const QList<SurfaceLine> &lines, const std::function<bool(int)> &kind) const {
  QPainter painter(&image);
  proxiesPaint_ = true;
  for (const SurfaceLine &line : lines) {
    const DesignObject *object = FindDesignObject(layout_, line.objectId);
    QWidget *control = ControlOf(line.objectId);
    if (object == nullptr || control == nullptr || !kind(object->kind)) continue;
    control->render(&painter, object->bounds.topLeft(), QRegion(), QWidget::DrawChildren);
  }
  proxiesPaint_ = false;
}

QImage TMain::ComposeSurface(const QList<SurfaceLine> &lines) const {
  const SurfacePaintInputs inputs = SurfaceInputs(lines);
  const QString header = HeaderLine(layout_);
  QStringList printed;
  for (const SurfaceLine &line : lines) printed.append(line.line);
  QImage image = PaintSurfaceLines(header, printed, pCard->size(), inputs,
                                   surfaceOptions_.guides ? imBG->picture().toImage() : QImage());
  if (!surfaceOptions_.marks) return image;

  // The objects the print leaves out: dimmed and hatched over the rest.
  QStringList notPrinted;
  QList<QRect> hatched;
  for (const SurfaceLine &line : lines) {
    if (!IsNotPrintedLine(line.line)) continue;
    notPrinted.append(line.line);
    if (const DesignObject *object = FindDesignObject(layout_, line.objectId)) hatched.append(object->bounds);
  }
  QImage layer = PaintNotPrintedLines(header, notPrinted, pCard->size(), inputs);
  RenderOwnControls(layer, lines, [](int kind) { return kind == DesignKind::TwoOfFive; });
  QPainter painter(&image);
  painter.setOpacity(0.55);
  painter.drawImage(0, 0, layer);
  painter.setOpacity(1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(QColor(96, 96, 96, 120), Qt::BDiagPattern));
  for (const QRect &bounds : hatched) painter.drawRect(bounds);
  // Frames of the objects that may print nothing here: rich texts and pictures.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine));
  for (const SurfaceLine &line : lines) {
    const DesignObject *object = FindDesignObject(layout_, line.objectId);
    if (object != nullptr && (object->kind == DesignKind::RichText || object->kind == DesignKind::Photo))
      painter.drawRect(object->bounds.adjusted(0, 0, -1, -1));
  }
  return image;
}

QImage TMain::CardSurfaceImage() const { return ComposeSurface(CurrentSurfaceLines()); }

void TMain::PaintCardPanel(QPainter &painter, const QRect &rect) {
  const QList<SurfaceLine> lines = CurrentSurfaceLines();
  const QString key = SurfaceKey(lines);
  if (key != surfaceKey_ || surface_.size() != pCard->size()) {
    surface_ = ComposeSurface(lines);
    surfaceKey_ = key;
    // Only the region asked for is painted now; the rest changed as well.
    if (rect != pCard->rect()) pCard->update();
  }
  painter.drawImage(rect, surface_, rect);
}

bool TMain::SuppressesPaint(const QObject *watched) const {
  if (watched == imBG) return true;
  if (proxiesPaint_) return false;
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
    if (it.value().data() != watched) continue;
    // A data field of an interface form draws itself, the form's edit box:
    // no print draws it, so it is a mark of the designer's, gone with the
    // marks.
    const DesignObject *object = FindDesignObject(layout_, it.key());
    return object == nullptr || object->kind != DesignKind::DataField || !surfaceOptions_.marks;
  }
  return false;
}

QFont TMain::PrintFontOf(const DesignObject &object) const {
  const QString line = ObjectToText(layout_, object);
  try {
    return RecordFont(line, QFont(), MeasureContext(layout_.zoom, FieldValues()));
  } catch (const AppError &) {
    return DesignQFont(object.font);
  }
}

int TMain::PrintTextWidth(const DesignObject &object) const {
  const QFontMetrics metrics(PrintFontOf(object), &MeasureDevice(layout_.zoom));
  if (!IsTextKind(object.kind)) return metrics.horizontalAdvance(object.caption);
  const QString line = ObjectToText(layout_, object);
  const FieldValues values = SurfaceFieldValues(layout_, {SurfaceLine{object.id, line}}, fieldValues_);
  const QList<DrawnTextLine> drawn = TextObjectValue(line, PrintAtMode::Printer, values);
  // A text that prints nothing here is measured as it is written.
  if (drawn.isEmpty()) return metrics.horizontalAdvance(object.caption);
  int width = 0;
  for (const DrawnTextLine &piece : drawn)
    for (const QString &part : piece.Text.split(QStringLiteral("\r\n")))
      width = qMax(width, metrics.horizontalAdvance(part));
  return width;
}

int TMain::PrintLineHeight(const DesignObject &object) const {
  return QFontMetrics(PrintFontOf(object), &MeasureDevice(layout_.zoom)).height();
}

int TMain::PrintFontAscent(const DesignObject &object) const {
  return QFontMetrics(PrintFontOf(object), &MeasureDevice(layout_.zoom)).ascent();
}
