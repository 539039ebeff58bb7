// The capture settings through the start-up and the main window's command
// "Foto && signatur...", on the real start and a real SQLite register.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "capture/adjust_settings.h"
#include "capture/capture_settings.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/import_image_settings.h"
#include "database/settings/settings_store.h"
#include "database/register/data_module.h"
#include "records/editor/edit_kort.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The login answer must be queued before StartProgram, which shows the login dialog before it
// returns. The recorder ends with this function, so a test that opens further dialogs creates its
// own.
ProgramStart StartAsAnna() {
  UiRecorder ui;
  AnswerLogin(ui, QStringLiteral("anna"));
  return StartProgram(StartOptions());
}

// Counts the rows in the table itself, because the reading functions return a default for a
// missing row and could not tell "not stored" from "stored with the default value".
qint64 CaptureRows() {
  return frmDB()->ADOConnection1
      .selectValue(QStringLiteral("select count(*) from Settings where Section = 'Bildimport'"))
      .toLongLong();
}

// Puts both process-wide settings objects back to their defaults, also when an ASSERT leaves the
// test early. The tests declare it first so that it is destroyed last, after the ProgramStart and
// its window.
struct ResetCapture {
  ~ResetCapture() {
    CurrentCaptureSettings() = CaptureSettings();
    CurrentCaptureAdjustSettings() = CaptureAdjustSettings();
  }
};

}  // namespace

TEST(startup, CaptureSettingsDefaultsOnAnEmptyRegister) {
  ResetCapture reset;
  PrepareStartFolder();
  ProgramStart start = StartAsAnna();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  const CaptureSettings &s = CurrentCaptureSettings();
  EXPECT_EQ(s.photo.method, CaptureMethodCode::File);
  EXPECT_EQ(s.signature.method, CaptureMethodCode::File);
  EXPECT_EQ(s.splitPos, 75);
  EXPECT_FALSE(s.splitVertical);
  EXPECT_TRUE(s.split);
  EXPECT_TRUE(s.photo.showScannerUI);
  EXPECT_TRUE(s.signature.showScannerUI);
  EXPECT_TRUE(s.importBoth);
  EXPECT_TRUE(s.photo.dsDevice.isEmpty());
  // The window is released before the database it works on is closed. The other tests here end
  // their starts in the same order.
  start.window.reset();
  CloseDatabase();
}

// What SaveCaptureSettings stored comes back at the next start, the
// camera's device and format included.
TEST(startup, CaptureSettingsRoundTrip) {
  ResetCapture reset;
  PrepareStartFolder();
  // A copy declared outside the block, because the first start, its window and its database are
  // gone by the time the values are compared.
  CaptureSettings saved;
  {
    ProgramStart start = StartAsAnna();
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    CaptureSettings &s = CurrentCaptureSettings();
    // The values differ from the defaults, such as 40 against 75 for the split position, and photo
    // and signature get different ones. A setting that is not stored, or is stored under the other
    // kind, therefore shows up in the comparison.
    s.photo.method = CaptureMethodCode::Twain;
    s.photo.twainSource = QStringLiteral("Skanner X");
    s.photo.showScannerUI = false;
    s.photo.videoDriver = QStringLiteral("Drivrutin 1");
    s.signature.method = CaptureMethodCode::DirectShow;
    s.signature.dsDevice = QStringLiteral("Kamera B");
    s.signature.dsFormat = QStringLiteral("640*480  (YUY2)");
    s.photo.dsDevice = QStringLiteral("Kamera A");
    s.photo.dsFormat = QStringLiteral("320*240  (RGB24)");
    s.signature.twainSource = QStringLiteral("Skanner Y");
    s.signature.videoDriver = QStringLiteral("Drivrutin 2");
    s.split = false;
    s.splitVertical = true;
    s.splitPos = 40;
    s.importBoth = false;
    ASSERT_TRUE(SaveCaptureSettings());
    saved = s;
    start.window.reset();
    CloseDatabase();
  }
  // Wipes the values in memory, so that what the second start shows can only have come from the
  // register.
  CurrentCaptureSettings() = CaptureSettings();
  ProgramStart start = StartAsAnna();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  const CaptureSettings &s = CurrentCaptureSettings();
  for (CaptureKind kind : {CaptureKind::Photo, CaptureKind::Signature}) {
    SCOPED_TRACE(int(kind));
    EXPECT_EQ(s.kind(kind).method, saved.kind(kind).method);
    EXPECT_EQ(s.kind(kind).videoDriver, saved.kind(kind).videoDriver);
    EXPECT_EQ(s.kind(kind).twainSource, saved.kind(kind).twainSource);
    EXPECT_EQ(s.kind(kind).dsDevice, saved.kind(kind).dsDevice);
    EXPECT_EQ(s.kind(kind).dsFormat, saved.kind(kind).dsFormat);
    EXPECT_EQ(s.kind(kind).showScannerUI, saved.kind(kind).showScannerUI);
  }
  EXPECT_EQ(s.split, false);
  EXPECT_EQ(s.splitVertical, true);
  EXPECT_EQ(s.splitPos, 40);
  EXPECT_EQ(s.importBoth, false);
  start.window.reset();
  CloseDatabase();
}

TEST(commands, CaptureSettingsCommandStoresOnOkOnly) {
  ResetCapture reset;
  PrepareStartFolder();
  ProgramStart start = StartAsAnna();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  QAction *command = start.window->Command(QStringLiteral("Fotosignaturinstllningar1"));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text(), QStringLiteral("Foto && signatur..."));
  UiRecorder ui;
  QString caption;
  // The first run changes the method but cancels. No rows and an unchanged method afterwards show
  // that the dialog does not edit the live settings directly.
  ui.answerDialog([&caption](QDialog *dialog) {
    caption = dialog->windowTitle();
    auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
    if (d) d->foto.method->setCurrentIndex(0);
    return int(QDialog::Rejected);
  });
  command->trigger();
  EXPECT_EQ(caption, QStringLiteral("Importera bild"));
  EXPECT_EQ(CaptureRows(), 0);
  EXPECT_EQ(CurrentCaptureSettings().photo.method, CaptureMethodCode::File);

  ui.answerDialog([](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
    if (d) d->foto.method->setCurrentIndex(0);
    return int(QDialog::Accepted);
  });
  command->trigger();
  // One changed field still gives 15 rows, because OK stores the whole group of capture settings
  // and not just the difference.
  EXPECT_EQ(CaptureRows(), 15);
  // The stored value is the method's code, not its position in the list: index 0 is saved as "4".
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Bildimport"), QStringLiteral("Foto metod"), QString()), QStringLiteral("4"));
  EXPECT_TRUE(ui.boxes().empty());
  start.window.reset();
  CloseDatabase();
}

// Re-applying the main settings while the program runs refreshes the capture
// settings without a restart.
TEST(commands, CaptureSettingsFollowReappliedMainSettings) {
  ResetCapture reset;
  PrepareStartFolder();
  ProgramStart start = StartAsAnna();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  MainSettings &settings = CurrentMainSettings();
  // Sets values in the main settings object only; the capture settings pick them up in
  // ApplyMainSettings. The number 61 is the stored code that must come back as DirectShow.
  settings.Set(QStringLiteral("Bildimport"), QStringLiteral("Signatur metod"), 61);
  settings.Set(QStringLiteral("Bildimport"), QStringLiteral("Ds-source sign"), QStringLiteral("Kamera B"));
  settings.Set(QStringLiteral("Bildimport"), QStringLiteral("Split pos"), 30);
  settings.Set(QStringLiteral("BildImport"), QStringLiteral("ImporteraBåda"), false);
  ApplyMainSettings(*start.window, settings);
  const CaptureSettings &s = CurrentCaptureSettings();
  EXPECT_EQ(s.signature.method, CaptureMethodCode::DirectShow);
  EXPECT_EQ(s.signature.dsDevice, QStringLiteral("Kamera B"));
  EXPECT_EQ(s.splitPos, 30);
  EXPECT_FALSE(s.importBoth);
  start.window.reset();
  CloseDatabase();
}

// The capture dialog's preview region and control set are written at close
// only when changed, and read again at the next start.
TEST(settings, CaptureAdjustWrittenOnlyWhenChanged) {
  ResetCapture reset;
  PrepareStartFolder();
  const QString section = QStringLiteral("BildImport");
  {
    ProgramStart start = StartAsAnna();
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    EXPECT_TRUE(CurrentCaptureAdjustSettings().preview.isEmpty());
    EXPECT_EQ(CurrentCaptureAdjustSettings().controls, 0);
    CaptureAdjustSettings &adjust = CurrentCaptureAdjustSettings();
    // The region is kept as name=value pairs, each closed by a tab, the last one included.
    adjust.preview = QStringLiteral("Width=100\tHeight=50\tLeft=10\tTop=20\t");
    // The changed flags decide whether a value is written at close, so setting a value without its
    // flag would leave the register untouched.
    adjust.previewChanged = true;
    adjust.controls = 2;
    adjust.controlsChanged = true;
    start.window->close();
    EXPECT_EQ(ReadSettingList(section, QStringLiteral("Capture preview"), QString()), adjust.preview);
    EXPECT_EQ(ReadSettingStr(section, QStringLiteral("Capture adjust controls"), QString()), QStringLiteral("2"));
    // adjust refers to the live settings, so this sees the flags that the save itself cleared.
    EXPECT_FALSE(adjust.previewChanged);
    EXPECT_FALSE(adjust.controlsChanged);

    // A second close without a change leaves the rows alone.
    ASSERT_TRUE(WriteSettingVar(section, QStringLiteral("Capture adjust controls"), 7));
    ASSERT_TRUE(WriteSettingList(section, QStringLiteral("Capture preview"), QStringLiteral("Half=Top\t")));
    start.window->SaveMainSettings();
    EXPECT_EQ(ReadSettingStr(section, QStringLiteral("Capture adjust controls"), QString()), QStringLiteral("7"));
    EXPECT_EQ(ReadSettingList(section, QStringLiteral("Capture preview"), QString()), QStringLiteral("Half=Top\t"));
    start.window.reset();
    CloseDatabase();
  }
  // The next start reads them; a stored 7 counts as the standard set.
  CurrentCaptureAdjustSettings() = CaptureAdjustSettings();
  ProgramStart start = StartAsAnna();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_EQ(CurrentCaptureAdjustSettings().preview, QStringLiteral("Half=Top\t"));
  EXPECT_EQ(CurrentCaptureAdjustSettings().controls, 0);
  // The counterpart to the 7 above: a stored 2 does come through at the third start, so the
  // earlier 0 was a rejected value and not a row that was never read.
  ASSERT_TRUE(WriteSettingVar(section, QStringLiteral("Capture adjust controls"), 2));
  start.window.reset();
  CloseDatabase();
  ProgramStart third = StartAsAnna();
  ASSERT_EQ(third.outcome, StartOutcome::Running);
  EXPECT_EQ(CurrentCaptureAdjustSettings().controls, 2);
  third.window.reset();
  CloseDatabase();
}

// The preview region dragged and the classic set chosen in a capture dialog
// that the card editor of the running program opened are written at close;
// the next start's capture dialog places the region and shows the set.
TEST(settings, CaptureAdjustFromTheRunningProgram) {
  ResetCapture reset;
  PrepareStartFolder();
  QTemporaryDir dir;
  // Four bands of 150 pixels fill the width of 600. Both starts import this same picture, so the
  // preview regions can be compared as plain coordinates.
  QImage bands(600, 800, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&bands);
    const QColor colours[] = {QColor(200, 100, 0), QColor(40, 90, 160), QColor(120, 200, 60), QColor(230, 230, 230)};
    for (int i = 0; i < 4; ++i) painter.fillRect(i * 150, 0, 150, 800, colours[i]);
  }
  const QString picture = dir.filePath(QStringLiteral("bands.bmp"));
  ASSERT_TRUE(bands.save(picture));
  // Runs body in the capture dialog of the editor's "Foto (importera från
  // fil)", opened from the main window's "Ny".
  const auto inCaptureDialog = [&](TForm1 &window, const std::function<void(TdlgCapture &)> &body) {
    UiRecorder ui;
    ui.answerDialog([&](QDialog *dialog) {
      auto *editor = dynamic_cast<TdlgEditKort *>(dialog);
      EXPECT_TRUE(editor);
      if (!editor) return int(QDialog::Rejected);
      ui.answerFiles({picture});
      ui.answerDialog([&](QDialog *shown) {
        auto *capture = dynamic_cast<TdlgCapture *>(shown);
        EXPECT_TRUE(capture);
        if (!capture) return int(QDialog::Rejected);
        // The dialog is shown and exposed before body runs, because the mouse events and the
        // isVisible() check need a window that is really on screen. It is hidden only afterwards.
        capture->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(capture));
        body(*capture);
        capture->hide();
        return int(QDialog::Rejected);
      });
      editor->miImportPhotoFileClick();
      return int(QDialog::Rejected);
    });
    window.btNewClick();
  };
  QRect dragged;
  {
    ProgramStart start = StartAsAnna();
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    inCaptureDialog(*start.window, [&](TdlgCapture &d) {
      d.SetPreviewHalf(QStringLiteral("Center"));
      d.SetShowPreviewOutline(true);
      const QRect region = d.previewRegion();
      // Grabs the outline in the middle of its left edge. Dragging by (20, 30) must move the whole
      // region by that amount and keep its size, which the comparison with translated() checks.
      const QPoint edge(region.left(), region.center().y());
      QTest::mousePress(d.pIm, Qt::LeftButton, {}, edge);
      QTest::mouseMove(d.pIm, edge + QPoint(20, 30));
      QTest::mouseRelease(d.pIm, Qt::LeftButton, {}, edge + QPoint(20, 30));
      dragged = d.previewRegion();
      EXPECT_EQ(dragged, region.translated(20, 30));
      d.SetShowPreviewOutline(false);
      std::unique_ptr<QMenu> menu(d.BuildColumnMenu(false));
      // Searches the menu depth first, submenus included. It is a std::function because a lambda
      // held in an auto variable could not call itself by name.
      std::function<QAction *(QMenu *)> classic = [&](QMenu *m) -> QAction * {
        for (QAction *action : m->actions()) {
          if (action->text() == QStringLiteral("Klassisk")) return action;
          if (action->menu())
            if (QAction *found = classic(action->menu())) return found;
        }
        return nullptr;
      };
      QAction *set = classic(menu.get());
      // A failing ASSERT returns from this lambda only; the test itself carries on after
      // inCaptureDialog.
      ASSERT_TRUE(set);
      set->trigger();
      EXPECT_EQ(d.controlSet(), 2);
    });
    // The capture dialog was cancelled, yet the drag counts as a change, and it is this flag that
    // makes the close below write the region.
    EXPECT_TRUE(CurrentCaptureAdjustSettings().previewChanged);
    start.window->close();
    EXPECT_EQ(ReadSettingStr(QStringLiteral("BildImport"), QStringLiteral("Capture adjust controls"), QString()),
              QStringLiteral("2"));
    start.window.reset();
    CloseDatabase();
  }
  // Clears the values in memory, so that the region and the control set seen below must have been
  // read from the register.
  CurrentCaptureAdjustSettings() = CaptureAdjustSettings();
  ProgramStart start = StartAsAnna();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  inCaptureDialog(*start.window, [&](TdlgCapture &d) {
    EXPECT_EQ(d.previewRegion(), dragged);
    EXPECT_EQ(d.controlSet(), 2);
    EXPECT_TRUE(d.paClassic->isVisible());
    SaveTestShot(&d);
  });
  start.window.reset();
  CloseDatabase();
}
