/*
 * Sends mouse and key events to a Form1 on a fake platform and checks what they leave in its
 * calibration, view offsets and marker. A press chooses the kind of drag and stores two anchors, a
 * move works out an absolute value from the anchors and the mouse position, and a release ends the
 * drag. The calls must therefore come in that order, and the expected positions are anchor
 * arithmetic. The drawing tests read the calls recorded by the fake picture boxes, one of them for
 * a move that is handled in the middle of a double-click.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "map/interaction.hpp"

using namespace ortlux;

namespace {

const char* const MapFile = "/maps/karte.jpg";

// A map that fits the fake picture box; the view is 9105 x 5505 twips as laid out.
struct MapFixture : ::testing::Test {
  // The form is built from p, so p must be declared first; it is then also destroyed last.
  fake::FakePlatform p;
  Form1 f{p};

  void SetUp() override { load_map(20000, 10000); }

  // Loads the picture and puts the view at its top left corner. The size is set by hand after the
  // load, so a test picks its own pan limits: a map 20000 wide in a view 9105 wide can go no
  // further left than 9105 - 20000 = -10895.
  void load_map(float width, int32_t height) {
    p.pictures[MapFile] = PictureLoad{true, 0, 0, ""};
    f.View.MapPath = MapFile;
    f.Picture1.loadPicture(MapFile);
    f.View.PictureWidth = Value::Single(width);
    f.View.PictureHeight = height;
    f.View.OffsetX = Value::Int16(0);
    f.View.OffsetY = 0;
  }

  void marker_at(double x, double y) {
    f.Fix.MarkerX = x;
    f.Fix.MarkerY = y;
  }

  // Returns a copy, so clearing or adding to the recorded calls later does not change what a test
  // is looking at.
  std::vector<fake::DrawCall> calls1() const { return p.picture1->calls; }
};

using Press = MapFixture;
using Drag = MapFixture;
using Pan = MapFixture;
using Keys = MapFixture;
using MoveRedraw = MapFixture;
using PressDrawing = MapFixture;
using PanDrawing = MapFixture;
using MoveRedrawDrawing = MapFixture;

}  // namespace

// Press and marker are each divided by 250 and rounded, and a hit needs the same cell in x and y.
// 125 / 250 = 0.5 rounds to the even 0, while 375 / 250 = 1.5 rounds to the even 2, which is also
// the cell of 400 / 250 = 1.6.
TEST_F(Press, MarkerCellsAre250TwipsWithHalvesToEven) {
  struct Row {
    const char* name;
    double marker_x, marker_y;
    float x, y;
    bool hit;
  } rows[] = {
      {"no marker yet: 120,120 lies in cell 0", 0, 0, 120, 120, true},
      {"no marker yet: 135 lies in cell 1", 0, 0, 135, 120, false},
      {"125 goes down to the even cell 0", 0, 0, 125, 0, true},
      {"126 lies in cell 1", 0, 0, 126, 0, false},
      {"marker at 400 (cell 2): 375 goes up to cell 2", 400, 0, 375, 0, true},
      {"marker at 400: 374 lies in cell 1", 400, 0, 374, 0, false},
      {"same x cell, other y cell", 400, 400, 400, 130, false},
      {"marker in the last 16-bit cell", 8191800, 0, 8191800, 0, true},
      {"marker cell 32768 cannot be formed: not on it", 8191875, 0, 8191875, 0, false},
      {"marker far left, cell below -32768: not on it", -8192126, 0, -8192126, 0, false},
  };
  for (const auto& r : rows) {
    // No release is sent between the rows, so a drag begun by a hit has to be cleared by hand
    // before the next row.
    f.RefDragging = false;
    marker_at(r.marker_x, r.marker_y);
    // A cell number outside 16 bits has to count as a miss and not escape as an exception: 8191800
    // / 250 = 32767.2 still gives 32767, but 8191875 / 250 = 32767.5 rounds to 32768.
    ASSERT_NO_THROW(f.Picture1_MouseDown(1, 0, r.x, r.y)) << r.name;
    EXPECT_EQ(f.RefDragging, r.hit) << r.name;
    EXPECT_EQ(f.PressOnMarker, r.hit) << r.name;
    if (!r.hit) {
      // On a miss the anchor is the press position plus the view offset, and the offset is 0 here.
      EXPECT_DOUBLE_EQ(f.AnchorX, r.x) << r.name;
    }
  }
}

TEST_F(Press, MarkerTestUsesThePressPlaceInTheViewNotOnThePicture) {
  f.View.OffsetX = Value::Int16(-500);
  f.View.OffsetY = -300;
  marker_at(0, 0);
  f.Picture1_MouseDown(1, 0, 120, 120);
  EXPECT_TRUE(f.RefDragging);
  f.RefDragging = false;
  f.Picture1_MouseDown(1, 0, 620, 420);  // on the picture at (120, 120), in the view far off
  EXPECT_FALSE(f.RefDragging);
  // The anchor is in picture coordinates: 620 - 500 = 120 and 420 - 300 = 120.
  EXPECT_DOUBLE_EQ(f.AnchorX, 120);
  EXPECT_FLOAT_EQ(f.AnchorY, 120);
}

// The anchor is the value to be dragged minus the press position: the reference point for the left
// button on the marker, the scales for the right one. The middle button stores the picture
// position instead, 1200 - 100 = 1100 and 1000 - 50 = 950.
TEST_F(Press, ButtonDecidesTheDragAndTheAnchors) {
  f.Cal.RefX = Value::Double(3000);
  f.Cal.RefY = Value::Double(2500);
  f.Cal.ScaleX = Value::Double(200000);
  f.Cal.ScaleY = Value::Double(-150000);
  f.View.OffsetX = Value::Int16(-100);
  f.View.OffsetY = -50;
  marker_at(1200, 1000);

  f.Picture1_MouseDown(4, 0, 1200, 1000);  // middle: anchors only
  EXPECT_FALSE(f.RefDragging);
  EXPECT_EQ(f.ScaleDragging, 0);
  EXPECT_DOUBLE_EQ(f.AnchorX, 1100);
  EXPECT_FLOAT_EQ(f.AnchorY, 950);

  f.Picture1_MouseDown(1, 0, 1200, 1000);
  EXPECT_TRUE(f.RefDragging);
  EXPECT_EQ(f.ScaleDragging, 0);
  EXPECT_DOUBLE_EQ(f.AnchorX, 1800);
  EXPECT_FLOAT_EQ(f.AnchorY, 1500);
  // Without this release RefDragging would still be set when the right press is checked below.
  f.Picture1_MouseUp(1, 0, 1200, 1000);

  f.Picture1_MouseDown(2, 0, 1200, 1000);
  EXPECT_FALSE(f.RefDragging);
  EXPECT_EQ(f.ScaleDragging, -1);
  // 200000 - 1200 = 198800 and -150000 - 1000 = -151000.
  EXPECT_DOUBLE_EQ(f.AnchorX, 198800);
  EXPECT_FLOAT_EQ(f.AnchorY, -151000);
}

// The new reference is anchor + mouse position x factor. With factor 1 that is 1800 + 1300 = 3100,
// a move by the 100 twips travelled; with factor 10 it is 1800 + 13000 = 14800, so the point
// jumps.
TEST_F(Drag, ReferenceFollowsTheMouseTimesTheFactor) {
  struct Row {
    const char* name;
    int16_t key_mask;  // 0: no key pressed, factor 1
    double ref_x;
    float ref_y;
  } rows[] = {
      {"factor 1 moves by the displacement", 0, 3100, 2050},
      {"factor 10 multiplies the position itself", 2, 14800, 2000 - 1000 + 10500},
  };
  for (const auto& r : rows) {
    // The factor outlasts a drag, so each row sets it back before its optional key press.
    f.MouseFactor = 1;
    if (r.key_mask) f.Picture1_KeyDown(65, r.key_mask);
    f.Cal.RefX = Value::Double(3000);
    f.Cal.RefY = Value::Double(2000);
    marker_at(1200, 1000);
    f.Picture1_MouseDown(1, 0, 1200, 1000);
    EXPECT_DOUBLE_EQ(f.AnchorX, 1800) << r.name;
    f.Picture1_MouseMove(1, 0, 1300, 1050);
    EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), r.ref_x) << r.name;
    EXPECT_FLOAT_EQ(static_cast<float>(f.Cal.RefY.num()), r.ref_y) << r.name;
    f.Picture1_MouseUp(1, 0, 1300, 1050);
    EXPECT_FALSE(f.RefDragging) << r.name;
  }
}

// The new scale is anchor + mouse position x 4 x factor. The anchor takes off the press position
// only once, so 198800 + 4 x 1200 = 203600 and not the 200000 from before the press.
TEST_F(Drag, ScalesFollowTheMouseWithGainFour) {
  struct Row {
    const char* name;
    int16_t key_mask;
    double at_press_x, one_more_twip;
  } rows[] = {
      {"factor 1: the first move jumps by 3 x press x", 0, 203600, 203604},
      {"factor 10: each twip adds 40", 1, 198800 + 48000, 198800 + 48040},
  };
  for (const auto& r : rows) {
    f.MouseFactor = 1;
    if (r.key_mask) f.Picture1_KeyDown(16, r.key_mask);
    f.Cal.ScaleX = Value::Double(200000);
    f.Cal.ScaleY = Value::Double(-200000);
    marker_at(1200, 1000);
    f.Picture1_MouseDown(2, 0, 1200, 1000);
    EXPECT_DOUBLE_EQ(f.AnchorX, 198800) << r.name;
    // A move to the very place of the press already changes the scale, because position and not
    // distance is multiplied.
    f.Picture1_MouseMove(2, 0, 1200, 1000);
    EXPECT_DOUBLE_EQ(f.Cal.ScaleX.num(), r.at_press_x) << r.name;
    f.Picture1_MouseMove(2, 0, 1201, 1000);
    EXPECT_DOUBLE_EQ(f.Cal.ScaleX.num(), r.one_more_twip) << r.name;
    EXPECT_FLOAT_EQ(static_cast<float>(f.Cal.ScaleY.num()), -201000 + 1000.0f * 4 * f.MouseFactor) << r.name;
    // A scale drag does not pan, although the right button alone is held.
    EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), 0) << r.name;
    f.Picture1_MouseUp(2, 0, 1201, 1000);
  }
}

// Both drag flags can be set at once, but there is just one pair of anchors, and the later press
// overwrites it. The reference drag then adds the mouse position to a scale anchor, hence the
// large RefX.
TEST_F(Drag, RightPressDuringReferenceDragResetsAnchorsAndReleaseEndsBoth) {
  f.Cal.RefX = Value::Double(3000);
  f.Cal.ScaleX = Value::Double(200000);
  marker_at(1200, 1000);
  f.Picture1_MouseDown(1, 0, 1200, 1000);
  f.Picture1_MouseDown(2, 0, 1200, 1000);  // hits the marker too: scale bases
  EXPECT_TRUE(f.RefDragging);
  EXPECT_EQ(f.ScaleDragging, -1);
  EXPECT_DOUBLE_EQ(f.AnchorX, 198800);
  // The reference drag wins and works from the new anchor.
  f.Picture1_MouseMove(3, 0, 1300, 1000);
  EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), 198800 + 1300);
  EXPECT_DOUBLE_EQ(f.Cal.ScaleX.num(), 200000);
  f.Picture1_MouseUp(4, 0, 1300, 1000);  // the middle button ends both
  EXPECT_FALSE(f.RefDragging);
  EXPECT_EQ(f.ScaleDragging, 0);
}

// The press does not depend on a loaded picture, but the move does. RefX keeps its 3000 and the
// horizontal offset is not even turned from empty into a number.
TEST(DragWithoutMap, PressWorksButAMoveDoesNothing) {
  fake::FakePlatform p;
  Form1 f(p);
  f.Cal.RefX = Value::Double(3000);
  f.Picture1_MouseDown(1, 0, 100, 100);  // marker (0, 0): on it
  EXPECT_TRUE(f.RefDragging);
  EXPECT_DOUBLE_EQ(f.AnchorX, 2900);
  f.Picture1_MouseMove(1, 0, 200, 200);
  // With the right button alone this would be a pan if there were a map.
  f.Picture1_MouseMove(2, 0, 200, 200);
  EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), 3000);
  EXPECT_TRUE(f.View.OffsetX.empty());
  EXPECT_EQ(p.dispatches, 0);
}

// The raw offset is anchor - mouse position, so 2500 - 3200 = -700. A raw value above 1 becomes 0;
// otherwise the offset is not let below view size - picture size. For a picture 6000 wide that
// limit is 9105 - 6000 = 3105, so a raw value of 1 ends at 3105 while a larger one ends at 0.
TEST_F(Pan, OffsetsFollowTheMouseWithinTheLimits) {
  struct Row {
    const char* name;
    float pic_w;
    int32_t pic_h;
    float move_x, move_y;
    double offset_x;
    float offset_y;
  } rows[] = {
      // The press is at (3000, 2000) with the offsets at (-500, -300): anchors (2500, 1700).
      {"moves against the mouse", 20000, 10000, 3200, 1900, -700, -200},
      {"raw value above 1 goes to 0", 20000, 10000, 2000, 1000, 0, 0},
      {"raw value of exactly 1 stays", 20000, 10000, 2499, 1699, 1, 1},
      {"raw value just past the right limit", 20000, 10000, 13396, 6196, -10895, -4495},
      {"raw value at the right limit stays", 20000, 10000, 13395, 6195, -10895, -4495},
      {"narrower picture, raw above 1: against the left edge", 6000, 3000, 2000, 1000, 0, 0},
      {"narrower picture, raw 1: right edge at W", 6000, 3000, 2499, 1699, 3105, 2505},
      {"narrower picture, raw below: right edge at W", 6000, 3000, 3200, 1900, 3105, 2505},
  };
  for (const auto& r : rows) {
    load_map(r.pic_w, r.pic_h);
    f.View.OffsetX = Value::Int16(-500);
    f.View.OffsetY = -300;
    // Keeps the marker out of the cell of the press; a right press on the marker would drag the
    // scales and not pan.
    marker_at(-9000, -9000);
    f.Picture1_MouseDown(2, 0, 3000, 2000);
    ASSERT_DOUBLE_EQ(f.AnchorX, 2500) << r.name;
    ASSERT_FLOAT_EQ(f.AnchorY, 1700) << r.name;
    f.Picture1_MouseMove(2, 0, r.move_x, r.move_y);
    EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), r.offset_x) << r.name;
    EXPECT_FLOAT_EQ(f.View.OffsetY, r.offset_y) << r.name;
  }
}

// Each move starts again from the anchor and not from the limited offset: 3000 - 20000 is held at
// -10895, and the next move gives 3000 - 13000 = -10000 straight away.
TEST_F(Pan, LimitsDoNotAccumulate) {
  f.Picture1_MouseDown(2, 0, 3000, 2000);
  f.Picture1_MouseMove(2, 0, 20000, 2000);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -10895);
  f.Picture1_MouseMove(2, 0, 13000, 2000);  // back from beyond the limit: moves at once
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -10000);
}

TEST_F(Pan, OnlyTheRightButtonAlonePans) {
  // The button mask is a sum of 1 for left, 2 for right and 4 for middle, so 3 and 6 include the
  // right button and still must not pan.
  for (int16_t held : {0, 1, 3, 4, 6}) {
    f.Picture1_MouseDown(2, 0, 3000, 2000);
    f.Picture1_MouseMove(held, 0, 3200, 2200);
    EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), 0) << "buttons " << held;
    EXPECT_FLOAT_EQ(f.View.OffsetY, 0) << "buttons " << held;
  }
  EXPECT_EQ(p.dispatches, 0);
  f.Picture1_MouseMove(2, 0, 3200, 2200);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -200);
}

TEST_F(Pan, EveryStepDispatchesPendingEventsAfterTheNewOffsets) {
  f.Picture1_MouseDown(2, 0, 3000, 2000);
  // A value no pan here can give, so a posted event that never ran would be noticed.
  double seen = 99;
  p.post([&] { seen = f.View.OffsetX.num(); });
  f.Picture1_MouseMove(2, 0, 3200, 2000);
  EXPECT_EQ(p.dispatches, 1);
  EXPECT_DOUBLE_EQ(seen, -200);
  // A move handled at that dispatch pans again from the same anchors.
  p.post([&] { f.Picture1_MouseMove(2, 0, 3500, 2000); });
  f.Picture1_MouseMove(2, 0, 3300, 2000);
  // One dispatch from the first move, one from the second and one from the move nested in it. The
  // nested move sets 3000 - 3500 = -500, and the outer one must not put its own -300 back
  // afterwards.
  EXPECT_EQ(p.dispatches, 3);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -500);
}

// A key press with a non-zero modifier mask sets 10, one with mask 0 leaves the factor alone, and
// a release sets 1 whatever its mask says.
TEST_F(Keys, ModifierKeysSetTheFactorUntilAnyRelease) {
  struct Step {
    bool down;
    int16_t key, mask;
    int16_t factor;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  } rows[] = {
      {"Ctrl held, A pressed then released", {{true, 65, 2, 10}, {false, 65, 2, 1}}},
      {"A alone leaves 1", {{true, 65, 0, 1}}},
      {"A alone leaves 10", {{true, 16, 1, 10}, {true, 65, 0, 10}}},
      {"pressing Shift itself counts", {{true, 16, 1, 10}}},
      {"Alt with a key", {{true, 70, 4, 10}}},
      {"any release, Ctrl still held", {{true, 17, 2, 10}, {true, 65, 2, 10}, {false, 65, 2, 1}, {true, 66, 0, 1}}},
  };
  for (const auto& r : rows) {
    f.MouseFactor = 1;
    int n = 0;
    for (const auto& s : r.steps) {
      s.down ? f.Picture1_KeyDown(s.key, s.mask) : f.Picture1_KeyUp(s.key, s.mask);
      EXPECT_EQ(f.MouseFactor, s.factor) << r.name << ", step " << ++n;
    }
  }
}

// The redraw would place the marker anew from the track, so the arbitrary 777 staying in MarkerX
// shows that it did not run.
TEST_F(MoveRedraw, DoesNotRunAtRestOrWhileReceiving) {
  f.Track.TrackCount = 3;
  f.Track.TrackNewest = 3;
  f.Cal.Stage = Value::Int16(1);
  marker_at(777, 888);
  f.Picture1_MouseMove(0, 0, 10, 10);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 777);
  f.Cal.Stage = Value::Int16(2);
  f.Receiving = true;
  f.Picture1_MouseMove(0, 0, 10, 10);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 777);
  f.Receiving = false;
  // Now nothing is being received, but the track holds a single point.
  f.Track.TrackCount = 1;
  f.Picture1_MouseMove(0, 0, 10, 10);
  EXPECT_DOUBLE_EQ(f.Fix.MarkerX, 777);
}

// These look at what the drawing steps put on the picture boxes.

TEST_F(PressDrawing, PressShowsTheMagnifierAroundThePress) {
  // 502.5 / 15 = 33.5 pixels, less 32 is 1.5, which rounds to 2. The 65 source pixels are drawn
  // 130 wide, which is twofold enlargement.
  f.Picture1_MouseDown(4, 0, 502.5, 1000);
  ASSERT_EQ(p.picture2->calls.size(), 1u);
  const auto& c = p.picture2->calls[0];
  EXPECT_EQ(c.op, fake::DrawCall::StretchFrom);
  EXPECT_EQ(c.source, p.picture1.get());
  EXPECT_EQ(c.sx, 2);
  EXPECT_EQ(c.sy, 35);  // 1000 / 15 - 32 = 34.67
  EXPECT_EQ(c.dw, 130);
  EXPECT_EQ(c.sw, 65);
}

TEST_F(PanDrawing, RepaintsAtTheNewOffsetsWithTheReferenceMarkerWhileOnlyTheReferenceIsSet) {
  struct Row {
    const char* name;
    int16_t stage;
    double scale_x;
    bool marker;
  } rows[] = {
      {"reference set, scales not: marker", 1, 0, true},
      {"calibrated: bare map", 1, 40000, false},
      {"no reference: bare map", 0, 0, false},
  };
  for (const auto& r : rows) {
    // Drops the calls of the row before, so that calls[0] is the repaint of this row.
    p.picture1->calls.clear();
    f.View.OffsetX = Value::Int16(0);
    f.View.OffsetY = 0;
    f.Cal.Stage = Value::Int16(r.stage);
    f.Cal.ScaleX = Value::Double(r.scale_x);
    f.Cal.RefX = Value::Single(1000);
    f.Cal.RefY = Value::Single(800);
    f.Picture1_MouseDown(2, 0, 3000, 2000);
    f.Picture1_MouseMove(2, 0, 3200, 2300);
    auto calls = calls1();
    ASSERT_FALSE(calls.empty()) << r.name;
    EXPECT_EQ(calls[0].op, fake::DrawCall::PaintPicture) << r.name;
    EXPECT_FLOAT_EQ(calls[0].x1, -200) << r.name;
    EXPECT_FLOAT_EQ(calls[0].y1, -300) << r.name;
    if (r.marker) {
      ASSERT_EQ(calls.size(), 3u) << r.name;
      EXPECT_EQ(calls[1].op, fake::DrawCall::Circle);
      // The marker is drawn at reference point + new offset: 1000 - 200 = 800 and 800 - 300 = 500.
      EXPECT_FLOAT_EQ(calls[1].x1, 800);
      EXPECT_FLOAT_EQ(calls[1].y1, 500);
      EXPECT_FLOAT_EQ(calls[1].x2, 150);
      EXPECT_FLOAT_EQ(calls[2].x2, 20);
    } else {
      EXPECT_EQ(calls.size(), 1u) << r.name;
    }
  }
}

// The redraw needs a move that arrives while the double-click for the second point is being
// handled, so the move is posted beforehand and runs at a dispatch inside that handler.
TEST_F(MoveRedrawDrawing, MoveDuringSecondPointShowsTrackAndMarkerAtNewestSlot) {
  f.Cal.Stage = Value::Int16(1);
  f.Cal.RefX = Value::Single(1000);
  f.Cal.RefY = Value::Single(2000);
  f.Cal.ScaleX = Value::Single(40000);
  f.Cal.ScaleY = Value::Single(-40000);
  f.View.OffsetX = Value::Int16(-100);
  f.View.OffsetY = -200;
  f.Track.TrackCount = 3;
  f.Track.TrackNewest = 3;
  const float d[3][2] = {{0, 0}, {0.01f, -0.01f}, {0.02f, -0.02f}};
  for (int i = 0; i < 3; ++i) {
    // Points is indexed from 1 in both dimensions; slot 3 is the newest and decides where the
    // marker goes.
    f.Track.Points[1][i + 1] = d[i][0];
    f.Track.Points[2][i + 1] = d[i][1];
  }
  p.post([&] { f.Picture1_MouseMove(0, 0, 50, 50); });
  // The input box gets no answer, so the double-click brings no second coordinate.
  p.input_answers = {std::nullopt};
  f.Picture1_MouseDown(1, 0, 3000, 3000);
  f.Picture1_MouseUp(1, 0, 3000, 3000);
  f.Picture1_DblClick();

  // -100 + 1000 + 800 = 1700, and downwards -200 + 2000 + 800 = 2600. The tolerance is there
  // because 0.02f is not exact.
  EXPECT_NEAR(f.Fix.MarkerX, -100 + 1000 + 40000 * 0.02f, 1e-3);
  EXPECT_NEAR(f.Fix.MarkerY, -200 + 2000 - 40000 * -0.02f, 1e-3);
  // Click mark, then at the dispatch: repaint, two track lines, ring, heading line.
  auto calls = calls1();
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(calls[0].op, fake::DrawCall::Circle);
  EXPECT_EQ(calls[2].op, fake::DrawCall::PaintPicture);
  EXPECT_EQ(calls[3].op, fake::DrawCall::Line);
  EXPECT_EQ(calls[4].op, fake::DrawCall::Line);
  EXPECT_EQ(calls[5].op, fake::DrawCall::Circle);
  EXPECT_FLOAT_EQ(calls[5].x2, 90);
  EXPECT_EQ(calls[6].colour, White);
}
