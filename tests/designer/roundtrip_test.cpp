// designer.roundtrip.*: what the designer writes of what it read.
//  untouched: a layout opened and saved without a change keeps every value
//    of its object lines (keys may be added) and prints pixel for pixel as
//    before, at 101,6 and at 300 dpi;
//  copytext, rtf: inputs the fuzz targets once found, whose copy text or
//    rich text was changed, or refused, when written and read again.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "common/text/tagged_records.h"
#include "common/messages/message_boxes.h"
#include "designer/core/copy_text.h"
#include "designer/core/layout_container.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/edit_layout.h"
#include "designer/core/layout_document.h"
#include "designer/core/logo_store.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/rtf/rtf_codec.h"
#include "tests/designer/designer_test_support.h"
#include "tests/designer/wysiwyg_support.h"
#include "tests/designer/layout_props_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/report_print.h"
#include "tests/support/time_scale.h"

namespace {

QString Typ(const QString &line) { return FindTagValueExact(QStringLiteral("typ"), line); }

// The object lines of a layout as the engine reads it: the list line first,
// then the others in order; the header and a background line left out.
QStringList ObjectLines(const QStringList &lines) {
  QStringList list, objects;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    if (line.isEmpty()) continue;
    if (Typ(line) == QLatin1String("lob"))
      list.append(line);
    else if (!FindTagValueExact(QStringLiteral("dat"), line).startsWith(QLatin1String("bgb_")))
      objects.append(line);
  }
  return list + objects;
}

// The entries of before whose value after does not keep (an entry's n-th
// key matched with after's n-th of that key), as "key: before -> after".
QStringList ChangedValues(const QString &before, const QString &after) {
  QStringList changed;
  const QStringList afterEntries = after.split(u'\t', Qt::SkipEmptyParts);
  QHash<QString, int> seen;
  for (const QString &entry : before.split(u'\t', Qt::SkipEmptyParts)) {
    const QString key = entry.startsWith(QLatin1String("ImFx")) ? entry.section(u'=', 0, 0) + u'=' : entry.left(3);
    int n = seen[key]++;
    QString found;
    bool present = false;
    for (const QString &candidate : afterEntries) {
      if (!candidate.startsWith(key) || n-- > 0) continue;
      found = candidate.mid(key.size());
      present = true;
      break;
    }
    const QString value = entry.mid(key.size());
    if (!present || found != value) changed.append(key + QStringLiteral(": ") + value + QStringLiteral(" -> ") + found);
  }
  return changed;
}

struct Prints {
  QImage at101;
  QImage at300;
};

// The prints of the file at 101,6 and 300 dpi. Each is made twice and the
// second kept: the first text of a large size that a process draws can be
// smoothed a little differently from every later one.
Prints PrintsOf(const QString &file, const QStringList &variables, const Picture &photo, const Picture &signature) {
  QString error;
  Prints prints;
  for (int pass = 0; pass < 2; ++pass)
    prints = Prints{RenderLayoutWithEngine(file, variables, photo, signature, 4.0, &error),
                    RenderLayoutWithEngine(file, variables, photo, signature, 300 / 25.4, &error)};
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return prints;
}

TEST(roundtrip, untouched) {
  FreshDesignerState fresh;
  WysiwygProgram program;
  // The layouts of designer.wysiwyg, which hold those of data/.
  for (const WysiwygLayout &layout : kWysiwygLayouts) {
    SCOPED_TRACE(layout.file);
    const WysiwygInputs inputs = WysiwygInputsOf(layout.file);
    const QStringList &variables = inputs.variables;
    Picture photo, signature;
    LoadImageSourceIntoImage(photo, inputs.photoFile);
    LoadImageSourceIntoImage(signature, inputs.signatureFile);
    // A copy beside the others of its test, saved in its own place.
    const QString &source = inputs.layout;
    const QString copy = program.top(QStringLiteral("layouts/") + QFileInfo(source).fileName());
    QDir().mkpath(QFileInfo(copy).path());
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(source, copy));
    QStringList before;
    ASSERT_TRUE(OpenLayoutFile(copy, before));
    const Prints printedBefore = PrintsOf(copy, variables, photo, signature);

    DesignLayout design;
    OpenState state;
    ASSERT_EQ(OpenLayoutDocument(design, state, copy).result, OpenOutcome::Opened);
    const SaveOutcome saved = SaveLayoutDocument(design, copy);
    ASSERT_TRUE(saved.saved) << saved.error.toStdString();

    Engine().LoadedLayoutKey = LoadedLayoutKeys();
    QStringList after;
    ASSERT_TRUE(OpenLayoutFile(copy, after));
    const QStringList objectsBefore = ObjectLines(before), objectsAfter = ObjectLines(after);
    ASSERT_EQ(objectsAfter.size(), objectsBefore.size());
    for (qsizetype i = 0; i < objectsBefore.size(); ++i)
      EXPECT_EQ(ChangedValues(objectsBefore.at(i), objectsAfter.at(i)), QStringList())
          << objectsBefore.at(i).toStdString() << "\nsaved as\n" << objectsAfter.at(i).toStdString();

    const Prints printedAfter = PrintsOf(copy, variables, photo, signature);
    EXPECT_TRUE(printedAfter.at101 == printedBefore.at101);
    EXPECT_TRUE(printedAfter.at300 == printedBefore.at300);
  }
}

// The pages of the list layout printed with 104 rows.
int ListPages(const QString &file) {
  EnginePrint engine;
  FileRows rows;
  rows.Captions = {QStringLiteral("Namn")};
  for (int i = 1; i <= 104; ++i) rows.Rows.append({QStringLiteral("Rad %1").arg(i)});
  EXPECT_TRUE(PrintListRows(file, PrintAtMode::Printer, rows));
  return PdfPageCount(engine.Keep(QStringLiteral("designer.roundtrip.list_pages.pdf")));
}

// The embedded files of a layout file by the dat of their fim lines.
QMultiMap<QString, QByteArray> EmbeddedFiles(const DesignerLayoutFile &parts) {
  QMultiMap<QString, QByteArray> files;
  qsizetype k = 0;
  for (const QString &line : LayoutTextLines(parts.text).mid(1))
    if (FindTagValueExact(QStringLiteral("typ"), line).toLower() == QLatin1String("fim") && k < parts.files.size())
      files.insert(FindTagValueExact(QStringLiteral("dat"), line), parts.files.at(k++));
  return files;
}

}  // namespace

// Every layout of tests/fixtures and data/ the designer opens, opened in
// the designer window (shown, so that it draws its pages), saved with OK:
// its text is the bytes it was (a plain text of a container kind is saved
// in its kind's container, around the same text), its pictures the same,
// and it prints the same at 101,6 and 300 dpi, a list the same pages of 104
// rows. The others are refused and left as they were.
TEST(roundtrip, untouchedThroughTheDesigner) {
  FreshDesignerState fresh;
  WysiwygProgram program;
  const QStringList files = EveryLayoutFile();
  ASSERT_GE(files.size(), 50);
  QStringList refused;
  for (const QString &source : files) {
    const QString name = QDir(QStringLiteral(MORVIK_SOURCE_DIR)).relativeFilePath(source);
    SCOPED_TRACE(name.toStdString());
    const WysiwygInputs inputs = WysiwygInputsOf(name.toUtf8().constData());
    Picture photo, signature;
    LoadImageSourceIntoImage(photo, inputs.photoFile);
    LoadImageSourceIntoImage(signature, inputs.signatureFile);
    const QString copy = program.top(QStringLiteral("layouts/") + QFileInfo(source).fileName());
    const QString kept = program.top(QStringLiteral("before/") + QFileInfo(source).fileName());
    QDir().mkpath(QFileInfo(copy).path());
    QDir().mkpath(QFileInfo(kept).path());
    for (const QString &target : {copy, kept}) {
      QFile::remove(target);
      ASSERT_TRUE(QFile::copy(source, target));
      QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray bytesBefore = ReadFileBytes(copy);
    const bool list = QFileInfo(source).suffix().compare(QLatin1String("vxl"), Qt::CaseInsensitive) == 0;

    // What the file has to say when it is opened is answered OK; the
    // designer is shown and confirmed.
    bool saved = false;
    {
      ToldBoxes told([](QDialog *d) {
        auto *window = static_cast<TMain *>(d);
        // Shown, its start timer (made to run at once) draws its pictures again.
        window->startTimer->setInterval(0);
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->startTimer->isActive(); }, ScaledMs(60000)));
        QCoreApplication::processEvents();
        window->btOK->click();
        return window->result();
      });
      saved = EditLayoutEx(copy, copy, QString(), QString(), QString(), nullptr, nullptr, QString());
    }
    if (!saved) {
      refused.append(QFileInfo(source).fileName());
      EXPECT_TRUE(IsRefused(source)) << "the designer refused it";
      EXPECT_EQ(ReadFileBytes(copy), bytesBefore);
      continue;
    }
    EXPECT_FALSE(IsRefused(source)) << "the designer opened a fixture it refuses by design";
    const DesignerLayoutFile before = SplitDesignerLayout(bytesBefore, copy);
    const DesignerLayoutFile after = SplitDesignerLayout(ReadFileBytes(copy), copy);
    EXPECT_EQ(QString::fromLatin1(after.text), QString::fromLatin1(before.text));
    EXPECT_EQ(EmbeddedFiles(after).uniqueKeys(), EmbeddedFiles(before).uniqueKeys());
    for (const QString &picture : EmbeddedFiles(before).uniqueKeys())
      EXPECT_EQ(EmbeddedFiles(after).value(picture), EmbeddedFiles(before).value(picture)) << picture.toStdString();

    // Both printed one after the other: the first text of a size a process
    // draws may be smoothed a little differently from the later ones.
    Engine().LoadedLayoutKey = LoadedLayoutKeys();
    const Prints printedBefore = PrintsOf(kept, inputs.variables, photo, signature);
    Engine().LoadedLayoutKey = LoadedLayoutKeys();
    const Prints printedAfter = PrintsOf(copy, inputs.variables, photo, signature);
    EXPECT_TRUE(printedAfter.at101 == printedBefore.at101);
    EXPECT_TRUE(printedAfter.at300 == printedBefore.at300);
    if (list) EXPECT_EQ(ListPages(copy), ListPages(kept));
  }
  EXPECT_EQ(refused.size(), RefusedLayouts().size()) << refused.join(u' ').toStdString();
}

namespace {

// The kept inputs of a fuzz target, in name order.
QStringList KeptInputs(const QString &target) {
  QStringList files;
  QDirIterator it(FixturePath(QStringLiteral("fuzz-regressions/") + target), QDir::Files);
  while (it.hasNext()) files.append(it.next());
  files.sort();
  return files;
}

TEST(roundtrip, copytext) {
  const QStringList inputs = KeptInputs(QStringLiteral("copy_text"));
  ASSERT_FALSE(inputs.isEmpty());
  for (const QString &file : inputs) {
    SCOPED_TRACE(file.toStdString());
    LayoutCopyText parsed;
    ASSERT_EQ(ParseLayoutCopyText(QString::fromUtf8(ReadFileBytes(file)), &parsed), CopyTextParse::Ok);
    LogoStore store;
    for (const auto &[name, bytes] : parsed.files) store.StoreLogoFile(name, bytes);
    LayoutCopyText reread;
    ASSERT_EQ(ParseLayoutCopyText(BuildLayoutCopyText(parsed.handle, parsed.lines, store), &reread),
              CopyTextParse::Ok);
    EXPECT_EQ(reread.handle, parsed.handle);
    EXPECT_EQ(reread.lines, parsed.lines);
  }
}

TEST(roundtrip, rtf) {
  const QStringList inputs = KeptInputs(QStringLiteral("rtf"));
  ASSERT_FALSE(inputs.isEmpty());
  for (const QString &file : inputs) {
    SCOPED_TRACE(file.toStdString());
    QTextDocument first;
    ReadRtf(QString::fromLatin1(ReadFileBytes(file)), first);
    QTextDocument second;
    ReadRtf(WriteRtf(first), second);
    EXPECT_EQ(second.toPlainText(), first.toPlainText());
  }
}

}  // namespace
