/*
 * Draws linear barcodes as filled rectangles straight onto a painter. One builder per symbology
 * turns the text into a Symbol, a list of bar and space widths scaled to the length of the run,
 * and BarPainter maps its bars to canvas coordinates for the angle. Code 128 text first passes
 * through Code128Values, which picks the code sets and adds the check value. DrawLinearBarcode
 * creates the BarPainter before the symbol, because its run is the scale for the builders, and
 * sets the black brush that the bars are filled with.
 */
#include "layout_engine/barcodes/linear_barcode.h"

#include <QImage>
#include <QPainter>

#include <cstring>
#include <vector>

#include "common/text/rounding.h"
#include "layout_engine/barcodes/plessey.h"

namespace {

// One bar or space along the run, width in pixels.
struct Element {
  bool bar;
  double width;
};

// Widths stay fractional until BarPainter rounds them. Bars and spaces need not alternate: Plessey
// puts two spaces in a row, which simply add up.
struct Symbol {
  double start = 0;  // quiet zone in front of the first element
  std::vector<Element> elements;
  bool filledBars = false;  // Code 128: one rectangle per bar
};

// Code 39: nine elements per character, '1' wide. Order: digits, A-Z, then
// the specials, and the start/stop asterisk last.
const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Entry i belongs to character i of kCode39Chars, so both have to change together; Code39 also
// relies on the asterisk being entry 43.
const char *const kCode39Patterns[] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100"};

// Interleaved 2 of 5: five elements per digit, '1' wide.
const char *const kTwoOfFivePatterns[] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};

// Code 128 element widths in modules for the values 0 to 105.
const char *const kCode128Patterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
const char kCode128Stop[] = "2331112";

constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kFnc1 = 102;
constexpr int kCodeA = 101, kCodeB = 100, kCodeC = 99, kShift = 98;

char AsciiUpper(QChar c) {
  const ushort u = c.unicode();
  if (u >= 'a' && u <= 'z') return char(u - 32);
  return u < 128 ? char(u) : '\0';
}

Symbol Code39(const QString &text, double run) {
  const int n = int(text.size());
  // A character is six narrow and three wide elements plus a narrow gap: 6*2 + 3*5 + 2 = 29 units.
  // The run is split into n + 4 such shares: the text, two asterisks and a quiet zone at either
  // end. With one character in 290 pixels, u is 2, narrow 4 and wide 10.
  const double u = run / (29.0 * (n + 4));
  const double narrow = 2 * u, wide = 5 * u;
  Symbol symbol;
  symbol.start = 29 * u;
  auto addPattern = [&](const char *pattern) {
    for (int i = 0; i < 9; ++i) symbol.elements.push_back({i % 2 == 0, pattern[i] == '1' ? wide : narrow});
    symbol.elements.push_back({false, narrow});
  };
  const char *star = kCode39Patterns[43];
  addPattern(star);
  for (QChar c : text) {
    const char upper = AsciiUpper(c);
    // The test for '\0' matters: strchr would find the terminator of kCode39Chars and give index
    // 44, one past the last pattern. A character without a pattern is drawn as nine narrow
    // elements.
    const char *found = upper ? std::strchr(kCode39Chars, upper) : nullptr;
    addPattern(found ? kCode39Patterns[found - kCode39Chars] : "000000000");
  }
  addPattern(star);
  return symbol;
}

Symbol Interleaved2of5(QString text, double run) {
  if (text.size() % 2 == 1) text.prepend(QLatin1Char('0'));
  const int n = int(text.size());
  // Two wide and three narrow elements make a digit 2*7 + 3*2 = 20 units. The two extra shares, 40
  // units, cover the quiet zone (8), the start (8) and the stop (11), with 13 left blank behind.
  const double u = run / (20.0 * (n + 2));
  const double narrow = 2 * u, wide = 7 * u;
  Symbol symbol;
  symbol.start = 8 * u;
  auto pattern = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9' ? kTwoOfFivePatterns[c.unicode() - '0'] : "00000"; };
  for (int i = 0; i < 4; ++i) symbol.elements.push_back({i % 2 == 0, narrow});
  for (int i = 0; i + 1 < n; i += 2) {
    // The first digit of a pair sets the bars and the second the spaces between them: "12" begins
    // with wide bar, narrow space, narrow bar, wide space.
    const char *bars = pattern(text.at(i));
    const char *spaces = pattern(text.at(i + 1));
    for (int k = 0; k < 5; ++k) {
      symbol.elements.push_back({true, bars[k] == '1' ? wide : narrow});
      symbol.elements.push_back({false, spaces[k] == '1' ? wide : narrow});
    }
  }
  symbol.elements.push_back({true, wide});
  symbol.elements.push_back({false, narrow});
  symbol.elements.push_back({true, narrow});
  return symbol;
}

Symbol Plessey(const QString &text, double run) {
  const int n = int(text.size());
  const double u = run / (36.0 * (n + 7));
  const double narrow = 2 * u, wide = 7 * u;
  Symbol symbol;
  symbol.start = 8 * u;
  auto addDigit = [&](int digit) {
    // The least significant bit comes first. A one is a wide bar and a narrow space, a zero a
    // narrow bar and a wide space; with the extra narrow space either takes 11 units. The leading
    // 0xB thus comes out as 1, 1, 0, 1.
    for (int bit = 0; bit < 4; ++bit) {
      const bool one = (digit >> bit) & 1;
      symbol.elements.push_back({true, one ? wide : narrow});
      symbol.elements.push_back({false, one ? narrow : wide});
      symbol.elements.push_back({false, narrow});
    }
  };
  addDigit(0xB);
  for (QChar c : text) addDigit(PlesseyDigit(c));
  const Element end[] = {{true, 2 * wide}, {false, wide},   {false, narrow}, {true, narrow},
                         {false, wide},    {false, narrow}, {true, narrow},  {false, narrow},
                         {false, narrow},  {true, wide},    {false, narrow}, {false, narrow},
                         {true, wide},     {false, wide},   {false, narrow}};
  symbol.elements.insert(symbol.elements.end(), std::begin(end), std::end(end));
  return symbol;
}

Symbol Code128(const QString &text, bool ean128, double run) {
  const QVector<int> values = Code128Values(text, ean128);
  int n = 0;
  for (QChar c : text) n += c.unicode() <= 127 ? 1 : 0;
  double u = run / (11.0 * (n + 2));
  // The width by characters does not count code switches: when the symbol
  // drawn with it would run past the box, the box is shared out over the
  // symbol's real modules (the quiet zone in front, every value with the
  // start, switches and check value, and the stop), so it ends at the edge.
  const int modules = 11 + 11 * int(values.size()) + 13;
  // "AB" gives four values and 11 + 44 + 13 = 68 modules; in 136 pixels the first u of 136 / 44
  // would overrun, so u becomes 2. "12345678" packs into six values, 90 modules against the 110
  // allowed for, and keeps the first u.
  if (modules * u > run) u = run / double(modules);
  Symbol symbol;
  symbol.filledBars = true;
  symbol.start = 11 * u;
  auto addPattern = [&](const char *pattern) {
    for (int i = 0; pattern[i]; ++i) symbol.elements.push_back({i % 2 == 0, (pattern[i] - '0') * u});
  };
  for (int value : values) addPattern(kCode128Patterns[value]);
  addPattern(kCode128Stop);
  return symbol;
}

// Paints the elements of a symbol along the run of the rectangle.
class BarPainter {
 public:
  BarPainter(QPainter &canvas, int top, int left, int width, int height, int angle)
      : canvas_(canvas), top_(top), left_(left), angle_(angle) {
    if (angle_ != 90 && angle_ != 180 && angle_ != 270) angle_ = 0;
    const bool across = angle_ == 90 || angle_ == 270;
    length_ = across ? width : height;
    run_ = across ? height : width;
  }

  int run() const { return run_; }

  void paint(const Symbol &symbol) {
    double p = symbol.start;
    for (const Element &element : symbol.elements) {
      if (element.bar) symbol.filledBars ? fillBar(p, element.width) : lineBar(p, element.width);
      p += element.width;
    }
  }

 private:
  // Where an element of width w at p starts, in canvas coordinates along the run.
  double startOf(double p, double w) const {
    switch (angle_) {
      case 90: return top_ + p;
      // The turns by 180 and 270 measure the run from its far end. The width comes off too,
      // because the result has to be the lower coordinate: run 100, p 10 and w 4 give left + 86.
      case 180: return left_ + run_ - w - p;
      case 270: return top_ + run_ - w - p;
      default: return left_ + p;
    }
  }

  // Fills the band [from, to) along the run across the whole bar length.
  void band(qint64 from, qint64 to) {
    if (to <= from) return;
    const int a = int(from), extent = int(to - from);
    if (angle_ == 90 || angle_ == 270) {
      canvas_.fillRect(QRect(left_, a, length_, extent), canvas_.brush());
    } else {
      canvas_.fillRect(QRect(a, top_, extent, length_), canvas_.brush());
    }
  }

  // n one-pixel lines from the rounded start.
  void lineBar(double p, double w) {
    // Rounding the width by itself gives equal elements equal pixel counts wherever they fall; a
    // width of up to half a pixel rounds to 0 and draws nothing.
    const qint64 lines = RoundHalfEven(w);
    const qint64 first = RoundHalfEven(startOf(p, w));
    for (qint64 k = 0; k < lines; ++k) band(first + k, first + k + 1);
  }

  // One rectangle with both edges rounded.
  void fillBar(double p, double w) {
    // Here the pixel count may vary with the position: a width of 2.4 from 10.0 covers 10 to 12,
    // from 10.4 it covers 10 to 13.
    const double start = startOf(p, w);
    band(RoundHalfEven(start), RoundHalfEven(start + w));
  }

  QPainter &canvas_;
  int top_, left_, angle_;
  int length_ = 0, run_ = 0;
};

}  // namespace

QVector<int> Code128Values(const QString &text, bool ean128) {
  std::vector<ushort> s;
  for (QChar c : text) {
    if (c.unicode() <= 127) s.push_back(c.unicode());
  }
  const int n = int(s.size());
  // Positions in these helpers count from 1 to n, and n + 1 means past the end.
  auto ch = [&](int p) { return s[size_t(p - 1)]; };
  auto isDigit = [&](int p) { return ch(p) >= '0' && ch(p) <= '9'; };
  auto digitRun = [&](int p) {
    if (p < 1 || p > n - 3) return false;
    for (int k = 0; k < 4; ++k) {
      if (!isDigit(p + k)) return false;
    }
    return true;
  };
  auto nextDigitRun = [&](int p) {
    for (int q = p; q <= n; ++q) {
      if (digitRun(q)) return q;
    }
    return n + 1;
  };
  // The first character that exists in one set alone decides: control characters need A, codes
  // from 96 up need B. Without such a character B wins.
  auto bPreferred = [&](int p) {
    for (int q = p; q <= n; ++q) {
      if (ch(q) < 32) return false;
      if (ch(q) >= 96) return true;
    }
    return true;
  };
  auto firstFrom = [&](int p, bool control) {
    for (int q = p; q <= n; ++q) {
      if (control ? ch(q) < 32 : ch(q) >= 96) return q;
    }
    return n + 1;
  };

  QVector<int> values;
  // One formula serves sets A and B, which agree on codes 32 to 95: "A" is 33, and a tab, 9 + 64,
  // is 73.
  auto value = [&](int p) { return ch(p) >= 32 ? ch(p) - 32 : ch(p) + 64; };
  char set;
  if (digitRun(1)) {
    values << kStartC;
    set = 'C';
  } else if (bPreferred(1)) {
    values << kStartB;
    set = 'B';
  } else {
    values << kStartA;
    set = 'A';
  }
  if (ean128) values << kFnc1;

  // A run of set A or B characters up to the next digit run; the other
  // set's characters are shifted in while the rest prefers this set.
  auto segment = [&](int &pos, int next, char wanted) {
    const bool inA = wanted == 'A';
    if (set != wanted) {
      values << (inA ? kCodeA : kCodeB);
      set = wanted;
    }
    int stop = firstFrom(pos, !inA);
    for (;;) {
      while (pos < stop && pos < next && pos <= n) values << value(pos++);
      if (pos >= next || pos > n) return;
      // The character at pos is missing from this set. If the text after it prefers the other set,
      // the main loop switches over; otherwise a shift lends that set for one character: "ab", a
      // tab and "cd" give 65, 66, 98, 73, 67, 68 in set B.
      if (bPreferred(pos + 1) == inA) return;
      values << kShift;
      stop = firstFrom(pos + 1, !inA);
      values << value(pos++);
    }
  };

  int pos = 1;
  while (pos <= n) {
    if (digitRun(pos)) {
      if (set != 'C') {
        values << kCodeC;
        set = 'C';
      }
      // Pairs are taken as far as the digits go, and an odd last digit is left for segment:
      // "12345" gives 105, 12, 34, 100, 21.
      while (pos <= n - 1 && isDigit(pos) && isDigit(pos + 1)) {
        values << (ch(pos) - '0') * 10 + (ch(pos + 1) - '0');
        pos += 2;
      }
    }
    const int next = nextDigitRun(pos);
    if (pos < next && pos <= n) segment(pos, next, bPreferred(pos) ? 'B' : 'A');
  }

  // The start value and the first value after it both have weight 1. For "12345" the sum is 105 +
  // 12 + 68 + 300 + 84 = 569, which leaves 54 modulo 103 as the check value.
  int sum = values.first();
  for (int i = 1; i < values.size(); ++i) sum = (sum + values.at(i) * i) % 103;
  values << sum;
  return values;
}

void DrawLinearBarcode(const QString &text, LinearBarcodeKind kind, int top, int left, int width,
                       int height, int angle, QPainter &canvas) {
  if (text.isEmpty() || kind < kBarcodeCode39 || kind > kBarcodePlessey) return;
  if (width <= 0 || height <= 0) return;
  BarPainter bars(canvas, top, left, width, height, angle);
  Symbol symbol;
  switch (kind) {
    case kBarcodeCode39: symbol = Code39(text, bars.run()); break;
    case kBarcodeInterleaved2of5: symbol = Interleaved2of5(text, bars.run()); break;
    case kBarcodeEan128: symbol = Code128(text, true, bars.run()); break;
    case kBarcodeCode128: symbol = Code128(text, false, bars.run()); break;
    default: symbol = Plessey(text, bars.run()); break;
  }

  QPen pen = canvas.pen();
  const QBrush brush = canvas.brush();
  const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
  canvas.setRenderHint(QPainter::Antialiasing, false);
  canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  canvas.setBrush(QBrush(Qt::black, Qt::SolidPattern));
  bars.paint(symbol);
  pen.setWidth(1);
  canvas.setPen(pen);
  canvas.setBrush(brush);
  canvas.setRenderHint(QPainter::Antialiasing, antialiased);
}

void DrawLinearBarcodeOnBitmap(const QString &text, LinearBarcodeKind kind, int angle, QImage &bitmap) {
  if (text.isEmpty() || bitmap.isNull()) return;
  // The bitmap is not cleared first: the bars go over what it holds, and the spaces leave that
  // showing.
  QPainter canvas(&bitmap);
  DrawLinearBarcode(text, kind, 0, 0, bitmap.width(), bitmap.height(), angle, canvas);
}
