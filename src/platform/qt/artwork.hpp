#pragma once
// The window's decorative background and its icon, both drawn here.

#include <QImage>

namespace ortlux {

// 795 x 435 pixels: a dark chart with a graticule and contour lines, quiet enough
// that the coloured labels standing on it stay readable.
QImage Background_Picture();
// 32 x 32 pixels in the 16 colours of the classic palette: a compass rose on a globe.
QImage Window_Icon();

}  // namespace ortlux
