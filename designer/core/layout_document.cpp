/*
 * Reads a layout file whole into lines and applies them one by one to the layout; saving goes the
 * other way, from the layout's lines to Windows-1252 bytes, which are packed with their pictures
 * for the container kinds and then written. Both directions end by taking the kind flags from the
 * file name's extension, so the flags follow the name last opened or saved. Opening gets its lines
 * from one of three readers, of which the one for ".lay" files can be exchanged at run time. A
 * separate pair of functions records the objects as text and later applies that text to the
 * objects with the same ids.
 */
#include "designer/core/layout_document.h"

#include <QFile>
#include <QFileInfo>

#include "common/messages/progress_reporter.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "designer/core/data_fields.h"
#include "designer/core/layout_container.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/legacy_layout.h"
#include "layout_engine/reader/logo_files.h"
#include "platform/codecs.h"

namespace {

QString LowerExt(const QString &fileName) { return QFileInfo(fileName).suffix().toLower(); }

// The comparison is by exact case, so ext must come from LowerExt.
bool IsContainerExt(const QString &ext) {
  static const QStringList kinds = {"vxb", "vxc", "vxm", "vxl", "vxe", "vxi"};
  return kinds.contains(ext);
}

// Name, size, kind flags and the picture store are left alone. It runs before new lines are
// applied and again when opening fails, so a half-read card never stays behind.
void ClearCard(DesignLayout &layout) {
  layout.objects.clear();
  ForgetLinesAsRead(layout);
  layout.background.clear();
  layout.backgroundShown = false;
  layout.backgroundInLayout = false;
  layout.backgroundFile.clear();
  for (QString &track : layout.tracks) track.clear();
  layout.chip.clear();
}

// The static sits inside the function so that it is built on first use, whatever the order in
// which other static objects are built.
LegacyLayoutImporter &Importer() {
  static LegacyLayoutImporter importer = ConvertLayFile;
  return importer;
}

}  // namespace

// An empty importer brings back ConvertLayFile, so OpenLayoutDocument can call the current one
// without testing it. The returned one can be passed in again to undo the change.
LegacyLayoutImporter SetLegacyLayoutImporter(LegacyLayoutImporter importer) {
  LegacyLayoutImporter previous = std::move(Importer());
  Importer() = importer ? std::move(importer) : LegacyLayoutImporter(ConvertLayFile);
  return previous;
}

// At most one flag ends up set; "vxa", "vxb", "vxc" and "lay" clear all four.
void SetLayoutKindFlags(DesignLayout &layout, const QString &fileName) {
  const QString ext = LowerExt(fileName);
  layout.isMould = ext == QLatin1String("vxm");
  layout.isInterface = ext == QLatin1String("vxi");
  layout.isList = ext == QLatin1String("vxl");
  layout.isLabel = ext == QLatin1String("vxe");
}

OpenOutcome OpenLayoutDocument(DesignLayout &layout, OpenState &state, const QString &fileName) {
  OpenOutcome outcome;
  // The resolved path is used for reading from the disk, while messages and layout.fileName keep
  // the name as given.
  const QString path = ResolvePathNoCase(fileName);
  if (!QFileInfo(path).isFile()) {
    outcome.result = OpenOutcome::Missing;
    outcome.message = QStringLiteral("Filen %1 finns inte.").arg(fileName);
    return outcome;
  }
  const QString ext = LowerExt(fileName);
  if (IsContainerExt(ext)) state.layType = 1;
  else if (ext == QLatin1String("vxa")) state.layType = 2;
  else if (ext == QLatin1String("lay")) state.layType = 3;

  const QString shownName = QFileInfo(fileName).fileName();
  int lineNumber = 0;
  try {
    QStringList lines;
    if (ext == QLatin1String("lay")) {
      Importer()(path, lines);
      // Only a container brings pictures. For the other formats the store must be emptied, or
      // pictures of the previous layout would stay and, as the first copy of a name is kept, block
      // new ones of the same name.
      layout.logos.EmptyLogoDir();
    } else if (state.layType == 1) {
      ReadLayoutContainer(path, layout.logos, lines);
    } else {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) throw FileError(fileName + QStringLiteral(": ") + file.errorString());
      lines = LayoutTextLines(file.readAll());
      layout.logos.EmptyLogoDir();
    }
    ClearCard(layout);
    layout.fileName = fileName;
    layout.fromContainer = state.layType == 1;
    SetLayoutKindFlags(layout, fileName);
    layout.messages.clear();
    // With tabFileDone set, the captions already in the layout are kept. Otherwise they are
    // rebuilt from the file name's customer prefix, and stay empty when it has none.
    if (!layout.tabFileDone) {
      layout.customCaptions.clear();
      const QString number = CustomerFilePrefix(fileName);
      if (!number.isEmpty()) layout.customCaptions = CustomerFieldCaptions(number, QFileInfo(path).path());
    }
    ProgressSteps progress(QStringLiteral("Öppnar layout") + u' ' + shownName, int(lines.size()));
    for (const QString &line : lines) {
      // Counted before the line is applied, so an error on the third line reports 3. The value 0
      // tells the handler below that reading itself failed, and the message then carries no line
      // number.
      ++lineNumber;
      progress.Step();
      TextToObject(layout, line, nullptr);
    }
  } catch (const AppError &error) {
    ClearCard(layout);
    outcome.result = OpenOutcome::Failed;
    outcome.message = lineNumber > 0 ? QStringLiteral("Layouten %1 kunde inte öppnas (rad %2): %3")
                                           .arg(fileName)
                                           .arg(lineNumber)
                                           .arg(error.message())
                                     : error.message();
    return outcome;
  }
  // Set once more after the lines, so that the extension has the last word on the kind.
  SetLayoutKindFlags(layout, fileName);
  NoteHeaderAsRead(layout);
  // Heights are negative pixels at 96 per inch, matching NewTextFont: 8 points give 10.67, hence
  // -11, and 11 points give 14.67, hence -15. Other kinds keep the font they had.
  if (layout.isInterface) layout.lastFont = DesignFont{QStringLiteral("Ms Sans Serif"), -11, 0, 0};
  else if (layout.isList || layout.isLabel) layout.lastFont = DesignFont{QStringLiteral("Arial"), -15, 0, 0};
  layout.newLayout = false;
  return outcome;
}

QByteArray LayoutTextBytes(const QStringList &lines, QString *unsavable) {
  QString text;
  for (const QString &line : lines) {
    // A line that does not survive encoding and decoding holds a character outside Windows-1252.
    // The test for an empty string keeps the first finding, so callers must pass an empty string;
    // a null pointer skips the check and leaves the bytes the same.
    if (unsavable && unsavable->isEmpty() && platform::DecodeCp1252(platform::EncodeCp1252(line)) != line) {
      const QString dat = FindTagValueExact(QStringLiteral("dat"), line);
      *unsavable = dat.isEmpty() ? line : dat;
    }
    text += line;
    text += QStringLiteral("\r\n");
  }
  return platform::EncodeCp1252(text);
}

SaveOutcome SaveLayoutDocument(DesignLayout &layout, const QString &fileName) {
  SaveOutcome outcome;
  const QString ext = LowerExt(fileName);
  const bool keepsMould = ext == QLatin1String("vxa") || ext == QLatin1String("vxb");
  // The two values are blanked only while LayoutLines builds the text and put back at once, so a
  // failed write leaves the layout as it was. They are cleared for good after the write has
  // succeeded.
  const QString mould = layout.mould, back = layout.back;
  if (!keepsMould) {
    layout.mould.clear();
    layout.back.clear();
  }
  const QStringList lines = LayoutLines(layout);
  layout.mould = mould;
  layout.back = back;

  QString unsavable;
  QByteArray bytes = LayoutTextBytes(lines, &unsavable);
  if (!unsavable.isEmpty())
    outcome.warnings.append(
        QStringLiteral("Vissa tecken i \"%1\" kan inte sparas i layoutfilen och har ersatts med \"?\".").arg(unsavable));
  if (IsContainerExt(ext)) {
    LayoutContainerBytes built = BuildDesignerContainer(bytes, lines, layout.logos, layout.backgroundFile);
    bytes = built.bytes;
    QStringList lost;
    for (const QString &name : built.missing) {
      QString found = name;
      // A picture the container builder reports as missing is warned about only if this search
      // fails too. The search works on a copy, so the warning shows the name as listed.
      if (!FindLogoFile(found)) lost.append(name);
    }
    if (!lost.isEmpty())
      outcome.warnings.append(QStringLiteral("Bilderna kunde inte hittas och följer inte med layouten: %1")
                                  .arg(lost.join(QStringLiteral(", "))));
  }
  const QString path = ResolvePathNoCase(fileName);
  QString reason;
  // Warnings gathered so far go back to the caller together with the error.
  if (!SaveLayoutBytes(path, bytes, &reason)) {
    outcome.error = QStringLiteral("Layouten kunde inte sparas till %1.").arg(fileName) + u'\n' + reason;
    return outcome;
  }
  if (!keepsMould) {
    layout.mould.clear();
    layout.back.clear();
  }
  layout.fileName = fileName;
  SetLayoutKindFlags(layout, fileName);
  layout.newLayout = false;
  outcome.saved = true;
  return outcome;
}

void TakeTempSnapshot(const DesignLayout &layout, TempSnapshot &snapshot) {
  snapshot.taken = true;
  snapshot.lines.clear();
  for (const auto &object : layout.objects) {
    const QString line = ObjectToText(layout, *object);
    // An object without text gets no entry, so a reload leaves it untouched.
    if (!line.isEmpty()) snapshot.lines.append(QString::number(object->id) + QChar(u'\u00FF') + line);
  }
}

bool ReloadFromTempSnapshot(DesignLayout &layout, TempSnapshot &snapshot) {
  if (!snapshot.taken) return false;
  for (const QString &entry : snapshot.lines) {
    // The first U+00FF is the separator, because the id before it is a plain number. Later ones
    // are line-break markers within values and stay in the text: for id 12 the cut is at 2 and the
    // line starts at 3.
    const qsizetype cut = entry.indexOf(QChar(u'\u00FF'));
    if (cut < 0) continue;
    // Objects removed since the snapshot are skipped. Passing the object makes the line apply to
    // it, where opening passes a null pointer.
    DesignObject *object = FindDesignObject(layout, entry.left(cut).toInt());
    if (object) TextToObject(layout, entry.mid(cut + 1), object);
  }
  snapshot = TempSnapshot();
  return true;
}
