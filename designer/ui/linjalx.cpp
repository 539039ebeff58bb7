/*
 * Works out the ticks of a millimetre ruler and paints them. RulerTicks is pure arithmetic on
 * side, zoom, scale and size; PaintRuler turns its result into pixels in layers: background,
 * shaded part, labels with ticks, and last the line along the card side. The setters store a value
 * and ask for a repaint, which comes back through paintEvent.
 */
#include "designer/ui/linjalx.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "common/text/rounding.h"

namespace {

bool IsHorizontal(TLinjalxSida side) { return side == lsTop || side == lsBottom; }

// A horizontal or vertical line without its end point, as the card's
// drawing routines draw lines.
void LineWithoutEnd(QPainter &painter, int x1, int y1, int x2, int y2) {
  // QPainter draws both end points of a line, so the end is pulled back one pixel in the line's
  // direction: 4 to 20 covers pixels 4 to 19.
  const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  if (dx == 0 && dy == 0) return;
  painter.drawLine(x1, y1, x2 - dx, y2 - dy);
}

}  // namespace

int RulerStep(double linPix, double zoom) {
  const qint64 step = RoundHalfEven(linPix * zoom);
  // The cap is applied while the value is still 64 bits wide, so the cast to int cannot overflow.
  // At 4 pixels per millimetre, zoom 0.625 gives 2.5 and a step of 2; zoom 0.1 gives 0 and is
  // raised to 1.
  return step < 1 ? 1 : int(qMin<qint64>(step, 1 << 20));
}

QList<RulerTick> RulerTicks(TLinjalxSida side, double zoom, const LinjalxScale &scale, int width, int height) {
  const int step = RulerStep(scale.linPix, zoom);
  const bool horizontal = IsHorizontal(side);
  const int length = horizontal ? width : height;
  const int across = horizontal ? height : width;
  // The three intervals are used as divisors below, so a zero is read as 1.
  const int text = scale.linText == 0 ? 1 : scale.linText;
  const int longEvery = scale.linLong == 0 ? 1 : scale.linLong;
  const int textOut = scale.linTextOut == 0 ? 1 : scale.linTextOut;
  const bool far = side == lsBottom || side == lsRight;  // ticks start at the far edge
  QList<RulerTick> ticks;
  for (qint64 i = 0; i * step <= length; ++i) {
    RulerTick tick;
    tick.pos = int(i * step);
    int inset;
    // Major is tested first because tick 10 is a multiple of both 10 and 5 in the default scale.
    if (i % text == 0) {
      tick.kind = RulerTickKind::Major;
      tick.label = QString::number(i / textOut);
      inset = 0;
    } else if (i % longEvery == 0) {
      tick.kind = RulerTickKind::Long;
      inset = across / 4;
    } else {
      tick.kind = RulerTickKind::Short;
      inset = across / 2;
    }
    // On a ruler 20 pixels across, major, long and short ticks start at 4, 9 and 14, or at 16, 11
    // and 6 from the far edge.
    tick.start = far ? across - 4 - inset : inset + 4;
    ticks.append(tick);
  }
  return ticks;
}

TLinjalx::TLinjalx(QWidget *parent) : QWidget(parent), activeColor_(palette().color(QPalette::Base)) {
  resize(200, 20);
}

void TLinjalx::setSida(TLinjalxSida sida) {
  if (sida == sida_) return;
  sida_ = sida;
  update();
}

void TLinjalx::setZr(double zoom) {
  if (zoom == zr_) return;
  zr_ = zoom;
  update();
}

void TLinjalx::setActiveSz(double millimetres) {
  if (millimetres == activeSz_) return;
  activeSz_ = millimetres;
  update();
}

void TLinjalx::setActiveColor(const QColor &colour) {
  if (colour == activeColor_) return;
  activeColor_ = colour;
  update();
}

void TLinjalx::SetProp(double lPix, int lText, int lTextOut, int lLong) {
  scale_ = LinjalxScale{lPix, lText, lTextOut, lLong};
  update();
}

void TLinjalx::PaintRuler(QPainter &painter) const {
  const int w = width();
  const int h = height();
  const bool horizontal = IsHorizontal(sida_);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  painter.fillRect(QRect(0, 0, w, h), Color());
  const bool shaded = activeSz_ > 0;
  if (shaded) {
    // Uses the same rounded step as the ticks, so that the shade for 50 millimetres ends exactly
    // at tick 50 at any zoom.
    const int a = int(RoundHalfEven(RulerStep(scale_.linPix, zr_) * activeSz_));
    painter.fillRect(horizontal ? QRect(0, 0, a, h) : QRect(0, 0, w, a), activeColor_);
  }
  const QColor ink = palette().color(QPalette::WindowText);
  painter.setPen(QPen(ink, 1, Qt::SolidLine));
  for (const RulerTick &tick : RulerTicks(sida_, zr_, scale_, w, h)) {
    if (!tick.label.isEmpty()) {
      QPoint at;
      switch (sida_) {
        case lsTop: at = QPoint(tick.pos + 2, 0); break;
        case lsBottom: at = QPoint(tick.pos + 2, h - metrics.height()); break;
        case lsLeft: at = QPoint(0, tick.pos); break;
        case lsRight: at = QPoint(w - metrics.horizontalAdvance(tick.label), tick.pos); break;
      }
      const QRect box(at, QSize(metrics.horizontalAdvance(tick.label), metrics.height()));
      // Over the shade the label is drawn straight on it; a box in the ruler's own colour would
      // punch a hole there.
      if (!shaded) painter.fillRect(box, Color());
      painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, tick.label);
    }
    switch (sida_) {
      case lsTop: LineWithoutEnd(painter, tick.pos, tick.start, tick.pos, h); break;
      case lsBottom: LineWithoutEnd(painter, tick.pos, tick.start, tick.pos, 0); break;
      case lsLeft: LineWithoutEnd(painter, tick.start, tick.pos, w, tick.pos); break;
      case lsRight: LineWithoutEnd(painter, tick.start, tick.pos, 0, tick.pos); break;
    }
  }
  switch (sida_) {
    case lsTop: LineWithoutEnd(painter, 0, h - 1, w, h - 1); break;
    case lsBottom: LineWithoutEnd(painter, 0, 0, w, 0); break;
    case lsLeft: LineWithoutEnd(painter, w - 1, 0, w - 1, h); break;
    case lsRight: LineWithoutEnd(painter, 0, 0, 0, h); break;
  }
}

void TLinjalx::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PaintRuler(painter);
}
