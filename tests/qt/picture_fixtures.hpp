#pragma once
// Pictures and boxes the picture box tests share.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/qt/picture_box.hpp"

namespace ortlux::qt_test {

// 256 colours at most, so a GIF holds it exactly; every 8 x 8 block differs.
inline QImage pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x % 8) * 32, (y % 8) * 32, ((x / 8 + y / 8) % 4) * 64));
  return img;
}

// A box at the top-left of its parent, w x h pixels at 15 twips per pixel.
inline ControlSpec box_spec(int w, int h, const char* name = "Picture1") {
  ControlSpec s{name, ControlKind::PictureBox, "", 0, 0, w * 15.0f, h * 15.0f};
  s.back = 0;
  return s;
}

inline QByteArray file_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

constexpr QRgb MarkRed = 0xFFFF0000;  // the marks the map is drawn with

// Every pixel differs from every other, so a view shifted by any amount shows.
inline QImage unique_picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 16 + 8));
  return img;
}

// The view shows the own picture painted at (ox, oy) pixels, black beyond it.
inline ::testing::AssertionResult Shows_Picture_At(const QtPictureBox& view, int ox, int oy) {
  const QImage& shown = view.drawing();
  const QImage& pic = view.ownPicture();
  for (int y = 0; y < shown.height(); y += 3)
    for (int x = 0; x < shown.width(); x += 3) {
      const int px = x - ox, py = y - oy;
      const QRgb want = pic.rect().contains(px, py) ? pic.pixel(px, py) : 0xFF000000;
      if (shown.pixel(x, y) != want)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is not the picture's " << px << ","
                                             << py << " (offset " << ox << "," << oy << ")";
    }
  return ::testing::AssertionSuccess();
}

// Red drawn at the pixel or one beside it.
inline bool Red_Near(const QImage& img, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (img.valid(x + dx, y + dy) && img.pixel(x + dx, y + dy) == MarkRed) return true;
  return false;
}

}  // namespace ortlux::qt_test
