// "Öppna layout": thumbnails of a folder's layouts drawn by the engine, built
// one at a time, and the path of the one chosen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/text/paths.h"
#include "designer/ui/layout_previews.h"
#include "tests/designer/designer_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

// The same card layout under three names and one list layout, so "*.vxb" finds three files and
// "*.vxb;*.vxl" finds four. The engine member is declared after the folder and is therefore
// destroyed first, while the files still exist.
struct PreviewFolder {
  PreviewFolder() {
    const QByteArray card = ReadFileBytes(FixturePath(QStringLiteral("designer/card_all_kinds.vxb")));
    for (const char *name : {"kort.vxb", "andra.vxb", "tredje.vxb"}) WriteFileBytes(Path(name), card);
    WriteFileBytes(Path("lista.vxl"), ReadFileBytes(FixturePath(QStringLiteral("designer/list.vxl"))));
  }
  QString Path(const char *name) const { return dir.path() + u'/' + QLatin1String(name); }
  QTemporaryDir dir;
  FreshDesignerState engine;
};

// Counts the pixels that are not pure white, so 0 means a blank thumbnail. An item without an icon
// gives an empty image and counts 0 too.
int DrawnPixels(const QListWidgetItem *item, const QSize &size) {
  const QImage image = item->icon().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != qRgb(255, 255, 255);
  return drawn;
}

// Lists the files without showing the dialog, so the caller decides when each thumbnail is built.
// Folder and mask must be set before the list is loaded.
void Prepare(TdlgPreViewLayouts &dialog, const QString &folder, const QString &mask) {
  dialog.SetFolder(folder);
  dialog.xPreMask = mask;
  dialog.LoadLayoutThumbnails();
}

TEST(previews, ThumbnailsAreBuiltOneByOne) {
  PreviewFolder folder;
  UiRecorder ui;
  TdlgPreViewLayouts dialog;
  Prepare(dialog, folder.dir.path(), QStringLiteral("*.vxb"));
  EXPECT_EQ(dialog.windowTitle(), folder.dir.path());
  // Thumbnails are added in the order of this list, which is why the tests below can compare item
  // i with files[i].
  const QStringList files = SharedFileList();
  ASSERT_EQ(files.size(), 3);
  // The result tells whether more files remain: three files give true, true, false. A further call
  // also returns false and adds nothing.
  EXPECT_TRUE(dialog.AddNextThumbnail());
  EXPECT_EQ(dialog.lvLayouts->count(), 1);
  EXPECT_TRUE(dialog.AddNextThumbnail());
  EXPECT_EQ(dialog.lStat->text(), QStringLiteral("Öppnar (2/3) ") + ExtractFileNameEx(files[1], true));
  EXPECT_FALSE(dialog.AddNextThumbnail());
  EXPECT_FALSE(dialog.AddNextThumbnail());
  ASSERT_EQ(dialog.lvLayouts->count(), 3);
  // The last thumbnail replaces the progress text with the number of files alone.
  EXPECT_EQ(dialog.lStat->text(), QStringLiteral("3"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dialog.lvLayouts->item(i)->text(), ExtractFileNameEx(files[i], true));
    EXPECT_GT(DrawnPixels(dialog.lvLayouts->item(i), QSize(128, 128)), 200) << i;
  }
  // OK follows the selection; the status shows the selected position.
  EXPECT_FALSE(dialog.btOK->isEnabled());
  // Rows count from 0 but the status counts from 1: row 1 of three reads "2/3".
  dialog.lvLayouts->item(1)->setSelected(true);
  EXPECT_TRUE(dialog.btOK->isEnabled());
  EXPECT_EQ(dialog.lStat->text(), QStringLiteral("2/3"));
  dialog.show();
  SaveTestShot(&dialog);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(previews, TheDialogBuildsOnItsOwnAfterShowing) {
  PreviewFolder folder;
  UiRecorder ui;
  TdlgPreViewLayouts dialog;
  dialog.SetFolder(folder.dir.path());
  // Neither the loading nor the building is called from here; both have to come from the event
  // loop once the dialog is shown.
  dialog.xPreMask = QStringLiteral("*.vxb;*.vxl");
  dialog.show();
  EXPECT_EQ(dialog.lvLayouts->count(), 0);  // the delay lets the dialog show first
  // Waits for the fourth thumbnail itself: the status line shows the number
  // of files before the first thumbnail is added.
  const QDeadlineTimer deadline(ScaledMs(60000));
  // The deadline turns a dialog that never finishes into a failed count below instead of a test
  // that hangs.
  while (dialog.lvLayouts->count() < 4 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(dialog.lvLayouts->count(), 4);
  EXPECT_EQ(dialog.lStat->text(), QStringLiteral("4"));
}

TEST(previews, SizesOkAndCancel) {
  PreviewFolder folder;
  UiRecorder ui;
  QString caption;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgPreViewLayouts *>(d);
    dialog->LoadLayoutThumbnails();
    while (dialog->AddNextThumbnail()) {
    }
    // The caption has a second line with the card's size here, so an exact match on the file name
    // would find nothing.
    const QList<QListWidgetItem *> found = dialog->lvLayouts->findItems(QStringLiteral("kort.vxb"), Qt::MatchStartsWith);
    EXPECT_EQ(found.size(), 1);
    // Leaves before first() is called on an empty list; the expectation above has already recorded
    // the failure.
    if (found.isEmpty()) return int(QDialog::Rejected);
    caption = found.first()->text();
    found.first()->setSelected(true);
    dialog->btOK->click();
    return dialog->result();
  });
  EXPECT_EQ(ShowLayoutPreviewsEx(folder.dir.path(), QStringLiteral("*.vxb"), false, true, 160, 120),
            folder.Path("kort.vxb"));
  EXPECT_EQ(caption, QStringLiteral("kort.vxb\n(85,60 x 54,00 mm)"));

  // Cancelled: nothing chosen. Closed after the first thumbnail: no more.
  int built = -1;
  bool folderButton = true;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgPreViewLayouts *>(d);
    folderButton = !dialog->btFolder->isHidden();
    dialog->LoadLayoutThumbnails();
    dialog->AddNextThumbnail();
    // A selection is made before cancelling to show that the empty result comes from the cancel
    // and not from a lack of choice.
    dialog->lvLayouts->item(0)->setSelected(true);
    dialog->btCancel->click();
    // Two of the three files are still waiting, yet a closed dialog builds no more.
    EXPECT_FALSE(dialog->AddNextThumbnail());
    built = dialog->lvLayouts->count();
    return dialog->result();
  });
  EXPECT_EQ(ShowLayoutPreviews(folder.dir.path(), QStringLiteral("*.vxb"), false), QString());
  EXPECT_EQ(built, 1);
  EXPECT_FALSE(folderButton);
}

TEST(previews, DamagedFilesGetWhiteThumbnails) {
  PreviewFolder folder;
  UiRecorder ui;
  WriteFileBytes(folder.Path("trasig.vxb"), "ingen layout alls\r\n");
  WriteFileBytes(folder.Path("tom.vxb"), QByteArray());
  // The engine names what it cannot draw.
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  TdlgPreViewLayouts dialog;
  dialog.FInfo = true;
  Prepare(dialog, folder.dir.path(), QStringLiteral("*.vxb"));
  while (dialog.AddNextThumbnail()) {
  }
  ASSERT_EQ(dialog.lvLayouts->count(), 5);
  for (int i = 0; i < dialog.lvLayouts->count(); ++i) {
    const QListWidgetItem *item = dialog.lvLayouts->item(i);
    // The exact comparison also checks the caption: a damaged file shows its bare name even with
    // FInfo set. Any added text would send it to the other branch, where a white thumbnail fails.
    const bool damaged = item->text() == QLatin1String("trasig.vxb") || item->text() == QLatin1String("tom.vxb");
    if (damaged)
      EXPECT_EQ(DrawnPixels(item, QSize(128, 128)), 0) << item->text().toStdString();
    else
      EXPECT_GT(DrawnPixels(item, QSize(128, 128)), 200) << item->text().toStdString();
  }
  QStringList messages;
  for (const auto &box : ui.boxes()) messages << box.text;
  // Sorted so that the check does not depend on the order in which the files were drawn.
  messages.sort();
  EXPECT_EQ(messages, (QStringList{QStringLiteral("fel på csz ingen layout alls"), QStringLiteral("fel på lay")}));
}

}  // namespace
