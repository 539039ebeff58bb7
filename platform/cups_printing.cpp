/*
 * Asks CUPS which printers exist and which trays and media they offer, and submits PDF jobs. Trays
 * and media are each looked up in the printer's PPD first, and over IPP only when the PPD yields
 * nothing. The source of the trays is recorded with the list, because CupsSubmitPdf needs it to
 * choose the option name. ChooseCardMedia works on the media found, whichever way they came, with
 * sizes in millimetres. What CUPS hands out is copied into Qt values before it is freed.
 */
#include "platform/cups_printing.h"

#include <QFile>
#include <QRegularExpression>

#include <cups/cups.h>
// The PPD functions are the only way libcups offers to a printer's
// InputSlot choices; they are marked deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace platform {
namespace {

// The destinations of the default server, freed on leaving the scope.
struct Dests {
  cups_dest_t *list = nullptr;
  int count = 0;
  Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
  ~Dests() { cupsFreeDests(count, list); }
  Dests(const Dests &) = delete;
  Dests &operator=(const Dests &) = delete;
};

QString FromCups(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// A null ppd gives no trays, so callers can pass on the result of a failed ppdOpenFile. Source is
// set only when a tray was found.
PrinterTrays InputSlots(ppd_file_t *ppd) {
  PrinterTrays result;
  if (!ppd) return result;
  if (ppd_option_t *option = ppdFindOption(ppd, "InputSlot")) {
    for (int i = 0; i < option->num_choices; ++i) {
      const ppd_choice_t &choice = option->choices[i];
      const QString value = FromCups(choice.choice);
      const QString text = FromCups(choice.text);
      result.Trays.append(PaperTray{value, text.isEmpty() ? value : text});
    }
  }
  if (!result.Trays.isEmpty()) result.Source = TraySource::PpdInputSlot;
  return result;
}

// Asks the printer for its media-source keywords. The attribute belongs to info, so the values are
// copied before cupsFreeDestInfo.
PrinterTrays MediaSources(const QString &printer) {
  PrinterTrays result;
  const QByteArray name = printer.toUtf8();
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
  if (!dest) return result;
  if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    if (ipp_attribute_t *sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
      for (int i = 0; i < ippGetCount(sources); ++i) {
        const QString value = FromCups(ippGetString(sources, i, nullptr));
        // IPP gives a keyword but no text for people here, so the keyword serves as both.
        if (!value.isEmpty()) result.Trays.append(PaperTray{value, value});
      }
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  if (!result.Trays.isEmpty()) result.Source = TraySource::IppMediaSource;
  return result;
}

// PPD sizes are in points, 72 to the inch: a width of 595 points is 209.9 mm.
constexpr double kPointsPerMm = 72.0 / 25.4;

PrinterMedia PageSizes(ppd_file_t *ppd) {
  PrinterMedia result;
  if (!ppd) return result;
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t &size = ppd->sizes[i];
    const QString name = FromCups(size.name);
    // The Custom entry has no fixed size; the range below stands for it.
    if (name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) continue;
    result.Sizes.append(MediaSize{name, QSizeF(size.width / kPointsPerMm, size.length / kPointsPerMm)});
  }
  if (ppd->variable_sizes) {
    result.CustomSizes = true;
    result.CustomMinMm = QSizeF(ppd->custom_min[0] / kPointsPerMm, ppd->custom_min[1] / kPointsPerMm);
    result.CustomMaxMm = QSizeF(ppd->custom_max[0] / kPointsPerMm, ppd->custom_max[1] / kPointsPerMm);
  }
  return result;
}

PrinterMedia MediaSupported(const QString &printer) {
  QStringList names;
  const QByteArray name = printer.toUtf8();
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
  if (!dest) return PrinterMedia();
  if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    if (ipp_attribute_t *media = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media")) {
      for (int i = 0; i < ippGetCount(media); ++i) names.append(FromCups(ippGetString(media, i, nullptr)));
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  PrinterMedia result;
  for (const QString &keyword : names) {
    // The custom range arrives as two keywords among the ordinary names: "custom_min_25x25mm" sets
    // the least size to 25 x 25 mm and is not listed as a medium.
    if (keyword.startsWith(QLatin1String("custom_min_"))) {
      result.CustomSizes = true;
      result.CustomMinMm = MediaNameSize(keyword);
    } else if (keyword.startsWith(QLatin1String("custom_max_"))) {
      result.CustomSizes = true;
      result.CustomMaxMm = MediaNameSize(keyword);
    } else if (!keyword.isEmpty()) {
      // A name without a readable size stays in the list with an empty size; ChooseCardMedia can
      // still pick it by a cr80 in its name.
      result.Sizes.append(MediaSize{keyword, MediaNameSize(keyword)});
    }
  }
  return result;
}

// Half a millimetre of play per side lets a rounded 86 x 54 match a card of 85.6 x 53.98.
bool SameSize(const QSizeF &a, const QSizeF &b) {
  constexpr double kTolerance = 0.5;
  return qAbs(a.width() - b.width()) <= kTolerance && qAbs(a.height() - b.height()) <= kTolerance;
}

// A size fits the range when it fits either way round; an unsaid bound
// does not limit.
bool FitsRange(const QSizeF &size, const QSizeF &least, const QSizeF &largest) {
  const auto fits = [&](const QSizeF &s) {
    return (least.isEmpty() || (s.width() >= least.width() - 0.01 && s.height() >= least.height() - 0.01)) &&
           (largest.isEmpty() || (s.width() <= largest.width() + 0.01 && s.height() <= largest.height() + 0.01));
  };
  return fits(size) || fits(size.transposed());
}

QString MmText(double mm) { return QString::number(mm, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

}  // namespace

// Reads the size that ends a media name: "na_letter_8.5x11in" gives 215.9 x 279.4 mm. Any other
// ending gives an invalid QSizeF, whose isEmpty is true and which FitsRange therefore takes as no
// bound.
QSizeF MediaNameSize(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(mm|in)$"));
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch()) return QSizeF();
  const double unit = match.captured(3) == QLatin1String("in") ? 25.4 : 1.0;
  return QSizeF(match.captured(1).toDouble() * unit, match.captured(2).toDouble() * unit);
}

// Prefers a medium the printer lists, the first that matches, over a custom size. If neither fits,
// the choice keeps its default Kind.
CardMediaChoice ChooseCardMedia(const PrinterMedia &media, const QSizeF &cardMm) {
  CardMediaChoice choice;
  // Written as a negation so that NaN is turned away too.
  if (!(cardMm.width() > 0 && cardMm.height() > 0)) return choice;
  for (const MediaSize &size : media.Sizes) {
    // A name with cr80 in it counts as a match whatever its size says.
    const bool cr80 = size.Name.contains(QLatin1String("cr80"), Qt::CaseInsensitive);
    if (cr80 || SameSize(size.Mm, cardMm) || SameSize(size.Mm, cardMm.transposed())) {
      choice.Kind = CardMediaKind::MatchingMedia;
      choice.Media = size.Name;
      return choice;
    }
  }
  if (media.CustomSizes && FitsRange(cardMm, media.CustomMinMm, media.CustomMaxMm)) {
    choice.Kind = CardMediaKind::CustomSize;
    choice.Media = QStringLiteral("Custom.%1x%2mm").arg(MmText(cardMm.width()), MmText(cardMm.height()));
  }
  return choice;
}

PrinterMedia PpdFileMedia(const QString &ppdFile) {
  const QByteArray path = QFile::encodeName(ppdFile);
  ppd_file_t *ppd = ppdOpenFile(path.constData());
  PrinterMedia result = PageSizes(ppd);
  if (ppd) ppdClose(ppd);
  return result;
}

PrinterMedia CupsPrinterMedia(const QString &printer) {
  const QByteArray name = printer.toUtf8();
  PrinterMedia result;
  if (const char *ppdFile = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData())) {
    // The name is copied at once, as the pointer leads to a buffer that CUPS uses again.
    const QString file = QFile::decodeName(ppdFile);
    result = PpdFileMedia(file);
    QFile::remove(file);
  }
  // Covers both a printer without a PPD and a PPD without sizes.
  if (result.Sizes.isEmpty() && !result.CustomSizes) result = MediaSupported(printer);
  return result;
}

QStringList CupsPrinterNames() {
  Dests dests;
  QStringList names;
  for (int i = 0; i < dests.count; ++i) {
    // Instances ("printer/instance") are settings of one printer, not printers.
    if (dests.list[i].instance) continue;
    names.append(FromCups(dests.list[i].name));
  }
  return names;
}

QString CupsDefaultPrinter() {
  Dests dests;
  for (int i = 0; i < dests.count; ++i)
    if (dests.list[i].is_default) return FromCups(dests.list[i].name);
  return QString();
}

PrinterTrays PpdFileTrays(const QString &ppdFile) {
  const QByteArray path = QFile::encodeName(ppdFile);
  ppd_file_t *ppd = ppdOpenFile(path.constData());
  PrinterTrays result = InputSlots(ppd);
  if (ppd) ppdClose(ppd);
  return result;
}

PrinterTrays CupsPrinterTrays(const QString &printer) {
  const QByteArray name = printer.toUtf8();
  PrinterTrays result;
  // cupsGetPPD2 copies the PPD into a temporary file of its own.
  if (const char *ppdFile = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData())) {
    const QString file = QFile::decodeName(ppdFile);
    result = PpdFileTrays(file);
    QFile::remove(file);
  }
  if (result.Trays.isEmpty()) result = MediaSources(printer);
  return result;
}

// Returns the job's id, or 0 with the reason in error, which may be null. On success error is left
// untouched.
int CupsSubmitPdf(const CupsJobRequest &request, QString *error) {
  // cupsAddOption may move the array and returns the new count, so both go through every call and
  // end in cupsFreeOptions.
  cups_option_t *options = nullptr;
  int count = 0;
  // In IPP's numbering 4 is landscape and 3 is portrait.
  if (request.HasOrientation)
    count = cupsAddOption("orientation-requested", request.Landscape ? "4" : "3", count, &options);
  const QByteArray tray = request.TrayValue.toUtf8();
  // The value goes out under the option it was read from, since PPD choices and IPP keywords are
  // different vocabularies.
  if (request.TrayKind == TraySource::PpdInputSlot && !tray.isEmpty())
    count = cupsAddOption("InputSlot", tray.constData(), count, &options);
  else if (request.TrayKind == TraySource::IppMediaSource && !tray.isEmpty())
    count = cupsAddOption("media-source", tray.constData(), count, &options);
  const QByteArray media = request.Media.toUtf8();
  if (!media.isEmpty()) count = cupsAddOption("media", media.constData(), count, &options);

  // Named variables keep the bytes alive that constData points to during the call.
  const QByteArray printer = request.Printer.toUtf8();
  const QByteArray file = QFile::encodeName(request.PdfFile);
  const QByteArray title = request.Title.toUtf8();
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.constData(), file.constData(), title.constData(),
                                 count, options);
  cupsFreeOptions(count, options);
  if (job <= 0 && error) *error = FromCups(cupsLastErrorString());
  return job > 0 ? job : 0;
}

}  // namespace platform

#pragma GCC diagnostic pop
