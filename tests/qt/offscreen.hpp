#pragma once
// Windows drawn offscreen at 96 DPI (15 twips per pixel), whatever the environment
// says: set before the QApplication is made.

#include <QByteArray>

namespace ortlux {

inline void Pin_Offscreen() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_SCALE_FACTOR", "1");
  qputenv("QT_FONT_DPI", "96");
}

}  // namespace ortlux
