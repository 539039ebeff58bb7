/*
 * Builds an Interleaved 2 of 5 symbol from a digit text and paints it as black rectangles. The
 * setters hold the state, and those that change the symbol's length call AdjustSize so that the
 * widget fits it. Painting goes from paintEvent to Draw2of5, which adds the check digit, makes the
 * digit count even and moves one running edge through bars and gaps. While loading_ is set,
 * setText and the bar-width setters skip their corrections and keep the values as given.
 */
#include "layout_engine/view/two_of_five.h"

#include <QPainter>

#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/rounding.h"

namespace {

// Elements 1 to 5 of each digit, 1 = wide.
const char *const kPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                   "10100", "01100", "00011", "10010", "01010"};

// The digit a character stands for; anything else is 0.
int DigitOf(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0; }

// Rounds the quotient up, for a >= 0 and b > 0: CeilDiv(9, 3) is 3 and CeilDiv(80, 22) is 4.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// trunc(thin x 2.2) and round(thin x 2.2) in whole numbers (the product never
// ends in a half).
int Thin22Trunc(int thin) { return thin * 22 / 10; }
// Adding 5 before the division rounds to nearest: thin 3 gives 71 / 10 = 7, where Thin22Trunc
// gives 6.
int Thin22Round(int thin) { return (thin * 22 + 5) / 10; }

// Brings the narrow width back between a third and 1/2.2 of the wide one.
int NarrowForWide(int narrow, int wide) {
  // Too thin: narrow 2 with wide 9 gives 6 < 9, so narrow becomes 3.
  if (3 * narrow < wide) return CeilDiv(wide, 3);
  // Too thick: narrow 5 with wide 8 gives 8 < 11, so narrow becomes 80 / 22 rounded up, 4.
  if (wide < Thin22Trunc(narrow)) return CeilDiv(wide * 10, 22);
  return narrow;
}

}  // namespace

int TwoOfFiveCheckDigit(const QString &digits) {
  int sum = 0;
  for (int i = 0; i < digits.size(); ++i) {
    int product = DigitOf(digits.at(i)) * (i % 2 == 0 ? 2 : 1);
    // Same as adding the two digits of the product, 14 giving 5. For "1234567" the sum is
    // 2+2+6+4+1+6+5 = 26, so the check digit is 4.
    if (product > 9) product -= 9;
    sum += product;
  }
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return (10 - sum % 10) % 10;
}

Tzr2of5::Tzr2of5(QWidget *parent) : QWidget(parent) {
  resize(width(), 20);
  AdjustSize();
}

void Tzr2of5::AdjustSize() {
  // Start pattern of four narrow elements, then three narrow and two wide per digit, then the stop
  // pattern; the quiet zone is ten narrow widths at each end. The defaults give 40 + 8 + 8 * 18 +
  // 10 = 202.
  const int length = (quietZone_ ? 20 * thin_ : 0) + 4 * thin_ + maxDigits_ * (3 * thin_ + 2 * thick_) +
                     2 * thin_ + thick_;
  if (orientation_ == bcHorizontal)
    resize(length, height());
  else
    resize(width(), length);
}

void Tzr2of5::setOrientation(TBarCodeOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  if (loading_) return;
  resize(height(), width());
  update();
}

void Tzr2of5::setThinBar(int value) {
  if (value == thin_ || value <= 0) return;
  thin_ = value;
  // The wide bar follows the new narrow one: thin 1 with thick 6 pulls thick down to 3, and thin 4
  // with thick 6 raises it to 8 + 1 = 9.
  if (!loading_) {
    if (3 * thin_ < thick_)
      thick_ = 3 * thin_;
    else if (thick_ < Thin22Round(thin_))
      thick_ = Thin22Trunc(thin_) + 1;
  }
  AdjustSize();
  update();
}

void Tzr2of5::setThickBar(int value) {
  if (value == thick_ || value < 3) return;
  thick_ = value;
  if (!loading_) thin_ = NarrowForWide(thin_, thick_);
  AdjustSize();
  update();
}

void Tzr2of5::FillWithZeros() {
  const int places = check_ ? maxDigits_ - 1 : maxDigits_;
  if (text_.size() < places) text_ = QString(places - text_.size(), QLatin1Char('0')) + text_;
}

void Tzr2of5::setText(const QString &text) {
  if (text == text_) return;
  const QString previous = text_;
  text_ = text;
  if (!loading_) {
    if (text.size() > maxDigits_) {
      // The old text is put back before the throw, so a refused text leaves the control unchanged.
      text_ = previous;
      throw ConversionError(LangFormat(QStringLiteral("%s contains more than %d digits!"),
                                       QStringLiteral("%s innehåller mer än %d siffror!"), {text, maxDigits_}));
    }
    if (zeroFill_) FillWithZeros();
  }
  update();
}

void Tzr2of5::setMaxSiffror(int value) {
  if (value == maxDigits_) return;
  if (value % 2 != 0) ++value;
  maxDigits_ = value;
  // A negative count would make left() return the whole text, hence the floor of 0.
  if (text_.size() > maxDigits_) text_ = text_.left(qMax(0, maxDigits_));
  if (zeroFill_) FillWithZeros();
  AdjustSize();
  update();
}

void Tzr2of5::setNollUtfyll(bool on) {
  if (on == zeroFill_) return;
  zeroFill_ = on;
  if (on) FillWithZeros();
  update();
}

void Tzr2of5::setCheck(bool on) {
  if (on == check_) return;
  check_ = on;
  update();
}

void Tzr2of5::setQuietZone(bool on) {
  if (on == quietZone_) return;
  quietZone_ = on;
  if (loading_) return;
  AdjustSize();
  update();
}

void Tzr2of5::setDesignMode(bool on) {
  designMode_ = on;
  update();
}

void Tzr2of5::Assign(const Tzr2of5 *source) {
  if (!source) return;
  const bool wasLoading = loading_;
  loading_ = true;  // the values are copied as they are
  setGeometry(source->geometry());
  orientation_ = source->orientation_;
  thin_ = source->thin_;
  thick_ = source->thick_;
  text_ = source->text_;
  maxDigits_ = source->maxDigits_;
  zeroFill_ = source->zeroFill_;
  check_ = source->check_;
  quietZone_ = source->quietZone_;
  loading_ = wasLoading;
  update();
}

void Tzr2of5::DataChange() {
  if (!DataSource || DataField.isEmpty()) return;
  if (const std::optional<QString> value = DataSource(DataField)) setText(*value);
}

void Tzr2of5::Draw2of5(int atLeft, int atTop, QPainter &canvas, double scale) {
  // The handler gets text_ itself, so its change outlasts this drawing; the empty test comes after
  // it for that reason.
  if (OnBarCodeDraw) OnBarCodeDraw(*this, text_, atTop, atLeft, canvas);
  if (text_.isEmpty()) return;

  int narrow = thin_, wide = thick_, boxHeight = height(), boxWidth = width();
  if (scale != 1.0) {
    const int s = int(RoundHalfEven(10 * scale));
    narrow = s * thin_ / 10;
    wide = s * thick_ / 10;
    // Cutting to whole pixels can spoil the ratio: at scale 0.7 widths 2 and 6 become 1 and 4, and
    // narrow is raised to 2.
    narrow = NarrowForWide(narrow, wide);
    boxHeight = s * height() / 10;
    boxWidth = s * width() / 10;
  }
  const bool horizontal = orientation_ == bcHorizontal;
  // The running edge: left/right while standing, top/bottom while lying.
  int left = atLeft, right = horizontal ? atLeft : atLeft + boxWidth;
  // A lying symbol starts at the bottom of its box and runs upwards.
  int top = horizontal ? atTop : atTop + boxHeight, bottom = atTop + boxHeight;

  QString digits = text_;
  if (check_) digits += QString::number(TwoOfFiveCheckDigit(digits));
  // Digits are coded in pairs. The zero goes in after the check digit is computed, as a leading
  // zero would shift the weights.
  if (digits.size() % 2 != 0) digits.prepend(QLatin1Char('0'));

  canvas.save();
  const auto bar = [&](int w) {
    if (horizontal) {
      right = left + w;
      canvas.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
      left = right;
    } else {
      top = bottom - w;
      canvas.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
      bottom = top;
    }
  };
  const auto space = [&](int w) {
    if (horizontal) {
      left += w;
      right = left;
    } else {
      bottom -= w;
      top = bottom;
    }
  };
  // Only the leading quiet zone moves the edge; the trailing one is what AdjustSize leaves free
  // after the stop pattern.
  if (quietZone_) space(10 * narrow);
  bar(narrow), space(narrow), bar(narrow), space(narrow);
  for (int i = 0; i + 1 < digits.size(); i += 2) {
    const char *first = kPatterns[DigitOf(digits.at(i))];
    const char *second = kPatterns[DigitOf(digits.at(i + 1))];
    for (int k = 0; k < 5; ++k) {
      // The first digit of a pair sets the five bars and the second the five gaps between them:
      // "12" draws bars by 10001 and gaps by 01001.
      bar(first[k] == '1' ? wide : narrow);
      space(second[k] == '1' ? wide : narrow);
    }
  }
  bar(wide), space(narrow), bar(narrow);
  canvas.restore();
}

void Tzr2of5::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!isHidden()) Draw2of5(0, 0, painter, 1.0);
  if (designMode_) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    // One pixel less each way, because drawRect puts its right and bottom lines just outside the
    // rectangle's size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
