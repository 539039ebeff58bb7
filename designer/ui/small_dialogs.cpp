/*
 * Each dialog's constructor assembles its widgets, and the matching Show function runs the dialog
 * on the stack through HookModalDialog and reads its state only after Accepted. Several answers
 * travel back as one TAB-separated string. The missing-logo dialog chains a file chooser behind
 * its OK button, while the other three accept at once. For paste special the clipboard is first
 * reduced to three flags, which decide whether a dialog is needed, which rows are enabled and
 * which ticks count.
 */
#include "designer/ui/small_dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/text_helpers.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"

namespace {

// Shared by the text view, both picture previews and the metafile rendering, so the three rows of
// the paste dialog get contents of one size.
const QSize kPreviewFrame(120, 80);
const char kEmfType[] = "image/x-emf";
const char kWmfType[] = "image/x-wmf";

// The key is plain Latin-1, but the Swedish text holds letters such as å and ä, so it has to be
// decoded as UTF-8.
QString Lang(const char *key, const char *text) { return LangText(QLatin1String(key), QString::fromUtf8(text)); }

// OK and Cancel at the foot of a dialog.
QHBoxLayout *FootButtons(QDialog *dialog, QPushButton **ok, QPushButton **cancel, const QString &okText) {
  *ok = new QPushButton(okText, dialog);
  (*ok)->setObjectName(QStringLiteral("btOK"));
  (*ok)->setDefault(true);
  *cancel = new QPushButton(Lang("Cancel", "Avbryt"), dialog);
  (*cancel)->setObjectName(QStringLiteral("btCancel"));
  // Cancel is wired here because it means the same in each dialog. OK is left to the caller, since
  // the missing-logo dialog must not accept straight away.
  QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // The row has no parent yet; the caller has to add it to a layout, which then takes ownership of
  // it.
  auto *row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(*ok);
  row->addWidget(*cancel);
  return row;
}

// A picture drawn into the preview frame, keeping its aspect ratio.
QLabel *PreviewLabel(const QImage &image, QWidget *parent) {
  // A new pixmap has undefined contents, so it is filled before anything else. A null image then
  // leaves a plain white frame instead of random pixels.
  QPixmap frame(kPreviewFrame);
  frame.fill(Qt::white);
  if (!image.isNull()) {
    // The painter lives only in this block, so it has finished with the pixmap before the label
    // takes it.
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PreviewRect(image.size(), kPreviewFrame), image);
  }
  auto *label = new QLabel(parent);
  label->setFrameShape(QFrame::Box);
  label->setPixmap(frame);
  return label;
}

// The caller must have found one of the two metafile types first. EMF is taken when both are
// there, and WMF is asked for in any other case.
QImage MetafilePreview(const QMimeData *data) {
  const QByteArray bytes = data->data(QLatin1String(data->hasFormat(QLatin1String(kEmfType)) ? kEmfType : kWmfType));
  Picture picture;
  // A metafile that cannot be loaded gives a null image, which PreviewLabel shows as an empty
  // frame; the row itself stays enabled.
  if (!LoadMetafileStreamIntoImage(picture, kPreviewFrame, bytes, false)) return QImage();
  return picture.toImage();
}

}  // namespace

// --- Missing logo -----------------------------------------------------------

TdlgFelSokvag::TdlgFelSokvag(const QString &missingFile, QWidget *parent) : QDialog(parent), missing_(missingFile) {
  setObjectName(QStringLiteral("dlgFelSokvag"));
  setWindowTitle(QStringLiteral("Felaktig sökväg"));
  laText = new QLabel(QStringLiteral("Kan inte hitta logo:\r\n") + missingFile +
                          QStringLiteral("\r\n\r\nAnge annan sökväg till logon eller avbryt."),
                      this);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(laText);
  layout->addLayout(FootButtons(this, &btOK, &btCancel, QStringLiteral("Ange annan sökväg")));
  // OK does not accept the dialog directly; btOKClick does so once a usable file has been picked.
  connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
}

void TdlgFelSokvag::btOKClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = QStringLiteral("Ange annan sökväg till logon");
  // The chooser is handed the missing path as its file name, so the request carries what the
  // layout was looking for.
  request.fileName = missing_;
  request.filter = QStringLiteral(
      "Bilder (*.jpg *.jpeg *.png *.bmp *.ico *.emf *.wmf);;JPEG-bilder (*.jpg *.jpeg);;PNG-bilder (*.png);;"
      "BMP-bilder (*.bmp);;Ikoner (*.ico);;EMF-metafiler (*.emf);;WMF-metafiler (*.wmf)");
  const QStringList files = HookChooseFiles(request);
  // A cancelled chooser, or a path that is not an existing file, returns without closing the
  // dialog, so the user can try again or press Cancel.
  if (files.isEmpty() || !QFileInfo(files.first()).isFile()) return;
  // The choice is stored before accept, because ShowMissingLogoDialog reads it as soon as the
  // modal run ends.
  chosen_ = files.first();
  accept();
}

QString ShowMissingLogoDialog(const QString &missingFile) {
  TdlgFelSokvag dialog(missingFile);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.chosenFile();
}

// --- Paste special ----------------------------------------------------------

ClipboardFormats ClipboardFormatsOf(const QMimeData *data) {
  ClipboardFormats present;
  // No data counts as an empty clipboard: all three flags stay false, and ShowPasteSpecialDialog
  // returns before it would use the pointer.
  if (!data) return present;
  present.text = data->hasText();
  present.metafile = data->hasFormat(QLatin1String(kEmfType)) || data->hasFormat(QLatin1String(kWmfType));
  present.bitmap = data->hasImage();
  return present;
}

// For a 120 x 80 frame the inner area is 118 x 78. A 200 x 100 picture fills the width: height 100
// * 118 / 200 = 59, giving a rectangle at (1, 10) of 118 x 59. A 100 x 200 picture would be 236
// high, so the height is cut to 78 and the width becomes 39, at (40, 1).
QRect PreviewRect(const QSize &picture, const QSize &frame) {
  const int w = frame.width() - 2;
  const int h = frame.height() - 2;
  // An empty picture would lead to a division by zero below, so it gets the whole inner area. The
  // qMax calls keep the size from going negative in a tiny frame.
  if (picture.isEmpty() || w <= 0 || h <= 0) return QRect(1, 1, qMax(w, 0), qMax(h, 0));
  int width = w;
  // The product is formed in 64 bits, as the height of a large picture times the frame width could
  // overflow an int.
  int height = int(qint64(picture.height()) * w / picture.width());
  if (height > h) {
    height = h;
    width = int(qint64(picture.width()) * h / picture.height());
  }
  return QRect(1 + (w - width) / 2, 1 + (h - height) / 2, width, height);
}

// The clipboard data is read only while the constructor runs; afterwards the dialog keeps just the
// flags.
TdlgPasteSpec::TdlgPasteSpec(const QMimeData *data, const ClipboardFormats &present, QWidget *parent)
    : QDialog(parent), present_(present) {
  setObjectName(QStringLiteral("dlgPasteSpec"));
  setWindowTitle(Lang("Paste from clipboard", "Klistra in från klippbord"));
  ckText = new QCheckBox(QStringLiteral("Text"), this);
  ckText->setObjectName(QStringLiteral("ckText"));
  ckMetafile = new QCheckBox(QStringLiteral("Metafil"), this);
  ckMetafile->setObjectName(QStringLiteral("ckMetafile"));
  ckBitmap = new QCheckBox(QStringLiteral("Bitmap"), this);
  ckBitmap->setObjectName(QStringLiteral("ckBitmap"));

  auto *text = new QPlainTextEdit(this);
  text->setReadOnly(true);
  text->setFixedSize(kPreviewFrame);
  if (present.text) text->setPlainText(data->text());
  QLabel *metafile = PreviewLabel(present.metafile ? MetafilePreview(data) : QImage(), this);
  QImage bitmap;
  // RGB888 has no alpha channel, so the preview shows the bitmap without transparency.
  if (present.bitmap) bitmap = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB888);
  QLabel *bitmapLabel = PreviewLabel(bitmap, this);

  auto *grid = new QGridLayout;
  // Each entry ties a tick box to its preview and its flag, in the same order as the flags in
  // Result.
  const struct {
    QCheckBox *box;
    QWidget *view;
    bool on;
  } rows[] = {{ckText, text, present.text}, {ckMetafile, metafile, present.metafile}, {ckBitmap, bitmapLabel, present.bitmap}};
  int row = 0;
  for (const auto &r : rows) {
    // A format that is absent is both disabled and unticked; those present start ticked, so OK
    // without changes takes all of them.
    r.box->setEnabled(r.on);
    r.box->setChecked(r.on);
    r.view->setEnabled(r.on);
    grid->addWidget(r.box, row, 0);
    grid->addWidget(r.view, row, 1);
    ++row;
  }
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(FootButtons(this, &btOK, &btCancel, QStringLiteral("OK")));
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  // Runs last, when all labels, boxes and buttons have been created.
  TranslateForm(this, QString());
}

// With text and bitmap present and ticked but no metafile, the result is 1, TAB, 0, TAB, 1, TAB.
// Testing present_ as well means an absent format gives 0 whatever its box says.
QString TdlgPasteSpec::Result() const {
  auto flag = [](bool on) { return on ? QStringLiteral("1\t") : QStringLiteral("0\t"); };
  return flag(present_.text && ckText->isChecked()) + flag(present_.metafile && ckMetafile->isChecked()) +
         flag(present_.bitmap && ckBitmap->isChecked());
}

QString ShowPasteSpecialDialog() {
  // The clipboard owns this object and may replace it when its contents change, so the pointer
  // must not be kept or deleted.
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  const ClipboardFormats present = ClipboardFormatsOf(data);
  const int count = int(present.text) + int(present.metafile) + int(present.bitmap);
  if (count == 0) return QString();
  // With a single format there is nothing to choose, so its flags are returned in the layout that
  // Result uses.
  if (count == 1)
    return QString::fromLatin1(present.text ? "1\t0\t0\t" : present.metafile ? "0\t1\t0\t" : "0\t0\t1\t");
  TdlgPasteSpec dialog(data, present);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.Result();
}

// --- Move -------------------------------------------------------------------

TdlgMove::TdlgMove(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgMove"));
  setWindowTitle(Lang("Move objects", "Flytta objekt"));
  // Both distances start at 0, so OK without typing returns a move by nothing rather than empty
  // fields.
  edX = new QLineEdit(QStringLiteral("0"), this);
  edX->setObjectName(QStringLiteral("edX"));
  edY = new QLineEdit(QStringLiteral("0"), this);
  edY->setObjectName(QStringLiteral("edY"));
  ckCopy = new QCheckBox(Lang("Move copy", "Flytta kopia"), this);
  ckCopy->setObjectName(QStringLiteral("ckCopy"));
  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("X:"), this), 0, 0);
  grid->addWidget(edX, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Y:"), this), 1, 0);
  grid->addWidget(edY, 1, 1);
  grid->addWidget(ckCopy, 2, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(FootButtons(this, &btOK, &btCancel, QStringLiteral("OK")));
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  TranslateForm(this, QString());
}

QString ShowMoveDialog() {
  TdlgMove dialog;
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  // The TAB after Y is written even without a copy, so the third field is there but empty. Typing
  // 10 and -5 gives 10, TAB, -5, TAB, followed by 1 when a copy is wanted.
  QString result = dialog.edX->text() + u'\t' + dialog.edY->text() + u'\t';
  if (dialog.ckCopy->isChecked()) result += u'1';
  return result;
}

// --- Leading label ------------------------------------------------------------

TdlgTextAsLabel::TdlgTextAsLabel(const QString &currentField, const QString &fields, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dlgTextAsLabel"));
  setWindowTitle(Lang("Set as leading text", "Ange som ledtext"));
  cbField = new QComboBox(this);
  cbField->setObjectName(QStringLiteral("cbField"));
  // The box is editable so that a field outside the list can be kept or typed. NoInsert stops
  // Enter from adding typed text as an item, which keeps the item positions fixed.
  cbField->setEditable(true);
  cbField->setInsertPolicy(QComboBox::NoInsert);
  // Item 0 must stay the choice for no leading text; the search below and ShowTextAsLabelDialog
  // both rely on that position.
  cbField->addItem(u'{' + Lang("Not a label text", "Ange inte som ledtext"));
  for (const QString &field : fields.split(u'\t', Qt::SkipEmptyParts)) cbField->addItem(field);
  if (currentField.isEmpty()) {
    cbField->setCurrentIndex(0);
  } else {
    // The search starts at 1, so a field can never be matched with the choice for none; the first
    // match wins.
    int match = -1;
    for (int i = 1; i < cbField->count() && match < 0; ++i)
      if (SameTextStr(cbField->itemText(i), currentField)) match = i;
    // A field that is no longer in the list is shown as typed text instead of being lost.
    if (match >= 0) cbField->setCurrentIndex(match);
    else cbField->setEditText(currentField);
  }
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Lang("The leading text is printed only when the data field is filled in.",
                                    "Ledtext skrivs endast ut om datafältet är ifyllt."),
                               this));
  layout->addWidget(new QLabel(Lang("Data field", "Datafält"), this));
  layout->addWidget(cbField);
  layout->addLayout(FootButtons(this, &btOK, &btCancel, QStringLiteral("OK")));
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  TranslateForm(this, QString());
}

QString ShowTextAsLabelDialog(const QString &currentField, const QString &fields) {
  TdlgTextAsLabel dialog(currentField, fields);
  // Cancel needs its own value, because an empty string already means that the text leads no
  // field.
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QStringLiteral("-1");
  // The index alone is not enough: typing into an editable box can leave the index at 0 while the
  // text is something else. Only an untouched item 0 counts as none; otherwise the text shown is
  // the answer.
  const bool firstChosen = dialog.cbField->currentIndex() == 0 && dialog.cbField->currentText() == dialog.cbField->itemText(0);
  return firstChosen ? QString() : dialog.cbField->currentText();
}
