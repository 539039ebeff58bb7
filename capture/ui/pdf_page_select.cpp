/*
 * Renders a page of a PDF into an image and lets the user choose which page. LoadPdfPageToBitmap
 * renders first and opens the dialog only when no page was named and the document has several. In
 * the dialog a new page number goes into the tagged parameters, the page is rendered again and
 * DrawPreview fits it to the label. The preview is a scaled copy, so the full-size bitmap stays
 * untouched by it.
 */
#include "capture/ui/pdf_page_select.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/pdf_import.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"
#include "layout_engine/images/resample.h"

TdlgGsPdfSelect::TdlgGsPdfSelect(QImage &Bitmap, const QString &Params, QWidget *parent)
    : QDialog(parent), bitmap_(Bitmap), params_(Params) {
  setObjectName(QStringLiteral("dlgGsPdfSelect"));
  setWindowTitle(QStringLiteral("Välj sida"));
  imPreview = new QLabel(this);
  imPreview->setObjectName(QStringLiteral("imPreview"));
  imPreview->setMinimumSize(493, 493);
  imPreview->setAlignment(Qt::AlignCenter);
  imPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  udPage = new QSpinBox(this);
  udPage->setObjectName(QStringLiteral("udPage"));
  const int count = int(GetTagInt(QStringLiteral("PageCount"), Params, 1));
  // The lower bound on the maximum keeps page 1 selectable even for a count of 0. The box starts
  // at 1 without looking at Page, so it matches the image passed in when that shows the first
  // page.
  udPage->setRange(1, std::max(1, count));
  udPage->setValue(1);
  lPageCount = new QLabel(QStringLiteral("av") + QLatin1Char(' ') + QString::number(count), this);
  lPageCount->setObjectName(QStringLiteral("lPageCount"));
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Sida"), this));
  bottom->addWidget(udPage);
  bottom->addWidget(lPageCount);
  bottom->addStretch();
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto *outer = new QVBoxLayout(this);
  outer->addWidget(imPreview, 1);
  outer->addWidget(line);
  outer->addLayout(bottom);
  connect(udPage, &QSpinBox::valueChanged, this, [this] { GuardUi([this] { udPageChange(); }); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  TranslateForm(this, QString());
}

void TdlgGsPdfSelect::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  DrawPreview();
  // Filling the fields renders nothing: changes count from 100 ms on.
  QTimer::singleShot(100, this, [this] { ready_ = true; });
}

void TdlgGsPdfSelect::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  if (isVisible()) DrawPreview();
}

void TdlgGsPdfSelect::udPageChange() {
  if (!ready_) return;
  params_ = SetTagInt(QStringLiteral("Page"), params_, udPage->value());
  RenderPdfPage(bitmap_, params_);
  DrawPreview();
}

void TdlgGsPdfSelect::DrawPreview() {
  if (bitmap_.isNull()) return;
  const QSize box = imPreview->size();
  const QSize fitted = bitmap_.size().scaled(box, Qt::KeepAspectRatio);
  // Whole-number fitting can bring a side down to 0: a 1 x 1000 page in a 493 x 493 box gets width
  // 0, and nothing is drawn.
  if (fitted.isEmpty()) return;
  QImage preview;
  // In a 493 x 493 box a 2480 x 3508 page fits as 348 x 493 and takes this branch; a 600 x 800 one
  // fits as 369 x 493, is under twice that size, and goes through the filter below.
  if (bitmap_.width() > 2 * fitted.width() || bitmap_.height() > 2 * fitted.height()) {
    // A page far larger than the preview (up to 100 million pixels) is
    // averaged down in one pass that holds nothing of the page's size.
    preview = bitmap_.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
  } else {
    QImage source = bitmap_.convertToFormat(QImage::Format_RGB32);
    preview = QImage(fitted, QImage::Format_RGB32);
    if (!ResizeBitmapFiltered(source, preview))
      preview = source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QPainter frame(&preview);
  frame.setPen(Qt::black);
  // One less than the size, because drawRect with a one-pixel pen covers one pixel more than the
  // width and height it is given.
  frame.drawRect(0, 0, preview.width() - 1, preview.height() - 1);
  frame.end();
  imPreview->setPixmap(QPixmap::fromImage(preview));
}

bool SelectPdfPage(QImage &Bitmap, QString &Params) {
  TdlgGsPdfSelect dialog(Bitmap, Params);
  return HookModalDialog(&dialog) == QDialog::Accepted;
}

bool LoadPdfPageToBitmap(QImage &Bitmap, QString &Params) {
  // Noted before rendering, so it reflects what the caller passed in. A Page of -1 counts as none.
  const bool pageRequested = GetTagInt(QStringLiteral("Page"), Params, -1) != -1;
  if (!RenderPdfPage(Bitmap, Params)) return false;
  // A missing PageCount counts as 0 and asks nothing. Cancel in the dialog makes the whole load
  // return false, although a page has been rendered.
  if (!pageRequested && GetTagInt(QStringLiteral("PageCount"), Params, 0) >= 2) return SelectPdfPage(Bitmap, Params);
  return true;
}
