/*
 * Paints the icons of the report windows in code on transparent 16 by 16 canvases. Each call draws
 * a new icon, and ReportKindIcon picks among the printer, the file and an empty frame.
 */
#include "reports/ui/report_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Canvas() {
  QPixmap pixmap(16, 16);
  // A new QPixmap has undefined contents, so it is cleared before painting.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

// Codes 1 to 6 map to indexes 0 to 5, so code 3 gives the third colour, red. The range test comes
// before the array is read; other codes get an empty icon.
QIcon CardStatusIcon(int code) {
  static const QColor kColours[] = {QColor(0x2E, 0x9D, 0x3A), QColor(0xF2, 0xB1, 0x1E), QColor(0xD3, 0x2F, 0x2F),
                                    QColor(0x61, 0x61, 0x61), QColor(0x1E, 0x7B, 0xD2), QColor(0x7B, 0x1F, 0xA2)};
  if (code < 1 || code > 6) return QIcon();
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(kColours[code - 1].darker(150));
  painter.setBrush(kColours[code - 1]);
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return QIcon(pixmap);
}

QIcon ReportPrinterIcon() {
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x42, 0x42, 0x42));
  painter.setBrush(Qt::white);
  painter.drawRect(4, 1, 8, 6);  // paper
  painter.setBrush(QColor(0x90, 0xA4, 0xAE));
  painter.drawRect(1, 6, 14, 6);  // body
  painter.setBrush(Qt::white);
  painter.drawRect(4, 10, 8, 5);  // printed sheet
  return QIcon(pixmap);
}

QIcon ReportFileIcon() {
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x42, 0x42, 0x42));
  painter.setBrush(Qt::white);
  const QPoint sheet[] = {QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 15), QPoint(3, 15)};
  painter.drawPolygon(sheet, 5);
  for (int y = 6; y <= 12; y += 3) painter.drawLine(5, y, 11, y);
  return QIcon(pixmap);
}

// Takes the kind as EditReport returns it, 0 printer and 1 file; other values such as -1 give the
// grey frame.
QIcon ReportKindIcon(int outputKind) {
  if (outputKind == 0) return ReportPrinterIcon();
  if (outputKind == 1) return ReportFileIcon();
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x9E, 0x9E, 0x9E));
  painter.drawRect(3, 1, 10, 14);
  return QIcon(pixmap);
}
