/*
 * Draws two fixed images in memory, without reading any file, and returns them by value. The
 * background is painted in layers with QPainter, so the rings lie under the graticule and the
 * graticule under the dotted track. The icon is computed pixel by pixel as an index into a
 * 16-entry palette, where a later test overrides an earlier one.
 */
#include "platform/qt/artwork.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ortlux {

QImage Background_Picture() {
  QImage img(795, 435, QImage::Format_RGB32);
  img.fill(QColor(0, 0, 0));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);

  // Contour rings around two hills.
  const QPointF hills[] = {{250, 260}, {560, 170}};
  for (const QPointF& c : hills) {
    for (int r = 1; r <= 9; ++r) {
      p.setPen(QPen(QColor(0, 28 + 4 * r, 18 + 2 * r), 1));
      QPainterPath ring;
      // 73 points in steps of 5 degrees; the last, after a full turn, falls on the first and
      // closes the ring. The factors on t inside the wobble must stay whole numbers, or the ends
      // would not meet.
      for (int a = 0; a <= 72; ++a) {
        const double t = a * M_PI / 36;
        const double wobble = 1 + 0.12 * std::sin(3 * t + r) + 0.05 * std::cos(5 * t);
        const QPointF pt(c.x() + 24 * r * wobble * std::cos(t), c.y() + 15 * r * wobble * std::sin(t));
        a == 0 ? ring.moveTo(pt) : ring.lineTo(pt);
      }
      p.drawPath(ring);
    }
  }

  // A graticule every 53 pixels, slightly curved like a chart's.
  p.setPen(QPen(QColor(20, 36, 64), 1));
  for (int x = 0; x <= 795; x += 53) p.drawLine(QPointF(x, 0), QPointF(x + 12, 435));
  for (int y = 0; y <= 435; y += 53) {
    QPainterPath lat;
    lat.moveTo(0, y);
    // The control point 10 pixels up lifts the middle of the curve by 5.
    lat.quadTo(397.5, y - 10, 795, y);
    p.drawPath(lat);
  }

  // A faint dotted track across the chart.
  p.setPen(QPen(QColor(72, 20, 20), 2, Qt::DotLine));
  QPainterPath track;
  track.moveTo(40, 400);
  track.cubicTo(200, 330, 330, 380, 450, 260);
  track.cubicTo(560, 150, 680, 210, 760, 60);
  p.drawPath(track);
  return img;
}

QImage Window_Icon() {
  QImage img(32, 32, QImage::Format_Indexed8);
  // The classic 16-colour palette.
  const QRgb palette[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                            0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                            0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  img.setColorCount(16);
  for (int i = 0; i < 16; ++i) img.setColor(i, palette[i]);
  enum { Black = 0, DarkGreen = 2, Navy = 4, Teal = 6, Grey = 8, Red = 9, Green = 10, Blue = 12, White = 15 };

  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The centre lies between pixels 15 and 16, so both halves come out alike.
      const double dx = x - 15.5, dy = y - 15.5;
      const double r = std::hypot(dx, dy);
      int c = Black;
      if (r <= 15) {
        // Sea and two patches of land.
        c = Blue;
        if (std::hypot(dx + 5, dy + 4) < 6 || std::hypot(dx - 6, dy - 6) < 5) c = Green;
        if (std::hypot(dx + 5, dy + 4) < 3) c = DarkGreen;
        if ((x + y) % 8 == 0 && c == Blue) c = Navy;
      }
      if (r > 14 && r <= 15.5) c = Teal;
      // The compass needle: red to the north, white to the south.
      const double ax = std::fabs(dx);
      // The half-width shrinks towards the tip: 2.9 at dy = -0.5, but 0.5 at dy = -12.5, which
      // leaves just pixels 15 and 16.
      if (dy < 0 && ax <= (15 + dy) / 5 && dy > -13) c = Red;
      if (dy >= 0 && ax <= (15 - dy) / 5 && dy < 13) c = White;
      if (r < 1.5) c = Grey;
      img.setPixel(x, y, uint(c));
    }
  }
  return img;
}

}  // namespace ortlux
