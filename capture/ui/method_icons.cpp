/*
 * Paints a 16 by 16 pixel icon for a capture method and hands it out from a cache.
 * CaptureMethodIcon calls Draw the first time a method is asked for and afterwards returns the
 * stored icon.
 */
#include "capture/ui/method_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Draw(CaptureMethodCode method) {
  using M = CaptureMethodCode;
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined content, so it is cleared before drawing shapes that leave parts of
  // it uncovered.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
  switch (method) {
    case M::DirectShow:
    case M::VideoDriver:
    case M::CanonCd:
    case M::CanonQz:
    case M::CanonEos:
      // A camera body with its lens; plug-in cameras get a green mark.
      p.setBrush(QColor(0x50, 0x60, 0x70));
      // Half coordinates put the one-pixel pen on whole pixels: an edge at 1.5 covers 1 to 2. On
      // whole coordinates antialiasing would smear it over two.
      p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
      p.drawRect(QRectF(4.5, 2.5, 4, 2));
      p.setBrush(QColor(0xb0, 0xd0, 0xf0));
      p.drawEllipse(QPointF(8, 9), 3, 3);
      // Leaves the three Canon codes of this case group.
      if (method != M::DirectShow && method != M::VideoDriver) {
        p.setBrush(QColor(0x20, 0xa0, 0x40));
        p.drawEllipse(QPointF(13, 3), 2, 2);
      }
      break;
    case M::Twain:
      // A flatbed scanner with its light bar.
      p.setBrush(QColor(0xd8, 0xd8, 0xd8));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(QColor(0x40, 0x90, 0xe0));
      p.drawRect(QRectF(3.5, 8.5, 9, 1.5));
      p.setBrush(QColor(0x80, 0x80, 0x80));
      p.drawRect(QRectF(1.5, 4.5, 13, 2));
      break;
    case M::File: {
      // A page with a folded corner.
      QPainterPath page;
      page.moveTo(3.5, 1.5);
      page.lineTo(10.5, 1.5);
      page.lineTo(13.5, 4.5);
      page.lineTo(13.5, 14.5);
      page.lineTo(3.5, 14.5);
      page.closeSubpath();
      p.setBrush(Qt::white);
      p.drawPath(page);
      p.drawLine(QPointF(5.5, 7.5), QPointF(11.5, 7.5));
      p.drawLine(QPointF(5.5, 10.5), QPointF(11.5, 10.5));
      break;
    }
    case M::SignaturePad:
      // A pad with a stroke of ink.
      p.setBrush(QColor(0xe8, 0xe8, 0xe8));
      p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1.5, 1.5);
      p.setPen(QPen(QColor(0x10, 0x20, 0x90), 1.2));
      p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(5, 7), QPointF(7, 10), QPointF(9, 7), QPointF(12, 9)}));
      break;
    // A code without a case above ends here too, so no method gets a blank icon.
    default:
      // Not used: a struck-through circle.
      p.setPen(QPen(QColor(0xa0, 0x30, 0x30), 1.5));
      p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
      p.drawLine(QPointF(4.2, 11.8), QPointF(11.8, 4.2));
      break;
  }
  return pixmap;
}

}  // namespace

QIcon CaptureMethodIcon(CaptureMethodCode method) {
  // Static, so the icons outlive the call; the enum is cast to int to serve as the key.
  static QHash<int, QIcon> icons;
  auto found = icons.find(int(method));
  if (found == icons.end()) found = icons.insert(int(method), QIcon(Draw(method)));
  return *found;
}
