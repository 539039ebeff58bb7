// The card editor's photo and signature on the real editor and capture
// dialog: a file read through "Foto (importera från fil)", one scan from
// SANE's test scanner split into both pictures, the import menu by the
// methods, the text signatures, "Justera" and the capture settings.
#include "tests/records/card_print_fixture.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include "capture/capture_settings.h"
#include "capture/twain_service.h"
#include "capture/ui/import_image_settings.h"
#include "common/text/hotkey_marks.h"
#include "common/ui/caption_dump.h"
#include "layout_engine/images/image_control.h"
#include "records/editor/card_flows.h"
#include "records/editor/edit_kort.h"
#include "records/editor/picture_commands.h"
#include "tests/capture/capture_dialog_fixture.h"
#include "tests/capture/sane_fixture.h"
#include "tests/records/editor_answers.h"

namespace {

// The pictures of the card's layout objects of that kind ("34" photo, "41"
// signature) on both panels.
QList<QImage> LayoutPictures(const TdlgEditKort &e, const QString &kind) {
  // An object's kind is the part of its Hint after "knd", the parts being separated by "|" or a
  // tab: "x|knd41" gives "41". An object with no such part counts as a photo, so it is found under
  // "34" but not under "41". Pictures whose Tag is not 105 are passed over.
  QList<QImage> pictures;
  for (QWidget *panel : {e.pFram, e.pBak})
    for (ImageControl *image : panel->findChildren<ImageControl *>()) {
      if (image->picture().Tag != 105) continue;
      QString own;
      for (const QString &part : image->picture().Hint.split(QRegularExpression(QStringLiteral("[|\t]"))))
        if (part.startsWith(QLatin1String("knd"))) own = part.mid(3);
      if (own == kind || (own.isEmpty() && kind == QLatin1String("34"))) pictures << image->picture().toImage();
    }
  return pictures;
}

// Counts over all calls recorded so far, not since the last step. Compare with an earlier count,
// or call ui_.clear() first.
int CaptureDialogs(const UiRecorder &ui) {
  int count = 0;
  for (const UiRecorder::Call &call : ui.calls())
    if (call.kind == UiRecorder::Kind::Dialog && call.dialogClass.contains(QLatin1String("TdlgCapture"))) ++count;
  return count;
}

// Splits at the middle of the grey scale, so the pale edge pixels of smoothed letters do not count
// as ink.
bool Dark(QRgb pixel) { return qGray(pixel) < 128; }

}  // namespace

// Adds known capture settings to the card fixture. The settings are shared by the whole process,
// so they are reset both before and after a case; a case that needs other methods sets them itself
// before it opens the editor or its menu.
class capture : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    CurrentCaptureSettings() = CaptureSettings();
    CaptureSettings &s = CurrentCaptureSettings();
    s.photo.method = CaptureMethodCode::Twain;
    s.signature.method = CaptureMethodCode::NotUsed;
  }
  void TearDown() override {
    // A case that scanned may leave the scanner layer loaded; it is unloaded before the settings
    // and the register go.
    if (TwainState > 0) UnloadTwain();
    CurrentCaptureSettings() = CaptureSettings();
    CardPrintTest::TearDown();
  }
  QTemporaryDir dir_;
};

// Three imports in one editor session: cancelled, undecodable and accepted. The first two must
// leave photo and FImChanged alone, so the third starts from the same state.
TEST_F(capture, PhotoFromFileGoesOntoTheCard) {
  ASSERT_NO_FATAL_FAILURE(install());
  const QString file = WritePicture(dir_, "foto.png", BlockPicture({600, 800}));
  const QString broken = dir_.filePath(QStringLiteral("trasig.png"));
  // The name ends in .png but the bytes are no image, so decoding is what fails.
  ASSERT_TRUE(WriteFileBytes(broken, "no picture"));
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    const QImage before = e.photo().toImage();
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(LayoutPictures(e, QStringLiteral("34")).isEmpty());

    // Cancelled: nothing changes.
    ui_.answerFiles({file});
    // Both answers are queued before the click, which does not return until its dialogs are
    // closed: the file choice first, then the capture dialog, where false means Cancel.
    AnswerCapture(ui_, [](TdlgCapture *) { return false; });
    e.miImportPhotoFileClick();
    EXPECT_EQ(e.photo().toImage(), before);
    EXPECT_FALSE(e.FImChanged);
    // A file that does not decode: nothing either.
    const int shown = CaptureDialogs(ui_);
    ui_.answerFiles({broken});
    e.miImportPhotoFileClick();
    // The cancelled import has already been counted, so an equal count, not zero, shows that no
    // capture dialog opened for the broken file.
    EXPECT_EQ(CaptureDialogs(ui_), shown);
    EXPECT_EQ(e.photo().toImage(), before);
    EXPECT_FALSE(e.FImChanged);

    ui_.answerFiles({file});
    AnswerCapture(ui_, [](TdlgCapture *capture) {
      // A picture from a file has no driver name in the title; a scan adds " - " and its source.
      EXPECT_EQ(capture->windowTitle(), QStringLiteral("Importera Foto"));
      return true;
    });
    e.miImportPhotoFileClick();
    EXPECT_TRUE(e.FImChanged);
    const QImage photo = e.photo().toImage();
    ASSERT_FALSE(photo.isNull());
    EXPECT_NE(photo, before);
    // The top-left block of the picture, not Anna's stored photo.
    const QColor corner = photo.pixelColor(2, 2);
    // Nearly black is wanted. Anna's stored photo is solid red 0xC00000 with a sum of about 192,
    // so it could not pass.
    EXPECT_LT(corner.red() + corner.green() + corner.blue(), 60);
    const QList<QImage> onCard = LayoutPictures(e, QStringLiteral("34"));
    ASSERT_FALSE(onCard.isEmpty());
    for (const QImage &image : onCard) EXPECT_EQ(image.size(), photo.size());
    EXPECT_EQ(e.imPhoto->pixmap().size(), photo.size());
    // The method served this one call.
    EXPECT_EQ(CurrentCaptureSettings().photo.method, CaptureMethodCode::Twain);
    e.Ejskrivkunnig1Click();
    SaveTestShot(&e);
  }));
  EditCurrentCard();
  // Importing from a file borrows the method for one call; the workstation's stored choice must
  // not be written on the way.
  EXPECT_EQ(db().selectValue(QStringLiteral("select count(*) from Settings where Name = 'Foto metod'")).toInt(), 0);
}

TEST_F(capture, OneScanSplitIntoBothPictures) {
  ASSERT_NO_FATAL_FAILURE(UseSaneConfig("default"));
  ASSERT_NO_FATAL_FAILURE(install());
  CaptureSettings &s = CurrentCaptureSettings();
  // Pointers, so the loop changes the shared settings themselves. One scan can serve both pictures
  // when both kinds use the same method.
  for (CaptureKindSettings *kind : {&s.photo, &s.signature}) {
    kind->method = CaptureMethodCode::Twain;
    kind->twainSource = kTest0;
    kind->showScannerUI = false;
  }
  s.split = true;
  s.splitPos = 75;
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    const QImage photoBefore = e.photo().toImage();
    // The scan counter belongs to the process, so the check below uses the difference.
    const int scans = TwainScanCount();
    // The answers are used in the order they are queued: the photo's dialog comes first, then the
    // signature's.
    AnswerCapture(ui_, [](TdlgCapture *capture) {
      EXPECT_EQ(capture->windowTitle(), QStringLiteral("Importera Foto - ") + kTest0);
      return true;
    });
    AnswerCapture(ui_, [](TdlgCapture *capture) {
      EXPECT_EQ(capture->windowTitle(), QStringLiteral("Importera Signatur - ") + kTest0);
      return true;
    });
    e.btImport->click();
    // One scan but two dialogs: the second picture is cut from the scan already held, not scanned
    // again.
    EXPECT_EQ(TwainScanCount() - scans, 1);
    EXPECT_EQ(CaptureDialogs(ui_), 2);
    EXPECT_TRUE(e.FImChanged);
    EXPECT_NE(e.photo().toImage(), photoBefore);
    ASSERT_FALSE(e.signature().toImage().isNull());
    const QList<QImage> signatures = LayoutPictures(e, QStringLiteral("41"));
    ASSERT_FALSE(signatures.isEmpty());
    for (const QImage &image : signatures) EXPECT_EQ(image.size(), e.signature().toImage().size());
  }));
  EditCurrentCard();
}

TEST_F(capture, SplitValueOnlyForBothFromOneSource) {
  CaptureSettings s;
  s.photo.method = s.signature.method = CaptureMethodCode::Twain;
  s.photo.twainSource = QStringLiteral("Skanner A");
  s.signature.twainSource = QStringLiteral("Skanner B");
  s.photo.dsDevice = QStringLiteral("Kamera");
  s.split = true;
  s.splitPos = 70;
  s.splitVertical = true;
  // A split needs kind 1, "Split" on and the same method for both; the photo then gets splitPos,
  // here 70, and the signature 100. Otherwise both get 0. The photo's keep follows kind 1 alone,
  // so it stays true in the last two rows though nothing is split.
  const struct {
    int kind;
    bool split;
    CaptureMethodCode signatureMethod;
    int photoSplit, signatureSplit;
    bool keep;
  } cases[] = {
      {1, true, CaptureMethodCode::Twain, 70, 100, true},    // one scan for both
      {2, true, CaptureMethodCode::Twain, 0, 0, false},      // "Foto" alone
      {3, true, CaptureMethodCode::Twain, 0, 0, false},      // "Signatur" alone
      {1, false, CaptureMethodCode::Twain, 0, 0, true},      // "Split" off
      {1, true, CaptureMethodCode::File, 0, 0, true},        // different methods
  };
  for (const auto &c : cases) {
    // Both fields are set in each round because s is reused; the photo's method stays Twain
    // throughout.
    s.split = c.split;
    s.signature.method = c.signatureMethod;
    const CaptureRequest photo = PhotoCaptureRequest(s, c.kind);
    const CaptureRequest signature = SignatureCaptureRequest(s, c.kind);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(photo.split, c.photoSplit);
    EXPECT_EQ(signature.split, c.signatureSplit);
    EXPECT_EQ(photo.keep, c.keep);
    EXPECT_FALSE(signature.keep);
    EXPECT_EQ(photo.kind, 1);
    EXPECT_EQ(signature.kind, 2);
    // The direction is passed on even when the split value is 0.
    EXPECT_TRUE(photo.vertical);
    EXPECT_EQ(photo.driver, QStringLiteral("Skanner A"));
    EXPECT_EQ(signature.driver, c.signatureMethod == CaptureMethodCode::Twain ? QStringLiteral("Skanner B") : "");
  }
  // A camera names its device for the photo only.
  s.photo.method = s.signature.method = CaptureMethodCode::DirectShow;
  EXPECT_EQ(PhotoCaptureRequest(s, 1).driver, QStringLiteral("Kamera"));
  EXPECT_EQ(SignatureCaptureRequest(s, 1).driver, QString());
}

TEST_F(capture, ImportMenuFollowsTheMethods) {
  ASSERT_NO_FATAL_FAILURE(install());
  using M = CaptureMethodCode;
  // The two import entries are enabled for every method except NotUsed. The file entries would
  // repeat the normal import when the method is File, so both are hidden there. With NotUsed the
  // photo can still come from a file, the signature cannot.
  const struct {
    M method;
    bool enabled, photoFile, signatureFile;
  } cases[] = {
      {M::VideoDriver, true, true, true},
      {M::Twain, true, true, true},
      {M::File, true, false, false},
      {M::NotUsed, false, true, false},
      {M::DirectShow, true, true, true},
  };
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    EXPECT_EQ(e.miImportSignatureFile->text(), QStringLiteral("Signatur  (importera från fil)"));
    // "Foto & signatur" shows its "&": no caption of the editor has an "&"
    // that would underline the space after it.
    EXPECT_EQ(e.Fotosignatur1->text(), QStringLiteral("Foto && signatur"));
    // The caption is what follows the third tab of a dumped line; section(…, 3) keeps later tabs
    // as part of it.
    for (const QString &line : RawCaptions(&e))
      EXPECT_FALSE(HasLoneHotkeyMark(line.section(QLatin1Char('\t'), 3))) << line.toStdString();
    for (const auto &c : cases) {
      SCOPED_TRACE(int(c.method));
      CurrentCaptureSettings().photo.method = c.method;
      CurrentCaptureSettings().signature.method = c.method;
      // Works out the entries from the settings just assigned. Without this call the checks would
      // see the state of the round before.
      e.PopupMenu1Popup();
      EXPECT_EQ(e.Endastfoto1->isEnabled(), c.enabled);
      EXPECT_EQ(e.Enadastsignatur1->isEnabled(), c.enabled);
      EXPECT_EQ(e.miImportPhotoFile->isVisible(), c.photoFile);
      EXPECT_EQ(e.miImportSignatureFile->isVisible(), c.signatureFile);
      // The separator goes when both file entries are hidden, as with File, so no line is left
      // dangling.
      EXPECT_EQ(e.miImportFileSeparator->isVisible(), c.photoFile || c.signatureFile);
    }
    // The photo's file entry alone.
    CurrentCaptureSettings().photo.method = M::Twain;
    CurrentCaptureSettings().signature.method = M::File;
    // Opens the real menu without calling PopupMenu1Popup here. The loop ended with both file
    // entries visible, so a hidden signature entry shows that opening the menu refreshes it.
    e.PopupMenu1->popup(e.btImport->mapToGlobal(QPoint(0, e.btImport->height())));
    // popup() returns at once, so the picture has to wait until the menu is on the screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(e.PopupMenu1));
    EXPECT_TRUE(e.miImportPhotoFile->isVisible());
    EXPECT_FALSE(e.miImportSignatureFile->isVisible());
    EXPECT_TRUE(e.miImportFileSeparator->isVisible());
    SaveTestShot(e.PopupMenu1, QStringLiteral("-menu"));
    e.PopupMenu1->hide();
  }));
  EditCurrentCard();
}

TEST_F(capture, AdjustFramesTheHeldPhotoAgain) {
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_NO_FATAL_FAILURE(addSecondCard());
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    const QImage before = e.photo().toImage();
    ASSERT_FALSE(before.isNull());
    AnswerCapture(ui_, [](TdlgCapture *capture) {
      // Changes the framing, so that an accepted adjustment gives a picture unlike the one before.
      capture->ZoomBy(true);
      return true;
    });
    e.Justerafoto1Click();
    EXPECT_EQ(CaptureDialogs(ui_), 1);
    EXPECT_TRUE(e.FImChanged);
    EXPECT_NE(e.photo().toImage(), before);
    // value(0) gives a null image when the card has no photo object; the sizes then differ and the
    // check fails without reading past the list.
    EXPECT_EQ(LayoutPictures(e, QStringLiteral("34")).value(0).size(), e.photo().toImage().size());
  }));
  EditCurrentCard();
  // Per has no photo: nothing happens.
  cards().Last();
  // Drops the adjustment dialog counted in the first session, so that 0 below means none in this
  // one.
  ui_.clear();
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    ASSERT_TRUE(e.photo().isEmpty());
    e.Justerafoto1Click();
    // The double click on the photo is a second way to the adjustment and must do nothing either.
    e.ImFotoDblClick(e.imPhoto);
    EXPECT_EQ(CaptureDialogs(ui_), 0);
    EXPECT_FALSE(e.FImChanged);
  }));
  EditCurrentCard();
}

TEST_F(capture, SettingsWriteTheWorkstationKeys) {
  ASSERT_NO_FATAL_FAILURE(install());
  // Reads the table anew at each call, so the same lambda shows the state before, during and after
  // the edit. Both spellings of the section name are in use and both must be asked for.
  const auto rows = [this] {
    return db()
        .select(QStringLiteral("select Section, Name, Value from Settings where Section in ('Bildimport', "
                               "'BildImport') order by Section, Name"))
        .rows;
  };
  ASSERT_TRUE(rows().empty());
  // Changed in memory alone; it must reach the table by way of the accepted settings dialog.
  CurrentCaptureSettings().photo.twainSource = QStringLiteral("Skanner X");
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    // Queued from inside the editor's handler, this answers the dialog nested in it. Rejected must
    // write no row.
    ui_.answerDialog(int(QDialog::Rejected));
    e.miImportSettingsClick();
    EXPECT_TRUE(rows().empty());
    ui_.answerDialog([](QDialog *dialog) {
      // A dialog of another class fails the check instead of being misread, and the handler still
      // returns so the modal call can end.
      auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
      EXPECT_TRUE(d);
      if (d) d->foto.hideScannerUI->setChecked(true);
      return int(QDialog::Accepted);
    });
    // The right button on the import button opens the same settings as the menu entry used above.
    e.btImportMouseDown(Qt::RightButton);
  }));
  EditCurrentCard();
  const auto written = rows();
  ASSERT_EQ(written.size(), 16u);
  QStringList names;
  for (const auto &row : written) names << row.value(1).toString();
  EXPECT_TRUE(names.contains(QStringLiteral("ImporteraBåda")));
  EXPECT_TRUE(names.contains(QStringLiteral("Ds-source foto")));
  // The handler never touched the source, so this value came from the settings in memory.
  EXPECT_EQ(db().selectValue(QStringLiteral("select Value from Settings where Name = 'Foto twaindrivrutin'")).toString(),
            QStringLiteral("Skanner X"));
  // The stored value is the reverse of the check box: "hide" ticked gives 0 for showing the
  // scanner's window.
  EXPECT_EQ(db().selectValue(QStringLiteral("select Value from Settings where Name = 'ScannerUI'")).toString(),
            QStringLiteral("0"));
}

// A suite name of its own; the fixture builds the test folder and PDF name from it.
class textsignature : public capture {};

TEST_F(textsignature, TwoLinesInTheirRows) {
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(40);
  // The system must put Liberation Sans in place of Arial, or the letters checked below would have
  // other shapes and sizes.
  EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    const QImage image = TextSignature(kind);
    ASSERT_EQ(image.size(), QSize(600, 150));
    EXPECT_EQ(image.depth(), 24);
    // The image is 150 high. The text lines own rows 30 to 79 and 80 to 129; ink left of column
    // 30, above row 30 or below row 129 is stray. A dark pixel at (100, 79) counts as upper, at
    // (100, 80) as lower, at (29, 80) as both lower and stray.
    bool upper = false, lower = false, stray = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (!Dark(image.pixel(x, y))) continue;
        if (x < 30 || y < 30 || y > 129) stray = true;
        if (y >= 30 && y <= 79) upper = true;
        if (y >= 80 && y <= 129) lower = true;
      }
    EXPECT_FALSE(stray);
    EXPECT_TRUE(upper);
    EXPECT_TRUE(lower);
    EXPECT_EQ(image.pixelColor(599, 149), QColor(Qt::white));
  }
  EXPECT_NE(TextSignature(1), TextSignature(2));
  // Kinds other than 1 and 2 are tried with 3, which gives a null image, not a blank one.
  EXPECT_TRUE(TextSignature(3).isNull());
}

TEST_F(textsignature, ReplacesTheSignature) {
  ASSERT_NO_FATAL_FAILURE(install());
  ui_.answerDialog(Look([&](TdlgEditKort &e) {
    ASSERT_FALSE(e.signature().isEmpty());  // Anna's drawn one
    e.Kanejunderteckna1Click();
    EXPECT_TRUE(e.FImChanged);
    // QImage compares unequal when the formats differ, so the held picture is first brought to 24
    // bits. Equality then means that no pixel changed on the way into the editor.
    EXPECT_EQ(e.signature().toImage().convertToFormat(QImage::Format_RGB888), TextSignature(2));
    for (const QImage &image : LayoutPictures(e, QStringLiteral("41"))) EXPECT_EQ(image.size(), QSize(600, 150));
    // Called on top of the other text signature, which it must replace and not add to.
    e.Ejskrivkunnig1Click();
    EXPECT_EQ(e.signature().toImage().convertToFormat(QImage::Format_RGB888), TextSignature(1));
    SaveTestShot(&e);
  }));
  EditCurrentCard();
}
