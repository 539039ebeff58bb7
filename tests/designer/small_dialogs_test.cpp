// The small dialogs of single designer commands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "designer/ui/small_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the paste special, move, text as label and missing logo dialogs without a user and checks
// the strings they return. Each test queues its answers on a UiRecorder first, since the Show
// function runs the dialog and returns only after the queued handler has filled in fields, clicked
// or chosen a result. The paste tests also depend on the system clipboard, which this helper fills
// with a chosen mix of formats before each call.
void SetClipboard(bool text, bool bitmap, bool metafile = false) {
  auto *data = new QMimeData;
  if (text) data->setText(QStringLiteral("Rad ett\nRad två"));
  if (bitmap) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    data->setImageData(image);
  }
  if (metafile) data->setData(QStringLiteral("image/x-emf"), ReadFileBytes(FixturePath(QStringLiteral("img/logo.emf"))));
  // The clipboard takes ownership of data, so nothing here deletes it. The call replaces the
  // earlier content, so formats from one step don't leak into the next.
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

TEST(smalldialogs, PasteSpecialOffersWhatTheClipboardHolds) {
  UiRecorder ui;
  SetClipboard(true, false);
  // The fields are text, metafile and bitmap in that order, each 1 or 0. With a single format
  // there is nothing to choose, so the answer comes without a dialog.
  EXPECT_EQ(ShowPasteSpecialDialog(), QStringLiteral("1\t0\t0\t"));
  SetClipboard(false, true);
  EXPECT_EQ(ShowPasteSpecialDialog(), QStringLiteral("0\t0\t1\t"));
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(ShowPasteSpecialDialog(), QString());
  EXPECT_TRUE(ui.calls().empty());

  SetClipboard(true, true);
  // Both start at the value that fails the checks below, so a handler that never ran can't pass.
  bool ticked = false, metafileEnabled = true;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgPasteSpec *>(d);
    ticked = dialog->ckText->isChecked() && dialog->ckBitmap->isChecked();
    metafileEnabled = dialog->ckMetafile->isEnabled();
    SaveTestShot(d);
    dialog->ckBitmap->setChecked(false);
    dialog->btOK->click();
    return dialog->result();
  });
  EXPECT_EQ(ShowPasteSpecialDialog(), QStringLiteral("1\t0\t0\t"));
  EXPECT_TRUE(ticked);
  EXPECT_FALSE(metafileEnabled);

  SetClipboard(true, true, true);
  // The handler touches no box, so 1 in all three fields shows that each format on the clipboard
  // starts ticked.
  ui.answerDialog([&](QDialog *d) {
    SaveTestShot(d, QStringLiteral("-three"));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(ShowPasteSpecialDialog(), QStringLiteral("1\t1\t1\t"));
  ui.answerDialog(QDialog::Rejected);
  EXPECT_EQ(ShowPasteSpecialDialog(), QString());

  // Previews keep the picture's aspect ratio, centred in the frame.
  EXPECT_EQ(PreviewRect(QSize(1000, 800), QSize(120, 80)), QRect(11, 1, 97, 78));
  // A one pixel border leaves 118 x 78. The 40 x 20 picture fills the width, giving height 59 and
  // top (80 - 59) / 2 = 10, rounded down; the 1000 x 800 one above is bound by the height instead.
  EXPECT_EQ(PreviewRect(QSize(40, 20), QSize(120, 80)), QRect(1, 10, 118, 59));
}

TEST(smalldialogs, MoveAndLeadingLabel) {
  UiRecorder ui;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgMove *>(d);
    EXPECT_EQ(dialog->edX->text(), QStringLiteral("0"));
    dialog->edX->setText(QStringLiteral("5"));
    dialog->edY->setText(QStringLiteral("-2,5"));
    SaveTestShot(d, QStringLiteral("-move"));
    return int(QDialog::Accepted);
  });
  // The numbers come back as typed, decimal comma included. The third field is empty unless the
  // copy box is ticked, when it is 1.
  EXPECT_EQ(ShowMoveDialog(), QStringLiteral("5\t-2,5\t"));
  ui.answerDialog([&](QDialog *d) {
    static_cast<TdlgMove *>(d)->ckCopy->setChecked(true);
    return int(QDialog::Accepted);
  });
  // The zeros also show that the 5 and -2,5 of the previous run are not remembered.
  EXPECT_EQ(ShowMoveDialog(), QStringLiteral("0\t0\t1"));
  ui.answerDialog(QDialog::Rejected);
  EXPECT_EQ(ShowMoveDialog(), QString());

  const QString fields = QStringLiteral("Förnamn[DB]\tOrt[DB]\t");
  QString shown;
  ui.answerDialog([&](QDialog *d) {
    auto *box = static_cast<TdlgTextAsLabel *>(d)->cbField;
    shown = box->currentText();
    // Two fields plus the leading choice for no label.
    EXPECT_EQ(box->count(), 3);
    SaveTestShot(d, QStringLiteral("-label"));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(ShowTextAsLabelDialog(QString(), fields), QString());
  EXPECT_EQ(shown, QStringLiteral("{Ange inte som ledtext"));

  ui.answerDialog([&](QDialog *d) {
    shown = static_cast<TdlgTextAsLabel *>(d)->cbField->currentText();
    return int(QDialog::Accepted);
  });
  // The match ignores case and returns the list's own spelling.
  EXPECT_EQ(ShowTextAsLabelDialog(QStringLiteral("ort[db]"), fields), QStringLiteral("Ort[DB]"));
  ui.answerDialog([&](QDialog *d) {
    shown = static_cast<TdlgTextAsLabel *>(d)->cbField->currentText();
    return int(QDialog::Accepted);
  });
  // A label missing from the list is kept, so accepting the dialog unchanged doesn't lose it.
  EXPECT_EQ(ShowTextAsLabelDialog(QStringLiteral("Okänt[DB]"), fields), QStringLiteral("Okänt[DB]"));
  EXPECT_EQ(shown, QStringLiteral("Okänt[DB]"));
  ui.answerDialog(QDialog::Rejected);
  // Cancel needs its own value, because an empty string already means that no label was chosen.
  EXPECT_EQ(ShowTextAsLabelDialog(QString(), fields), QStringLiteral("-1"));
}

TEST(smalldialogs, MissingLogoWantsAnExistingFile) {
  QTemporaryDir dir;
  const QString found = dir.filePath(QStringLiteral("ny.jpg"));
  WriteFileBytes(found, ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg"))));
  UiRecorder ui;
  bool stayedOpen = false;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgFelSokvag *>(d);
    SaveTestShot(d);
    dialog->btOK->click();  // a file that does not exist
    // Read between the two clicks, as the second one accepts the dialog and would hide a first
    // click that had wrongly closed it.
    stayedOpen = dialog->result() != QDialog::Accepted;
    dialog->btOK->click();
    return dialog->result();
  });
  // Answers are used in the order queued: the name that was never created, then the real file.
  ui.answerFiles({dir.filePath(QStringLiteral("finns-inte.jpg"))});
  ui.answerFiles({found});
  EXPECT_EQ(ShowMissingLogoDialog(QStringLiteral("\\logo\\borta.jpg")), found);
  EXPECT_TRUE(stayedOpen);
  ASSERT_GE(ui.calls().size(), 3u);
  EXPECT_EQ(ui.calls()[1].text, QStringLiteral("\\logo\\borta.jpg"));

  ui.answerDialog(QDialog::Rejected);
  EXPECT_EQ(ShowMissingLogoDialog(QStringLiteral("x.jpg")), QString());
}
