#pragma once
// Reading a map picture file (JPEG, GIF, BMP) into a picture box's own picture.

#include <QImage>
#include <string>

#include "platform/ui.hpp"

namespace ortlux {

// The largest width or height a picture may have, in pixels.
constexpr int MaxPicturePixels = 32767;

struct PictureFile {
  QImage image;  // null when the load failed
  PictureLoad load;
};

// path is the file's name as bytes. On failure the image is null and load.error says
// why, in words for the user.
PictureFile read_picture_file(const std::string& path);

// Size in HIMETRIC (0.01 mm) of n pixels, as an OLE picture at 96 DPI reports it.
int32_t pixels_to_himetric(int pixels);

}  // namespace ortlux
