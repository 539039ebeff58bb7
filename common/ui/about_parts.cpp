/*
 * Makes the link addresses and memory figure for about boxes, and a label that works as a link.
 * Entering and leaving the label only switch its palette colour, and a left click runs the
 * callback.
 */
#include "common/ui/about_parts.h"

#include <QMouseEvent>

#include "common/messages/ui_guard.h"
#include "common/text/format_text.h"
#include "common/text/rounding.h"

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);

}  // namespace

QUrl AboutLinkUrl(bool email, const QString &text) {
  return QUrl((email ? QStringLiteral("mailto:") : QStringLiteral("https://")) + text);
}

QString PhysicalMemoryText(qint64 bytes) {
  if (bytes < 0) return QStringLiteral("?");
  // 1048576 bytes make one MB: 17179869184 bytes give 16384, which is then written with the
  // locale's digit grouping.
  const qint64 megabytes = RoundHalfEven(double(bytes) / 1048576.0);
  return FormatText(QStringLiteral("%.0n"), {double(megabytes)}) + QStringLiteral(" MB");
}

TLinkLabel::TLinkLabel(QWidget *parent) : QLabel(parent) {
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  SetColor(kNavy);
}

void TLinkLabel::SetColor(const QColor &color) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, color);
  setPalette(palette);
}

void TLinkLabel::enterEvent(QEnterEvent *event) {
  SetColor(kBlue);
  QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event) {
  SetColor(kNavy);
  QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event) {
  // The release counts only while the pointer is still over the label, so dragging off before
  // letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
    GuardUi(onClick);
  QLabel::mouseReleaseEvent(event);
}
