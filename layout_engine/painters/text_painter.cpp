/*
 * Draws one text object of a layout from the keys of its line. PrintTextObject guards the canvas
 * state and handles failures, DrawText turns the keys into a font, a position and one or more
 * pieces, and DrawTextPiece rotates, aligns and draws each piece. The order in DrawText matters:
 * the font comes first, then the character spacing derived from its height, and only then wrapping
 * and fitting, which measure with both. Sizes are in device pixels, worked out from the zoom and
 * resolution of the PaintContext.
 */
#include "layout_engine/painters/text_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "layout_engine/painters/object_dispatch.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const int kMaxFitSteps = 30;

QString Key(const char *key, const QString &line) { return GetLayValue(QLatin1String(key), line); }

int Round(double value) { return int(RoundHalfEven(value)); }

QFontMetrics Metrics(const QPainter &canvas) { return QFontMetrics(canvas.font(), canvas.device()); }

int TextWidth(const QPainter &canvas, const QString &text) { return Metrics(canvas).horizontalAdvance(text); }

// The font height of a text line in device pixels, as a GDI character
// height (negative); 0 when the line gives none.
int RecordFontHeight(const QString &line, const PaintContext &paint) {
  const QString points = Key("fsp", line);
  // Points are taken at 72 per inch: 12 points at zoom 100 and 300 dots per inch give 12 * 300 /
  // 72 = 50, returned as -50. When fsp is present, fsz is not read.
  if (!points.isEmpty()) return -Round(LayStrToFloat(points) * paint.LayoutZoom / 100 * paint.LogPixelsY / 72);
  return -Round(GetLayFloatAt(QStringLiteral("fsz"), line, paint.LayoutZoom) * paint.PixelsPerMmY);
}

double MmAt(const char *key, const QString &line, const PaintContext &paint) {
  return GetLayFloatAt(QLatin1String(key), line, paint.LayoutZoom);
}

// A value that is not a whole number counts as absent (0).
int OptionalInt(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

int AlignmentOf(const QString &text, const char *centre, const char *far) {
  // Case is ignored, and any other text, an empty one included, means left or top.
  const QString lower = text.toLower();
  if (lower == QLatin1String(centre)) return 1;
  if (lower == QLatin1String(far)) return 2;
  return 0;
}

// The text angle: ang plus the page rotation (180 more for a page turned by
// 90 or 270), brought into 0..270.
int TextAngle(const ObjectContext &ctx) {
  // Example: ang 0 on a page turned by 90 gives 0 + 90 + 180 = 270; ang 90 on a page turned by 270
  // gives 540, which the loop brings down to 180.
  int angle = OptionalInt(Key("ang", ctx.Line)) + ctx.Rotation.Degrees;
  if (ctx.Rotation.Degrees == 90 || ctx.Rotation.Degrees == 270) angle += 180;
  while (angle > 270) angle -= 360;
  return angle;
}

// Moves (x, y) by distance along the text's line direction.
void Advance(int angle, int distance, int &x, int &y) {
  // The step goes across the baseline, to where the next line belongs: text at 90 degrees reads
  // upwards, so its next line lies to the right.
  switch (angle) {
    case 90: x += distance; break;
    case 180: y -= distance; break;
    case 270: x -= distance; break;
    default: y += distance; break;
  }
}

// Extra space after every character, in device pixels. QFont scales its
// absolute spacing with the device's resolution, so the scale is measured.
void SetCharacterSpacing(QPainter &canvas, int pixels) {
  QFont font = canvas.font();
  const int plain = QFontMetrics(font, canvas.device()).horizontalAdvance(QStringLiteral("H"));
  // A large trial spacing is used because the measured widths are whole pixels. If "H" grows from
  // 20 to 220, the scale is 2, and 6 pixels are then requested as 3. If nothing grows, the scale
  // stays 1.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 100);
  const int spaced = QFontMetrics(font, canvas.device()).horizontalAdvance(QStringLiteral("H"));
  const double scale = spaced > plain ? (spaced - plain) / 100.0 : 1.0;
  font.setLetterSpacing(QFont::AbsoluteSpacing, pixels / scale);
  canvas.setFont(font);
}

bool IsBreakChar(QChar c) {
  static const QString kBreaks = QStringLiteral(" !$(),-.?_");
  return kBreaks.contains(c);
}

// Shrinks the canvas font until text fits length pixels: first to the
// proportional height, then one pixel at a time, at most 30 steps. Returns
// how far the ascent went down.
int FitFont(QPainter &canvas, const QString &text, int length, const PaintContext &paint) {
  // The font must be sized in pixels, as RecordFont does when the line gives a height; QFont
  // reports a pixel size of -1 for a font sized in points.
  if (length <= 0 || TextWidth(canvas, text) <= length) return 0;
  const int ascent0 = Metrics(canvas).ascent();
  QFont font = canvas.font();
  // Example: text 300 wide for a length of 200 has a ratio of 1.5, so a 30 pixel font becomes 20.
  const double ratio = double(TextWidth(canvas, text)) / length;
  font.setPixelSize(qMax(1, Round(font.pixelSize() / ratio)));
  canvas.setFont(font);
  // Widths do not shrink exactly in step with the font size, so the rest is taken off pixel by
  // pixel. The size stops at 1, and the text may still be too wide when the steps run out.
  for (int step = 0; step < kMaxFitSteps && TextWidth(canvas, text) > length && font.pixelSize() > 1; ++step) {
    font.setPixelSize(font.pixelSize() - 1);
    canvas.setFont(font);
    PumpContextMessages(paint);
  }
  return ascent0 - Metrics(canvas).ascent();
}

void DrawText(ObjectContext &ctx, const PaintContext &paint, int lineNumber, const QString &text) {
  QPainter &canvas = *ctx.Canvas;
  const QString &line = ctx.Line;
  const int angle = TextAngle(ctx);
  canvas.setPen(LayColor(OptionalInt(Key("col", line))));
  canvas.setFont(RecordFont(line, canvas.font(), paint));
  const int spacing = OptionalInt(Key("fxs", line));
  const QString opaText = Key("opa", line);
  // Opacity is parsed here and not with OptionalInt, whose 0 for a missing value would make the
  // text invisible; missing means 100.
  bool opacityOk = false;
  const int opaValue = opaText.trimmed().toInt(&opacityOk);
  const int opacity = opacityOk ? opaValue : 100;
  const int ha = AlignmentOf(Key("ali", line), "center", "right");
  int va = AlignmentOf(Key("val", line), "center", "bottom");

  QString s = text;
  int x = ctx.X, y = ctx.Y;
  const int w = ctx.W, h = ctx.H;
  if (lineNumber > 0) {
    switch (angle) {
      case 90: x += lineNumber * w; break;
      case 180: y -= lineNumber * h; break;
      case 270: x -= lineNumber * w; break;
      default: y += lineNumber * h; break;
    }
  }
  // A group's position replaces x and y altogether, including the memo shift made above.
  if (!Key("grp", line).isEmpty()) {
    const QPoint start = PlaceGroupedText(ctx);
    x = start.x(), y = start.y();
  }
  const bool wrap = Key("wwp", line) == QLatin1String("1");
  // In wrapped texts the character 0xFF stands for a line break; without wwp it stays in the text
  // as it is.
  if (wrap) s.replace(QChar(0xFF), kCrLf);
  // The spacing is a percentage of the font height, so the font must already be set. It has to be
  // applied before the text is measured or wrapped.
  if (spacing != 0) SetCharacterSpacing(canvas, Round(Metrics(canvas).height() * spacing / 100.0));
  // Centred and bottom texts are broken here because their line count decides where the first line
  // starts. Top-aligned text needs no count and is left to QPainter's own word wrap.
  if (wrap && va > 0 && !s.contains(kCrLf)) s = WrapTextToWidth(s, w, canvas);
  const QString lsp = Key("lsp", line);
  const bool hasFactor = !lsp.isEmpty();
  const double factor = hasFactor ? LayStrToFloat(lsp) : 1;

  if (wrap && va == 0) {
    DrawTextPiece(canvas, s, x, y, w, h, angle, ha, va, opacity, true);
  } else if (s.contains(kCrLf)) {
    QStringList parts = s.split(kCrLf);
    // A closing CR LF ends the last line and does not start another; counting an empty line would
    // shift centred and bottom blocks.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    const int plainHeight = Metrics(canvas).height();
    const int lineHeight = hasFactor ? Round(factor * plainHeight) : plainHeight;
    const int n = int(parts.size());
    // With h = 100 and three lines of 20, a bottom block starts at y + 40 and a centred one at y +
    // 20.
    if (va == 2) {
      y = y + h - n * lineHeight;
    } else if (va == 1) {
      y = y + (h - n * lineHeight) / 2;
      // Takes the extra spacing below the last line out of the centring. With h = 100, a plain
      // height of 20 and a factor of 1.5, three lines count as 90 and start at y + 5; this adds 5
      // more, which centres the 80 pixels the text really covers.
      if (hasFactor) y -= (plainHeight - lineHeight) / 2;
    }
    for (const QString &part : parts) {
      DrawTextPiece(canvas, part, x, y, w, h, angle, ha, va, opacity, false);
      Advance(angle, lineHeight, x, y);
    }
  } else {
    if (Key("afs", line) == QLatin1String("1") && !wrap) {
      // The length available to the text is the box side that runs along its baseline.
      const int length = angle == 90 || angle == 270 ? h : w;
      // A smaller font has a smaller ascent, so the text is moved by the difference and its
      // baseline stays where the unshrunk font would have put it.
      Advance(angle, FitFont(canvas, s, length, paint), x, y);
    }
    DrawTextPiece(canvas, s, x, y, w, h, angle, ha, va, opacity, wrap);
  }
}

}  // namespace

void installFontSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  // Qt turns to these lists when the requested family is not installed and tries the names in
  // order.
  const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
  QFont::insertSubstitutions(QStringLiteral("Ms Sans Serif"), sans);
  QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                             {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"),
                             {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

QFont RecordFont(const QString &line, const QFont &base) { return RecordFont(line, base, EnginePaintContext()); }

QFont RecordFont(const QString &line, const QFont &base, const PaintContext &paint) {
  // Whatever the line leaves out, family or height, is kept from base; bold and italic are set
  // from fst every time.
  QFont font = base;
  const QString name = Key("fnm", line);
  if (!name.isEmpty()) font.setFamily(name);
  const int height = RecordFontHeight(line, paint);
  if (height != 0) font.setPixelSize(qAbs(height));
  // 1 is bold, 2 italic and 3 both; other numbers give a plain font.
  const int style = LayStrToInt(Key("fst", line));
  font.setBold(style == 1 || style == 3);
  font.setItalic(style == 2 || style == 3);
  return font;
}

void SetRecordFont(const QString &line, QPainter *canvas) {
  QPainter *target = canvas ? canvas : Engine().PrintCanvas;
  if (target) target->setFont(RecordFont(line, target->font()));
}

void PrintTextObject(ObjectContext &ctx, int lineNumber, const QString &text) {
  const PaintOf paint(ctx);
  QPainter &canvas = *ctx.Canvas;
  // Pen, font and spacing set while drawing must not reach the next object, so the state is
  // restored on both ways out, and before a message box is shown.
  canvas.save();
  try {
    DrawText(ctx, *paint, lineNumber, text);
  } catch (const std::exception &) {
    canvas.restore();
    if (paint->ShowFailures)
      ShowTextBox(QStringLiteral("error: 89 - ") + ctx.Line);
    else
      WriteEngineLog(QStringLiteral("error: 89 - %s"), {ctx.Line});
    return;
  }
  canvas.restore();
}

void DrawTextPiece(QPainter &canvas, const QString &text, int x, int y, int w, int h, int angle,
                   int ha, int va, int opacity, bool wrap) {
  canvas.save();
  if (opacity < 100) canvas.setOpacity(qMax(0, opacity) / 100.0);
  canvas.setBrush(Qt::NoBrush);
  const QFontMetrics metrics = Metrics(canvas);
  int sx = x, sy = y;
  // With wrap the alignment flags place the text inside the box, so no width is needed here.
  const int tw = wrap ? 0 : metrics.horizontalAdvance(text);
  // Finds the corner where the first line starts once the text is turned, then shifts it along the
  // baseline. At 90 degrees that is the bottom left: with h = 100 and text 40 long, centring
  // starts at y + 70 and the text runs up to y + 30.
  switch (angle) {
    case 180:
      sx = x + w, sy = y + h;
      if (!wrap && ha == 1) sx -= (w - tw) / 2;
      if (!wrap && ha == 2) sx -= w - tw;
      break;
    case 270:
      sx = x + w, sy = y;
      if (!wrap && ha == 1) sy += (h - tw) / 2;
      if (!wrap && ha == 2) sy += h - tw;
      break;
    case 90:
      sx = x, sy = y + h;
      if (!wrap && ha == 1) sy -= (h - tw) / 2;
      if (!wrap && ha == 2) sy -= h - tw;
      break;
    default:
      if (!wrap && ha == 1) sx += (w - tw) / 2;
      if (!wrap && ha == 2) sx += w - tw;
      break;
  }
  canvas.translate(sx, sy);
  // QPainter turns clockwise for positive angles, while angle counts counter-clockwise.
  if (angle != 0) canvas.rotate(-angle);
  if (wrap) {
    // The box in the text's own direction: along the line, then across it.
    const bool upright = angle == 90 || angle == 270;
    const QRect box(0, 0, upright ? h : w, upright ? w : h);
    int flags = Qt::TextExpandTabs;
    flags |= ha == 1 ? Qt::AlignHCenter : ha == 2 ? Qt::AlignRight : Qt::AlignLeft;
    flags |= va == 1 ? Qt::AlignVCenter : va == 2 ? Qt::AlignBottom : Qt::AlignTop;
    // Centred and bottom texts arrive already broken by WrapTextToWidth, so word wrap is left to
    // top-aligned ones.
    if (va == 0) flags |= Qt::TextWordWrap;
    canvas.drawText(box, flags, text);
  } else {
    // drawText takes the baseline here, so adding the ascent puts the top of the line at the start
    // point. va has no effect without wrap; DrawText shifts y beforehand for texts of several
    // lines.
    canvas.drawText(0, metrics.ascent(), text);
  }
  canvas.restore();
}

QString WrapTextToWidth(QString text, int maxWidth, const QPainter &canvas) {
  const QFontMetrics metrics = Metrics(canvas);
  QString result;
  while (!text.isEmpty()) {
    // Counts the leading characters that fit together, measuring the whole prefix each time so
    // that kerning is included.
    int fit = 0;
    while (fit < text.size() && metrics.horizontalAdvance(text.left(fit + 1)) <= maxWidth) ++fit;
    int take = int(text.size());
    if (fit < text.size()) {
      // Example: if 9 characters of "one two three" fit, the last break character is at position
      // 8, so the line is "one two " and "three" remains. The break character stays at the end of
      // its line; without one the word is cut at fit.
      take = fit;
      // The last break character at 1-based position 2..fit ends the line.
      for (int p = fit; p > 1; --p) {
        if (IsBreakChar(text.at(p - 1))) {
          take = p;
          break;
        }
      }
      // Even when no character fits, one is taken, or the loop would never end.
      take = qMax(1, take);
    }
    if (!result.isEmpty()) result += kCrLf;
    result += text.left(take);
    text.remove(0, take);
  }
  return result;
}

QPoint PlaceGroupedText(const ObjectContext &ctx) {
  const PaintOf paint(ctx);
  const QString group = Key("grp", ctx.Line);
  QStringList members;
  int current = -1;
  // Members are the ftx and dtx lines with the same grp, case ignored, in layout order. That order
  // decides who follows whom.
  for (int i = 0; i < ctx.Lines->size(); ++i) {
    const QString &line = ctx.Lines->at(i);
    const QString typ = Key("typ", line);
    if (typ != QLatin1String("ftx") && typ != QLatin1String("dtx")) continue;
    if (Key("grp", line).compare(group, Qt::CaseInsensitive) != 0) continue;
    if (i == ctx.Index) current = int(members.size());
    members.append(line);
  }
  // The first member, or a line not found among the members, keeps its own position.
  if (current <= 0) return QPoint(ctx.X, ctx.Y);

  const QString &first = members.first();
  const int top0 = Round(MmAt("top", first, *paint) * paint->PixelsPerMmY) + Round(ctx.Offset.Top * paint->PixelsPerMmY);
  const int left0 =
      Round(MmAt("lft", first, *paint) * paint->PixelsPerMmX) + Round(ctx.Offset.Left * paint->PixelsPerMmX);
  const bool right = Key("ali", first).compare(QLatin1String("right"), Qt::CaseInsensitive) == 0;

  QPainter &measure = paint->MeasureCanvas ? *paint->MeasureCanvas : *ctx.Canvas;
  measure.save();
  measure.setFont(RecordFont(first, measure.font(), *paint));
  const int ascent0 = Metrics(measure).ascent();
  int x = left0;
  for (int j = 0; j < members.size(); ++j) {
    // The font is set before the break below, so that after the loop the canvas holds the current
    // member's font, whose ascent is read there.
    measure.setFont(RecordFont(members.at(j), measure.font(), *paint));
    const int width = Round(MmAt("wid", members.at(j), *paint) * paint->PixelsPerMmX);
    // A right-aligned group grows to the left. With the first box at 100, 50 wide and holding 30
    // of text, x becomes 120; a second member 40 wide then gets x = 80, and its box ends where the
    // first text begins.
    if (right && j >= 1) x -= width;
    if (j == current) break;
    // A layout picture draws the texts as written, so it measures them so.
    const QString memberText = ctx.Mode == PrintAtMode::LayoutPicture ? Key("dat", members.at(j))
                                                                      : GetRecordText(members.at(j), paint->Values);
    const int textWidth = TextWidth(measure, memberText);
    x += right ? width - textWidth : textWidth;
  }
  const int ascent = Metrics(measure).ascent();
  measure.restore();
  // A larger font starts higher so that the baselines meet: ascents of 20 for the first member and
  // 30 for this one give top0 - 10.
  return QPoint(x, top0 - (ascent - ascent0));
}
