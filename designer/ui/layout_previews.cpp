/*
 * Draws a folder's layout files through the layout engine and offers them in an icon list, handing
 * back the path of the chosen one. LoadLayoutThumbnails takes the file list and resets the
 * position; AddNextThumbnail then draws one file per call, and ScheduleNext arms a zero-interval
 * timer while files remain. The drawing uses the shared engine, whose print images and LayoutLines
 * are overwritten for each thumbnail, so the size text has to be read before the next file is
 * drawn. Folder, mask and thumbnail size must be set before the dialog is shown, since showing it
 * starts the listing.
 */
#include "designer/ui/layout_previews.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/files/file_utils.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "designer/ui/edit_layout.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/layout_pictures.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

// Holds the bare pointer in a function-local static and hands out a reference, so the setter can
// assign through it. The picture is neither copied nor owned: it has to live until another pointer
// or null is set.
const Picture *&SamplePhoto() {
  static const Picture *photo = nullptr;
  return photo;
}

// The photo thumbnails show: the one set, else the open designer's sample.
const Picture *ThumbnailPhoto() {
  if (SamplePhoto()) return SamplePhoto();
  return DesignerSamplePhoto();
}

QImage RenderThumbnail(const QString &file, const QSize &size) {
  QImage image(size, QImage::Format_RGB888);
  // 4000 dots per metre is 4 per millimetre, so a thumbnail 128 pixels wide stands for 32 mm.
  image.setDotsPerMeterX(4000);
  image.setDotsPerMeterY(4000);
  image.fill(Qt::white);
  LayoutEngine &engine = Engine();
  // Has to come before the next lines, which dereference the engine's two print images. Both are
  // then cleared so that no picture from an earlier drawing shows up in this thumbnail.
  CreatePrintImages();
  engine.PrintPhotoImage->clear();
  engine.PrintSignatureImage->clear();
  if (const Picture *photo = ThumbnailPhoto(); photo && !photo->isEmpty()) *engine.PrintPhotoImage = *photo;
  // Without this, a file that yields no lines would leave the previous layout's header for
  // SizeText to read.
  engine.LayoutLines.clear();
  RenderLayoutToBitmap(file, image);
  return image;
}

// "(<wid> x <hei> mm)" of the layout just drawn; empty when its first line
// is no layout header.
QString SizeText() {
  const QString first = Engine().LayoutLines.value(0);
  if (first.isEmpty() || GetLayValue(QStringLiteral("typ"), first) != QLatin1String("csz")) return QString();
  return u'(' + GetLayValueAnywhere(QStringLiteral("wid"), first) + QStringLiteral(" x ") +
         GetLayValueAnywhere(QStringLiteral("hei"), first) + QStringLiteral(" mm)");
}

}  // namespace

void SetPreviewSamplePhoto(const Picture *photo) { SamplePhoto() = photo; }

TdlgPreViewLayouts::TdlgPreViewLayouts(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgPreViewLayouts"));
  resize(640, 480);

  lvLayouts = new QListWidget(this);
  lvLayouts->setObjectName(QStringLiteral("lvLayouts"));
  lvLayouts->setViewMode(QListView::IconMode);
  lvLayouts->setResizeMode(QListView::Adjust);
  lvLayouts->setMovement(QListView::Static);
  lvLayouts->setWordWrap(true);
  lvLayouts->setSelectionMode(QAbstractItemView::SingleSelection);
  lvLayouts->setIconSize(thumbSize_);

  lStat = new QLabel(this);
  lStat->setObjectName(QStringLiteral("lStat"));
  PB = new QProgressBar(this);
  PB->setObjectName(QStringLiteral("PB"));
  PB->setTextVisible(false);
  PB->setFixedWidth(150);
  btFolder = new QPushButton(QStringLiteral("Mapp"), this);
  btFolder->setObjectName(QStringLiteral("btFolder"));
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  // Stays disabled until an entry is selected; the selection handler below turns it on and off.
  btOK->setEnabled(false);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));

  auto *foot = new QHBoxLayout;
  foot->addWidget(lStat, 1);
  foot->addWidget(PB);
  foot->addWidget(btFolder);
  foot->addWidget(btOK);
  foot->addWidget(btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lvLayouts, 1);
  layout->addLayout(foot);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, [this] {
    GuardUi([this] {
      LoadLayoutThumbnails();
      ScheduleNext();
    });
  });
  // Single-shot, and armed again only after a thumbnail is finished, so steps cannot pile up
  // however slow a layout is to draw.
  stepTimer_ = new QTimer(this);
  stepTimer_->setSingleShot(true);
  stepTimer_->setInterval(0);
  connect(stepTimer_, &QTimer::timeout, this, [this] {
    GuardUi([this] {
      if (AddNextThumbnail()) ScheduleNext();
    });
  });

  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { accept(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  // A cancelled choice or the same folder leaves the list and any running build alone. A new
  // folder is loaded at once, without the 300 ms delay used on showing.
  connect(btFolder, &QPushButton::clicked, this, [this] {
    GuardUi([this] {
      const QString chosen = BrowseForFolder(folder_);
      if (chosen.isEmpty() || chosen == folder_) return;
      SetFolder(chosen);
      LoadLayoutThumbnails();
      ScheduleNext();
    });
  });
  // The status shows the one-based place in the whole file list: the third entry of 12 gives
  // "3/12", even while later thumbnails are still to come.
  connect(lvLayouts, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem *> selected = lvLayouts->selectedItems();
    btOK->setEnabled(!selected.isEmpty());
    if (!selected.isEmpty())
      lStat->setText(QString::number(lvLayouts->row(selected.first()) + 1) + u'/' + QString::number(files_.size()));
  });
  // Going through the button means a double click does nothing while OK is disabled.
  connect(lvLayouts, &QListWidget::itemDoubleClicked, this, [this] { btOK->click(); });
}

void TdlgPreViewLayouts::SetFolder(const QString &folder) {
  folder_ = folder;
  setWindowTitle(folder);
}

// Thumbnails already in the list keep the size they were drawn in; the new size applies to those
// drawn afterwards.
void TdlgPreViewLayouts::SetThumbnailSize(const QSize &size) {
  if (size != thumbSize_) thumbSize_ = size;
  lvLayouts->setIconSize(thumbSize_);
}

void TdlgPreViewLayouts::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  Timer1->start();
}

// closed_ is set in done and not cleared again, so a dialog object builds thumbnails for one run
// only.
void TdlgPreViewLayouts::ScheduleNext() {
  if (!closed_ && next_ < files_.size()) stepTimer_->start();
}

// Both timers are stopped first so that a step left over from the old list cannot run against the
// new one. The shared list is copied into files_, which keeps next_ valid if another listing
// replaces the shared one during the build.
void TdlgPreViewLayouts::LoadLayoutThumbnails() {
  Timer1->stop();
  stepTimer_->stop();
  ListFilesByMasks(IncludeTrailingBackslashIfAny(folder_), xPreMask);
  files_ = SharedFileList();
  next_ = 0;
  lvLayouts->clear();
  PB->setRange(0, int(files_.size()));
  PB->setValue(0);
  lStat->setText(QString::number(files_.size()));
}

// Returns false already on the call that adds the last thumbnail: with three files the calls give
// true, true, false. next_ moves on before the drawing, so a file whose drawing throws is not
// tried again.
bool TdlgPreViewLayouts::AddNextThumbnail() {
  if (closed_ || next_ >= files_.size()) return false;
  const QString file = files_.at(next_++);
  const QString name = ExtractFileNameEx(file, true);
  lStat->setText(QStringLiteral("Öppnar (") + QString::number(lvLayouts->count() + 1) + u'/' +
                 QString::number(files_.size()) + QStringLiteral(") ") + name);
  const QImage thumbnail = RenderThumbnail(file, thumbSize_);
  QString caption = name;
  if (FInfo) {
    const QString size = SizeText();
    if (!size.isEmpty()) caption += u'\n' + size;
  }
  auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), caption, lvLayouts);
  item->setData(Qt::UserRole, name);
  if (!xCurr.isEmpty() && name.compare(xCurr, Qt::CaseInsensitive) == 0) item->setSelected(true);
  PB->setValue(next_);
  if (next_ >= files_.size()) lStat->setText(QString::number(files_.size()));
  return next_ < files_.size();
}

QString TdlgPreViewLayouts::SelectedPath() const {
  const QList<QListWidgetItem *> selected = lvLayouts->selectedItems();
  if (selected.isEmpty()) return QString();
  // The caption's first line is the file name; "kort.vxm" followed by a size line gives
  // "kort.vxm".
  return IncludeTrailingBackslashIfAny(folder_) + selected.first()->text().section(u'\n', 0, 0);
}

// QDialog's accept and reject both end here. The flag is set so that a step still under way cannot
// arm the timer again through ScheduleNext.
void TdlgPreViewLayouts::done(int result) {
  closed_ = true;
  Timer1->stop();
  stepTimer_->stop();
  QDialog::done(result);
}

QString ShowLayoutPreviewsEx(const QString &folder, const QString &mask, bool showFolderButton, bool showSize,
                             int thumbWidth, int thumbHeight) {
  TdlgPreViewLayouts dialog;
  dialog.SetThumbnailSize(QSize(thumbWidth, thumbHeight));
  dialog.FInfo = showSize;
  dialog.btFolder->setVisible(showFolderButton);
  dialog.SetFolder(folder);
  dialog.xPreMask = mask;
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  // Built from the folder the dialog ended on, which differs from the one passed in if the user
  // changed it.
  return dialog.SelectedPath();
}

QString ShowLayoutPreviews(const QString &folder, const QString &mask, bool showFolderButton) {
  return ShowLayoutPreviewsEx(folder, mask, showFolderButton, false, 128, 128);
}
