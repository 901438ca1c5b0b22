// Window tests: an offscreen QApplication at a fixed 96 DPI, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "offscreen.hpp"

int main(int argc, char** argv) {
  // Pinned so that the environment cannot change the scale: 15 twips per pixel.
  ortlux::Pin_Offscreen();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
