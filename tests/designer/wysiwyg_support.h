// The layouts the designer's card surface is compared on with the engine's
// print (designer.wysiwyg) and that an untouched save must keep
// (designer.roundtrip.untouched), with what both draw them with: the field
// values, the photo and the signature, and a program folder whose logo folder
// holds the pictures the values name.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "common/messages/ui_hook.h"
#include "tools/layoutctl/wysiwyg.h"

struct WysiwygLayout {
  const char *name;
  const char *file;  // below the source tree
};

// The shipped layouts, and fixtures that between them hold every object
// kind: texts sized in millimetres and in points, groups, fitted fonts,
// texts shown only with a filled field, line breaks, turned objects,
// pictures with and without kept proportions, photo and signature, every
// barcode kind, rich text, shapes with thick outlines, objects not to be
// printed, a list and a label sheet.
inline constexpr WysiwygLayout kWysiwygLayouts[] = {
    {"morvikFP_front", "data/Layout/morvikFP.vxb"},
    {"morvikFP_back", "data/Layout/morvikFP.vxc"},
    {"Statistik", "data/Layout/Statistik.vxb"},
    {"Foljebrev", "data/Dokument/Följebrev.vxb"},
    {"Rapport", "data/Rapporter/Rapport.vxl"},
    {"texts_fsz", "tests/fixtures/wysiwyg/texts_fsz.vxa"},
    {"texts_fsp", "tests/fixtures/wysiwyg/texts_fsp.vxa"},
    {"windows_fonts", "tests/fixtures/wysiwyg/windows_fonts.vxa"},
    {"groups_afs_dbl", "tests/fixtures/wysiwyg/groups_afs_dbl.vxa"},
    {"line_breaks", "tests/fixtures/wysiwyg/line_breaks.vxa"},
    {"rotation", "tests/fixtures/wysiwyg/rotation.vxb"},
    {"pictures", "tests/fixtures/wysiwyg/pictures.vxb"},
    {"photo_signature", "tests/fixtures/wysiwyg/photo_signature.vxa"},
    {"barcodes", "tests/fixtures/wysiwyg/barcodes.vxa"},
    {"richtext", "tests/fixtures/wysiwyg/richtext.vxa"},
    {"shapes", "tests/fixtures/wysiwyg/shapes.vxa"},
    {"not_printed", "tests/fixtures/wysiwyg/not_printed.vxb"},
    {"special_texts", "tests/fixtures/wysiwyg/special_texts.vxa"},
    {"list", "tests/fixtures/wysiwyg/list.vxl"},
    {"labels", "tests/fixtures/wysiwyg/labels.vxe"},
};

inline QString SourceTreeFile(const char *file) {
  return QStringLiteral(MORVIK_SOURCE_DIR "/") + QString::fromUtf8(file);
}

// The inputs of a layout of the table, at 100 %.
inline WysiwygInputs WysiwygInputsOf(const char *file) {
  WysiwygInputs inputs;
  inputs.layout = SourceTreeFile(file);
  inputs.variables = ReadFieldValues(FixturePath(QStringLiteral("wysiwyg/wysiwyg.vars")));
  inputs.photoFile = FixturePath(QStringLiteral("img/photo.jpg"));
  inputs.signatureFile = FixturePath(QStringLiteral("img/signature.png"));
  return inputs;
}

// A program folder of the test's own whose logo folder holds the pictures
// the field values name ("kommunlogo", "Diagram"), where the engine looks
// for them.
class WysiwygProgram {
 public:
  WysiwygProgram() {
    QDir().mkpath(program_.path() + QStringLiteral("/logo"));
    for (const char *picture : {"logo.jpg", "logo_palette.png"})
      QFile::copy(FixturePath(QStringLiteral("img/") + QLatin1String(picture)),
                  program_.path() + QStringLiteral("/logo/") + QLatin1String(picture));
  }
  // A path inside the test's temporary tree, beside the program folder.
  QString top(const QString &relative) const { return program_.top(relative); }

 private:
  ScopedProgramFolder program_;
};

// Every layout file of tests/fixtures and data/, below the source tree.
inline QStringList EveryLayoutFile() {
  QStringList files;
  for (const char *top : {"tests/fixtures", "data"}) {
    QDirIterator it(SourceTreeFile(top), {QStringLiteral("*.vx?")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
  }
  files.sort();
  return files;
}

// The fixtures the designer refuses by design: a damaged container, and
// lines without the measures or with a malformed number the line format
// calls required (the engine prints some of them with its defaults).
inline const QStringList &RefusedLayouts() {
  static const QStringList names = {
      QStringLiteral("bad_fst.vxa"),      QStringLiteral("card_cp1252.vxa"),      QStringLiteral("card_utf16le.vxa"),
      QStringLiteral("card_utf8bom.vxa"), QStringLiteral("layout/interface.vxi"), QStringLiteral("oversize_count.vxb"),
      QStringLiteral("two_fim_one_block.vxb"), QStringLiteral("view_bad_lines.vxa")};
  return names;
}

inline bool IsRefused(const QString &file) {
  for (const QString &name : RefusedLayouts())
    if (file.endsWith(u'/' + name)) return true;
  return false;
}

// For its life every message box is answered OK and its text kept: what a
// layout has to say when it is opened or printed (a missing logo, a text the
// print refuses). A modal dialog is answered by the function given.
class ToldBoxes {
 public:
  explicit ToldBoxes(std::function<int(QDialog *)> dialog = nullptr) {
    UiHook hook;
    hook.messageBox = [this](const QString &text, const QString &, unsigned, unsigned) {
      said.append(text);
      return 1;  // OK
    };
    if (dialog) hook.modalDialog = std::move(dialog);
    previous_ = SetUiHook(std::move(hook));
  }
  ~ToldBoxes() { SetUiHook(std::move(previous_)); }
  ToldBoxes(const ToldBoxes &) = delete;
  ToldBoxes &operator=(const ToldBoxes &) = delete;
  QStringList said;

 private:
  UiHook previous_;
};
