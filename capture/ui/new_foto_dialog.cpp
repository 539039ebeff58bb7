/*
 * Asks whether a newly captured picture may replace the one already in a file. The two public
 * functions differ in the kind they pass to Confirm, which builds the dialog, reports an old file
 * that failed to load and then waits for the answer. The constructor does the loading, so the
 * outcome is known before anything is shown. The dialog itself changes no file; it only returns
 * the answer.
 */
#include "capture/ui/new_foto_dialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "layout_engine/images/image_loading.h"

namespace {

bool IsSignature(int kind) { return kind == 2; }

// The program's date and time: the short date and the long time.
QString DateTimeText(const QDateTime &moment) { return FormatDatePicture(QStringLiteral("c"), QDateTimeToDateTime(moment)); }

// Fills the whole box and gives up the picture's proportions: 300 x 300 becomes 90 x 120 for a
// photo. A null image gives a null pixmap, so the label stays empty.
QPixmap Stretched(const QImage &picture, QSize size) {
  if (picture.isNull()) return QPixmap();
  return QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool Confirm(int kind, const QString &fileName, const QImage &newPicture) {
  TdlgNewFoto dialog(kind, fileName, newPicture);
  // The constructor has already tried the file, so the message can come before the question. The
  // question still follows, with an empty box for the old picture.
  if (!dialog.oldLoaded()) MsgInfo(dialog.loadFailureText());
  return HookModalDialog(&dialog) == QDialog::Accepted;
}

}  // namespace

TdlgNewFoto::TdlgNewFoto(int kind, const QString &fileName, const QImage &newPicture, QWidget *parent)
    : QDialog(parent), kind_(kind) {
  const bool signature = IsSignature(kind);
  setObjectName(QStringLiteral("dlgNewFoto"));
  // A photo at foto/123.jpg gives "Foto finns redan (123.jpg)"; the folder is left out.
  setWindowTitle((signature ? QStringLiteral("Signatur finns redan") : QStringLiteral("Foto finns redan")) +
                 QStringLiteral(" (") + QFileInfo(fileName).fileName() + QStringLiteral(")"));
  laLine1 = new QLabel(signature ? QStringLiteral("Vill du byta ut denna nya signatur")
                                 : QStringLiteral("Vill du byta ut detta nya foto"),
                       this);
  laLine1->setObjectName(QStringLiteral("laLine1"));
  laLine2 = new QLabel(signature ? QStringLiteral("mot denna som redan finns ?")
                                 : QStringLiteral("mot detta som redan finns ?"),
                       this);
  laLine2->setObjectName(QStringLiteral("laLine2"));
  const QSize box = signature ? QSize(132, 33) : QSize(90, 120);
  imNew = new QLabel(this);
  imNew->setObjectName(QStringLiteral("imNew"));
  imOld = new QLabel(this);
  imOld->setObjectName(QStringLiteral("imOld"));
  for (QLabel *image : {imNew, imOld}) {
    image->setFixedSize(box);
    image->setFrameShape(QFrame::Box);
  }
  imNew->setPixmap(Stretched(newPicture, box));
  QImage old;
  oldLoaded_ = LoadPictureEx(fileName, old);
  if (oldLoaded_) imOld->setPixmap(Stretched(old, box));
  // The new picture arrives as a bare image, so its date is the moment the dialog is built; the
  // old one shows when its file was last modified.
  laNewDate = new QLabel(DateTimeText(QDateTime::currentDateTime()), this);
  laNewDate->setObjectName(QStringLiteral("laNewDate"));
  laOldDate = new QLabel(DateTimeText(QFileInfo(fileName).lastModified()), this);
  laOldDate->setObjectName(QStringLiteral("laOldDate"));
  btYes = new QPushButton(QStringLiteral("Ja"), this);
  btYes->setObjectName(QStringLiteral("btYes"));
  btNo = new QPushButton(QStringLiteral("Nej"), this);
  btNo->setObjectName(QStringLiteral("btNo"));
  // Enter answers "Nej", as Escape does, so replacing the old picture takes a deliberate choice.
  btNo->setDefault(true);

  auto *pictures = new QGridLayout;
  pictures->addWidget(imNew, 0, 0, Qt::AlignCenter);
  pictures->addWidget(imOld, 0, 1, Qt::AlignCenter);
  pictures->addWidget(laNewDate, 1, 0, Qt::AlignCenter);
  pictures->addWidget(laOldDate, 1, 1, Qt::AlignCenter);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btYes);
  buttons->addWidget(btNo);
  auto *outer = new QVBoxLayout(this);
  outer->setSpacing(signature ? 2 : 6);
  outer->addWidget(laLine1);
  outer->addWidget(laLine2);
  outer->addLayout(pictures);
  outer->addLayout(buttons);
  connect(btYes, &QPushButton::clicked, this, &QDialog::accept);
  connect(btNo, &QPushButton::clicked, this, &QDialog::reject);
}

QString TdlgNewFoto::loadFailureText() const {
  return IsSignature(kind_) ? QStringLiteral("Det gick inte att ladda den gamla signaturen.")
                            : QStringLiteral("Det gick inte att ladda den gamla bilden.");
}

bool ConfirmReplacePhoto(const QString &fileName, const QImage &newPicture) {
  return Confirm(1, fileName, newPicture);
}

bool ConfirmReplaceSignature(const QString &fileName, const QImage &newPicture) {
  return Confirm(2, fileName, newPicture);
}
