/*
 * Drives a form through scripted double-clicks that take two calibration points, then reads the
 * outcome back from the form and from the platform's records. Each double-click queues two
 * answers, raises the mouse events and lets the form ask for longitude and latitude. The first
 * accepted point becomes the reference; a second one, compared with it, gives the twips per degree
 * on both axes. Events posted to the platform run inside the form's own dispatch, which is how the
 * nesting tests interrupt a point half taken. Later tests cover the reset, the window caption and
 * the order of drawing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"

using namespace ortlux;

namespace {

const char* const MapFile = "/maps/karte.jpg";
const char* const LonPrompt = "Geben sie den Längengrade ein (in Grad.Minute) oder übernehmen sie ihn.";
const char* const LatPrompt = "Geben sie den Breitengrad ein (in Grad.Minute) oder übernehmen sie ihn.";
const char* const TooClose =
    "Kalibrierungspunkte liegen zu dicht beieinander, bzw. horizontal/vertikal parallel. Bitte andere Position "
    "anfahren und erneut 2. Kalibrierungspunkt setzen.";

using Answer = std::optional<std::string>;

// googletest builds a new fixture for each test, so nothing carries over between tests. Rows of a
// table inside one test do share it, which is why those loops reset the calibration themselves.
struct TwoPoint : ::testing::Test {
  fake::FakePlatform p;
  // Must stay below p: members are built in declaration order and the form is constructed from the
  // platform.
  Form1 f{p};

  void SetUp() override {
    // The fake loads only paths listed here with ok set, so the entry has to exist before
    // loadPicture runs.
    p.pictures[MapFile] = PictureLoad{true, 0, 0, ""};
    f.View.MapPath = MapFile;
    f.Picture1.loadPicture(MapFile);
    f.View.PictureWidth = Value::Single(20000);
    f.View.PictureHeight = 10000;
    f.View.OffsetX = Value::Int16(0);
    f.View.OffsetY = 0;
    // Keep the marker away from the clicks.
    f.Fix.MarkerX = -9000;
    f.Fix.MarkerY = -9000;
  }

  // A double-click as the platform raises it: no press for the second press.
  void double_click(float x, float y, Answer lon, Answer lat, int16_t button = 1) {
    // Longitude goes first because the boxes are asked in that order. Answers that no box takes
    // stay queued and would be read by the next double-click of the same test.
    p.input_answers.push_back(lon);
    p.input_answers.push_back(lat);
    f.Picture1_MouseDown(button, 0, x, y);
    f.Picture1_MouseUp(button, 0, x, y);
    // This event carries no coordinates, so the place of the point has to come from the press
    // before it.
    f.Picture1_DblClick();
    f.Picture1_MouseUp(button, 0, x, y);
  }

  // First point: picture (1000, 2000) at 11 30' E, 48 12' N, that is 11.5 and 48.2 degrees.
  void point1() { double_click(1000, 2000, "01130.000", "4812.000"); }

  // Returns a copy, so a result already fetched is not changed by later drawing or by clearing the
  // record.
  std::vector<fake::DrawCall> calls1() const { return p.picture1->calls; }
};

using DoubleClick = TwoPoint;
using DegMinAnswers = TwoPoint;
using DoubleClickNesting = TwoPoint;
using DoubleClickCaption = TwoPoint;
using DoubleClickMarks = TwoPoint;
using KalibNeu = TwoPoint;

}  // namespace

// Built without the fixture, so neither a picture nor a map path is set. The zero dispatch count
// shows that the refusal comes before events are let through.
TEST(DoubleClickWithoutMap, AsksNothingAndChangesNothing) {
  fake::FakePlatform p;
  Form1 f(p);
  f.Picture1_MouseDown(1, 0, 1000, 1000);
  f.Picture1_DblClick();
  EXPECT_TRUE(p.inputs.empty());
  EXPECT_TRUE(p.picture1->calls.empty());
  EXPECT_EQ(p.dispatches, 0);
  EXPECT_EQ(f.Cal.Stage.num(), 0);
}

// The last two digits before the dot are minutes: "01130.000" is 11 + 30/60 = 11.5 and "4812.000"
// is 48 + 12/60 = 48.2.
TEST_F(DoubleClick, FirstPointBecomesTheReference) {
  // The texts of the current fix are what both boxes offer as defaults, so the user can accept
  // them unchanged.
  f.Fix.LonText = "01131.0000";
  f.Fix.LatText = "4807.0380";
  // An odd scale set beforehand shows up if taking point 1 writes to it.
  f.Cal.ScaleX = Value::Single(123);
  point1();
  ASSERT_EQ(p.inputs.size(), 2u);
  EXPECT_EQ(p.inputs[0].prompt, LonPrompt);
  EXPECT_EQ(p.inputs[0].title, "Den 1. Kalibrierungspunkt setzen");
  EXPECT_EQ(p.inputs[0].default_text, "01131.0000");
  EXPECT_EQ(p.inputs[1].prompt, LatPrompt);
  EXPECT_EQ(p.inputs[1].title, "Den 1. Kalibrierungspunkt setzen");
  EXPECT_EQ(p.inputs[1].default_text, "4807.0380");
  EXPECT_EQ(p.dispatches, 1);

  EXPECT_EQ(f.Cal.Stage.num(), 1);
  EXPECT_FLOAT_EQ(f.Points.P[1].Lon, 11.5f);
  EXPECT_FLOAT_EQ(f.Points.P[1].Lat, static_cast<float>(48 + 12.0 / 60));
  EXPECT_FLOAT_EQ(f.Points.P[1].X, 1000);
  EXPECT_FLOAT_EQ(f.Points.P[1].Y, 2000);
  EXPECT_EQ(f.Cal.RefLon, Value::Single(11.5f));
  // Compared with the stored point, not with a literal: 48.2 has no exact single value and this
  // comparison has no tolerance.
  EXPECT_EQ(f.Cal.RefLat, Value::Single(f.Points.P[1].Lat));
  EXPECT_EQ(f.Cal.RefX, Value::Single(1000));
  EXPECT_EQ(f.Cal.RefY, Value::Single(2000));
  EXPECT_DOUBLE_EQ(f.Cal.ScaleX.num(), 123);  // untouched
  EXPECT_TRUE(p.messages.empty());
}

TEST_F(DoubleClick, PictureCoordinatesAreTakenFromThePannedView) {
  f.View.OffsetX = Value::Int16(-500);
  f.View.OffsetY = -300;
  // Picture place is click minus offset: 500 - (-500) = 1000 and 1700 - (-300) = 2000, the same
  // point as in the unpanned tests.
  double_click(500, 1700, "01130.000", "4812.000");
  EXPECT_FLOAT_EQ(f.Points.P[1].X, 1000);
  EXPECT_FLOAT_EQ(f.Points.P[1].Y, 2000);
}

// The second point lies 4000 twips right of and below the first, a tenth of a degree
// east and south of it: scales of about 40000 and -40000 twips per degree.
TEST_F(DoubleClick, SecondPointATenthOfADegreeAwayGivesScalesOfAbout40000) {
  point1();
  double_click(5000, 6000, "01136.000", "4806.000");
  ASSERT_EQ(p.inputs.size(), 4u);
  EXPECT_EQ(p.inputs[2].title, "Den 2. Kalibrierungspunkt setzen");
  EXPECT_EQ(p.inputs[3].title, "Den 2. Kalibrierungspunkt setzen");
  EXPECT_EQ(f.Cal.ScaleX.kind(), Value::Kind::Single);
  // Not 40000 and -40000: coordinates and differences are single precision.
  EXPECT_NEAR(f.Cal.ScaleX.num(), 39999.85, 0.005);
  // Latitude strays further from the round figure than longitude because singles near 48 lie about
  // 3.8e-6 apart, but near 11.6 only about 9.5e-7. Over a difference of 0.1 degree that is enough
  // to shift the scale by nearly one twip.
  EXPECT_NEAR(f.Cal.ScaleY.num(), -39999.09, 0.005);
  // The stage falls back to 1 once point 2 is done. It therefore means "reference set", and the
  // scales tell whether the map is calibrated.
  EXPECT_EQ(f.Cal.Stage.num(), 1);
  EXPECT_EQ(f.Cal.RefX, Value::Single(1000));
  EXPECT_TRUE(p.messages.empty());

  // The next double-click replaces point 2 against the same point 1.
  double_click(9000, 2000, "01140.000", "4812.000");
  EXPECT_EQ(p.inputs[4].title, "Den 2. Kalibrierungspunkt setzen");
  ASSERT_EQ(p.messages.size(), 1u);  // same latitude: no y scale
  // Point 2 is stored even when it yields no usable scale.
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 9000);
}

TEST_F(DoubleClick, AcceptedPointReturnsADraggedReferenceToPointOne) {
  point1();
  // Stands for a reference moved since point 1 was taken. Accepting point 2 must copy the place of
  // point 1 back, or the scales would belong to a different origin.
  f.Cal.RefX = Value::Double(4321);
  f.Cal.RefY = Value::Double(1234);
  double_click(5000, 6000, "01136.000", "4806.000");
  EXPECT_EQ(f.Cal.RefX, Value::Single(1000));
  EXPECT_EQ(f.Cal.RefY, Value::Single(2000));
}

// A cancelled box and an empty answer reach the form alike, since the fake returns "" for both. A
// longitude that reads 0 is refused in the same way.
TEST_F(DoubleClick, RefusedPointsLeaveTheCalibration) {
  struct Row {
    const char* name;
    bool reference_first;
    Answer lon, lat;
  } rows[] = {
      {"first point, longitude box cancelled", false, std::nullopt, "4812.000"},
      {"first point, latitude box cancelled", false, "01130.000", std::nullopt},
      {"first point, empty answers", false, "", ""},
      {"second point, longitude box cancelled", true, std::nullopt, "4806.000"},
      {"second point, latitude box cancelled", true, "01136.000", std::nullopt},
      {"second point, longitude reads 0", true, "00000.000", "4806.000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    p.inputs.clear();
    f.Cal = Calibration{};
    f.Points = CalibrationPoints{};
    if (r.reference_first) {
      point1();
      // Set after point 1 so that a refusal which clears or recomputes the scales is noticed.
      f.Cal.ScaleX = Value::Single(40000);
      f.Cal.ScaleY = Value::Single(-40000);
    }
    const Calibration before = f.Cal;
    double_click(5000, 6000, r.lon, r.lat);
    // Taking point 2 raises the stage to 2, so a refusal has to bring it back to 1; a refused
    // first point ends at 0.
    EXPECT_EQ(f.Cal.Stage.num(), r.reference_first ? 1 : 0);
    EXPECT_EQ(f.Cal.RefLon, before.RefLon);
    EXPECT_EQ(f.Cal.RefX, before.RefX);
    EXPECT_EQ(f.Cal.ScaleX, before.ScaleX);
    EXPECT_EQ(f.Cal.ScaleY, before.ScaleY);
    // Refusal is silent. The critical box is kept for points that were answered but give no scale.
    EXPECT_TRUE(p.messages.empty());
  }
}

// The last row overflows a single: 1.2E-33 and 0.6E-33 minutes are 2E-35 and 1E-35 degrees, and
// 4000 twips over a difference of 1E-35 is 4E38, above the largest single of about 3.4E38.
TEST_F(DoubleClick, UnusableSecondPointGivesTheCriticalBoxAndNoScales) {
  struct Row {
    const char* name;
    float x, y;
    const char* lon;
    const char* lat;
  } rows[] = {
      {"same picture column", 1000, 6000, "01136.000", "4806.000"},
      {"same picture row", 5000, 2000, "01136.000", "4806.000"},
      {"same longitude", 5000, 6000, "01130.000", "4806.000"},
      {"same latitude", 5000, 6000, "01136.000", "4812.000"},
      {"so close the scale does not fit", 5000, 6000, "00000.6E-33", "4806.000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    p.messages.clear();
    f.Cal = Calibration{};
    // This row needs its own point 1, since against 11.5 degrees the quotient would fit easily. It
    // is picked by its name, so renaming the row means changing this text too.
    if (std::string(r.name) == "so close the scale does not fit")
      double_click(1000, 2000, "00001.2E-33", "4812.000");
    else
      point1();
    // Calibrated before: the scales of the earlier point 2 must not survive.
    f.Cal.ScaleX = Value::Single(40000);
    f.Cal.ScaleY = Value::Single(-40000);
    double_click(r.x, r.y, r.lon, r.lat);
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text, TooClose);
    EXPECT_EQ(p.messages[0].title, "Fehler bei Kalibrierung");
    EXPECT_EQ(p.messages[0].style, MsgStyle::Critical);
    // Both scales go to 0 even if only one axis is at fault: with equal longitudes the latitude
    // scale alone would have been usable.
    EXPECT_EQ(f.Cal.ScaleX.num(), 0);
    EXPECT_EQ(f.Cal.ScaleY.num(), 0);
    EXPECT_EQ(f.Cal.Stage.num(), 1);
    EXPECT_EQ(f.Cal.RefX, Value::Single(1000));
  }
}

// Minutes start two characters before the separator: "4807.038" gives 48 + 7.038/60, "12.5" leaves
// no degrees and gives 12.5/60, and "0.5" is too short for the split. In the comma rows the digits
// after the comma are dropped, so "4807,5" gives 48 + 7/60.
TEST_F(DegMinAnswers, SplitAtTheSeparatorWithCommaRetry) {
  struct Row {
    const char* name;
    const char* lon;
    const char* lat;
    // In these rows the comma is tried only when the dot yields degrees for neither answer.
    // "01131,0" beside "4807.038" is refused because the latitude already gave 48, while "00030.5"
    // beside "4807,5" is retried.
    bool accepted;
    float lon_deg, lat_deg;
  } rows[] = {
      {"receiver texts", "01131.000", "4807.038", true, static_cast<float>(11 + 31.0 / 60),
       static_cast<float>(48 + 7.038 / 60)},
      {"separator at 3: minutes only", "01131.000", "12.5", true, static_cast<float>(11 + 31.0 / 60),
       static_cast<float>(12.5 / 60)},
      {"separator at 2: both parts fail", "01131.000", "0.5", false, 0, 0},
      {"no separator at all", "01131", "4807", false, 0, 0},
      {"both with comma: retried", "01131,0", "4807,5", true, static_cast<float>(11 + 31.0 / 60),
       static_cast<float>(48 + 7.0 / 60)},
      {"comma longitude, dot latitude with degrees: no retry", "01131,0", "4807.038", false, 0, 0},
      {"retry replaces only the parts that hold a comma", "00030.5", "4807,5", true,
       static_cast<float>(30.5 / 60), static_cast<float>(48 + 7.0 / 60)},
      {"answer reading 0", "00000.000", "4807.038", false, 0, 0},
      {"coordinate too large to store", "1000000000000000000000000000000000000000000.0", "4807.038", false, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    f.Cal = Calibration{};
    // An earlier point 1 that a refused answer must not leave half in place.
    f.Points.P[1] = CalibrationPoint{9, 9, 0, 0};
    double_click(1000, 2000, r.lon, r.lat);
    EXPECT_EQ(f.Cal.Stage.num(), r.accepted ? 1 : 0);
    if (r.accepted) {
      EXPECT_FLOAT_EQ(f.Points.P[1].Lon, r.lon_deg);
      EXPECT_FLOAT_EQ(f.Points.P[1].Lat, r.lat_deg);
      EXPECT_FLOAT_EQ(static_cast<float>(f.Cal.RefLon.num()), r.lon_deg);
    }
  }
}

TEST_F(DoubleClick, PressOnTheMarkerStillTakesThePressPlace) {
  struct Row {
    const char* name;
    int16_t button;
  } rows[] = {{"left press on the marker", 1}, {"right press on the marker", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    f.Cal = Calibration{};
    f.Cal.RefX = Value::Single(7000);
    f.Cal.ScaleX = Value::Single(50000);
    f.View.OffsetX = Value::Int16(-400);
    f.View.OffsetY = -100;
    // Moved under the press, undoing the fixture's distant marker. The expected point is still
    // press minus offset: 1000 + 400 = 1400 and 2000 + 100 = 2100.
    f.Fix.MarkerX = 1000;
    f.Fix.MarkerY = 2000;
    double_click(1000, 2000, "01130.000", "4812.000", r.button);
    // Confirms that the press really hit the marker; otherwise the row would only repeat an
    // ordinary double-click.
    EXPECT_TRUE(f.PressOnMarker);
    EXPECT_FLOAT_EQ(f.Points.P[1].X, 1400);
    EXPECT_FLOAT_EQ(f.Points.P[1].Y, 2100);
  }
}

TEST_F(DoubleClickNesting, StageIsRaisedBeforeTheDispatch) {
  point1();
  // No stage is negative, so a posted event that never ran fails the check below.
  double seen = -1;
  p.post([&] { seen = f.Cal.Stage.num(); });
  double_click(5000, 6000, "01136.000", "4806.000");
  EXPECT_EQ(seen, 2);
}

TEST_F(DoubleClickNesting, DoubleClickWaitingAtTheDispatchIsRefused) {
  struct Row {
    const char* name;
    bool reference_first;
  } rows[] = {{"while taking point 1", false}, {"while taking point 2: no third point", true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    f.Cal = Calibration{};
    p.inputs.clear();
    // Has to come before the post, because the dispatch inside point 1 would otherwise use up the
    // waiting event.
    if (r.reference_first) point1();
    const size_t boxes = p.inputs.size();
    p.post([&] { f.Picture1_DblClick(); });
    double_click(5000, 6000, "01136.000", "4806.000");
    // Only the outer double-click asks its two boxes; a nested one that got through would add
    // more.
    EXPECT_EQ(p.inputs.size(), boxes + 2);
    EXPECT_EQ(f.Cal.Stage.num(), 1);
    EXPECT_FALSE(f.InDblClick);
    // The refused one leaves the next double-click free to run.
  }
  double_click(9000, 6000, "01140.000", "4806.000");
  EXPECT_EQ(f.Cal.Stage.num(), 1);
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 9000);
}

// The posted event changes map and stage while point 2 waits at its dispatch. The two boxes
// counted are those of point 1: the voided point asks nothing, stores nothing and leaves the stage
// as the event set it.
TEST_F(DoubleClickNesting, NewMapHandledAtTheDispatchVoidsThePoint) {
  point1();
  p.post([&] {
    f.View.MapPath = "/maps/andere.jpg";
    f.Cal.Stage = Value::Int16(1);
  });
  double_click(5000, 6000, "01136.000", "4806.000");
  EXPECT_EQ(p.inputs.size(), 2u);
  EXPECT_EQ(f.Cal.Stage.num(), 1);
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 0);
}

// These look at the caption, the reset and the marks that other steps make.

TEST_F(KalibNeu, ClearsTheCalibrationButKeepsThePoints) {
  point1();
  double_click(5000, 6000, "01136.000", "4806.000");
  f.Command6_Click();
  for (const Value* v : {&f.Cal.Stage, &f.Cal.ScaleX, &f.Cal.ScaleY, &f.Cal.RefLon, &f.Cal.RefX}) {
    // The reset must leave a number in each field, so emptiness is checked as well as the value.
    EXPECT_FALSE(v->empty());
    EXPECT_EQ(v->num(), 0);
  }
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 5000);
  EXPECT_EQ(f.Form.caption(), std::string("Ortlux - ") + MapFile + " - nicht kalibriert -> Bitte Startpunkt setzen");
  ASSERT_FALSE(calls1().empty());
  // The repaint comes last, which wipes marks drawn earlier.
  EXPECT_EQ(calls1().back().op, fake::DrawCall::PaintPicture);

  // The next double-click takes point 1 afresh.
  double_click(3000, 3000, "01150.000", "4830.000");
  EXPECT_EQ(p.inputs.back().title, "Den 1. Kalibrierungspunkt setzen");
  EXPECT_FLOAT_EQ(f.Points.P[1].X, 3000);
  // Point 2 is still the old one; with the stage at 0 it takes no part until it is set again.
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 5000);
}

TEST(KalibNeuWithoutMap, ResetsAndSetsTheBareCaption) {
  fake::FakePlatform p;
  Form1 f(p);
  f.Cal.Stage = Value::Int16(1);
  f.Command6_Click();
  EXPECT_EQ(f.Cal.Stage.num(), 0);
  EXPECT_EQ(f.Form.caption(), "Ortlux -  - nicht kalibriert -> Bitte Startpunkt setzen");
  EXPECT_TRUE(p.picture1->calls.empty());
}

// The reset drops the stage to 0 while the double-click is under way. The double-click must not
// put back 1 afterwards, or the old reference would seem valid again.
TEST_F(KalibNeu, HandledAtTheDispatchOfADoubleClickItWins) {
  point1();
  p.post([&] { f.Command6_Click(); });
  double_click(5000, 6000, "01136.000", "4806.000");
  EXPECT_EQ(p.inputs.size(), 2u);
  EXPECT_EQ(f.Cal.Stage.num(), 0);
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 0);
}

TEST_F(DoubleClickCaption, FollowsTheStages) {
  const std::string head = std::string("Ortlux - ") + MapFile;
  point1();
  EXPECT_EQ(f.Form.caption(), head + " - Startpunkt gesetzt -> Bitte weiteren Punkt setzen");
  double_click(5000, 6000, "01136.000", "4806.000");
  EXPECT_EQ(f.Form.caption(), head + " - ist kalibriert");
  double_click(5000, 2000, "01136.000", "4806.000");  // same row: scale 0
  // The stage is 1 here and also when calibrated, so this caption depends on the scales having
  // gone back to 0.
  EXPECT_EQ(f.Form.caption(), head + " - Startpunkt gesetzt -> Bitte weiteren Punkt setzen");
  // A text the form does not produce, so any caption update by the refused point would be seen.
  f.Form.setCaption("unchanged");
  double_click(5000, 6000, std::nullopt, std::nullopt);
  EXPECT_EQ(f.Form.caption(), "unchanged");
}

namespace {

// A reference marker is recorded as two circles in a row: an outer one of radius 150 and a solid
// one of radius 20. The bound on i + 1 is tested first so that a short record gives false instead
// of reading past its end.
bool ref_marker_at(const std::vector<fake::DrawCall>& calls, size_t i, float x, float y) {
  return i + 1 < calls.size() && calls[i].op == fake::DrawCall::Circle && calls[i].x2 == 150 &&
         calls[i].x1 == x && calls[i].y1 == y && calls[i + 1].op == fake::DrawCall::Circle &&
         calls[i + 1].x2 == 20 && calls[i + 1].fill_style == FillSolid;
}

}  // namespace

TEST_F(DoubleClickMarks, ClickMarkThenRepaintAsThePointEnds) {
  f.View.OffsetX = Value::Int16(-500);
  f.View.OffsetY = -300;
  // Point 1 accepted: the click mark stays at the clicked place.
  double_click(500, 1700, "01130.000", "4812.000");
  auto c = calls1();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_TRUE(ref_marker_at(c, 0, 500, 1700));

  // Point 1 refused: mark, then the repaint and nothing else.
  f.Cal = Calibration{};
  // Emptied before each step so that the click mark is again at index 0.
  p.picture1->calls.clear();
  double_click(800, 900, std::nullopt, std::nullopt);
  c = calls1();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(ref_marker_at(c, 0, 800, 900));
  EXPECT_EQ(c[2].op, fake::DrawCall::PaintPicture);

  // Point 2 refused: the repaint is followed by the reference marker.
  double_click(500, 1700, "01130.000", "4812.000");
  p.picture1->calls.clear();
  double_click(4500, 5700, std::nullopt, "4806.000");
  c = calls1();
  // Two circles of the click mark, one repaint and two circles of the reference marker.
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[2].op, fake::DrawCall::PaintPicture);
  // Marks are drawn in view coordinates, that is picture place plus offset: 500 and 1700, where
  // point 1 was clicked.
  EXPECT_TRUE(ref_marker_at(c, 3, -500 + 1000, -300 + 2000));

  // Point 2 accepted: the map is repainted with nothing on it.
  p.picture1->calls.clear();
  double_click(4500, 5700, "01136.000", "4806.000");
  c = calls1();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[2].op, fake::DrawCall::PaintPicture);

  // A scale of 0: repaint, then the reference marker.
  p.picture1->calls.clear();
  // Click 500 is picture column 1000, the column of point 1, so there is no x scale.
  double_click(500, 5700, "01136.000", "4806.000");
  c = calls1();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[2].op, fake::DrawCall::PaintPicture);
  EXPECT_TRUE(ref_marker_at(c, 3, 500, 1700));
}

TEST_F(DoubleClickMarks, PressOnTheMarkerMarksThePressPlace) {
  // A reference away from the press tells the two apart: a mark drawn at the reference would
  // appear at 7000.
  f.Cal.RefX = Value::Single(7000);
  f.Fix.MarkerX = 1000;
  f.Fix.MarkerY = 2000;
  double_click(1000, 2000, std::nullopt, std::nullopt);
  EXPECT_TRUE(ref_marker_at(calls1(), 0, 1000, 2000));
}
