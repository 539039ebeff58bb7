/*
 * Paints the backgrounds the designer shows behind a label sheet or a list, into an image whose
 * size the caller has already chosen. Lengths and font sizes arrive as text; one that cannot be
 * read falls back to a default, so that drawing goes on. Later layers cover earlier ones, which
 * makes the order of the painting steps matter. The small helpers leave out the end point or the
 * right and bottom edges, and the coordinates passed to them allow for that.
 */
#include "designer/core/sheet_drawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"
#include "designer/core/design_pictures.h"
#include "designer/core/units.h"
#include "layout_engine/painters/object_dispatch.h"

namespace {

int Round(double value) { return int(RoundHalfEven(value)); }

// A dotted line along one axis, without its end point: every other pixel
// from the start.
void DottedLine(QPainter &painter, int x1, int y1, int x2, int y2) {
  // From 0 to 5 the dots fall on 0, 2 and 4. A line that is neither vertical nor horizontal draws
  // nothing.
  if (x1 == x2) {
    const int step = y2 >= y1 ? 1 : -1;
    for (int y = y1, i = 0; y != y2; y += step, ++i)
      if (i % 2 == 0) painter.drawPoint(x1, y);
  } else if (y1 == y2) {
    const int step = x2 >= x1 ? 1 : -1;
    for (int x = x1, i = 0; x != x2; x += step, ++i)
      if (i % 2 == 0) painter.drawPoint(x, y1);
  }
}

// A line without its end point, drawn with the painter's pen.
void Line(QPainter &painter, int x1, int y1, int x2, int y2) {
  // drawLine includes its end point, so the end is pulled back by one: from x = 0 to 10 the pixels
  // 0 to 9 are drawn. A line of no length would still leave a dot, hence the early return.
  if (x1 == x2 && y1 == y2) return;
  const int dx = x2 > x1 ? -1 : x2 < x1 ? 1 : 0;
  const int dy = y2 > y1 ? -1 : y2 < y1 ? 1 : 0;
  painter.drawLine(x1, y1, x2 + dx, y2 + dy);
}

// A rectangle filled without outline: the area one pixel short of the
// right and bottom coordinates, as a rectangle drawn without pen leaves it.
void FillWithoutPen(QPainter &painter, int l, int t, int r, int b, const QColor &colour) {
  if (r - 1 <= l || b - 1 <= t) return;
  painter.fillRect(QRect(QPoint(l, t), QPoint(r - 2, b - 2)), colour);
}

// Text written at (x, y) as its top-left corner.
void TextOut(QPainter &painter, int x, int y, const QString &text) {
  // drawText expects the baseline, so the ascent is added to the top.
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

// Leaves the painter with a black pen and no brush. A pen of width 0 is one pixel wide at any
// scale.
void Frame(QPainter &painter, QSize size, const QColor &fill) {
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(fill);
  gdiRect(painter, 0, 0, size.width() - 1, size.height() - 1);
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

int FontLineHeight(const QFont &font) { return QFontMetrics(font).height(); }

QFont ListFont(const DesignFont &font, const QString &pointSize, double zoom) {
  double points = 0;
  try {
    // Rounded to whole points before zooming: "9.6" counts as 10.
    points = double(RoundHalfEven(StrToFloatAnySep(pointSize.trimmed())));
  } catch (const std::exception &) {
    points = 0;
  }
  DesignFont sized = font;
  // 12 points give 12 * 96 / 72 = 16 pixels, and at zoom 1.5 a height of -24. Because points is a
  // double, nothing is cut off by the division.
  sized.height = -Round(points * 96 / 72 * zoom);
  return DesignQFont(sized);
}

void DrawLabelSheetBackground(QImage &picture, const LabelSheetSettings &sheet, double zoom) {
  const int width = picture.width();
  const int height = picture.height();
  picture.fill(Qt::white);
  // A margin that cannot be read counts as 0, which also leaves out its band below.
  const auto margin = [zoom](const QString &text) {
    try {
      return MMToPixels(text, zoom);
    } catch (const std::exception &) {
      return 0;
    }
  };
  const int ml = margin(sheet.MarginLeft), mr = margin(sheet.MarginRight);
  const int mt = margin(sheet.MarginTop), mb = margin(sheet.MarginBottom);
  QPainter painter(&picture);
  Frame(painter, picture.size(), QColor(0x80, 0x80, 0x80));

  painter.setPen(QPen(Qt::black, 0));
  // One line more than there are columns, to close the last cell. Each place is rounded from the
  // full product, so errors do not add up: a width of 33.3 gives 0, 33, 67 and 100. Cell sizes are
  // taken as pixels, without applying zoom here.
  for (int i = 0; i <= sheet.Columns; ++i) {
    const int x = Round(i * sheet.CellWidth) + ml;
    DottedLine(painter, x, mt, x, height - mb);
  }
  for (int j = 0; j <= sheet.Rows; ++j) {
    const int y = Round(j * sheet.CellHeight) + mt;
    DottedLine(painter, ml, y, width - mr, y);
  }

  const QColor silver(0xC0, 0xC0, 0xC0);
  // The bands start at 1 to spare the frame's outline, and they cover any dots that reach into the
  // margins. A left margin of 10 fills x from 1 to 9.
  if (ml != 0) FillWithoutPen(painter, 1, 1, ml + 1, height - 1, silver);
  if (mr != 0) FillWithoutPen(painter, width - mr + 1, 1, width - 1, height - 1, silver);
  if (mt != 0) FillWithoutPen(painter, 1, 1, width - 1, mt + 1, silver);
  if (mb != 0) FillWithoutPen(painter, 1, height - mb + 1, width - 1, height - 1, silver);

  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(silver);
  // The first cell comes last, so that it lies over the dotted lines and the bands.
  gdiRect(painter, ml, mt, ml + Round(sheet.CellWidth) + 1, mt + Round(sheet.CellHeight) + 1);
}

// The return value is the number of sample rows drawn, at least one. Text heights come from the
// caller's textHeight, and the row positions depend on them.
int DrawListBackground(QImage &picture, const ListLayoutSettings &list, const QRect &area, double zoom,
                       const TextHeightOf &textHeight) {
  picture.fill(Qt::white);
  QPainter painter(&picture);
  Frame(painter, picture.size(), QColor(0xC0, 0xC0, 0xC0));
  const QFont headerFont = ListFont(list.HeaderFont, list.HeaderFontSize, zoom);
  const QFont rowFont = ListFont(list.RowFont, list.RowFontSize, zoom);
  const int L = area.left(), T = area.top(), R = area.right(), B = area.bottom();

  // The list area, white with a dotted outline.
  if (R - 1 > L && B - 1 > T) {
    painter.fillRect(QRect(QPoint(L, T), QPoint(R - 1, B - 1)), Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    DottedLine(painter, L, T, R - 1, T);
    DottedLine(painter, L, B - 1, R - 1, B - 1);
    DottedLine(painter, L, T, L, B - 1);
    DottedLine(painter, R - 1, T, R - 1, B - 1);
  }

  int lw = 1;
  if (!list.LineWidth.trimmed().isEmpty()) {
    try {
      lw = MMToPixels(list.LineWidth, zoom);
    } catch (const std::exception &) {
      lw = 1;
    }
  }
  QPen linePen(DesignColour(list.LineColor), qMax(0, lw));
  linePen.setCapStyle(Qt::FlatCap);
  // A Qt pen of width 0 still draws one pixel, so a zero line width needs NoPen to stay invisible.
  if (lw <= 0) linePen.setStyle(Qt::NoPen);
  painter.setPen(linePen);

  const int hh = textHeight(headerFont) + lw;
  // The line width counts above and below the header text: with T = 10, text height 16 and lw = 2,
  // hh is 18 and y1 is 30.
  const int y1 = T + hh + lw;
  Line(painter, L, y1, R - 1, y1);
  if (list.ColumnLines) {
    Line(painter, L, T, L, B);
    Line(painter, R - 1, T, R - 1, B);
  }

  const auto fontColour = [](const DesignFont &font) { return DesignColour(font.color); };
  double usable = 0;
  try {
    usable = StrToFloatAnySep(list.PageWidth.trimmed()) - StrToFloatAnySep(list.MarginLeft.trimmed()) -
             StrToFloatAnySep(list.MarginRight.trimmed());
  } catch (const std::exception &) {
    usable = 0;
  }
  const QStringList columns = list.ColumnFields.split(u'\t', Qt::SkipEmptyParts);
  // Empty parts are kept here because widths are matched to columns by position.
  const QStringList widths = list.ColumnWidths.split(u'\t');
  if (columns.isEmpty()) {
    if (list.ColumnLines) {
      // The placeholder lines divide the usable width in thirds: 190 at zoom 1 puts them 253 and
      // 507 pixels from L.
      const int x1 = L + Round(usable / 3 * 4 * zoom);
      const int x2 = L + Round(usable / 3 * 2 * 4 * zoom);
      Line(painter, x1, T, x1, B);
      Line(painter, x2, T, x2, B);
    }
    painter.setFont(headerFont);
    painter.setPen(fontColour(list.HeaderFont));
    const QString text = LangText(QStringLiteral("Variable columns"), QStringLiteral("Variabla kolumner"));
    TextOut(painter, L + (R - L - painter.fontMetrics().horizontalAdvance(text)) / 2, T + lw, text);
  } else {
    // The running position stays unrounded: three widths of 10.3 at zoom 1 end at 41, 82 and 124
    // pixels.
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
      double w = 0;
      try {
        // value(i) gives an empty string when there are fewer widths than columns.
        w = StrToFloatAnySep(widths.value(i).trimmed()) * 4 * zoom;
      } catch (const std::exception &) {
        w = 0;
      }
      if (list.ColumnLines) {
        // The pen has to be set again for each column, since the header text below changes it to
        // the font colour.
        painter.setPen(linePen);
        const int cx = L + Round(x + w);
        Line(painter, cx, T, cx, B);
      }
      const QString &entry = columns[i];
      const int equals = entry.indexOf(u'=');
      painter.setFont(headerFont);
      painter.setPen(fontColour(list.HeaderFont));
      // An entry "a=b" shows "b", the part after the first equals sign; an entry without one is
      // shown whole.
      TextOut(painter, L + Round(x) + lw, T + lw, equals >= 0 ? entry.mid(equals + 1) : entry);
      x += w;
    }
  }

  const int rh = textHeight(rowFont) + 2 * lw;
  const QString word = LangText(QStringLiteral("Row"), QStringLiteral("Rad"));
  int rows = 0;
  for (int i = 0;; ++i) {
    if (list.RowLines) {
      painter.setPen(linePen);
      const int y = y1 + rh * i + rh;
      Line(painter, L, y, R - 1, y);
    }
    painter.setFont(rowFont);
    painter.setPen(fontColour(list.RowFont));
    const QString text = word + u' ' + QString::number(i + 1);
    const int x = columns.isEmpty() ? L + (R - L - painter.fontMetrics().horizontalAdvance(text)) / 2 : L + lw;
    TextOut(painter, x, y1 + rh * i + lw, text);
    ++rows;
    // Stops when the next row would reach the bottom: with y1 = 30, rh = 20 and B = 100 the rows
    // end at 50, 70 and 90, and a fourth would end at 110. A row height of 0 or less would
    // otherwise loop forever.
    if (y1 + rh * (i + 1) + rh >= B || rh <= 0) break;
  }
  return rows;
}
