/*
 * Runs the designer's own reading, writing and drawing code from the command line.
 * RunDesignerCommand takes the first argument as the command and passes the rest to one function,
 * which checks its arguments, writes problems to err and returns an exit code. Pack and unpack
 * work on container bytes, roundtrip on an opened layout document, shot and edit on the designer's
 * window, and wysiwyg on two pictures of the same layout. Errors thrown on the way are turned into
 * exit codes in RunDesignerCommand.
 */
#include "tools/layoutctl/designer_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QScrollArea>

#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/ui/real_ui_hook.h"
#include "common/ui/window_progress_reporter.h"
#include "designer/core/layout_container.h"
#include "designer/core/layout_document.h"
#include "designer/core/logo_store.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/layout_entry.h"
#include "layout_engine/reader/layout_files.h"
#include "tools/layoutctl/layoutctl.h"
#include "tools/layoutctl/wysiwyg.h"

const char kDesignerUsage[] =
    "       layoutctl pack --out OUT TEXT [FILE...]\n"
    "       layoutctl unpack CONTAINER DIR\n"
    "       layoutctl roundtrip LAYOUT OUT\n"
    "       layoutctl shot [--zoom P] LAYOUT OUT.png\n"
    "       layoutctl wysiwyg [--zoom P] [--shift N] [--vars FILE] [--photo F] [--signature F]\n"
    "                         [--diff OUT.png] LAYOUT\n"
    "       layoutctl edit LAYOUT [SAVEFILE]\n";

namespace {

int Usage(QTextStream &err, const QString &problem) {
  // The usage text starts with seven spaces. Dropping six makes room for the six characters of
  // "usage:", so the first command stays in line with those below it.
  err << "layoutctl: " << problem << '\n' << "usage:" << QString::fromLatin1(kDesignerUsage).mid(6);
  return kExitUsage;
}

// When the file cannot be opened, the reason goes to err and *bytes is left as it was.
bool ReadAll(const QString &path, QByteArray *bytes, QTextStream &err) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    err << "layoutctl: cannot read " << path << ": " << file.errorString() << '\n';
    return false;
  }
  *bytes = file.readAll();
  return true;
}

bool WriteAll(const QString &path, const QByteArray &bytes, QTextStream &err) {
  QString error;
  if (SaveLayoutBytes(path, bytes, &error)) return true;
  err << "layoutctl: cannot write " << path << ": " << error << '\n';
  return false;
}

// The first plain argument is the layout text and the others are pictures, paired by position with
// the fim lines. The pictures go into a LogoStore under the names those lines use, and the
// container is built from the text and that store.
int Pack(const QStringList &args, QTextStream &err) {
  QString out;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    if (args.at(i) == QLatin1String("--out") && i + 1 < args.size()) out = args.at(++i);
    else if (args.at(i).startsWith(QLatin1String("--"))) return Usage(err, QStringLiteral("unexpected argument ") + args.at(i));
    else files.append(args.at(i));
  }
  if (out.isEmpty() || files.isEmpty()) return Usage(err, QStringLiteral("pack needs --out OUT and a layout text"));
  QByteArray text;
  // Taking the text's path out leaves just the pictures in files, so that files.at(k) belongs to
  // names.at(k) below.
  if (!ReadAll(files.takeFirst(), &text, err)) return kExitUsage;
  const QStringList lines = LayoutTextLines(text);
  QStringList names;
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (FindTagValueExact(QStringLiteral("typ"), lines.at(i)).toLower() == QLatin1String("fim"))
      names.append(FindTagValueExact(QStringLiteral("dat"), lines.at(i)));
  // Keeps names.at(k) within range. Fewer files than fim lines are allowed: one file for two fim
  // lines fills the first.
  if (files.size() > names.size()) return Usage(err, QStringLiteral("more files than fim lines"));
  LogoStore store;
  for (qsizetype k = 0; k < files.size(); ++k) {
    QByteArray bytes;
    if (!ReadAll(files.at(k), &bytes, err)) return kExitUsage;
    store.StoreLogoFile(names.at(k), bytes);
  }
  const LayoutContainerBytes built = BuildDesignerContainer(text, lines, store);
  // A missing picture is reported but does not fail the command; the container is still written.
  for (const QString &name : built.missing) err << "layoutctl: picture not found, packed empty: " << name << '\n';
  return WriteAll(out, built.bytes, err) ? kExitDone : kExitFailed;
}

int Unpack(const QStringList &args, QTextStream &err) {
  if (args.size() != 2) return Usage(err, QStringLiteral("unpack needs CONTAINER and DIR"));
  QByteArray data;
  if (!ReadAll(args.at(0), &data, err)) return kExitUsage;
  // The designer's reader checks the whole container first.
  LogoStore store;
  QStringList lines;
  // Called for its checks alone, as store and lines are not used afterwards. It runs before the
  // folder is made, so an error thrown here leaves nothing on the disk.
  ReadLayoutContainerBytes(data, args.at(0), store, lines);
  const DesignerLayoutFile parts = SplitDesignerLayout(data, args.at(0));
  const QDir dir(args.at(1));
  if (!QDir().mkpath(dir.path())) {
    err << "layoutctl: cannot make " << dir.path() << '\n';
    return kExitFailed;
  }
  if (!WriteAll(dir.filePath(QStringLiteral("text")), parts.text, err)) return kExitFailed;
  // File names count from 1 while the list counts from 0: the first embedded file is written as
  // "1".
  for (qsizetype k = 0; k < parts.files.size(); ++k)
    if (!WriteAll(dir.filePath(QString::number(k + 1)), parts.files.at(k), err)) return kExitFailed;
  return kExitDone;
}

// Opens the layout as the designer does and saves it to OUT.
int Roundtrip(const QStringList &args, QTextStream &err) {
  if (args.size() != 2) return Usage(err, QStringLiteral("roundtrip needs LAYOUT and OUT"));
  DesignLayout layout;
  OpenState state;
  const OpenOutcome opened = OpenLayoutDocument(layout, state, args.at(0));
  // Written before the outcome is looked at, so the messages appear whether or not the layout
  // opened.
  for (const QString &message : layout.messages) err << "layoutctl: " << message << '\n';
  if (opened.result != OpenOutcome::Opened) {
    err << "layoutctl: " << opened.message << '\n';
    // A missing layout counts as a wrong argument; other failures to open give kExitFailed.
    return opened.result == OpenOutcome::Missing ? kExitUsage : kExitFailed;
  }
  // The folder of OUT is created when needed. For a bare file name this is the current folder.
  const QString folder = QFileInfo(args.at(1)).absolutePath();
  if (!QDir().mkpath(folder)) {
    err << "layoutctl: cannot make " << folder << '\n';
    return kExitFailed;
  }
  const SaveOutcome saved = SaveLayoutDocument(layout, args.at(1));
  // Warnings are written even when the save failed, ahead of its error.
  for (const QString &warning : saved.warnings) err << "layoutctl: " << warning << '\n';
  if (!saved.saved) {
    err << "layoutctl: " << saved.error << '\n';
    return kExitFailed;
  }
  return kExitDone;
}

// Opens the layout in a designer window and saves the window's picture, the
// card at its natural size with the tools and rulers around it.
int Shot(const QStringList &args, QTextStream &err) {
  QStringList rest = args;
  int zoom = 100;
  // --zoom is recognised only as the first argument. value() gives an empty string past the end,
  // so an empty list is no problem, and a --zoom without a number fails the conversion.
  if (rest.value(0) == QLatin1String("--zoom")) {
    bool ok = false;
    zoom = rest.value(1).toInt(&ok);
    if (!ok || zoom <= 0) return Usage(err, QStringLiteral("--zoom needs a percentage"));
    rest = rest.mid(2);
  }
  if (rest.size() != 2) return Usage(err, QStringLiteral("shot needs LAYOUT and OUT.png"));
  TMain window;
  if (!window.OpenLayout(rest.at(0))) {
    err << "layoutctl: cannot open " << rest.at(0) << '\n';
    return kExitFailed;
  }
  if (zoom != 100) window.document().SetDesignerZoom(zoom);
  // Makes the scroll area slightly larger than the card, so that the whole card is in the picture.
  // It must follow the zoom, because the card's size is read here.
  window.ScrollBox1->setMinimumSize(window.pCard->size() + QSize(4, 4));
  window.adjustSize();
  window.show();
  // Lets the show and layout events take effect first; the rulers are then aligned to the final
  // positions and the window is grabbed.
  QApplication::processEvents();
  window.rulers->AlignRulers();
  if (!window.grab().save(rest.at(1), "PNG")) {
    err << "layoutctl: cannot write " << rest.at(1) << '\n';
    return kExitFailed;
  }
  return kExitDone;
}

// The designer's card surface compared with the engine's print of the
// layout at the same scale and values: the share of pixels that differ.
int Wysiwyg(const QStringList &args, QTextStream &out, QTextStream &err) {
  WysiwygInputs inputs;
  int shift = 0;
  QString diffFile, varsFile;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    const bool hasValue = i + 1 < args.size();
    // Set anew for each argument; a branch that converts a number or checks a range clears it, and
    // the test at the end of the loop then names the option.
    bool ok = true;
    if (arg == QLatin1String("--zoom") && hasValue) {
      inputs.zoom = args.at(++i).toInt(&ok);
      ok = ok && inputs.zoom > 0;
    } else if (arg == QLatin1String("--shift") && hasValue) {
      shift = args.at(++i).toInt(&ok);
      // Shifts from 0 to 16 are accepted; 17 or -1 is refused as a bad value.
      ok = ok && shift >= 0 && shift <= 16;
    } else if (arg == QLatin1String("--vars") && hasValue) {
      varsFile = args.at(++i);
    } else if (arg == QLatin1String("--photo") && hasValue) {
      inputs.photoFile = args.at(++i);
    } else if (arg == QLatin1String("--signature") && hasValue) {
      inputs.signatureFile = args.at(++i);
    } else if (arg == QLatin1String("--diff") && hasValue) {
      diffFile = args.at(++i);
    } else if (!arg.startsWith(QLatin1String("--"))) {
      files.append(arg);
    } else {
      return Usage(err, QStringLiteral("unexpected argument ") + arg);
    }
    if (!ok) return Usage(err, QStringLiteral("bad value for ") + arg);
  }
  if (files.size() != 1) return Usage(err, QStringLiteral("wysiwyg needs one LAYOUT"));
  inputs.layout = files.first();
  if (!varsFile.isEmpty()) {
    // A missing values file is refused as a usage error before anything is drawn.
    if (!QFileInfo(varsFile).isFile()) return Usage(err, QStringLiteral("no such file: ") + varsFile);
    inputs.variables = ReadFieldValues(varsFile);
  }
  const WysiwygResult drawn = DrawDesignerAndEngine(inputs);
  if (!drawn.error.isEmpty()) {
    err << "layoutctl: " << drawn.error << '\n';
    return kExitFailed;
  }
  const PictureDifference difference = ComparePictures(drawn.designer, drawn.engine, shift);
  // Differing pixels do not change the exit code; a caller that wants a limit must read this line.
  // It is written before the difference picture is saved, so the result is there even if that save
  // fails.
  out << QString::number(difference.percent(), 'f', 2) << " % (" << difference.differing << " of "
      << difference.total << " pixels) differ\n";
  if (!diffFile.isEmpty() && !difference.diff.save(diffFile, "PNG")) {
    err << "layoutctl: cannot write " << diffFile << '\n';
    return kExitFailed;
  }
  return kExitDone;
}

// The designer on a display, on the layout, with the program's own message
// boxes, dialogs and file choosers; saved to SAVEFILE (or the layout
// itself) when confirmed with OK.
int Edit(const QStringList &args, QTextStream &err) {
  if (args.size() != 1 && args.size() != 2) return Usage(err, QStringLiteral("edit needs LAYOUT [SAVEFILE]"));
  // Edit waits for a person to confirm or close the window, which nobody can do on the offscreen
  // platform.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    err << "layoutctl: edit needs a display\n";
    return kExitUsage;
  }
  // The hook, the progress reporter and the designer are installed before the editor starts, since
  // it relies on them while it runs.
  InstallRealUiHook();
  InstallWindowProgressReporter();
  InstallLayoutDesigner();
  return EditLayoutSimple(args.at(0), args.value(1, args.at(0)), QString(), QString()) ? kExitDone : kExitFailed;
}

}  // namespace

// Must name the same commands as RunDesignerCommand: a name missing here is not reported as a
// designer command, and one missing there ends as an unknown command.
bool IsDesignerCommand(const QString &command) {
  return command == QLatin1String("pack") || command == QLatin1String("unpack") ||
         command == QLatin1String("roundtrip") || command == QLatin1String("shot") || command == QLatin1String("edit") ||
         command == QLatin1String("wysiwyg");
}

int RunDesignerCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  const QString command = arguments.value(0);
  const QStringList rest = arguments.mid(1);
  // A FileError ends with kExitUsage, like an argument that names an unusable file, and an
  // AppError with kExitFailed. Other exceptions pass through to the caller.
  try {
    if (command == QLatin1String("pack")) return Pack(rest, err);
    if (command == QLatin1String("unpack")) return Unpack(rest, err);
    if (command == QLatin1String("roundtrip")) return Roundtrip(rest, err);
    if (command == QLatin1String("shot")) return Shot(rest, err);
    if (command == QLatin1String("edit")) return Edit(rest, err);
    if (command == QLatin1String("wysiwyg")) return Wysiwyg(rest, out, err);
  } catch (const FileError &error) {
    err << error.message() << '\n';
    return kExitUsage;
  } catch (const AppError &error) {
    err << error.message() << '\n';
    return kExitFailed;
  }
  return Usage(err, QStringLiteral("unknown command ") + command);
}
