/*
 * Drives one whole reception run on the fake platform, from "Start" through two chunks to "Stop"
 * pressed at the drained port, and checks that window and port return to the stopped state.
 */
#include <gtest/gtest.h>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"

using namespace ortlux;

TEST(ReceiveLoop, StartReadsUntilStopAndClosesThePort) {
  fake::FakePlatform p;
  Form1 f(p);
  p.serial_port.chunks = {"$GPGGA,1,2,3,4,5,6,7,8,9,10,11,12,13*00\r\n", "$GPVTG,1,2,3,4,5,6,7,8,9,10,11,12,13*00\r\n$"};
  p.serial_port.on_drained = [&] { f.Command4_Click(); };
  f.Command1_Click();
  EXPECT_FALSE(f.Receiving);
  EXPECT_FALSE(p.serial_port.isOpen());
  EXPECT_EQ(p.serial_port.port, 1);
  EXPECT_EQ(p.serial_port.settings, "4800,N,8,1");
  EXPECT_TRUE(p.buttons["Command1"]->visible());
  EXPECT_FALSE(p.buttons["Command4"]->visible());
}
