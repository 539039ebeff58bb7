// designer.roundtrip.*: what the designer writes of what it read.
//  copytext, rtf: inputs the fuzz targets once found, whose copy text or
//    rich text was changed, or refused, when written and read again.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTextDocument>

#include "designer/core/copy_text.h"
#include "designer/core/logo_store.h"
#include "layout_engine/rtf/rtf_codec.h"
#include "tests/support/test_support.h"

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
