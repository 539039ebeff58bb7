// The designer's card surface: the layout's objects drawn by the print
// engine's own painters, so that the card a user designs is the card that
// prints; the guides and marks of the designer over it.
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>

#include "designer/core/card_surface.h"
#include "designer/ui/card_surface_view.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

std::shared_ptr<const Picture> PictureOf(const ImageControl *control) {
  if (control == nullptr || control->picture().isEmpty()) return nullptr;
  return std::make_shared<const Picture>(control->picture());
}

}  // namespace

void TCardSurface::SetSurfaceOptions(const SurfaceOptions &options) {
  surfaceOptions_ = options;
  if (surfaceOptionsChanged) surfaceOptionsChanged(options);
  update();
  for (const QPointer<QWidget> &control : std::as_const(controls_))
    if (control) control->update();
}

bool TCardSurface::IsShownOnSurface(const DesignObject &object) const {
  if (!object.visible) return false;
  // While its editor lies over it, a rich text shows in the editor only.
  const TTransparentRichEdit *editor = RtfEditorOf(object.id);
  return editor == nullptr || !editor->isVisible();
}

QList<SurfaceLine> TCardSurface::CurrentSurfaceLines() const {
  return SurfaceLines(layout_, [this](const DesignObject &object) { return IsShownOnSurface(object); });
}

FieldValues TCardSurface::SurfaceValues() const {
  return SurfaceFieldValues(layout_, CurrentSurfaceLines(), document_.FieldValueLines());
}

SurfacePaintInputs TCardSurface::SurfaceInputs(const QList<SurfaceLine> &lines) const {
  SurfacePaintInputs inputs;
  inputs.zoom = layout_.zoom;
  inputs.values = SurfaceFieldValues(layout_, lines, document_.FieldValueLines());
  inputs.photo = PictureOf(ImP34);
  inputs.signature = PictureOf(ImP41);
  inputs.logos = &layout_.logos;
  return inputs;
}

QString TCardSurface::SurfaceKey(const QList<SurfaceLine> &lines) const {
  QString key = QStringLiteral("%1|%2%3|%4x%5|%6|%7|%8\n")
                    .arg(layout_.zoom)
                    .arg(surfaceOptions_.guides)
                    .arg(surfaceOptions_.marks)
                    .arg(width())
                    .arg(height())
                    .arg(ImP34->picture().image().cacheKey())
                    .arg(ImP41->picture().image().cacheKey())
                    .arg(imBG->picture().image().cacheKey());
  key += HeaderLine(layout_) + u'\n' + document_.FieldValueLines().join(u'\n') + u'\n';
  for (const SurfaceLine &line : lines) key += QString::number(line.objectId) + u'\t' + line.line + u'\n';
  return key;
}

// The controls of the objects of the kind that the print has no painter for,
// drawn onto the picture.
void TCardSurface::RenderOwnControls(QImage &image, const QList<SurfaceLine> &lines,
                                     const std::function<bool(int)> &kind) const {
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

QImage TCardSurface::ComposeSurface(const QList<SurfaceLine> &lines) const {
  const SurfacePaintInputs inputs = SurfaceInputs(lines);
  const QString header = HeaderLine(layout_);
  QStringList printed;
  for (const SurfaceLine &line : lines) printed.append(line.line);
  QImage image = PaintSurfaceLines(header, printed, size(), inputs,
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
  QImage layer = PaintNotPrintedLines(header, notPrinted, size(), inputs);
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

QImage TCardSurface::CardSurfaceImage() const { return ComposeSurface(CurrentSurfaceLines()); }

void TCardSurface::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const QRect rect = event->rect();
  const QList<SurfaceLine> lines = CurrentSurfaceLines();
  const QString key = SurfaceKey(lines);
  if (key != surfaceKey_ || surface_.size() != size()) {
    surface_ = ComposeSurface(lines);
    surfaceKey_ = key;
    // Only the region asked for is painted now; the rest changed as well.
    if (rect != this->rect()) update();
  }
  painter.drawImage(rect, surface_, rect);
}

bool TCardSurface::SuppressesPaint(const QObject *watched) const {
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

bool TCardSurface::eventFilter(QObject *watched, QEvent *event) {
  // The design objects' controls are drawn by the card surface beneath them.
  if (event->type() == QEvent::Paint && SuppressesPaint(watched)) return true;
  return QWidget::eventFilter(watched, event);
}
