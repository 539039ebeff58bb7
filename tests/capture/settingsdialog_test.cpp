// "Importera bild" on providers that report two cameras, a scanner, the
// Canon CD plug-in and the pad, driven through the UI hook.
#include "capture/ui/import_image_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "capture/capture_sources.h"
#include "capture/ui/split_sample.h"
#include "tests/capture/capture_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Fixture that drives the dialog from inside. A test fills the shared capture settings, hands run
// a body that operates and checks the controls, and reads the same settings again after run
// returns to see what was stored.
class settingsdialog : public CaptureProvidersTest {
 protected:
  // Runs body on the dialog inside the recorder's answer; returns what
  // ExecuteImportImageSettings returned.
  bool run(const std::function<int(TdlgImportImageSettingsEx &)> &body) {
    UiRecorder recorder;
    // body is held by reference, which works because the recorder and the dialog call both end
    // before run returns. The int cast gives both return statements one type, as the lambda's
    // deduced return type requires.
    recorder.answerDialog([&body](QDialog *dialog) {
      auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
      EXPECT_NE(d, nullptr);
      if (!d) return int(QDialog::Rejected);
      // The bodies open a popup, send mouse events and save shots, which call for a dialog that is
      // on screen.
      d->show();
      return body(*d);
    });
    return ExecuteImportImageSettings(true);
  }

  static QStringList items(const QComboBox *combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  }

  // ASSERT_GE needs a function returning void, hence no result here. When the text is missing it
  // leaves choose alone, and the calling body goes on with the old choice. Setting a new index
  // sends the combo's change signal, so the dialog can react before the next step.
  static void choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
};

}  // namespace

TEST_F(settingsdialog, ListsOfferTheReportedSources) {
  run([](TdlgImportImageSettingsEx &d) {
    const QStringList photo{QStringLiteral("{Används ej}"), QStringLiteral("DS - Kamera A"),
                            QStringLiteral("DS - Kamera B"), QStringLiteral("Twain - Skanner X"),
                            QStringLiteral("Fil"),           QStringLiteral("Plugin - Canon CD")};
    EXPECT_EQ(items(d.foto.method), photo);
    // The pad is offered for signatures and not for photos. photo is const, so the entry is added
    // to a copy.
    EXPECT_EQ(items(d.sign.method), QStringList(photo) << QStringLiteral("Plugin - ePad"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Importera bild"));
    for (int i = 0; i < d.foto.method->count(); ++i) EXPECT_FALSE(d.foto.method->itemIcon(i).isNull());
    // Stored file methods open on "Fil".
    EXPECT_EQ(d.foto.method->currentText(), QStringLiteral("Fil"));
    d.pcPages->setCurrentWidget(d.tsFoto);
    d.foto.method->showPopup();
    SaveTestShot(&d, QStringLiteral("-photo"));
    d.foto.method->hidePopup();
    d.pcPages->setCurrentWidget(d.tsSign);
    choose(d.sign.method, QStringLiteral("DS - Kamera A"));
    SaveTestShot(&d, QStringLiteral("-signature"));
    return int(QDialog::Rejected);
  });
}

// A method whose device, driver or plug-in is not offered opens on the first
// entry, so OK stores "not used".
TEST_F(settingsdialog, MissingSourcesOpenOnNotUsed) {
  struct Case {
    const char *name;
    CaptureMethodCode method;
    QString device;
  } cases[] = {
      {"video without a driver", CaptureMethodCode::VideoDriver, QString()},
      {"scanner gone", CaptureMethodCode::Twain, QStringLiteral("Skanner Y")},
      {"camera gone", CaptureMethodCode::DirectShow, QStringLiteral("Kamera C")},
      {"plug-in not available", CaptureMethodCode::CanonEos, QString()},
      {"unknown stored code", CaptureMethodFromInt(7), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CaptureKindSettings &photo = CurrentCaptureSettings().photo;
    photo.method = c.method;
    // One name fills both fields; the row's method decides which of them matters.
    photo.twainSource = photo.dsDevice = c.device;
    EXPECT_TRUE(run([&c](TdlgImportImageSettingsEx &d) {
      EXPECT_EQ(d.foto.method->currentIndex(), 0);
      // Neither video nor a camera may be turned.
      const bool turnable = c.method != CaptureMethodCode::VideoDriver && c.method != CaptureMethodCode::DirectShow;
      // Rotation follows the stored method and not the entry shown: with the camera gone the list
      // stands on the first entry, yet rotation is disabled, while a missing scanner leaves it
      // enabled.
      EXPECT_EQ(d.foto.rotation->isEnabled(), turnable);
      d.accept();
      return int(QDialog::Accepted);
    }));
    EXPECT_EQ(photo.method, CaptureMethodCode::NotUsed);
  }
}

TEST_F(settingsdialog, SplitPageOnlyForOneScanner) {
  CaptureSettings &s = CurrentCaptureSettings();
  // Splitting needs both kinds to read from the same scanner, so method and source are made equal
  // for photo and signature.
  s.photo.method = s.signature.method = CaptureMethodCode::Twain;
  s.photo.twainSource = s.signature.twainSource = QStringLiteral("Skanner X");
  s.split = true;
  s.splitPos = 75;
  EXPECT_TRUE(run([](TdlgImportImageSettingsEx &d) {
    EXPECT_TRUE(d.SplitPageVisible());
    EXPECT_TRUE(d.rbSplitH->isChecked());
    EXPECT_EQ(d.foto.sources->currentIndex(), int(TdlgImportImageSettingsEx::PageTwain));
    // With the photo on file the two no longer share a scanner: the page goes and the choice falls
    // back to no split at once, before OK.
    choose(d.foto.method, QStringLiteral("Fil"));
    EXPECT_FALSE(d.SplitPageVisible());
    EXPECT_TRUE(d.rbNoSplit->isChecked());
    d.accept();
    return int(QDialog::Accepted);
  }));
  EXPECT_FALSE(s.split);
  EXPECT_EQ(s.photo.method, CaptureMethodCode::File);
  // Split off in another dialog: different scanners are never split.
  EXPECT_TRUE(run([](TdlgImportImageSettingsEx &d) {
    // This dialog starts with the photo on file, as just stored, and the signature still on the
    // scanner, so the page must be hidden from the start.
    EXPECT_FALSE(d.SplitPageVisible());
    return int(QDialog::Accepted);
  }));
}

TEST_F(settingsdialog, DraggingTheSplitLine) {
  CaptureSettings &s = CurrentCaptureSettings();
  s.photo.method = s.signature.method = CaptureMethodCode::Twain;
  s.photo.twainSource = s.signature.twainSource = QStringLiteral("Skanner X");
  s.split = true;
  s.splitVertical = false;
  s.splitPos = 95;  // beyond the limit: shown at 88
  EXPECT_TRUE(run([](TdlgImportImageSettingsEx &d) {
    d.pcPages->setCurrentWidget(d.tsSplit);
    // 95 is held at 88, and the second figure is the rest, 100 - 88 = 12.
    EXPECT_EQ(d.lSplit->text(), QStringLiteral("Dela (88/12)"));
    const QPoint start = d.imSplit->handleRect().center();
    QTest::mousePress(d.imSplit, Qt::LeftButton, {}, start);
    // 40 pixels up takes 40 off the share, 88 - 40 = 48, so one pixel is one per cent here.
    QTest::mouseMove(d.imSplit, start - QPoint(0, 40));
    EXPECT_EQ(d.lSplit->text(), QStringLiteral("Dela (48/52)"));
    // Points are counted from start, not from the previous move: 88 - 300 would be -212, which is
    // held at the lower limit of 12.
    QTest::mouseMove(d.imSplit, start - QPoint(0, 300));
    QTest::mouseRelease(d.imSplit, Qt::LeftButton, {}, start - QPoint(0, 300));
    EXPECT_EQ(d.lSplit->text(), QStringLiteral("Dela (12/88)"));
    EXPECT_EQ(d.imSplit->position(), 12);
    // The drag left 12, and changing direction turns that into 88. The 88 stored at the end
    // therefore comes from this click, not from the limit applied on opening.
    QTest::mouseClick(d.rbSplitV, Qt::LeftButton);
    EXPECT_EQ(d.imSplit->position(), 88);
    EXPECT_EQ(d.lSplit->text(), QStringLiteral("Dela (88/12)"));
    EXPECT_EQ(d.lSplitHint->text(), QStringLiteral("Dra strecket till önskad delning av foto och signatur."));
    SaveTestShot(&d, QStringLiteral("-split"));
    d.accept();
    return int(QDialog::Accepted);
  }));
  EXPECT_TRUE(s.split);
  EXPECT_TRUE(s.splitVertical);
  EXPECT_EQ(s.splitPos, 88);
}

TEST_F(settingsdialog, OkStoresTheChosenMethods) {
  CaptureSettings &s = CurrentCaptureSettings();
  // A null format marks an entry without a format list and picks the branch in the loop. device
  // and storedFormat are the expected camera fields.
  struct Case {
    const char *photoEntry, *format, *signEntry;
    bool hideUI;
    CaptureMethodCode photo, sign;
    const char *device, *storedFormat;
  } cases[] = {
      {"DS - Kamera B", "640*480  (YUY2)", "Plugin - Canon CD", false, CaptureMethodCode::DirectShow,
       CaptureMethodCode::NotUsed, "Kamera B", "640*480  (YUY2)"},
      {"DS - Kamera B", "(Standard)", "Plugin - ePad", false, CaptureMethodCode::DirectShow,
       CaptureMethodCode::SignaturePad, "Kamera B", ""},
      {"Twain - Skanner X", nullptr, "Fil", true, CaptureMethodCode::Twain, CaptureMethodCode::File, "", ""},
      {"Plugin - Canon CD", nullptr, "{Används ej}", false, CaptureMethodCode::CanonCd, CaptureMethodCode::NotUsed,
       "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.photoEntry + std::string(" / ") + c.signEntry);
    // s refers to the shared settings, so this clears what the previous row stored; otherwise its
    // camera could still be there when the scanner row expects none.
    s = CaptureSettings();
    s.photo.method = s.signature.method = CaptureMethodCode::File;
    EXPECT_TRUE(run([&c](TdlgImportImageSettingsEx &d) {
      choose(d.foto.method, QString::fromUtf8(c.photoEntry));
      if (c.format) {
        EXPECT_EQ(d.foto.sources->currentIndex(), int(TdlgImportImageSettingsEx::PageDs));
        EXPECT_FALSE(d.foto.rotation->isEnabled());
        EXPECT_EQ(items(d.foto.dsFormat), (QStringList{QStringLiteral("(Standard)"), QStringLiteral("320*240  (RGB24)"),
                                                      QStringLiteral("640*480  (YUY2)")}));
        choose(d.foto.dsFormat, QString::fromUtf8(c.format));
      } else {
        EXPECT_TRUE(d.foto.rotation->isEnabled());
        d.foto.rotation->setCurrentIndex(3);
      }
      d.foto.hideScannerUI->setChecked(c.hideUI);
      choose(d.sign.method, QString::fromUtf8(c.signEntry));
      d.accept();
      return int(QDialog::Accepted);
    }));
    EXPECT_EQ(s.photo.method, c.photo);
    // The first row chooses the Canon plug-in for the signature: the list offers it, but OK stores
    // it as not used.
    EXPECT_EQ(s.signature.method, c.sign);
    EXPECT_EQ(s.photo.dsDevice, QString::fromUtf8(c.device));
    // The entry "(Standard)" names no particular format and is stored as an empty string.
    EXPECT_EQ(s.photo.dsFormat, QString::fromUtf8(c.storedFormat));
    EXPECT_EQ(s.photo.showScannerUI, !c.hideUI);
    // Rotation is stored in degrees, index 3 giving 3 * 90 = 270. Camera rows keep 0, as their
    // rotation list is disabled.
    EXPECT_EQ(s.photo.rotation, c.format ? 0 : 270);
    if (c.photo == CaptureMethodCode::Twain) EXPECT_EQ(s.photo.twainSource, QStringLiteral("Skanner X"));
  }
}

// A stored camera opens with its format chosen; Cancel changes nothing.
TEST_F(settingsdialog, StoredCameraAndCancel) {
  CaptureSettings &s = CurrentCaptureSettings();
  s.signature.method = CaptureMethodCode::DirectShow;
  // The name differs in case from the reported "Kamera B", and the lookup must still find it.
  s.signature.dsDevice = QStringLiteral("kamera b");
  s.signature.dsFormat = QStringLiteral("640*480  (YUY2)");
  s.photo.method = CaptureMethodCode::Twain;
  s.photo.twainSource = QStringLiteral("Skanner X");
  s.photo.showScannerUI = true;
  // Width and height stand around the colon and the resolution follows the tab; the dialog shows
  // them as millimetres and dpi.
  s.photo.proportion = QStringLiteral("85:54\t300");
  const QString before = Describe(s);
  EXPECT_FALSE(run([](TdlgImportImageSettingsEx &d) {
    EXPECT_EQ(d.sign.method->currentText(), QStringLiteral("DS - Kamera B"));
    EXPECT_EQ(d.sign.dsFormat->currentText(), QStringLiteral("640*480  (YUY2)"));
    EXPECT_FALSE(d.foto.hideScannerUI->isChecked());
    EXPECT_EQ(d.foto.size->text(), QStringLiteral("85 x 54 mm  300 dpi"));
    choose(d.foto.method, QStringLiteral("Fil"));
    d.foto.hideScannerUI->setChecked(true);
    d.foto.rotation->setCurrentIndex(2);
    d.reject();
    return int(QDialog::Rejected);
  }));
  EXPECT_EQ(Describe(s), before);
}

TEST_F(settingsdialog, PluginSettingsButtons) {
  int padSettings = 0;
  // The current providers are copied, one callback is replaced and the set is put back before the
  // dialog opens, so the other sources stay as they were.
  CaptureSourceProviders providers = CurrentCaptureSourceProviders();
  providers.padSettings = [&padSettings] { ++padSettings; };
  SetCaptureSourceProviders(providers);
  run([](TdlgImportImageSettingsEx &d) {
    choose(d.sign.method, QStringLiteral("Plugin - ePad"));
    EXPECT_EQ(d.sign.sources->currentIndex(), int(TdlgImportImageSettingsEx::PagePlugin));
    QTest::mouseClick(d.sign.pluginSettings, Qt::LeftButton);
    EXPECT_EQ(GetMethodFromCombo(d, d.sign.method), CaptureMethodCode::SignaturePad);
    // Without a combo the answer is the photo's method, still on file, and not the pad just chosen
    // for the signature.
    EXPECT_EQ(GetMethodFromCombo(d), CaptureMethodCode::File);
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(padSettings, 1);
}
