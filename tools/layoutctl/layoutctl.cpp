#include "tools/layoutctl/layoutctl.h"

#include "tools/layoutctl/barcode_command.h"

#include <QFile>
#include <QFileInfo>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

const char kUsage[] =
    "usage: layoutctl dump [--zoom Z] [--first-line] FILE\n"
    "       layoutctl expr --vars FILE [--mode N] --kind ftx|dtx|pho|bam DAT\n";

int Usage(QTextStream &err, const QString &problem) {
  if (!problem.isEmpty()) err << "layoutctl: " << problem << '\n';
  err << kUsage << kBarcodeUsage;
  return kExitUsage;
}

// The buttons of a box in order, by its button bits.
QList<int> BoxButtons(unsigned flags) {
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
    const QString tabbed = line.startsWith(QLatin1Char('\t')) ? line : QLatin1Char('\t') + line;
    if (!tabbed.contains(QLatin1Char('\t') + name)) continue;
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
      dat = arg;
      haveDat = true;
    } else {
      return Usage(err, QStringLiteral("unexpected argument ") + arg);
    }
  }
  static const QStringList kKinds{"ftx", "dtx", "pho", "bam"};
  if (varsFile.isEmpty() || !kKinds.contains(kind) || !haveDat)
    return Usage(err, QStringLiteral("expr needs --vars, --kind and the dat text"));

  QFile vars(varsFile);
  if (!vars.open(QIODevice::ReadOnly)) {
    err << "layoutctl: cannot read " << varsFile << ": " << vars.errorString() << '\n';
    return kExitUsage;
  }
  LayoutEngine &engine = Engine();
  engine.PrintVariableList = LayoutTextLines(vars.readAll());
  // As the card print unit does before a print: an empty fixed-text list.
  engine.FixedTextList.emplace();
  engine.CurrentPrintMode = PrintAtMode(mode);

  QString line = QStringLiteral("typ") + kind + QLatin1Char('\t');
  if (kind == QLatin1String("pho")) line += QStringLiteral("kndDB\t");
  line += QStringLiteral("dat") + dat + QLatin1Char('\t');
  const PrintAtMode printMode = PrintAtMode(mode);
  if (kind == QLatin1String("pho")) {
    out << RecordImageValue(line, printMode) << '\n';
  } else if (kind == QLatin1String("bam")) {
    out << BarcodeValue(line, printMode) << '\n';
  } else {
    const bool memo = IsMemoReference(line, printMode);
    for (const DrawnTextLine &drawn : TextObjectValue(line, printMode)) {
      if (memo) out << drawn.LineNumber << ": ";
      out << drawn.Text << '\n';
    }
  }
  return kExitDone;
}

}  // namespace

void InstallLayoutctlMessageHook(QTextStream &err) {
  UiHook hook;
  hook.messageBox = [&err](const QString &text, const QString &, unsigned flags, unsigned extraFlags) {
    err << text << '\n';
    err.flush();
    const QList<int> buttons = BoxButtons(flags | extraFlags);
    const int index = int(((flags | extraFlags) & kMbDefaultMask) >> 8);
    return buttons.value(index, buttons.first());
  };
  SetUiHook(hook);
}

int RunLayoutctl(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  if (arguments.isEmpty()) return Usage(err, QString());
  const QString command = arguments.first();
  const QStringList rest = arguments.mid(1);
  try {
    if (command == QLatin1String("dump")) return Dump(rest, out, err);
    if (command == QLatin1String("expr")) return Expr(rest, out, err);
    if (command == QLatin1String("barcode")) return BarcodeCommand(rest, err);
  } catch (const FileError &error) {
    err << error.message() << '\n';
    return kExitUsage;
  } catch (const AppError &error) {
    err << error.message() << '\n';
    return kExitFailed;
  }
  return Usage(err, QStringLiteral("unknown command ") + command);
}
