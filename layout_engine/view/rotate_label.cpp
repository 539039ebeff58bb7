/*
 * Draws a caption at one of four right-angle turns, either as the widget's own paint or onto
 * another canvas. Both paintEvent and PaintLabelAt set the opacity and leave the text to
 * CustomPaint, which takes one of three routes: turned text line by line, a single upright line,
 * or several upright lines. The setters repaint, while the public fields take effect at the next
 * paint.
 */
#include "layout_engine/view/rotate_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include "common/text/rounding.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

bool IsVertical(TzrAngle angle) { return angle == ang90 || angle == ang270; }

// value x num / den, rounded, as an integer multiply-then-divide.
int MulDiv(int value, int num, int den) {
  // A zero denominator means no scaling. The product is formed in 64 bits, so it cannot overflow
  // int.
  if (den == 0) return value;
  return int(RoundHalfEven(double(qint64(value) * num) / den));
}

// The text origin for a box w x h at (x, y) and a text tw pixels long.
QPoint TextOrigin(TzrAngle angle, TAlignment alignment, int x, int y, int w, int h, int tw) {
  const int available = IsVertical(angle) ? h : w;
  // Capped so that the offset never goes negative: text too long for the box begins at its
  // starting edge.
  tw = qMin(tw, available);
  int off = 0;
  if (alignment == taRightJustify)
    off = available - tw;
  else if (alignment == taCenter)
    off = (available - tw) / 2;
  // The origin is where the text starts after turning. For ang90 in a box 20 x 100 at (0, 0), a
  // centred text 40 long has offset 30 and starts at (0, 70), running up to 30.
  switch (angle) {
    case ang90: return {x, y + h - off};
    case ang180: return {x + w - off, y + h};
    case ang270: return {x + w, y + off};
    default: return {x + off, y};
  }
}

// Draws one line with the top-left of its cell at the painter's origin.
void DrawCellText(QPainter &canvas, const QString &text) {
  // drawText places the baseline, so the ascent moves the top of the cell to the origin.
  canvas.drawText(QPoint(0, canvas.fontMetrics().ascent()), text);
}

}  // namespace

double PainterOpacity(int percent) {
  if (percent >= 100) return 1.0;
  // For 75 percent, 25 x 2.55 = 63.75 rounds to 64, and (255 - 64) / 255 gives about 0.749.
  // Negative percentages count as 0, which gives 0.0.
  const qint64 backgroundAlpha = RoundHalfEven((100 - qMax(0, percent)) * 2.55);
  return (255 - backgroundAlpha) / 255.0;
}

TzrRotateLabel::TzrRotateLabel(QWidget *parent) : QWidget(parent) {}

void TzrRotateLabel::setCaption(const QString &text) {
  // The same text returns early, so setting it again does not refit the box after a font change.
  if (text == caption_) return;
  caption_ = text;
  // Read aloud (and found by the accessibility interface) as the text shown.
  setAccessibleName(text);
  if (AutoSize) {
    const QFontMetrics metrics(font());
    // Only the pair CR LF separates lines; a lone LF stays inside its line.
    QStringList lines = text.split(kLineBreak);
    int longest = 0;
    for (const QString &line : lines) longest = qMax(longest, metrics.horizontalAdvance(line));
    QSize box(longest, metrics.height() * int(lines.size()));
    resize(IsVertical(angle_) ? box.transposed() : box);
  }
  update();
}

void TzrRotateLabel::setAngle(TzrAngle angle) {
  if (angle == angle_) return;
  // Compares with the old angle, so it must run before the assignment. Going from ang90 to ang270
  // keeps the box.
  if (!loading_ && IsVertical(angle) != IsVertical(angle_)) resize(height(), width());
  angle_ = angle;
  update();
}

void TzrRotateLabel::setWordWrap(bool on) {
  wordWrap_ = on;
  update();
}

int TzrRotateLabel::FontHeight() const {
  const QFont &f = font();
  if (f.pixelSize() > 0) return -f.pixelSize();
  // A font sized in points reports a pixel size of -1, so its ascent is used instead.
  return -QFontMetrics(f).ascent();
}

void TzrRotateLabel::setFontHeight(int height) {
  if (height == 0) return;
  QFont f = font();
  // The sign is dropped: 16 and -16 both give 16 pixels.
  f.setPixelSize(qMax(1, qAbs(height)));
  setFont(f);
  update();
}

void TzrRotateLabel::Assign(const TzrRotateLabel &source) {
  setGeometry(source.geometry());
  setCaption(source.caption_);
  Color = source.Color;
  Alignment = source.Alignment;
  Transparent = source.Transparent;
  setFont(source.font());
  FontColor = source.FontColor;
  // The box is copied as it is, turned or not.
  const bool wasLoading = loading_;
  loading_ = true;
  setAngle(source.angle_);
  loading_ = wasLoading;
  ClipText = source.ClipText;
  ExtraSpace = source.ExtraSpace;
  update();
}

int TzrRotateLabel::GetTxHeight() const { return QFontMetrics(font()).height(); }

void TzrRotateLabel::CustomPaint(int x, int y, QPainter &canvas, int widthNum, int widthDen, int heightNum,
                                 int heightDen) const {
  canvas.save();
  QFont f = font();
  if (ExtraSpace != 0) {
    // A font 20 pixels high with ExtraSpace 10 gets 2 more pixels after each character.
    const int extra = int(RoundHalfEven(QFontMetrics(f).height() * ExtraSpace / 100.0));
    f.setLetterSpacing(QFont::AbsoluteSpacing, extra);
  }
  canvas.setFont(f);
  canvas.setPen(FontColor);
  if (Transparent) {
    canvas.setBackgroundMode(Qt::TransparentMode);
  } else {
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setBackground(Color);
  }
  const QFontMetrics metrics = canvas.fontMetrics();
  const int w = MulDiv(width(), widthNum, widthDen);
  const int h = MulDiv(height(), heightNum, heightDen);
  const QStringList lines = caption_.split(kLineBreak);
  const bool oneLine = lines.size() == 1;
  QString measured = caption_;
  measured.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  const QPoint origin = TextOrigin(angle_, Alignment, x, y, w, h, metrics.horizontalAdvance(measured));
  const QRect box(x, y, width(), height());

  if (angle_ != ang0) {
    if (oneLine && ClipText) canvas.setClipRect(box);
    // QPainter turns clockwise for positive angles, so -90 makes the text run upwards.
    const int turn = angle_ == ang90 ? -90 : angle_ == ang180 ? 180 : 90;
    QPoint at = origin;
    for (const QString &line : lines) {
      canvas.save();
      canvas.translate(at);
      canvas.rotate(turn);
      DrawCellText(canvas, line);
      canvas.restore();
      // Following lines move along the turned text's own downward direction: right for ang90, left
      // for ang270, up for ang180.
      if (angle_ == ang90) at.rx() += metrics.height();
      if (angle_ == ang270) at.rx() -= metrics.height();
      if (angle_ == ang180) at.ry() -= metrics.height();
    }
  } else if (oneLine) {
    const int flags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
    if (ClipText) {
      // Set before the translation, because box is in untranslated coordinates.
      canvas.setClipRect(box);
      canvas.translate(origin);
      DrawCellText(canvas, caption_);
    } else if (Alignment != taLeftJustify) {
      canvas.translate(origin);
      DrawCellText(canvas, caption_);
    } else {
      // Of the single-line cases, only this one wraps and follows Layout; the two above draw one
      // run from the origin.
      QRect r = box;
      if (Layout != tlTop) {
        const int th = metrics.boundingRect(r, flags, caption_).height();
        // In a box 50 high, text 20 high moves down by 30 for tlBottom and by 15 otherwise.
        r.translate(0, Layout == tlBottom ? height() - th : (height() - th) / 2);
      }
      canvas.drawText(r, flags, caption_);
    }
  } else {
    const int lineHeight = metrics.height();
    const int n = int(lines.size());
    int top = y;
    // Three lines of 20 in a box 100 high start 40 below its top, or 20 when centred. A block
    // taller than the box starts above it.
    if (Layout == tlBottom) top = y + height() - n * lineHeight;
    if (Layout == tlCenter) top = y + (height() - n * lineHeight) / 2;
    int flags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignTop;
    flags |= Alignment == taRightJustify ? Qt::AlignRight : Alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    for (const QString &line : lines) {
      // A QRect made from two points includes both corners, hence the - 1.
      canvas.drawText(QRect(QPoint(x, top), QPoint(x + width() - 1, y + height() - 1)), flags, line);
      top += lineHeight;
    }
  }
  canvas.restore();
}

bool TzrRotateLabel::paintAt(QPainter &painter) const {
  PaintLabelAt(*this, painter);
  return true;
}

void TzrRotateLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setOpacity(PainterOpacity(Opacity));
  CustomPaint(0, 0, painter, 1, 1, 1, 1);
}

void PaintLabelAt(const TzrRotateLabel &label, QPainter &canvas) {
  canvas.save();
  // Multiplied into the canvas's own opacity: a canvas at 0.5 draws a label of 80 percent at 0.4.
  canvas.setOpacity(canvas.opacity() * PainterOpacity(label.Opacity));
  label.CustomPaint(label.x(), label.y(), canvas, 1, 1, 1, 1);
  canvas.restore();
}
