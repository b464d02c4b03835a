/*
 * Draws the chip at run time with proportions taken from the pixmap's size, layer over layer:
 * pins, then body, then plus.
 */
#include "Indicator.h"

#include <QPainter>

namespace tirvol {

// A side below 8, as in an empty size, is raised to 8, so pin is at least one pixel.
QPixmap addedBlockIndicator(QSize size) {
  // A memory chip with a patch mark: an orange body, pins on both sides, a white plus.
  QPixmap pixmap(size.expandedTo(QSize(8, 8)));
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(pixmap.rect());
  const qreal pin = r.width() / 8;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 90, 90));
  for (int i = 0; i < 3; ++i) {
    const qreal y = r.height() * (0.25 + 0.25 * i) - pin / 2;
    // At width 16 pin is 2: this rectangle is 3 wide and the body, drawn later from x = 2, covers
    // its inner 1.
    p.drawRect(QRectF(0, y, pin * 1.5, pin));
    p.drawRect(QRectF(r.width() - pin * 1.5, y, pin * 1.5, pin));
  }
  const QRectF body = r.adjusted(pin, r.height() / 10, -pin, -r.height() / 10);
  p.setBrush(QColor(230, 120, 20));
  p.drawRoundedRect(body, pin, pin);
  p.setPen(QPen(Qt::white, std::max<qreal>(1.5, body.width() / 7), Qt::SolidLine, Qt::RoundCap));
  const QPointF c = body.center();
  const qreal arm = body.height() / 4;
  p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
  return pixmap;
}

} // namespace tirvol
