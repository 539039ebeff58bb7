#include "platform/cups_printing.h"

#include <QFile>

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

PrinterTrays MediaSources(const QString &printer) {
  PrinterTrays result;
  const QByteArray name = printer.toUtf8();
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
  if (!dest) return result;
  if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    if (ipp_attribute_t *sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
      for (int i = 0; i < ippGetCount(sources); ++i) {
        const QString value = FromCups(ippGetString(sources, i, nullptr));
        if (!value.isEmpty()) result.Trays.append(PaperTray{value, value});
      }
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  if (!result.Trays.isEmpty()) result.Source = TraySource::IppMediaSource;
  return result;
}

}  // namespace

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

int CupsSubmitPdf(const CupsJobRequest &request, QString *error) {
  cups_option_t *options = nullptr;
  int count = 0;
  if (request.HasOrientation)
    count = cupsAddOption("orientation-requested", request.Landscape ? "4" : "3", count, &options);
  const QByteArray tray = request.TrayValue.toUtf8();
  if (request.TrayKind == TraySource::PpdInputSlot && !tray.isEmpty())
    count = cupsAddOption("InputSlot", tray.constData(), count, &options);
  else if (request.TrayKind == TraySource::IppMediaSource && !tray.isEmpty())
    count = cupsAddOption("media-source", tray.constData(), count, &options);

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
