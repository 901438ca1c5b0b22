// Window tests: an offscreen QApplication at a fixed 96 DPI, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "offscreen.hpp"
#include "platform/qt/translation.hpp"

int main(int argc, char** argv) {
  // Pinned so that the environment cannot change the scale: 15 twips per pixel.
  ortlux::Pin_Offscreen();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // As the program does: the dialog tests read Qt's texts in German, and fail without them.
  if (!ortlux::Install_German_Qt_Texts(app))
    std::fprintf(stderr, "Qt's German translation (qt6-translations-l10n) is not installed\n");
  return RUN_ALL_TESTS();
}
