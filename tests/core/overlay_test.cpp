/*
 * Checks what is drawn over the map: the track, the position ring, the heading line, the magnifier
 * and the reference marker. Each test sets calibration, offsets, track ring and marker on a Form1,
 * calls one drawing function and examines the calls that the fake picture boxes recorded, picture1
 * for the map and picture2 for the magnifier. The order of these calls matters, because drawing
 * state such as the fill style persists from one shape to the next. Coordinates are computed in
 * double precision and must fit single precision, or an integer for the magnifier, before they are
 * drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "map/overlay.hpp"

using namespace ortlux;
using fake::DrawCall;

namespace {

std::vector<DrawCall> of_op(const std::vector<DrawCall>& calls, DrawCall::Op op) {
  std::vector<DrawCall> out;
  for (const auto& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

// Colour tells the two kinds of line apart: red for the track, white for the heading.
std::vector<DrawCall> lines_in(const std::vector<DrawCall>& calls, Colour colour) {
  std::vector<DrawCall> out;
  for (const auto& c : of_op(calls, DrawCall::Line))
    if (c.colour == colour) out.push_back(c);
  return out;
}

// Looks at both coordinate pairs of every call, whatever its kind; for a circle x2 carries the
// radius.
bool all_finite(const std::vector<DrawCall>& calls) {
  for (const auto& c : calls)
    if (!std::isfinite(c.x1) || !std::isfinite(c.y1) || !std::isfinite(c.x2) || !std::isfinite(c.y2)) return false;
  return true;
}

class Overlay : public testing::Test {
 protected:
  Overlay() {
    // Slot k lies at view x = 100 k: each segment names the slots it joins.
    f.Cal.ScaleX = Value::Single(100);
    f.Cal.ScaleY = Value::Single(-100);
    f.View.OffsetX = Value::Int16(0);
    for (int k = 1; k <= 1000; ++k) {
      f.Track.Points[1][k] = static_cast<float>(k);
      // With ScaleY at -100 the whole track lies on y = 100, so x alone identifies a slot.
      f.Track.Points[2][k] = -1;
    }
    // The marker is set apart from the track, which shows that ring and heading follow Fix and not
    // the newest point.
    f.Fix.MarkerX = 3000;
    f.Fix.MarkerY = 2000;
  }

  std::vector<DrawCall>& calls1() { return p.picture1->calls; }
  std::vector<DrawCall>& calls2() { return p.picture2->calls; }

  // The slot pairs of the red track lines, from their x coordinates.
  std::set<std::pair<int, int>> track_segments() {
    std::set<std::pair<int, int>> out;
    // Dividing by 100 gives back the slot number, and rounding absorbs the error of single
    // precision. The set ignores drawing order and merges duplicates.
    for (const auto& c : lines_in(calls1(), Red))
      out.emplace(static_cast<int>(std::lround(c.x1 / 100)), static_cast<int>(std::lround(c.x2 / 100)));
    return out;
  }

  fake::FakePlatform p;
  Form1 f{p};
};

// In a full ring the newest point sits beside the oldest, and joining them would draw a line
// across the map. With newest 300 the oldest is slot 301, so segment (300, 301) is left out.
struct SeamRow {
  const char* name;
  int16_t count, newest;
  // A first of 0 means that no segment is expected, as with fewer than two points.
  int first, last;  // segments (i-1, i) for i = first .. last
  int skipped;      // i left out, 0 for none
};

const SeamRow seam_rows[] = {
    {"empty", 0, 0, 0, 0, 0},
    {"one_point", 1, 1, 0, 0, 0},
    {"five_before_wrap", 5, 5, 2, 5, 0},
    {"wrapped_newest_300", 1000, 300, 2, 1000, 301},
    {"wrapped_newest_1000", 1000, 1000, 2, 1000, 0},
    {"after_start_newest_0", 1000, 0, 2, 1000, 0},
    {"wrapped_newest_1_skips_1_2", 1000, 1, 2, 1000, 2},
};

class TrackSeam : public Overlay, public testing::WithParamInterface<SeamRow> {};

TEST_P(TrackSeam, DrawsEverySegmentButTheSeam) {
  const SeamRow& r = GetParam();
  f.Track.TrackCount = r.count;
  f.Track.TrackNewest = r.newest;
  Draw_Overlay(f);

  std::set<std::pair<int, int>> expected;
  // The test on r.first keeps the rows without segments from producing pairs such as (-1, 0).
  for (int i = r.first; r.first > 0 && i <= r.last; ++i)
    if (i != r.skipped) expected.emplace(i - 1, i);
  EXPECT_EQ(track_segments(), expected);
  // The ring is not closed from its last slot to its first, even when both hold points that follow
  // each other in time.
  EXPECT_EQ(track_segments().count({1000, 1}), 0u);
  for (const auto& c : lines_in(calls1(), Red)) EXPECT_EQ(c.draw_width, 3);
  // One batched call for the whole track, none without a segment.
  EXPECT_EQ(p.picture1->lines_calls, expected.empty() ? 0 : 1);
  // Ring, heading line and magnifier whatever the track.
  EXPECT_EQ(of_op(calls1(), DrawCall::Circle).size(), 1u);
  EXPECT_EQ(lines_in(calls1(), White).size(), 1u);
  EXPECT_EQ(of_op(calls2(), DrawCall::StretchFrom).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, TrackSeam, testing::ValuesIn(seam_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Overlay, TrackPointsGoThroughTheCalibrationAsItStands) {
  f.Track.TrackCount = 2;
  f.Track.TrackNewest = 2;
  f.Track.Points[1][1] = 0.5f;
  f.Track.Points[2][1] = 0.25f;
  f.Track.Points[1][2] = 1;
  f.Track.Points[2][2] = -1;
  f.View.OffsetX = Value::Double(-1000);
  f.View.OffsetY = 50;
  f.Cal.RefX = Value::Single(4000);
  f.Cal.RefY = Value::Single(2000);
  Draw_Overlay(f);
  auto track = lines_in(calls1(), Red);
  ASSERT_EQ(track.size(), 1u);
  // Offset, reference and scaled difference add up: 0.5 * 100 = 50 to the right, and 0.25 * -100 =
  // -25, which is upwards because y grows downwards.
  EXPECT_FLOAT_EQ(track[0].x1, -1000 + 4000 + 50);
  EXPECT_FLOAT_EQ(track[0].y1, 50 + 2000 - 25);
  EXPECT_FLOAT_EQ(track[0].x2, -1000 + 4000 + 100);
  EXPECT_FLOAT_EQ(track[0].y2, 50 + 2000 + 100);
}

TEST_F(Overlay, RingHeadingAndMagnifierInThisOrderWithTheirState) {
  f.Track.TrackCount = 3;
  f.Track.TrackNewest = 3;
  Draw_Overlay(f);
  // Fixed positions are read below, so the count has to hold first; three points give two
  // segments.
  ASSERT_EQ(calls1().size(), 4u);  // two track segments, ring, heading
  const DrawCall& ring = calls1()[2];
  ASSERT_EQ(ring.op, DrawCall::Circle);
  EXPECT_FLOAT_EQ(ring.x1, 3000);
  EXPECT_FLOAT_EQ(ring.y1, 2000);
  EXPECT_FLOAT_EQ(ring.x2, 90);
  EXPECT_EQ(ring.draw_width, 3);
  EXPECT_EQ(ring.fore_colour, Red);
  EXPECT_EQ(ring.fill_colour, Red);
  // The fill colour is red too, so the transparent style is all that keeps the map visible inside
  // the ring.
  EXPECT_EQ(ring.fill_style, FillTransparent);
  const DrawCall& heading = calls1()[3];
  ASSERT_EQ(heading.op, DrawCall::Line);
  EXPECT_EQ(heading.colour, White);
  EXPECT_EQ(heading.draw_width, 3);
  ASSERT_EQ(calls2().size(), 1u);
  // The magnifier copies from picture1, which is why it comes after the ring and heading: they are
  // then part of the enlarged image.
  EXPECT_EQ(calls2()[0].source, p.picture1.get());
}

TEST_F(Overlay, RingIsHollowAfterTheSolidReferenceMarker) {
  Draw_RefMarker(f, 700, 800);
  ASSERT_EQ(calls1().size(), 2u);
  const DrawCall& outer = calls1()[0];
  const DrawCall& disc = calls1()[1];
  EXPECT_FLOAT_EQ(outer.x2, 150);
  EXPECT_EQ(outer.fill_style, FillTransparent);
  EXPECT_EQ(outer.draw_width, 3);
  EXPECT_EQ(outer.fore_colour, Red);
  EXPECT_FLOAT_EQ(disc.x1, 700);
  EXPECT_FLOAT_EQ(disc.y1, 800);
  EXPECT_FLOAT_EQ(disc.x2, 20);
  EXPECT_EQ(disc.fill_style, FillSolid);
  EXPECT_EQ(disc.fill_colour, Red);
  // Draw_RefMarker does not restore the style, so Draw_Overlay has to set its own before it draws
  // the ring.
  EXPECT_EQ(p.picture1->fill_style_, FillSolid);  // left so

  Draw_Overlay(f);
  auto circles = of_op(calls1(), DrawCall::Circle);
  // Two circles from the reference marker and one ring; the track is empty.
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[2].fill_style, FillTransparent);
  EXPECT_FLOAT_EQ(circles[2].x2, 90);
}

struct HeadingRow {
  const char* name;
  int16_t course;
  // Expected end minus start: 250 * sin(course) across and -250 * cos(course) down. At 45 degrees
  // both are 176.78 in size.
  double dx, dy;
};

const HeadingRow heading_rows[] = {
    {"north_up", 0, 0, -250},
    {"north_east", 45, 176.78, -176.78},
    {"east_right", 90, 250, 0},
    {"south_down", 180, 0, 250},
    {"west_left", 270, -250, 0},
};

class Heading : public Overlay, public testing::WithParamInterface<HeadingRow> {};

TEST_P(Heading, LineOf250TwipsClockwiseFromUp) {
  const HeadingRow& r = GetParam();
  f.Fix.Course = r.course;
  Draw_Overlay(f);
  auto white = lines_in(calls1(), White);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_FLOAT_EQ(white[0].x1, 3000);
  EXPECT_FLOAT_EQ(white[0].y1, 2000);
  // The tolerance covers the table's two decimals and single precision: 176.7767 is written as
  // 176.78.
  EXPECT_NEAR(white[0].x2, 3000 + r.dx, 0.01);
  EXPECT_NEAR(white[0].y2, 2000 + r.dy, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rows, Heading, testing::ValuesIn(heading_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The source corner is the position in pixels less 32, which centres a 65 pixel square on it. At
// 15 twips a pixel, 502.5 gives 33.5 - 32 = 1.5 and rounds to 2, while 487.5 gives 0.5 and rounds
// to 0. Rounding halves upwards would turn the latter into 1.
struct MagnifierRow {
  const char* name;
  double x, y;
  int32_t sx, sy;
};

const MagnifierRow magnifier_rows[] = {
    {"one_and_a_half_to_2", 502.5, 502.5, 2, 2},
    {"half_to_0", 487.5, 487.5, 0, 0},
    {"exact_column_0", 480, 480, 0, 0},
    {"origin", 0, 0, -32, -32},
    {"columns_apart", 502.5, 487.5, 2, 0},
};

class Magnifier : public Overlay, public testing::WithParamInterface<MagnifierRow> {};

TEST_P(Magnifier, SourceCornerHalvesToEven) {
  const MagnifierRow& r = GetParam();
  Draw_Magnifier(f, r.x, r.y);
  ASSERT_EQ(calls2().size(), 1u);
  const DrawCall& c = calls2()[0];
  EXPECT_EQ(c.op, DrawCall::StretchFrom);
  EXPECT_EQ(c.source, p.picture1.get());
  EXPECT_EQ(c.sx, r.sx);
  EXPECT_EQ(c.sy, r.sy);
  // A square of 65 pixels is stretched to 130, twice its size, at a margin of one pixel.
  EXPECT_EQ(std::vector<int32_t>({c.dx, c.dy, c.dw, c.dh, c.sw, c.sh}), std::vector<int32_t>({1, 1, 130, 130, 65, 65}));
  EXPECT_TRUE(calls1().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, Magnifier, testing::ValuesIn(magnifier_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Overlay, MagnifierCornerOutOfRangeFailsWithoutCopying) {
  // 1e12 / 15 is far above the range of a 32-bit integer, and NaN has no integer value; both must
  // be refused before the conversion.
  EXPECT_THROW(Draw_Magnifier(f, 1e12, 0), StepFailed);
  EXPECT_THROW(Draw_Magnifier(f, 0, NAN), StepFailed);
  EXPECT_TRUE(calls2().empty());
}

TEST_F(Overlay, MarksThatDoNotFitSinglePrecisionAreSkippedAndTheRestDrawn) {
  f.Track.TrackCount = 5;
  f.Track.TrackNewest = 5;
  f.Track.Points[1][3] = 3e38f;  // x = 100 * 3e38: no single-precision coordinate
  // Above the single-precision limit of about 3.4e38, yet an ordinary double, so the failure
  // arises only on drawing.
  f.Fix.MarkerX = 1e39;
  Draw_Overlay(f);
  // Slot 3 belongs to two segments and both are dropped; the ones on either side remain.
  // Draw_Overlay itself does not throw, so one bad mark does not cost the others.
  EXPECT_EQ(track_segments(), (std::set<std::pair<int, int>>{{1, 2}, {4, 5}}));
  EXPECT_TRUE(of_op(calls1(), DrawCall::Circle).empty());
  EXPECT_TRUE(lines_in(calls1(), White).empty());
  EXPECT_TRUE(calls2().empty());
  EXPECT_TRUE(all_finite(calls1()));
}

TEST_F(Overlay, MarkerFarOutsideIsDrawnForThePlatformToClip) {
  f.Fix.MarkerX = -4.5e6;
  f.Fix.MarkerY = 7e6;
  Draw_Overlay(f);
  auto circles = of_op(calls1(), DrawCall::Circle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_FLOAT_EQ(circles[0].x1, -4.5e6f);
  ASSERT_EQ(calls2().size(), 1u);
  // -4500000 / 15 - 32 = -300032: a corner outside the picture is passed on as it is, as long as
  // it fits the integer.
  EXPECT_EQ(calls2()[0].sx, -300032);
  EXPECT_TRUE(all_finite(calls1()));
}

TEST_F(Overlay, RefMarkerOutsideSinglePrecisionFailsUndrawn) {
  EXPECT_THROW(Draw_RefMarker(f, 0, -1e40), StepFailed);
  // The coordinates are checked before the first circle, so no half of the marker appears.
  EXPECT_TRUE(calls1().empty());
}

TEST(GeoToView, LinearFromTheReferencePoint) {
  Calibration cal;
  cal.RefX = Value::Single(4000);
  cal.RefY = Value::Single(3000);
  cal.ScaleX = Value::Double(2000);
  cal.ScaleY = Value::Double(-3000);
  MapView view;
  view.OffsetX = Value::Double(-500);
  view.OffsetY = -250;
  const ViewPoint v = Geo_To_View(cal, view, 0.5, -0.25);
  // Half a degree east adds 0.5 * 2000 = 1000; a quarter degree south adds -0.25 * -3000 = 750,
  // further down the view.
  EXPECT_DOUBLE_EQ(v.x, -500 + 4000 + 1000);
  EXPECT_DOUBLE_EQ(v.y, -250 + 3000 + 750);
  // Both scales 0: every point on (OffsetX + RefX, OffsetY + RefY).
  cal.ScaleX = Value::Int16(0);
  cal.ScaleY = Value::Int16(0);
  const ViewPoint z = Geo_To_View(cal, view, 12, 34);
  EXPECT_DOUBLE_EQ(z.x, 3500);
  EXPECT_DOUBLE_EQ(z.y, 2750);
}

}  // namespace
