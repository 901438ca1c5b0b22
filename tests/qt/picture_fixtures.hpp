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

}  // namespace ortlux::qt_test
