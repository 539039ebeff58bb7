/*
 * Runs the layout engine from the command line: it lists a layout's lines, evaluates a single
 * field, renders to a PNG or runs a print job. RunLayoutctl picks the function by the first
 * argument and turns thrown errors into exit codes. The functions share the one engine object that
 * Engine() returns, so each puts its zoom, print variables, pictures and mode there before it
 * calls the engine. Values that belong to one job, such as the canvas pointer, are reset after it.
 */
#include "tools/layoutctl/layoutctl.h"

#include "tools/layoutctl/barcode_command.h"
#include "tools/layoutctl/view_command.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <utility>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/rounding.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/layout_pictures.h"
#include "layout_engine/jobs/printers.h"
#include "tools/layoutctl/report_print.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/view/preview.h"

// Accepts two positive whole numbers around a small x: "200x100" gives 200 by 100, while "200x",
// "0x100" and "200X100" are refused. *size may have been overwritten even when the result is
// false.
bool ParseSize(const QString &text, QSize *size) {
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2) return false;
  bool okW = false, okH = false;
  *size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
  return okW && okH && size->width() > 0 && size->height() > 0;
}

// Splits the file with the same function as layout texts. When it cannot be opened, *lines is left
// as it was.
bool ReadVarsFile(const QString &file, QStringList *lines, QTextStream &err) {
  QFile vars(file);
  if (!vars.open(QIODevice::ReadOnly)) {
    err << "layoutctl: cannot read " << file << ": " << vars.errorString() << '\n';
    return false;
  }
  *lines = LayoutTextLines(vars.readAll());
  return true;
}

namespace {

const char kUsage[] =
    "usage: layoutctl dump [--zoom Z] [--first-line] FILE\n"
    "       layoutctl expr --vars FILE [--mode N] --kind ftx|dtx|pho|bam DAT\n"
    "       layoutctl render [--dpi D] [--mode 1|2|4|5] [--zoom Z] [--vars FILE]\n"
    "                        [--photo FILE] [--signature FILE]\n"
    "                        [--offset-top T] [--offset-left L] [--angle A] LAYOUT OUT.png\n"
    "       layoutctl render --thumb WxH LAYOUT OUT.png\n"
    "       layoutctl render --document WxH LAYOUT OUT.png\n"
    "       layoutctl print [--mode 1|2] [--target pdf:FILE] [--printer NAME] [--tray N]\n"
    "                       [--offset-top T] [--offset-left L] [--from-paper-edge] [--vars FILE]\n"
    "                       [--photo F] [--signature F] [--preview-answer print|next|close]\n"
    "                       [--preview-shot PNG] [--list ROWS.tsv | --labels ROWS.tsv]\n"
    "                       [--pdf-file FILE] LAYOUT\n";

int Usage(QTextStream &err, const QString &problem) {
  // An empty problem prints the usage alone, as for a call without arguments.
  if (!problem.isEmpty()) err << "layoutctl: " << problem << '\n';
  err << kUsage << kBarcodeUsage << kViewUsage;
  return kExitUsage;
}

// The buttons of a box in order, by its button bits.
QList<int> BoxButtons(unsigned flags) {
  // The order matters: the message hook uses the box's default-button number as an index into this
  // list. Button bits without a case of their own give a single OK.
  switch (flags & kMbButtonMask) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// The zoomed keys of a line rewritten as the engine reads them.
QString ZoomedLine(QString line) {
  for (const char *key : {"lft", "top", "wid", "hei", "fsz"}) {
    const QString name = QLatin1String(key);
    // A tab is put in front so that a key at the very start of the line is found like the others.
    // "lft10" becomes "\tlft10", which contains "\tlft"; a text that merely has lft inside a value
    // does not match.
    const QString tabbed = line.startsWith(QLatin1Char('\t')) ? line : QLatin1Char('\t') + line;
    if (!tabbed.contains(QLatin1Char('\t') + name)) continue;
    // Reads the value through the engine and writes it back, so the line then holds the number
    // that GetLayValue returns under the current zoom.
    line = SetLayValue(name, GetLayValue(name, line), line);
  }
  return line;
}

int Dump(const QStringList &args, QTextStream &out, QTextStream &err) {
  bool firstLine = false;
  bool zoomed = false;
  QString file;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    if (arg == QLatin1String("--first-line")) {
      firstLine = true;
    } else if (arg == QLatin1String("--zoom") && i + 1 < args.size()) {
      bool ok = false;
      // The zoom is stored in the engine while the arguments are read, so it is in force before
      // the file is opened and before ZoomedLine reads values.
      Engine().LayoutZoom = args.at(++i).toDouble(&ok);
      if (!ok) return Usage(err, QStringLiteral("--zoom needs a number"));
      zoomed = true;
    } else if (file.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
      file = arg;
    } else {
      return Usage(err, QStringLiteral("unexpected argument ") + arg);
    }
  }
  if (file.isEmpty()) return Usage(err, QStringLiteral("no layout file"));
  // This path reads just the first line and returns, so neither the zoom nor the logo list plays a
  // part in its output.
  if (firstLine) {
    if (!QFileInfo::exists(file)) {
      err << "layoutctl: no such file: " << file << '\n';
      return kExitUsage;
    }
    out << ReadLayoutFirstLine(file) << '\n';
    return kExitDone;
  }
  QStringList lines;
  if (!OpenLayoutFile(file, lines)) return kExitUsage;
  for (const QString &line : lines) out << (zoomed ? ZoomedLine(line) : line) << '\n';
  // The logo cache's entries follow the layout's lines; the prefix tells the two apart in the
  // output.
  for (const QString &entry : Engine().LogoCache.Index) out << "#logo\t" << entry << '\n';
  return kExitDone;
}

int Expr(const QStringList &args, QTextStream &out, QTextStream &err) {
  QString varsFile, kind, dat;
  bool haveDat = false;
  int mode = int(PrintAtMode::Printer);
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    const bool hasValue = i + 1 < args.size();
    if (arg == QLatin1String("--vars") && hasValue) {
      varsFile = args.at(++i);
    } else if (arg == QLatin1String("--kind") && hasValue) {
      kind = args.at(++i);
    } else if (arg == QLatin1String("--mode") && hasValue) {
      bool ok = false;
      mode = args.at(++i).toInt(&ok);
      if (!ok) return Usage(err, QStringLiteral("--mode needs a whole number"));
    } else if (!haveDat && (!arg.startsWith(QLatin1String("--")) || arg.size() == 2)) {
      // The first argument that is not an option is the field text. The two characters "--" alone
      // are accepted as text too, although longer arguments that start so are refused.
      dat = arg;
      haveDat = true;
    } else {
      return Usage(err, QStringLiteral("unexpected argument ") + arg);
    }
  }
  static const QStringList kKinds{"ftx", "dtx", "pho", "bam"};
  // haveDat is tested instead of dat, so an empty field text can be evaluated.
  if (varsFile.isEmpty() || !kKinds.contains(kind) || !haveDat)
    return Usage(err, QStringLiteral("expr needs --vars, --kind and the dat text"));

  QStringList vars;
  if (!ReadVarsFile(varsFile, &vars, err)) return kExitUsage;
  LayoutEngine &engine = Engine();
  engine.PrintVariableList = vars;
  // As the card print unit does before a print: an empty fixed-text list.
  engine.FixedTextList.emplace();
  // The mode is given to the engine here and also passed to the value functions below, so both
  // must come from the same number.
  engine.CurrentPrintMode = PrintAtMode(mode);

  // Builds a one-object layout line of tab-ended fields. Kind ftx with the text Namn gives
  // "typftx\tdatNamn\t"; for pho the field kndDB stands between the two.
  QString line = QStringLiteral("typ") + kind + QLatin1Char('\t');
  if (kind == QLatin1String("pho")) line += QStringLiteral("kndDB\t");
  line += QStringLiteral("dat") + dat + QLatin1Char('\t');
  const PrintAtMode printMode = PrintAtMode(mode);
  if (kind == QLatin1String("pho")) {
    out << RecordImageValue(line, printMode) << '\n';
  } else if (kind == QLatin1String("bam")) {
    out << BarcodeValue(line, printMode) << '\n';
  } else {
    // Lines from a memo are written with their line number in front, other text as it is.
    const bool memo = IsMemoReference(line, printMode);
    for (const DrawnTextLine &drawn : TextObjectValue(line, printMode)) {
      if (memo) out << drawn.LineNumber << ": ";
      out << drawn.Text << '\n';
    }
  }
  return kExitDone;
}


// A white RGB32 image of size at dotsPerMetre.
QImage WhiteImage(QSize size, int dotsPerMetre) {
  QImage image(size, QImage::Format_RGB32);
  // QImage gives a null image for a size it cannot allocate. It is returned as it is, and saving
  // it later fails.
  if (image.isNull()) return image;
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(Qt::white);
  return image;
}

int SaveImage(const QImage &image, const QString &file, QTextStream &err) {
  if (image.save(file, "PNG")) return kExitDone;
  err << "layoutctl: cannot write " << file << '\n';
  return kExitFailed;
}

}  // namespace

bool LoadPrintPictures(const QString &photo, const QString &signature, QTextStream &err) {
  // Must come first, since the loop takes pointers to the two images from the engine.
  CreatePrintImages();
  LayoutEngine &engine = Engine();
  for (const auto &[file, picture] : {std::pair{photo, engine.PrintPhotoImage.get()},
                                      std::pair{signature, engine.PrintSignatureImage.get()}}) {
    // Cleared even when no file is given, so that a picture from an earlier job in this process is
    // not printed again.
    picture->clear();
    if (file.isEmpty()) continue;
    if (!LoadImageSourceIntoImage(*picture, file)) {
      err << "layoutctl: cannot read the picture " << file << '\n';
      return false;
    }
  }
  return true;
}

namespace {

// Has three paths: --thumb fits the layout into a bitmap, --document paints the layout file at a
// given size, and otherwise the card is drawn the way a print job draws it, in an image sized from
// the layout's header. The first two return early and use none of the zoom, mode, variable or
// picture options.
int Render(const QStringList &args, QTextStream &out, QTextStream &err) {
  // The default of 254 dpi is exactly 10 dots per millimetre, so a layout 50 mm wide becomes 500
  // pixels wide.
  double dpi = 254, zoom = 100, top = 0, left = 0;
  int mode = int(PrintAtMode::Printer), angle = 0;
  QString varsFile, photoFile, signatureFile;
  QSize thumb, document;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    const bool hasValue = i + 1 < args.size();
    // Reset for each argument; a failed conversion or range check clears it, and the test at the
    // end of the loop reports the option.
    bool ok = true;
    if (arg == QLatin1String("--dpi") && hasValue) {
      dpi = args.at(++i).toDouble(&ok);
      ok = ok && dpi > 0;
    } else if (arg == QLatin1String("--mode") && hasValue) {
      mode = args.at(++i).toInt(&ok);
      ok = ok && (mode == 1 || mode == 2 || mode == 4 || mode == 5);
    } else if (arg == QLatin1String("--zoom") && hasValue) {
      zoom = args.at(++i).toDouble(&ok);
      ok = ok && zoom > 0;
    } else if (arg == QLatin1String("--vars") && hasValue) {
      varsFile = args.at(++i);
    } else if (arg == QLatin1String("--photo") && hasValue) {
      photoFile = args.at(++i);
    } else if (arg == QLatin1String("--signature") && hasValue) {
      signatureFile = args.at(++i);
    } else if (arg == QLatin1String("--offset-top") && hasValue) {
      top = LayStrToFloat(args.at(++i));
    } else if (arg == QLatin1String("--offset-left") && hasValue) {
      left = LayStrToFloat(args.at(++i));
    } else if (arg == QLatin1String("--angle") && hasValue) {
      angle = args.at(++i).toInt(&ok);
    } else if (arg == QLatin1String("--thumb") && hasValue) {
      ok = ParseSize(args.at(++i), &thumb);
    } else if (arg == QLatin1String("--document") && hasValue) {
      ok = ParseSize(args.at(++i), &document);
    } else if (!arg.startsWith(QLatin1String("--"))) {
      files.append(arg);
    } else {
      return Usage(err, QStringLiteral("unexpected argument ") + arg);
    }
    if (!ok) return Usage(err, QStringLiteral("bad value for ") + arg);
  }
  if (files.size() != 2) return Usage(err, QStringLiteral("render needs LAYOUT and OUT.png"));
  const QString &layout = files.at(0);
  const QString &png = files.at(1);
  LayoutEngine &engine = Engine();

  // A default QSize is invalid and ParseSize accepts positive sides only, so a valid size means
  // that the option was given. With both options, --thumb wins.
  if (thumb.isValid()) {
    QImage image = WhiteImage(thumb, 4000);
    RenderLayoutToBitmap(layout, image);
    // Read after the rendering, because it describes the most recent fit.
    const LayoutPictureFit &fit = LastLayoutPictureFit();
    out << FormatText(QStringLiteral("zoom %s, top %.2f mm, left %.2f mm"),
                      {QString::number(engine.LayoutZoom), fit.TopMm, fit.LeftMm})
        << '\n';
    return SaveImage(image, png, err);
  }
  if (document.isValid()) {
    // 96 dpi as dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
    QImage image = WhiteImage(document, int(RoundHalfEven(96 / 0.0254)));
    {
      // The painter ends with this block, before the image is saved.
      QPainter canvas(&image);
      PrintLayoutFile(layout, canvas, -1);
    }
    return SaveImage(image, png, err);
  }

  // As a card print job sets up the drawing state.
  engine.LayoutZoom = zoom;
  // The lines go into the engine's own list, from which both the header below and PrintOut read.
  if (!OpenLayoutFile(layout, engine.LayoutLines)) return kExitUsage;
  engine.FixedTextList.emplace();
  if (!varsFile.isEmpty()) {
    QStringList vars;
    if (!ReadVarsFile(varsFile, &vars, err)) return kExitUsage;
    engine.PrintVariableList = vars;
  }
  if (!LoadPrintPictures(photoFile, signatureFile, err)) return kExitUsage;
  engine.CurrentPrintMode = PrintAtMode(mode);
  const QString header = engine.LayoutLines.value(0);
  // The offsets move the drawing right and down, so the image grows by the same amount.
  double widMm = GetLayFloat(QStringLiteral("wid"), header) + left;
  double heiMm = GetLayFloat(QStringLiteral("hei"), header) + top;
  // A quarter turn exchanges width and height; at 180 degrees they stay.
  if (angle == 90 || angle == 270) std::swap(widMm, heiMm);
  // Starts from the rounded dots per metre that the image itself gets, so that size and resolution
  // agree. At 300 dpi that is 11811, or 11.811 dots per mm; 85.6 mm by 54 mm then gives 1011 by
  // 638 pixels.
  const double dotsPerMm = RoundHalfEven(dpi / 0.0254) / 1000.0;
  const double width = RoundHalfEven(widMm * dotsPerMm), height = RoundHalfEven(heiMm * dotsPerMm);
  // Written as a negated condition so that a value that is not a number is refused too. The bounds
  // also keep the conversions to int below in range.
  if (!(width >= 1 && height >= 1 && width <= 32767 && height <= 32767)) {
    err << "layoutctl: the layout's size gives no picture\n";
    return kExitFailed;
  }
  QImage image = WhiteImage(QSize(int(width), int(height)), int(RoundHalfEven(dpi / 0.0254)));
  bool painted = false;
  {
    QPainter canvas(&image);
    // The engine gets a pointer to a painter that lives only in this block. It must be set back to
    // null on both ways out, or the engine would keep a pointer to a destroyed painter.
    engine.PrintCanvas = &canvas;
    SetCanvasResolution(image);
    try {
      painted = PrintOut(engine.LayoutLines, PrintAtMode(mode), PageRotation(angle), MmOffset{top, left});
    } catch (...) {
      engine.PrintCanvas = nullptr;
      // Passed on so that RunLayoutctl can write the message and choose the exit code.
      throw;
    }
    engine.PrintCanvas = nullptr;
  }
  if (!painted) {
    err << "layoutctl: the layout has no lines\n";
    return kExitFailed;
  }
  return SaveImage(image, png, err);
}

// The window's picture under a strip with its caption, as a window system
// would frame it.
QImage WindowPicture(QWidget &window) {
  const QImage body = window.grab().toImage();
  const int strip = 24;
  // A window of 400x300 gives a picture of 400x324: the caption takes the top 24 rows and the
  // window is drawn below them.
  QImage framed(body.width(), body.height() + strip, QImage::Format_RGB32);
  framed.fill(QColor(0x3c, 0x3c, 0x46));
  QPainter painter(&framed);
  painter.setPen(Qt::white);
  painter.drawText(QRect(8, 0, body.width() - 16, strip), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  painter.drawImage(0, strip, body);
  return framed;
}

// Reads the print variables from a file of name, TAB, value lines.
bool LoadVariables(const QString &varsFile, QTextStream &err) {
  QStringList vars;
  if (!ReadVarsFile(varsFile, &vars, err)) return false;
  Engine().PrintVariableList = vars;
  return true;
}

// Runs the card print job as the card print unit does: printer and tray
// chosen and kept through the job, and after a preview answered with Print
// the same job again on the printer.
int Print(const QStringList &args, QTextStream &err) {
  int mode = int(PrintAtMode::Printer), tray = 0;
  double top = 0, left = 0;
  bool fromPaperEdge = false;
  QString target, printer, varsFile, photo, signature, shot, listRows, labelRows, pdfFile;
  QString answer = QStringLiteral("close");
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    const bool hasValue = i + 1 < args.size();
    bool ok = true;
    if (arg == QLatin1String("--mode") && hasValue) {
      mode = args.at(++i).toInt(&ok);
      ok = ok && (mode == 1 || mode == 2);
    } else if (arg == QLatin1String("--target") && hasValue) {
      target = args.at(++i);
      // The prefix must be followed by a file name: "pdf:" alone is refused, and "pdf:out.pdf"
      // later gives the target out.pdf.
      ok = target.startsWith(QLatin1String("pdf:")) && target.size() > 4;
    } else if (arg == QLatin1String("--printer") && hasValue) {
      printer = args.at(++i);
    } else if (arg == QLatin1String("--tray") && hasValue) {
      tray = args.at(++i).toInt(&ok);
    } else if (arg == QLatin1String("--offset-top") && hasValue) {
      top = LayStrToFloat(args.at(++i));
    } else if (arg == QLatin1String("--offset-left") && hasValue) {
      left = LayStrToFloat(args.at(++i));
    } else if (arg == QLatin1String("--from-paper-edge")) {
      fromPaperEdge = true;
    } else if (arg == QLatin1String("--vars") && hasValue) {
      varsFile = args.at(++i);
    } else if (arg == QLatin1String("--photo") && hasValue) {
      photo = args.at(++i);
    } else if (arg == QLatin1String("--signature") && hasValue) {
      signature = args.at(++i);
    } else if (arg == QLatin1String("--preview-answer") && hasValue) {
      answer = args.at(++i);
      ok = answer == QLatin1String("print") || answer == QLatin1String("next") || answer == QLatin1String("close");
    } else if (arg == QLatin1String("--list") && hasValue) {
      listRows = args.at(++i);
    } else if (arg == QLatin1String("--labels") && hasValue) {
      labelRows = args.at(++i);
    } else if (arg == QLatin1String("--pdf-file") && hasValue) {
      pdfFile = args.at(++i);
    } else if (arg == QLatin1String("--preview-shot") && hasValue) {
      shot = args.at(++i);
    } else if (!arg.startsWith(QLatin1String("--"))) {
      files.append(arg);
    } else {
      return Usage(err, QStringLiteral("unexpected argument ") + arg);
    }
    if (!ok) return Usage(err, QStringLiteral("bad value for ") + arg);
  }
  if (files.size() != 1) return Usage(err, QStringLiteral("print needs one LAYOUT"));
  const QString &layout = files.first();

  LayoutEngine &engine = Engine();
  if (!target.isEmpty()) SetPrintTarget(std::make_shared<PdfFilePrintTarget>(target.mid(4)));
  engine.FixedTextList.emplace();
  // The variables and both pictures are loaded before a printer is chosen, so an unreadable file
  // stops the command before anything is printed.
  if (!varsFile.isEmpty() && !LoadVariables(varsFile, err)) return kExitUsage;
  if (!LoadPrintPictures(photo, signature, err)) return kExitUsage;

  // A name that is not installed is still remembered as the selected one
  // ("pdf" turns a list job into PDF output), so the job goes on.
  SelectPrinter(printer);
  if (!pdfFile.isEmpty()) {
    // Works on a copy of the current hook and replaces its file chooser alone, so message boxes
    // are still answered as before. The chooser then returns the given file without asking.
    UiHook hook = CurrentUiHook();
    hook.chooseFiles = [pdfFile](const FileChooserRequest &) { return QStringList{pdfFile}; };
    SetUiHook(hook);
  }
  // The option check above lets three words through, so what remains here is "close", which is
  // also the default.
  const PreviewAnswer reply = answer == QLatin1String("print")  ? PreviewAnswer::Print
                              : answer == QLatin1String("next") ? PreviewAnswer::Next
                                                                : PreviewAnswer::Close;
  // Stands in for the person at the preview window: it saves the picture if one was asked for and
  // gives the chosen answer. A picture that cannot be saved is reported but changes neither the
  // answer nor the exit code.
  SetPreviewResponder([reply, shot, &err](TdlgPreview &window) {
    if (!shot.isEmpty() && !WindowPicture(window).save(shot, "PNG")) err << "layoutctl: cannot write " << shot << '\n';
    return reply;
  });

  // Tray, offsets and the paper-edge choice are used by the card path alone. If both row files are
  // given, --list is taken.
  if (!listRows.isEmpty() || !labelRows.isEmpty()) {
    FileRows rows;
    const QString rowsFile = listRows.isEmpty() ? labelRows : listRows;
    if (!ReadFileRows(rowsFile, rows)) {
      err << "layoutctl: cannot read " << rowsFile << '\n';
      return kExitUsage;
    }
    // The Print button belongs to a mode 1 job whose scripted answer is Print. The flag is in the
    // shared engine, so it is cleared once the job has run.
    engine.ShowPreviewPrintButton = mode == 1 && reply == PreviewAnswer::Print;
    const bool printed = listRows.isEmpty() ? PrintLabelRows(layout, PrintAtMode(mode), rows)
                                            : PrintListRows(layout, PrintAtMode(mode), rows);
    engine.ShowPreviewPrintButton = false;
    SetPreviewResponder(nullptr);
    // Only an empty row list is explained here; for other failures the exit code alone tells the
    // caller.
    if (!printed && rows.Rows.isEmpty()) err << "layoutctl: nothing to print\n";
    return printed ? kExitDone : kExitFailed;
  }
  // Off while the printer's settings are refreshed, then on so that they and the tray set next
  // last through both possible PrintAtEx calls, and off again after the job.
  engine.KeepPrinterDevMode = false;
  RefreshPrinterDevMode();
  engine.KeepPrinterDevMode = true;
  // A tray of 0, the default, or a negative number leaves the refreshed settings untouched.
  if (tray > 0) SetPrinterBin(tray);
  const MmOffset offset{top, left};
  engine.ShowPreviewPrintButton = mode == 1 && reply == PreviewAnswer::Print;
  bool printed = PrintAtEx(layout, PrintAtMode(mode), 0, offset, 100, fromPaperEdge);
  engine.ShowPreviewPrintButton = false;
  // Runs the job a second time, now on the printer, if the preview succeeded and Print was
  // requested in it. The second result replaces the first, so the exit code tells whether the
  // actual print worked.
  if (mode == 1 && printed && engine.PreviewPrintRequested)
    printed = PrintAtEx(layout, PrintAtMode::Printer, 0, offset, 100, fromPaperEdge);
  engine.KeepPrinterDevMode = false;
  SetPreviewResponder(nullptr);
  return printed ? kExitDone : kExitFailed;
}

}  // namespace

// Answers message boxes without a person: the text goes to err and the box's default button is
// pressed. The hook keeps a reference to err, so the stream must live as long as the hook is
// installed.
void InstallLayoutctlMessageHook(QTextStream &err) {
  UiHook hook;
  hook.messageBox = [&err](const QString &text, const QString &, unsigned flags, unsigned extraFlags) {
    err << text << '\n';
    // Flushed at once, so the text is visible even if the program stops soon after.
    err.flush();
    const QList<int> buttons = BoxButtons(flags | extraFlags);
    // The default-button bits, shifted down by 8, count from 0. A Yes/No box with MB_DEFBUTTON2
    // (0x100) gives index 1, which is No; an index past the last button falls back to the first.
    const int index = int(((flags | extraFlags) & kMbDefaultMask) >> 8);
    return buttons.value(index, buttons.first());
  };
  SetUiHook(hook);
}

int RunLayoutctl(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  if (arguments.isEmpty()) return Usage(err, QString());
  const QString command = arguments.first();
  const QStringList rest = arguments.mid(1);
  // A FileError gives kExitUsage and an AppError kExitFailed, each with its message on err.
  // Exceptions of other types are not caught here.
  try {
    if (command == QLatin1String("dump")) return Dump(rest, out, err);
    if (command == QLatin1String("expr")) return Expr(rest, out, err);
    if (command == QLatin1String("barcode")) return BarcodeCommand(rest, err);
    if (command == QLatin1String("render")) return Render(rest, out, err);
    if (command == QLatin1String("view")) return ViewCommand(rest, out, err);
    if (command == QLatin1String("print")) return Print(rest, err);
  } catch (const FileError &error) {
    err << error.message() << '\n';
    return kExitUsage;
  } catch (const AppError &error) {
    err << error.message() << '\n';
    return kExitFailed;
  }
  // Each known command returns inside the try block, so this point is reached only with a name
  // that matches none of them.
  return Usage(err, QStringLiteral("unknown command ") + command);
}
