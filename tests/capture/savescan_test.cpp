// "Spara bilaga" driven through the UI hook, its size estimate on the real
// worker thread.
#include "capture/ui/save_scan_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QTest>

#include "capture/scan_pdf.h"
#include "common/text/tagged_records.h"
#include "common/worker_thread.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

// A page of A4 proportions (620 x 877) whose channels climb at different speeds and wrap at 256,
// so the worker has real picture data to compress and the estimate is not that of a blank page.
QImage Scan() {
  QImage image(620, 877, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x + y) % 256));
  return image;
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; a dialog of another
// class is recorded as a failure and comes back as null.
TdlgSaveScan *Dialog(QDialog *dialog) {
  auto *d = dynamic_cast<TdlgSaveScan *>(dialog);
  EXPECT_NE(d, nullptr);
  return d;
}

QStringList Items(const QComboBox *combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Waits until the dialog's latest estimate has come back.
bool WaitForEstimate(TdlgSaveScan *d) {
  // The placeholder "Beräknar" and the finished "Beräknad filstorlek: " differ only in the last
  // letter of the first word, so the prefix must stay this long. qWaitFor runs the event loop
  // meanwhile, which lets the worker's result reach the label; on a timeout it returns false.
  return QTest::qWaitFor([d] { return !d->lSize->text().startsWith(QStringLiteral("Beräknar")); }, ScaledMs(60000));
}

}  // namespace

// The answers are queued before ExecuteSaveScan starts. The callback then plays the user, and what
// it returns is the dialog's result.
TEST(savescan, FormatsAndEmptyName) {
  UiRecorder recorder;
  recorder.answerBox(1);
  recorder.answerDialog([&recorder](QDialog *dialog) {
    TdlgSaveScan *d = Dialog(dialog);
    EXPECT_EQ(Items(d->cbFormat), (QStringList{QStringLiteral("Färg (24 bit)"), QStringLiteral("Gråskala (8 bit)")}));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Spara bilaga"));
    d->show();
    // The name is still empty: OK must raise the message box, put the focus in the name field and
    // leave the dialog open for a second try.
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    EXPECT_EQ(recorder.boxes().size(), 1u);
    if (!recorder.boxes().empty()) EXPECT_EQ(recorder.boxes().front().text, QStringLiteral("Namn måste fyllas i"));
    EXPECT_EQ(d->focusWidget(), d->eName);
    EXPECT_TRUE(d->isVisible());
    // Both slashes come back as underscores and the leading dots are gone, which gives
    // "_Intyg_2024" below.
    d->eName->setText(QStringLiteral("../Intyg/2024"));
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    WaitForWorkerJobs(ScaledMs(60000));
    return d->result();
  });
  // No1Bit=1 takes the one-bit entry out of the format list, leaving two; the next test passes
  // No1Bit=0 and gets three.
  QString name, settings = QStringLiteral("No1Bit=1\t");
  ASSERT_TRUE(ExecuteSaveScan(Scan(), name, settings, QString()));
  // A plain file name: the name cannot leave the folder it is written into.
  EXPECT_EQ(name, QStringLiteral("_Intyg_2024"));
  EXPECT_EQ(PlainScanName(QStringLiteral("a\\b\tc")), QStringLiteral("a_b_c"));
  // Dots alone leave nothing of the name.
  EXPECT_EQ(PlainScanName(QStringLiteral("..")), QString());
}

// Two dialogs in a row on the same settings string: OK in the first writes its choices there, and
// the second must start from them.
TEST(savescan, AdvancedOkAndCancel) {
  UiRecorder recorder;
  QSize advancedSize;
  recorder.answerDialog([&advancedSize](QDialog *dialog) {
    TdlgSaveScan *d = Dialog(dialog);
    EXPECT_EQ(Items(d->cbFormat).size(), 3);
    EXPECT_EQ(Items(d->cbResolution),
              (QStringList{QStringLiteral("96"), QStringLiteral("144"), QStringLiteral("200"), QStringLiteral("300")}));
    d->show();
    // The settings passed in hold no SaveScanSettingsAdvanced, so the dialog opens in simple mode
    // and this click widens it.
    QTest::mouseClick(d->btAdvanced, Qt::LeftButton);
    EXPECT_TRUE(d->Advanced());
    EXPECT_GE(d->width(), 370);
    EXPECT_GE(d->height(), 320);
    d->cbFormat->setCurrentIndex(1);
    d->tbBrightness->setValue(-10);
    d->tbContrast->setValue(15);
    d->cbResolution->setCurrentIndex(2);
    d->resize(520, 460);
    // Read back from the dialog, so the stored tags are compared with the size it really took.
    advancedSize = d->size();
    EXPECT_EQ(d->lBrightness->text(), QStringLiteral("-10"));
    EXPECT_FALSE(d->ckJpeg->isEnabled());
    QTest::qWait(400);  // the preview follows 300 ms after the last change
    // The pause above has to come first: WaitForEstimate accepts any text without the placeholder,
    // so an estimate of the earlier settings would satisfy it.
    EXPECT_TRUE(WaitForEstimate(d));
    EXPECT_TRUE(d->lSize->text().startsWith(QStringLiteral("Beräknad filstorlek: ")));
    EXPECT_FALSE(d->imPreview->pixmap().isNull());
    SaveTestShot(d, QStringLiteral("-advanced"));
    d->eName->setText(QStringLiteral("Intyg"));
    QTest::mouseClick(d->btOK, Qt::LeftButton);
    WaitForWorkerJobs(ScaledMs(60000));
    return d->result();
  });
  // JpegQuality and OneBit are there to be removed: the 8-bit choice must not leave tags of
  // another format behind.
  QString name, settings = QStringLiteral("JpegQuality=70\tOneBit=-2\tNo1Bit=0\t");
  ASSERT_TRUE(ExecuteSaveScan(Scan(), name, settings, QString()));
  EXPECT_EQ(GetTagValue(QStringLiteral("Brightness"), settings), QStringLiteral("-10"));
  EXPECT_EQ(GetTagValue(QStringLiteral("Contrast"), settings), QStringLiteral("15"));
  EXPECT_EQ(GetTagValue(QStringLiteral("ColorBit"), settings), QStringLiteral("8"));
  EXPECT_EQ(GetTagValue(QStringLiteral("Resolution"), settings), QStringLiteral("200"));
  EXPECT_FALSE(HasTag(QStringLiteral("JpegQuality"), settings));
  EXPECT_FALSE(HasTag(QStringLiteral("OneBit"), settings));
  EXPECT_EQ(GetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), settings), QStringLiteral("1"));
  EXPECT_EQ(GetTagInt(QStringLiteral("SaveScanSettingsWidth"), settings, 0), advancedSize.width());
  EXPECT_EQ(GetTagInt(QStringLiteral("SaveScanSettingsHeight"), settings, 0), advancedSize.height());

  // Cancel writes only the mode; the advanced size comes back.
  recorder.answerDialog([advancedSize](QDialog *dialog) {
    TdlgSaveScan *d = Dialog(dialog);
    d->show();
    EXPECT_TRUE(d->Advanced());
    EXPECT_EQ(d->size(), advancedSize);
    EXPECT_EQ(d->cbFormat->currentIndex(), 1);
    // Back to simple mode, the one change that survives the cancel; the brightness of 30 set next
    // must be lost.
    QTest::mouseClick(d->btAdvanced, Qt::LeftButton);
    d->tbBrightness->setValue(30);
    WaitForWorkerJobs(ScaledMs(60000));
    return int(QDialog::Rejected);
  });
  const QString before = settings;
  EXPECT_FALSE(ExecuteSaveScan(Scan(), name, settings, QString()));
  // Compares the whole string, so Brightness stays -10 and the stored width and height are
  // untouched.
  EXPECT_EQ(settings, SetTagValue(QStringLiteral("SaveScanSettingsAdvanced"), QStringLiteral("0"), before));
}

TEST(savescan, SimpleModeShowsTheEstimate) {
  const QString stored = QStringLiteral("ColorBit=8\tBrightness=-10\tContrast=15\tResolution=144\t");
  UiRecorder recorder;
  int shown = -1;
  recorder.answerDialog([&shown](QDialog *dialog) {
    TdlgSaveScan *d = Dialog(dialog);
    d->show();
    EXPECT_EQ(d->size(), QSize(305, 145));
    EXPECT_TRUE(WaitForEstimate(d));
    const QString text = d->lSize->text();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" kB"))) << text.toStdString();
    // The first word of a text such as "20 kB", here 20. The starting value of -1 would show that
    // the callback never ran.
    shown = text.section(QLatin1Char(' '), 0, 0).toInt();
    SaveTestShot(d, QStringLiteral("-simple"));
    return int(QDialog::Rejected);
  });
  QString name, settings = stored;
  ExecuteSaveScan(Scan(), name, settings, QStringLiteral("Intyg\nRecept"));
  QString size;
  // Works out the size a second time without the dialog, from the same picture and settings, and
  // gets it in bytes.
  SaveImagesToPdf(Scan(), QStringLiteral("temp.pdf"), stored + QStringLiteral("JustGetSize=1\t"), size);
  // The label drops the remainder: 20980 bytes show as 20 kB.
  EXPECT_EQ(shown, size.toInt() / 1024);
  // Rules out a match of 0 with 0.
  EXPECT_GT(size.toInt(), 1024);
}

// An estimate that comes back after the dialog closed is dropped.
TEST(savescan, LateEstimateIsDropped) {
  // Starts with no permits, so a worker job that reaches the gate blocks there until the callback
  // releases it.
  QSemaphore held;
  SetSaveScanEstimateGate([&held] { held.acquire(); });
  UiRecorder recorder;
  recorder.answerDialog([&held](QDialog *dialog) {
    TdlgSaveScan *d = Dialog(dialog);
    d->show();
    d->reject();
    // The gate is lifted before the release, so a job that starts later does not wait; the four
    // permits are for jobs already held.
    SetSaveScanEstimateGate({});
    held.release(4);
    EXPECT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
    // Runs the event loop, so a result still queued for the dialog would arrive now and change the
    // label checked next.
    QTest::qWait(50);
    EXPECT_EQ(d->lSize->text(), QStringLiteral("Beräknar filstorlek..."));
    EXPECT_EQ(d->LastSize(), 0);
    return int(QDialog::Rejected);
  });
  QString name, settings;
  EXPECT_FALSE(ExecuteSaveScan(Scan(), name, settings, QString()));
  // Also clears the gate when the callback did not run, since the gate refers to the local
  // semaphore.
  SetSaveScanEstimateGate({});
}
