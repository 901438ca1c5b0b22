/*
 * Checks one pass of the live position: the coordinate texts become degrees, the marker is placed
 * and the view scrolled, a point enters the track ring, events are dispatched and the overlay is
 * drawn. Show_Position runs the whole pass, while Scroll_View and Append_Track are also called
 * alone with prepared state. Form1 holds what outlasts a run, and RunValues carries the
 * coordinates and last offsets from one pass to the next, so tests with several passes must reuse
 * the same object. The tables cover missing calibration, the scroll edges and numbers too large
 * for single or double precision.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "calibrated_map.hpp"
#include "fake/fake_platform.hpp"
#include "gps/position.hpp"

using namespace ortlux;
using fake::DrawCall;

namespace {

// Adds the comparison as 0 or 1, which counts the matches.
int count_op(const std::vector<DrawCall>& calls, DrawCall::Op op) {
  int n = 0;
  for (const auto& c : calls) n += c.op == op;
  return n;
}

bool all_finite(const std::vector<DrawCall>& calls) {
  for (const auto& c : calls)
    if (!std::isfinite(c.x1) || !std::isfinite(c.y1) || !std::isfinite(c.x2) || !std::isfinite(c.y2)) return false;
  return true;
}

// Reads beyond the 1000 slots the ring uses, and slot 0 as well, so a stray write elsewhere in the
// array is noticed too.
bool track_finite(const TrackRing& t) {
  for (int k = 0; k <= 2000; ++k)
    if (!std::isfinite(t.Points[1][k]) || !std::isfinite(t.Points[2][k])) return false;
  return true;
}

// A map of 30000 x 20000 twips calibrated with its reference at 11 E 48 N; the fix
// 11 30' E 48 03' N lies at (7000, 2050) of the view, clear of every scroll margin.
class Position : public testing::Test {
 protected:
  Position() {
    Calibrate_Test_Map(f);
    f.Fix.LonText = "01130.000";
    f.Fix.LatText = "4803.000";
  }

  std::vector<DrawCall>& calls1() { return p.picture1->calls; }

  fake::FakePlatform p;
  Form1 f{p};
  // Starts empty for each test, like the first pass of a run: coordinates at 0 and no last offset.
  RunValues rv;
};

TEST_F(Position, PlacesTheMarkerRecordsThePointAndDraws) {
  Show_Position(f, rv);
  EXPECT_DOUBLE_EQ(rv.Lon, 11.5);
  EXPECT_DOUBLE_EQ(rv.Lat, 48.05);
  // 4000 + 0.5 * 6000, with the offset still at 0.
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 7000);
  EXPECT_NEAR(f.Fix.MarkerY, 2050, 1e-9);
  EXPECT_EQ(f.Track.TrackNewest, 1);
  EXPECT_EQ(f.Track.TrackCount, 1);
  // Stored as the difference from the reference point, 11.5 - 11, and not as the longitude itself,
  // which keeps more digits in single precision.
  EXPECT_FLOAT_EQ(f.Track.Points[1][1], 0.5f);
  EXPECT_FLOAT_EQ(f.Track.Points[2][1], static_cast<float>(48.05 - 48));
  EXPECT_EQ(p.dispatches, 1);
  EXPECT_EQ(count_op(calls1(), DrawCall::Circle), 1);
  EXPECT_EQ(count_op(p.picture2->calls, DrawCall::StretchFrom), 1);
}

TEST_F(Position, CoordinateTextsInDoublePrecision) {
  f.Fix.LonText = "01131.000";
  f.Fix.LatText = "4807.038";
  Show_Position(f, rv);
  // The two digits before the point begin the minutes and what stands before them is degrees:
  // 01131.000 is 11 and 31 / 60. Single precision on the way would fail these comparisons.
  EXPECT_DOUBLE_EQ(rv.Lon, 11 + 31.0 / 60);
  EXPECT_DOUBLE_EQ(rv.Lat, 48 + 7.038 / 60);
  EXPECT_DOUBLE_EQ(rv.LonDeg, 11);
  EXPECT_DOUBLE_EQ(rv.LonMin, 31);
  EXPECT_DOUBLE_EQ(rv.LatDeg, 48);
  EXPECT_DOUBLE_EQ(rv.LatMin, 7.038);
}

struct GuardRow {
  const char* name;
  const char* lon;
  const char* lat;
  Value scale_x, scale_y;
  // Whether the pass goes through: a point stored, events dispatched and the overlay drawn.
  // Otherwise nothing at all changes.
  bool runs;
};

// The sum of both scales decides whether the map counts as calibrated: 5 + -5 = 0 stops the pass,
// 0 + 3 lets it run. A text without a point leaves its coordinate at the initial 0, and a
// coordinate of 0 stops the pass as well.
const GuardRow guard_rows[] = {
    {"latitude_empty", "01130.000", "", Value::Single(6000), Value::Single(-9000), false},
    {"longitude_empty", "", "4803.000", Value::Single(6000), Value::Single(-9000), false},
    {"not_calibrated", "01130.000", "4803.000", Value(), Value(), false},
    {"scales_cancel_out", "01130.000", "4803.000", Value::Single(5), Value::Single(-5), false},
    {"only_scale_y", "01130.000", "4803.000", Value::Int16(0), Value::Single(3), true},
    // A sum too large for a double cannot be evaluated: the step runs.
    {"sum_fails_to_evaluate", "01130.000", "4803.000", Value::Double(1.7e308), Value::Double(1.7e308), true},
    {"longitude_without_point_after_start", "1130", "4803.000", Value::Single(6000), Value::Single(-9000), false},
    {"latitude_zero", "01130.000", "0000.000", Value::Single(6000), Value::Single(-9000), false},
    {"longitude_zero", "00000.0", "4803.000", Value::Single(6000), Value::Single(-9000), false},
};

class Guard : public Position, public testing::WithParamInterface<GuardRow> {};

TEST_P(Guard, RunsOnlyCalibratedWithBothTextsAndNoZero) {
  const GuardRow& r = GetParam();
  f.Fix.LonText = r.lon;
  f.Fix.LatText = r.lat;
  f.Cal.ScaleX = r.scale_x;
  f.Cal.ScaleY = r.scale_y;
  // Values no row would compute, so an unchanged marker can be recognised.
  f.Fix.MarkerX = 123;
  f.Fix.MarkerY = 456;
  Show_Position(f, rv);
  EXPECT_EQ(f.Track.TrackCount, r.runs ? 1 : 0);
  EXPECT_EQ(p.dispatches, r.runs ? 1 : 0);
  if (!r.runs) {
    EXPECT_TRUE(calls1().empty());
    EXPECT_EQ(f.Fix.MarkerX, 123);
    EXPECT_EQ(f.Fix.MarkerY, 456);
    EXPECT_TRUE(p.picture2->calls.empty());
  }
  EXPECT_TRUE(all_finite(calls1()));
  EXPECT_TRUE(track_finite(f.Track));
}

INSTANTIATE_TEST_SUITE_P(Rows, Guard, testing::ValuesIn(guard_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Position, OnlyScaleYPutsEveryXOnTheReference) {
  f.Cal.ScaleX = Value::Int16(0);
  f.Cal.ScaleY = Value::Single(3);
  Show_Position(f, rv);
  // With a horizontal scale of 0 the half degree counts for nothing and RefX alone remains.
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 4000);
}

TEST_F(Position, TextWithoutPointKeepsThePreviousCoordinate) {
  Show_Position(f, rv);
  f.Fix.LonText = "1145";  // no "."
  f.Fix.LatText = "4804.500";
  Show_Position(f, rv);
  // The longitude is left over in rv from the first pass, while the latitude is new: 48 + 4.5 / 60
  // = 48.075. The mixed position is recorded as a second point.
  EXPECT_DOUBLE_EQ(rv.Lon, 11.5);
  EXPECT_DOUBLE_EQ(rv.Lat, 48.075);
  EXPECT_EQ(f.Track.TrackCount, 2);
  EXPECT_FLOAT_EQ(f.Track.Points[1][2], 0.5f);
}

TEST_F(Position, HandlersAtTheDispatchSeeTheNewPointAndTheOverlayUsesWhatTheyLeft) {
  Show_Position(f, rv);
  calls1().clear();
  bool ran = false;
  // Queued now, run by the dispatch inside the next Show_Position.
  p.post([&] {
    ran = true;
    EXPECT_EQ(f.Track.TrackNewest, 2);  // the point is stored before the dispatch
    EXPECT_EQ(count_op(calls1(), DrawCall::Circle), 0);  // the overlay comes after it
    f.View.OffsetX = Value::Double(-1000);  // a pan
  });
  Show_Position(f, rv);
  ASSERT_TRUE(ran);
  // The track at the new offset, the ring where this pass put the marker.
  ASSERT_EQ(count_op(calls1(), DrawCall::Line), 2);
  // The track is converted at drawing time, so the pan counts: -1000 + 4000 + 3000 = 6000. The
  // marker was placed before the dispatch and stays at 7000 until the next pass.
  EXPECT_FLOAT_EQ(calls1()[0].x2, 6000);
  EXPECT_FLOAT_EQ(calls1()[1].x1, 7000);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 7000);
}

// Near the right or bottom edge the map moves by half the marker's coordinate, but not past its
// own end, which is view size less picture size: 9105 - 12000 = -2895. Near the left or top edge
// it moves back by half the view, at most to 0. A marker outside the view is pinned 45 twips
// inside once the map can go no further.
struct ScrollRow {
  const char* name;
  float picture_w;
  int32_t picture_h;
  double off_x;
  float off_y;
  // The last offset tells a map already standing at its end from one that has just arrived there;
  // the first pins a marker beyond the edge, the second shifts it.
  double last_x, last_y;
  double marker_x, marker_y;
  // expected
  double e_off_x;
  float e_off_y;
  // On a clamp the marker follows the map and loses 25 more: 8800 - 1895 - 25 = 6880. Last offsets
  // change at the right and bottom edges only.
  double e_last_x, e_last_y, e_marker_x, e_marker_y;
};

// The view is 9105 x 5505 twips as laid out.
const ScrollRow scroll_rows[] = {
    {"inside_nothing_moves", 30000, 20000, -100, -200, 0, 0, 4000, 2500, -100, -200, 0, 0, 4000, 2500},
    {"right_half_shift", 30000, 20000, 0, 0, 0, 0, 8700, 2500, -4350, 0, -4350, 0, 4350, 2500},
    {"right_clamp", 12000, 20000, -1000, 0, 0, 0, 8800, 2500, -2895, 0, -2895, 0, 6880, 2500},
    {"right_clamped_marker_beyond_pinned", 12000, 20000, -2895, 0, -2895, 0, 9200, 2500, -2895, 0, -2895, 0, 9060,
     2500},
    {"right_clamped_marker_inside_shifts_25", 12000, 20000, -2895, 0, -2895, 0, 8700, 2500, -2895, 0, -2895, 0,
     8675, 2500},
    {"narrow_picture_pushed_right", 6000, 20000, 0, 0, 0, 0, 8800, 2500, 3105, 0, 3105, 0, 11880, 2500},
    {"left_half_view", 30000, 20000, -6000, 0, 0, 0, 300, 2500, -1447.5, 0, 0, 0, 4852.5, 2500},
    {"left_to_zero_marker_stays", 30000, 20000, -100, 0, 0, 0, 300, 2500, 0, 0, 0, 0, 300, 2500},
    {"left_to_zero_marker_pinned", 30000, 20000, 0, 0, 0, 0, -50, 2500, 0, 0, 0, 0, 45, 2500},
    {"bottom_half_shift", 30000, 30000, 0, 0, 0, 0, 4000, 5200, 0, -2600, 0, -2600, 4000, 2600},
    {"bottom_clamp", 30000, 8000, 0, -1000, 0, 0, 4000, 5300, 0, -2495, 0, -2495, 4000, 3780},
    {"bottom_clamped_marker_beyond_pinned", 30000, 8000, 0, -2495, 0, -2495, 4000, 5600, 0, -2495, 0, -2495, 4000,
     5460},
    {"top_half_view", 30000, 20000, 0, -6000, 0, 0, 4000, 300, 0, -3247.5, 0, 0, 4000, 3052.5},
    {"top_pinned", 30000, 20000, 0, 0, 0, 0, 4000, -50, 0, 0, 0, 0, 4000, 45},
    {"corner_right_and_top", 30000, 20000, 0, -6000, 0, 0, 8700, 300, -4350, -3247.5, -4350, 0, 4350, 3052.5},
    // Millions of twips outside: the map clamps at its end, the marker stays far out.
    {"far_below_clamps_map", 30000, 20000, 0, 0, 0, 0, 4000, 5e6, 0, -14495, 0, -14495, 4000, 5e6 - 14520},
};

class Scroll : public Position, public testing::WithParamInterface<ScrollRow> {};

TEST_P(Scroll, EdgeSteps) {
  const ScrollRow& r = GetParam();
  f.View.PictureWidth = Value::Single(r.picture_w);
  f.View.PictureHeight = r.picture_h;
  f.View.OffsetX = Value::Double(r.off_x);
  f.View.OffsetY = r.off_y;
  rv.LastOffsetX = Value::Double(r.last_x);
  rv.LastOffsetY = Value::Single(r.last_y);
  f.Fix.MarkerX = r.marker_x;
  f.Fix.MarkerY = r.marker_y;
  // Called without Show_Position, so the marker and offsets are exactly those of the row and are
  // not recomputed from the fix.
  Scroll_View(f, rv);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), r.e_off_x);
  EXPECT_FLOAT_EQ(f.View.OffsetY, r.e_off_y);
  EXPECT_DOUBLE_EQ(rv.LastOffsetX.num(), r.e_last_x);
  EXPECT_DOUBLE_EQ(rv.LastOffsetY.num(), r.e_last_y);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, r.e_marker_x);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerY, r.e_marker_y);
}

INSTANTIATE_TEST_SUITE_P(Rows, Scroll, testing::ValuesIn(scroll_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Position, RightClampThenFollowingPasses) {
  // Clamp, then the marker runs on beyond the edge (pinned), then comes back inside.
  f.View.PictureWidth = Value::Single(12000);
  f.View.OffsetX = Value::Double(-1000);
  f.Fix.MarkerX = 8800;
  f.Fix.MarkerY = 2500;
  Scroll_View(f, rv);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -2895);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 6880);
  // Set anew before each step, as a live pass would place it; LastOffsetX stays in rv from the
  // clamp and makes this step pin at 9105 - 45.
  f.Fix.MarkerX = 9200;
  Scroll_View(f, rv);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 9060);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -2895);
  f.Fix.MarkerX = 8700;
  Scroll_View(f, rv);
  // Back inside the view but still near the edge: the map cannot move, so only the fixed 25 twips
  // are taken off.
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 8675);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -2895);
}

TEST_F(Position, ScrollThroughTheLivePosition) {
  // 12 E lies 6000 twips right of the reference: the right edge halves the marker.
  f.Fix.LonText = "01200.000";
  Show_Position(f, rv);
  // The marker first lands at 4000 + 6000 = 10000, beyond the view; half of that goes to the
  // offset and half remains.
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -5000);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 5000);
  EXPECT_DOUBLE_EQ(rv.LastOffsetX.num(), -5000);
  // The ring where the scroll left the marker.
  ASSERT_EQ(count_op(calls1(), DrawCall::Circle), 1);
  auto ring = std::find_if(calls1().begin(), calls1().end(), [](const DrawCall& c) { return c.op == DrawCall::Circle; });
  EXPECT_FLOAT_EQ(ring->x1, 5000);
}

TEST_F(Position, RingWrapsAtTheThousandthPoint) {
  rv.Lat = 48.5;
  for (int i = 1; i <= 1001; ++i) {
    // Each point gets its own longitude, so a slot's content tells which point was written there
    // last.
    rv.Lon = 11 + i / 10000.0;
    Append_Track(f, rv);
    if (i == 999) {
      EXPECT_EQ(f.Track.TrackNewest, 999);
      EXPECT_EQ(f.Track.TrackCount, 999);
    }
    if (i == 1000) {
      EXPECT_EQ(f.Track.TrackNewest, 1000);
      EXPECT_EQ(f.Track.TrackCount, 1000);
    }
  }
  // Point 1001 takes slot 1 again, and the count stays at 1000 because the oldest point was
  // overwritten.
  EXPECT_EQ(f.Track.TrackNewest, 1);
  EXPECT_EQ(f.Track.TrackCount, 1000);
  EXPECT_FLOAT_EQ(f.Track.Points[1][1], static_cast<float>(1001 / 10000.0));
  // Slot 2 still holds the second point and is now the oldest one.
  EXPECT_FLOAT_EQ(f.Track.Points[1][2], static_cast<float>(2 / 10000.0));
  EXPECT_FLOAT_EQ(f.Track.Points[2][1], 0.5f);
}

TEST_F(Position, TrackPointThatDoesNotFitSinglePrecisionIsNotStored) {
  rv.Lon = 11.25;
  rv.Lat = 48.5;
  Append_Track(f, rv);
  // Fine as a double, but its difference from 11 exceeds the single-precision limit of about
  // 3.4e38.
  rv.Lon = 1e39;
  EXPECT_THROW(Append_Track(f, rv), StepFailed);
  EXPECT_EQ(f.Track.TrackNewest, 2);  // the ring moved on before the point failed
  EXPECT_EQ(f.Track.Points[1][2], 0);
  // The latitude would have fitted; both values are converted before either is stored.
  EXPECT_EQ(f.Track.Points[2][2], 0);  // never half a point
}

struct BadRow {
  const char* name;
  const char* lon;
  Value scale_x;
  Value ref_lon;
  // Whether a ring appears depends on the marker alone, so it can be drawn in passes whose track
  // point failed.
  int rings;   // of three passes, those whose position ring fits the drawing
  bool advances;  // the ring moves on (the point itself may not fit it)
};

// The degrees part may carry an exponent: 1E3912.5 is 1E39 degrees and 12.5 minutes. 17E307 less
// -1.7e308 makes 3.4e308, above the double limit of about 1.8e308. In the last row 1.79e308 plus
// 1.25e308 / 60 passes that limit already in the coordinate.
const BadRow bad_rows[] = {
    // 5 degrees at 1e6 twips each: the marker lies millions of twips to the right.
    {"marker_millions_outside", "01600.000", Value::Single(1e6), Value::Single(11), 3, true},
    // The first pass clamps the map and leaves the marker beyond single precision;
    // the following ones pin it inside the right edge.
    {"scale_enormous", "02100.000", Value::Single(1e38), Value::Single(11), 2, true},
    {"difference_beyond_single", "1E3912.5", Value::Single(6000), Value::Single(11), 2, true},
    // The marker cannot be placed and keeps its place; the point does not fit a slot.
    {"difference_beyond_double", "17E30700.0", Value::Single(6000), Value::Double(-1.7e308), 3, true},
    {"coordinate_beyond_double", "179E30612.5E307", Value::Single(6000), Value::Single(11), 0, false},
};

class BadInput : public Position, public testing::WithParamInterface<BadRow> {};

TEST_P(BadInput, SkipsWhatFailsAndNeverDrawsOrStoresInfinity) {
  const BadRow& r = GetParam();
  f.Fix.LonText = r.lon;
  f.Cal.ScaleX = r.scale_x;
  f.Cal.RefLon = r.ref_lon;
  // Three passes on the same rv: the first may only clamp the map, and the later ones show whether
  // the marker recovers. No exception may leave Show_Position, whatever fails inside it.
  for (int pass = 0; pass < 3; ++pass) Show_Position(f, rv);
  EXPECT_EQ(count_op(calls1(), DrawCall::Circle), r.rings);
  // Counts passes that advanced the ring, not points stored; a slot whose point failed keeps its
  // old finite content.
  EXPECT_EQ(f.Track.TrackCount, r.advances ? 3 : 0);
  EXPECT_TRUE(all_finite(calls1()));
  EXPECT_TRUE(track_finite(f.Track));
  // State is checked as well as drawing, since an infinite marker or offset would spoil each later
  // pass.
  EXPECT_TRUE(std::isfinite(f.Fix.MarkerX) && std::isfinite(f.Fix.MarkerY));
  EXPECT_TRUE(std::isfinite(f.View.OffsetX.num()) && std::isfinite(f.View.OffsetY));
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, testing::ValuesIn(bad_rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
