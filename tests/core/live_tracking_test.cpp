#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "calibrated_map.hpp"
#include "fake/fake_platform.hpp"

using namespace ortlux;
using fake::DrawCall;

namespace {

// A sentence no decoder takes, long enough to be cut: the coordinate texts set by
// hand stay as they are, and every cut sentence places the position once.
std::string sentence(int n) {
  return "$GPZDA," + std::to_string(n) + ",000000,00,00,0000,00,00,padding-padding-padding*00\r\n";
}

// Drives whole runs of the receive loop through the fake receiver.
class LiveTracking : public testing::Test {
 protected:
  LiveTracking() {
    Calibrate_Test_Map(f);
    f.Fix.LatText = "4803.000";
    p.serial_port.on_drained = [this] { f.Command4_Click(); };
    // Keep only what was drawn since the dispatch before: after a run it holds the
    // last overlay.
    p.on_dispatch = [this](int) {
      if (!p.picture1->calls.empty()) last_drawing = std::move(p.picture1->calls);
      p.picture1->calls.clear();
    };
  }

  // One run of "Start" that cuts `sentences` sentences with the given longitude.
  void run(int sentences, const std::string& lon_text) {
    f.Fix.LonText = lon_text;
    for (int i = 0; i <= sentences; ++i) p.serial_port.chunks.push_back(sentence(i));
    f.Command1_Click();
    ASSERT_FALSE(f.Receiving);
    ASSERT_TRUE(p.serial_port.chunks.empty());
    if (!p.picture1->calls.empty()) last_drawing = std::move(p.picture1->calls);
  }

  int red_lines() const {
    int n = 0;
    for (const auto& c : last_drawing) n += c.op == DrawCall::Line && c.colour == Red;
    return n;
  }

  fake::FakePlatform p;
  Form1 f{p};
  std::vector<DrawCall> last_drawing;
};

TEST_F(LiveTracking, EveryCutSentenceAddsAPointAndDrawsTheTrack) {
  run(5, "01130.000");
  EXPECT_EQ(f.Track.TrackNewest, 5);
  EXPECT_EQ(f.Track.TrackCount, 5);
  EXPECT_EQ(red_lines(), 4);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 7000);
  EXPECT_FALSE(p.serial_port.isOpen());
}

TEST_F(LiveTracking, StartAfterAPartRingBeginsAnewAtSlot1) {
  run(500, "01130.000");
  ASSERT_EQ(f.Track.TrackNewest, 500);
  ASSERT_EQ(f.Track.TrackCount, 500);
  run(1, "01136.000");
  EXPECT_EQ(f.Track.TrackNewest, 1);
  EXPECT_EQ(f.Track.TrackCount, 1);
  EXPECT_FLOAT_EQ(f.Track.Points[1][1], 0.6f);
  EXPECT_FLOAT_EQ(f.Track.Points[1][2], 0.5f);  // stored, no longer drawn
  EXPECT_EQ(red_lines(), 0);
}

TEST_F(LiveTracking, StartAfterAFullRingKeepsTheOldPointsVisible) {
  run(1000, "01130.000");
  ASSERT_EQ(f.Track.TrackNewest, 1000);
  ASSERT_EQ(f.Track.TrackCount, 1000);
  EXPECT_EQ(red_lines(), 999);
  run(1, "01136.000");
  EXPECT_EQ(f.Track.TrackNewest, 1);
  EXPECT_EQ(f.Track.TrackCount, 1000);
  EXPECT_FLOAT_EQ(f.Track.Points[1][1], 0.6f);
  // The segment from the new point into the oldest (slot 2) is left out.
  EXPECT_EQ(red_lines(), 998);
}

TEST_F(LiveTracking, ScrolledViewCarriesOverAndLastOffsetBeginsEmptyEachRun) {
  f.View.PictureWidth = Value::Single(12000);
  // 12 30' E lies at 13000: the first pass clamps the map at its right end (-2895),
  // the second finds it there with the marker beyond the edge and pins the marker.
  run(2, "01230.000");
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -2895);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 9105 - 45);
  // A new run keeps the offset but not LastOffsetX: its first pass shifts by 0 + 25.
  run(1, "01230.000");
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -2895);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 13000 - 2895 - 25);
}

}  // namespace
