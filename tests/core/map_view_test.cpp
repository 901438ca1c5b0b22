/*
 * Runs the map code against a fake platform and real .map files in a temporary folder. A test
 * registers a picture under its path, queues that path as the answer of the open dialog and clicks
 * Command5, which saves the calibration of the map being left, then reads that of the new one and
 * loads its picture. The form carries path, calibration, offsets and track from one click to the
 * next, so the order of clicks matters. The last two tests click from inside the receive loop,
 * where hooks must be set before Command1_Click, since that returns only when reception has ended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "map/calibration.hpp"
#include "map/map_view.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using ortlux::testing::read_file;
using ortlux::testing::TempDir;
using ortlux::testing::write_file;

namespace {

const char* const MapFilter = "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp";

// Sizes go in as HIMETRIC, hundredths of a millimetre, and come out in twips after rounding to
// whole pixels. 2646 / 26.459 is 100.003, so 100 pixels, times 15 gives 1500; a height of 100 is
// 3.78 pixels, rounds to 4 and gives 60.
struct MeasureRow {
  const char* name;
  int32_t himetric_w, himetric_h;
  float twips_per_pixel;
  float width;
  int32_t height;
};

class MeasureTest : public ::testing::TestWithParam<MeasureRow> {};

TEST_P(MeasureTest, HimetricToTwips) {
  const MeasureRow& r = GetParam();
  TempDir dir;
  fake::FakePlatform p;
  p.twips_per_pixel_x = p.twips_per_pixel_y = r.twips_per_pixel;
  Form1 f(p);
  f.View.MapPath = dir / "karte.jpg";
  p.pictures[f.View.MapPath] = PictureLoad{true, r.himetric_w, r.himetric_h, ""};
  Load_MapPicture(f);
  EXPECT_EQ(f.View.PictureWidth, Value::Single(r.width));
  EXPECT_EQ(f.View.PictureHeight, r.height);
  EXPECT_TRUE(f.Picture1.hasPicture());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MeasureTest,
    ::testing::Values(MeasureRow{"at_15_twips", 2646, 1323, 15, 1500, 750},
                      MeasureRow{"at_12_twips", 2646, 1323, 12, 1200, 600},
                      // 423333 / 26.4591503267974 = 15999.49..., where 2540 / 96 would give 16000
                      MeasureRow{"one_pixel_less_than_2540_by_96", 423333, 423333, 15, 15999 * 15, 15999 * 15},
                      // a picture of 32767 pixels (866961 at 2540 / 96) measures 32766
                      MeasureRow{"widest_picture_qt_reports", 866961, 100, 15, 32766 * 15, 4 * 15}),
    [](const auto& info) { return std::string(info.param.name); });

class MapView : public ::testing::Test {
 protected:
  // A map with a calibration file and a picture the fake can load.
  std::string add_map(const std::string& name, const std::string& calibration) {
    std::string path = dir / (name + ".jpg");
    // Only the calibration exists on disk. The picture is just an entry in the fake, keyed by the
    // full path, so a test must use the returned string unchanged. 2646 by 1323 makes 100 by 50
    // pixels.
    write_file(dir / (name + ".map"), calibration);
    p.pictures[path] = PictureLoad{true, 2646, 1323, ""};
    return path;
  }
  // One queued answer serves one click. A click with the queue empty counts as a cancelled dialog.
  void choose(const std::string& path) {
    p.open_answers.push_back(path);
    f.Command5_Click();
  }

  // Members are built in this order and destroyed in reverse: f is constructed from p, so p has to
  // stand before it.
  TempDir dir;
  fake::FakePlatform p;
  Form1 f{p};
};

TEST_F(MapView, PictureTooLargeIsReportedAndLeavesNoMap) {
  f.View.MapPath = add_map("gross", "8.5,47.25,0,0,1,2\r\n");
  // The entry is changed after add_map, which always registers a small picture. Called directly,
  // Load_MapPicture lets StepFailed reach the caller, and the message has been shown by then.
  p.pictures[f.View.MapPath].himetric_width = 900000;  // 34014 pixels
  EXPECT_THROW(Load_MapPicture(f), StepFailed);
  EXPECT_FALSE(f.Picture1.hasPicture());
  EXPECT_EQ(f.View.PictureWidth, Value::Single(0));
  EXPECT_EQ(f.View.PictureHeight, 0);
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].style, MsgStyle::Critical);
  EXPECT_NE(p.messages[0].text.find(f.View.MapPath), std::string::npos);
  EXPECT_NE(p.messages[0].text.find("32767"), std::string::npos);
}

TEST_F(MapView, PaintMapPaintsOnlyWithAPictureAtTheOffset) {
  Paint_Map(f);
  EXPECT_TRUE(p.picture1->calls.empty());

  choose(add_map("karte", "8.5,47.25,0,0,1,2\r\n"));
  // This value has no exact float, so the expectation below narrows it the same way; -99.5 is
  // exact and needs no cast.
  f.View.OffsetX = Value::Double(-1234.56789);
  f.View.OffsetY = -99.5f;
  Paint_Map(f);
  // The list has not been cleared since the start, so a size of 1 also proves that choosing a map
  // does not paint by itself.
  ASSERT_EQ(p.picture1->calls.size(), 1u);
  EXPECT_EQ(p.picture1->calls[0].op, fake::DrawCall::PaintPicture);
  EXPECT_EQ(p.picture1->calls[0].x1, static_cast<float>(-1234.56789));
  EXPECT_EQ(p.picture1->calls[0].y1, -99.5f);
}

TEST_F(MapView, CancelStopsReceptionAndSavesTheMapBeingLeft) {
  // The fields of a .map line are longitude, latitude, x scale, y scale, then the reference
  // point's x and y. RefX is thus the fifth, the 300 that must turn into 333.25 on disk.
  const std::string map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
  choose(map);
  f.Cal.RefX = Value::Single(333.25f);  // changed by a drag
  f.Receiving = true;
  f.Command1.setVisible(false);
  f.Command4.setVisible(true);
  // Both maps and logs use this one dialog object, so leftovers of the log must be replaced before
  // it opens.
  f.CommonDialog1.FileName = "/tmp/gps.log";  // left by the log's dialog
  f.CommonDialog1.Filter = "Alle Dateien|*.*";

  f.Command5_Click();  // no answer: cancelled

  EXPECT_FALSE(f.Receiving);
  EXPECT_TRUE(f.Command1.visible());
  EXPECT_FALSE(f.Command4.visible());
  ASSERT_EQ(p.dialogs.size(), 2u);
  EXPECT_EQ(p.dialogs[1].FileName, "");
  EXPECT_EQ(p.dialogs[1].Filter, MapFilter);
  EXPECT_EQ(read_file(dir / "karte.map"), "8.5,47.25,1200,-1800,333.25,400\r\n");
  EXPECT_EQ(f.View.MapPath, map);
  EXPECT_EQ(f.Cal.RefX, Value::Single(333.25f));
  EXPECT_TRUE(f.Picture1.hasPicture());
}

// Works only if the current calibration is saved before the chosen one is read: 1250.5 goes to
// karte.map and comes straight back. Reading first would bring back 1200 and lose the change.
TEST_F(MapView, ChoosingTheSameMapAgainKeepsItsChangedCalibration) {
  const std::string map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
  choose(map);
  f.Cal.ScaleX = Value::Single(1250.5f);
  choose(map);
  EXPECT_EQ(f.Cal.ScaleX, Value::Double(1250.5));
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + map + " - ist kalibriert");
}

TEST_F(MapView, NewMapKeepsOffsetsAndSavesTheOldOne) {
  const std::string a = add_map("a", "8.5,47.25,1200,-1800,300,400\r\n");
  const std::string b = add_map("b", "0,0,0,0,0,0\r\n");
  choose(a);
  // Set after a is chosen, so that finding them again in the paint call at the end shows that
  // loading b did not reset them.
  f.View.OffsetX = Value::Single(-450);
  f.View.OffsetY = -300;
  f.Cal.RefY = Value::Single(401);
  choose(b);
  EXPECT_EQ(read_file(dir / "a.map"), "8.5,47.25,1200,-1800,300,401\r\n");
  EXPECT_EQ(f.View.MapPath, b);
  // A line of six zeros counts as not calibrated, hence stage 0 and the caption asking for a start
  // point.
  EXPECT_EQ(f.Cal.Stage, Value::Int16(0));
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + b + " - nicht kalibriert -> Bitte Startpunkt setzen");
  EXPECT_EQ(f.Points.P[1].Lon, 8.5f);  // point 1 of the map before stays
  Paint_Map(f);
  ASSERT_FALSE(p.picture1->calls.empty());
  EXPECT_EQ(p.picture1->calls.back().x1, -450);
  EXPECT_EQ(p.picture1->calls.back().y1, -300);
}

TEST_F(MapView, FailedLoadIsReportedAndKeepsPathAndCalibration) {
  const std::string a = add_map("a", "8.5,47.25,1200,-1800,300,400\r\n");
  const std::string bad = dir / "kaputt.jpg";
  // Written by hand instead of through add_map, because the picture entry has to report a failure.
  // The calibration is valid and differs from a's in every field, so a mix-up would show.
  write_file(dir / "kaputt.map", "9.5,48.5,1000,-1500,100,200\r\n");
  p.pictures[bad] = PictureLoad{false, 0, 0, "keine Bilddatei"};
  choose(a);

  choose(bad);

  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].style, MsgStyle::Critical);
  EXPECT_NE(p.messages[0].text.find(bad), std::string::npos);
  EXPECT_NE(p.messages[0].text.find("keine Bilddatei"), std::string::npos);
  EXPECT_FALSE(f.Picture1.hasPicture());
  EXPECT_EQ(f.View.PictureWidth, Value::Single(0));
  EXPECT_EQ(f.View.PictureHeight, 0);
  // Path and calibration move on together although no picture is there. If only one did, the next
  // save would put a's numbers into kaputt.map or the reverse.
  EXPECT_EQ(f.View.MapPath, bad);
  EXPECT_EQ(f.Cal.RefLon, Value::Double(9.5));
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + bad + " - ist kalibriert");
  Paint_Map(f);
  EXPECT_TRUE(p.picture1->calls.empty());
  // The calibration read for it is what a later save writes back.
  choose(a);
  EXPECT_EQ(read_file(dir / "kaputt.map"), "9.5,48.5,1000,-1500,100,200\r\n");
  EXPECT_TRUE(f.Picture1.hasPicture());
}

TEST_F(MapView, BildLadenInsideTheReceiveLoopEndsItAfterThePass) {
  const std::string map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
  p.open_answers.push_back(map);
  // With no chunks queued a pass dispatches once, so this click lands at the top of the second
  // pass, nested inside Command1_Click.
  p.at(2, [&] { f.Command5_Click(); });
  p.serial_port.on_drained = [&] {
    if (p.dispatches > 10) f.Command4_Click();  // a guard only: the click must end it first
  };
  f.Command1_Click();
  EXPECT_FALSE(f.Receiving);
  EXPECT_LT(p.dispatches, 5);
  EXPECT_EQ(f.View.MapPath, map);
  EXPECT_FALSE(p.serial_port.isOpen());
}

// The track keeps its points relative to the reference of the map they were received
// on; "Bild laden" during reception leaves them, and the overlay drawn next, still in
// that pass, puts them where the new map's calibration says.
TEST_F(MapView, TrackOfTheLastReceptionIsDrawnOnTheNewMapWithItsCalibration) {
  const std::string a = add_map("a", "11,48,6000,-9000,4000,2500\r\n");
  const std::string b = add_map("b", "11.2,48.1,3000,-4500,1000,500\r\n");
  choose(a);
  // Latitude is fixed at 47 57', which is 47.95 degrees and 0.05 south of a's reference; only the
  // longitude varies.
  auto gga = [](const char* lon) {
    return std::string("$GPGGA,120000,4757.000,N,") + lon + ",E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  };
  // 11 06', 11 09', 11 12' E at 47 57' N: 0.1, 0.15 and 0.2 degrees east of a's reference.
  p.serial_port.chunks = {gga("01106.000"), gga("01109.000"), gga("01112.000"), "$GPZDA,120001*00\r\n$"};
  // Ends the run once the chunks are used up, so a click that never came fails at the check of
  // chosen instead of looping on.
  p.serial_port.on_drained = [&] { f.Command4_Click(); };
  p.open_answers.push_back(b);
  bool chosen = false;
  // The first dispatch after the third point is stored lies between it and the overlay.
  p.on_dispatch = [&](int) {
    if (chosen || f.Track.TrackCount != 3) return;
    // Set before posting, because the count stays at 3 and later dispatches come through here
    // again. A second click would find no answer queued and act as a cancel.
    chosen = true;
    p.post([&] {
      f.Command5_Click();
      // Drops what was drawn while a was still shown, so the red lines found later belong to b.
      p.picture1->calls.clear();
    });
  };
  f.Command1_Click();

  ASSERT_TRUE(chosen);
  EXPECT_FALSE(f.Receiving);
  EXPECT_EQ(f.View.MapPath, b);
  EXPECT_EQ(p.picture1->picture_path, b);
  EXPECT_EQ(f.Track.TrackCount, 3);
  std::vector<fake::DrawCall> track;
  for (const auto& c : p.picture1->calls)
    if (c.op == fake::DrawCall::Line && c.colour == Red) track.push_back(c);
  // On b: x = 1000 + 3000 x (0.1, 0.15, 0.2), y = 500 - 4500 x -0.05; on a they were
  // 4600, 4900, 5200 and 2950.
  ASSERT_EQ(track.size(), 2u);
  // The stored 0.1 is used as it is, not measured again from b's own reference: 11.1 - 11.2 would
  // be -0.1 and put the first point at 700 instead of 1300.
  EXPECT_NEAR(track[0].x1, 1300, 0.01);
  EXPECT_NEAR(track[0].x2, 1450, 0.01);
  EXPECT_NEAR(track[1].x1, 1450, 0.01);
  EXPECT_NEAR(track[1].x2, 1600, 0.01);
  for (const auto& c : track) {
    EXPECT_NEAR(c.y1, 725, 0.01);
    EXPECT_NEAR(c.y2, 725, 0.01);
  }
  // The map being left kept its calibration on disk.
  EXPECT_EQ(read_file(dir / "a.map"), "11,48,6000,-9000,4000,2500\r\n");
}

}  // namespace
