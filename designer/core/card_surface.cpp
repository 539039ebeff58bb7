/*
 * Paints the designer's card surface by feeding layout lines to the print engine. SurfaceLines
 * turns the objects into text lines, SurfaceFieldValues invents sample values for the fields those
 * lines mention, and the result reaches the painters through SurfacePaintInputs. PaintSurfaceLines
 * makes an opaque picture over an optional background, and PaintNotPrintedLines a transparent one
 * for lines the print leaves out, as told by IsNotPrintedLine. Both build their picture and paint
 * context from the same zoom, so their pixels line up.
 */
#include "designer/core/card_surface.h"

#include <QDate>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/special_text.h"
#include "designer/core/units.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/painters/object_dispatch.h"
#include "layout_engine/painters/paint_context.h"
#include "layout_engine/reader/print_variables.h"

namespace {

const QChar kTab = u'\t';

QString V(const char *key, const QString &line) { return FindTagValueExact(QLatin1String(key), line); }

// The prefix is ten characters long, the same ten that SpecialTextFields skips.
bool IsSpecial(const QString &text) { return text.left(10).compare(QLatin1String("!!special:"), Qt::CaseInsensitive) == 0; }

// The names of the field tokens of a special text, each with its format.
QList<QPair<QString, QString>> SpecialTextFields(const QString &text) {
  QList<QPair<QString, QString>> fields;
  // The format stands before the quoted name: kdDate|"Born"! captures "Date|" and then "Born". The
  // pair is stored the other way round, name first.
  static const QRegularExpression token(QStringLiteral("kd([^\"!]*)\"([^\"!]*)\"!"),
                                        QRegularExpression::CaseInsensitiveOption);
  auto it = token.globalMatch(text.mid(10));
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    fields.append({match.captured(2), match.captured(1)});
  }
  return fields;
}

// The field name and value format of a field reference ("name[DB]format").
QPair<QString, QString> FieldReference(const QString &dat) {
  const QString format = GetDbMarkerSuffix(dat);
  return {RemoveDbMarkers(format.isEmpty() ? dat : CutAfterDbMarker(dat)), format};
}

bool IsDateFormat(const QString &format) {
  // One case prefix may precede the date mark, so "Date|" and "ucDate|" both count.
  QString rest = format;
  if (rest.left(2).compare(QLatin1String("uc"), Qt::CaseInsensitive) == 0 ||
      rest.left(2).compare(QLatin1String("lc"), Qt::CaseInsensitive) == 0)
    rest = rest.mid(2);
  return rest.left(5).compare(QLatin1String("Date|"), Qt::CaseInsensitive) == 0;
}

QString MemoPrefix(const QString &name) {
  // Returns the prefix in lower case, so "MemoKd3" gives "memokd". Other names give an empty
  // string, which addText takes as not a memo.
  const QString head = name.left(6).toLower();
  return head == QLatin1String("memokd") || head == QLatin1String("memopd") ? head : QString();
}

// Collects "name TAB value" lines, one per name ignoring case. The first value for a name wins,
// and the given lines are entered first, so a sample never replaces a given value.
class Samples {
 public:
  Samples(const DataFieldList &fields, const QStringList &given) : fields_(fields), variables_(given) {
    for (const QString &line : given) names_.insert(line.section(kTab, 0, 0).toLower());
  }

  void add(const QString &name, const QString &value) {
    if (name.isEmpty() || names_.contains(name.toLower())) return;
    names_.insert(name.toLower());
    variables_.append(name + kTab + value);
  }
  // A text's sample of the field: its caption, or a date for a date format.
  void addText(const QString &name, const QString &format) {
    const QString memo = MemoPrefix(name);
    if (!memo.isEmpty()) {
      // Whatever number the name carries, entries 1 and 2 are made: the caption and a row of
      // stars. A later field of the same memo kind adds nothing, as add drops known names.
      add(memo + QLatin1Char('1'), caption(name));
      add(memo + QLatin1Char('2'), QStringLiteral("***"));
      return;
    }
    // A date format needs a real date to work on, so it gets today's in ISO form instead of a
    // caption.
    add(name, IsDateFormat(format) ? QDate::currentDate().toString(Qt::ISODate) : caption(name));
  }
  const QStringList &variables() const { return variables_; }

 private:
  QString caption(const QString &name) const {
    QString shown = FieldNameToCaption(name, fields_);
    const qsizetype marker = shown.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
    if (marker >= 0) shown.truncate(marker);
    // A value holding both braces would be read as placeholders.
    shown.remove(u'{').remove(u'}');
    return QStringLiteral("«") + shown + QStringLiteral("»");
  }

  // Held by reference, so the field list must outlive this object; in SurfaceFieldValues it
  // belongs to the layout.
  const DataFieldList &fields_;
  QStringList variables_;
  QSet<QString> names_;
};

PaintContext SurfaceContext(const SurfacePaintInputs &inputs) {
  PaintContext paint;
  // Four pixels per millimetre at zoom 1, so zoom 1.5 gives 6. SurfacePicture states the same
  // density as 4000 dots per metre; change the two together.
  paint.PixelsPerMmX = paint.PixelsPerMmY = 4 * inputs.zoom;
  paint.LogPixelsY = kCardPixelsPerInch * inputs.zoom;
  paint.LayoutZoom = 100;
  paint.Values = inputs.values;
  paint.Photo = inputs.photo;
  paint.Signature = inputs.signature;
  if (inputs.logos != nullptr) {
    const LogoStore *logos = inputs.logos;
    // Captures the store's pointer, so the store must live as long as the context. A missing or
    // empty logo returns false and leaves the target untouched.
    paint.EmbeddedLogo = [logos](const QString &name, QByteArray *target) {
      const std::optional<QByteArray> bytes = logos->LoadLogoStream(name);
      if (!bytes || bytes->isEmpty()) return false;
      *target = *bytes;
      return true;
    };
  }
  paint.ShowFailures = false;
  paint.PumpMessages = false;
  paint.Logging = false;
  return paint;
}

QImage SurfacePicture(const QSize &size, double zoom, QImage::Format format, const QColor &fill) {
  QImage image(size.expandedTo(QSize(1, 1)), format);
  // Dots per metre must be whole, hence the rounding; zoom 1.5 gives 6000.
  const int dotsPerMetre = int(RoundHalfEven(4000 * zoom));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(fill);
  return image;
}

}  // namespace

// The result follows the order of layout.objects, which is the stacking order, so later lines
// paint over earlier ones. Objects whose text is empty are left out.
QList<SurfaceLine> SurfaceLines(const DesignLayout &layout, const std::function<bool(const DesignObject &)> &shown) {
  QList<SurfaceLine> lines;
  for (const std::unique_ptr<DesignObject> &object : layout.objects) {
    if (!shown(*object)) continue;
    const QString line = ObjectToText(layout, *object);
    if (!line.isEmpty()) lines.append({object->id, line});
  }
  return lines;
}

namespace {

// A text line whose style the print cannot read: it draws nothing of it.
bool IsRefusedText(const QString &line) {
  const QString typ = V("typ", line).toLower();
  if (typ != QLatin1String("ftx") && typ != QLatin1String("dtx") && typ != QLatin1String("ctx")) return false;
  // The conversion itself is the test: its value is discarded, and only a ConversionError marks
  // the line as refused.
  try {
    LayStrToInt(V("fst", line));
    return false;
  } catch (const ConversionError &) {
    return true;
  }
}

}  // namespace

// Sorts a line to the second picture: marked prn0, of type bar or crd, or with a style that cannot
// be read.
bool IsNotPrintedLine(const QString &line) {
  const QString typ = V("typ", line);
  return V("prn", line) == QLatin1String("0") || typ == QLatin1String("bar") || typ == QLatin1String("crd") ||
         IsRefusedText(line);
}

QString WithoutNotPrintMark(const QString &line) {
  // Decided on the untouched line, before its entries are taken apart.
  const bool refused = IsRefusedText(line);
  QString out;
  for (const QString &entry : line.split(kTab)) {
    // Only the whole entry is dropped; other prn values stay.
    if (entry == QLatin1String("prn0")) continue;
    if (refused && entry.startsWith(QLatin1String("fst"))) continue;
    out += entry + kTab;
    // A refused line gets a readable style right after its type, while its own fst entry is
    // skipped wherever it stands. With an unreadable style, the entries typftx, prn0, fstx become
    // typftx, fst0.
    if (refused && entry.startsWith(QLatin1String("typ"))) out += QStringLiteral("fst0") + kTab;
  }
  // Each entry was written with a tab after it; this removes the last one.
  out.chop(1);
  return out;
}

FieldValues SurfaceFieldValues(const DesignLayout &layout, const QList<SurfaceLine> &lines,
                               const QStringList &given) {
  Samples samples(layout.fields, given);
  for (const SurfaceLine &surface : lines) {
    const QString &line = surface.line;
    const QString typ = V("typ", line);
    const QString dat = V("dat", line);
    const QString dbl = V("dbl", line);
    // No format is passed on, so this field shows its caption even where another line formats it
    // as a date, if this line comes first.
    if (!dbl.isEmpty()) samples.addText(RemoveDbMarkers(dbl), QString());
    if (typ == QLatin1String("bam")) {
      // A barcode without a value shows its test data, as a new layout's
      // barcode always has.
      const QString tdt = V("tdt", line);
      if (tdt.isEmpty()) continue;
      if (IsSpecial(dat)) {
        // Uses add, not addText: the barcode needs the bare test data, without the quotation marks
        // put round a caption.
        for (const auto &field : SpecialTextFields(dat)) samples.add(field.first, tdt);
      } else {
        samples.add(FieldReference(dat).first, tdt);
      }
    } else if (typ == QLatin1String("ftx") || typ == QLatin1String("dtx")) {
      // A plain ftx text names no field, so only its special form adds samples; a dtx text is a
      // field reference in either case.
      if (IsSpecial(dat)) {
        for (const auto &field : SpecialTextFields(dat)) samples.addText(field.first, field.second);
      } else if (typ == QLatin1String("dtx")) {
        const QPair<QString, QString> field = FieldReference(dat);
        samples.addText(field.first, field.second);
      }
    } else if (typ == QLatin1String("rtf")) {
      // Matches braces escaped in RTF, as in \{Name[DB]x\}. The two cuts below keep what stands
      // before the first bracket and then before the first colon, here "Name".
      static const QRegularExpression placeholder(QStringLiteral("\\\\\\{([^\\\\{}]*)\\\\\\}"));
      auto it = placeholder.globalMatch(dat);
      while (it.hasNext()) {
        const QString inner = it.next().captured(1);
        samples.addText(inner.section(u'[', 0, 0).section(u':', 0, 0), QString());
      }
    }
  }
  FieldValues values;
  values.Variables = samples.variables();
  // As the card print unit makes it for every card: empty.
  values.FixedTexts.emplace();
  return values;
}

QImage PaintSurfaceLines(const QString &header, const QStringList &lines, const QSize &size,
                         const SurfacePaintInputs &inputs, const QImage &background) {
  QImage image = SurfacePicture(size, inputs.zoom, QImage::Format_RGB32, Qt::white);
  const PaintContext paint = SurfaceContext(inputs);
  QPainter canvas(&image);
  // Drawn before the lines so that they lie on top, and stretched to the whole picture.
  if (!background.isNull()) canvas.drawImage(image.rect(), background);
  // The header goes first in the list, ahead of the objects' lines.
  PaintLayoutLines(paint, QStringList{header} + lines, PrintAtMode::Printer, canvas, image.size());
  return image;
}

QImage PaintNotPrintedLines(const QString &header, const QStringList &lines, const QSize &size,
                            const SurfacePaintInputs &inputs) {
  // Starts transparent, so this picture can be laid over another one.
  QImage image = SurfacePicture(size, inputs.zoom, QImage::Format_ARGB32_Premultiplied, Qt::transparent);
  PaintContext paint = SurfaceContext(inputs);
  QPainter canvas(&image);
  // Both lists start with the header because each is painted by a call of its own.
  QStringList printed{header}, placeholders{header};
  for (const QString &line : lines) {
    if (V("typ", line) == QLatin1String("crd"))
      placeholders.append(line);
    else
      printed.append(WithoutNotPrintMark(line));
  }
  // The crd lines are painted last and in Preview mode, so they lie above the others here whatever
  // their stacking order. The rest use Printer mode, which is why their not-print marks had to be
  // removed first.
  PaintLayoutLines(paint, printed, PrintAtMode::Printer, canvas, image.size());
  PaintLayoutLines(paint, placeholders, PrintAtMode::Preview, canvas, image.size());
  return image;
}
