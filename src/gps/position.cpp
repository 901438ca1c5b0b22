#include "gps/position.hpp"

#include "app/form1.hpp"
#include "map/degmin.hpp"
#include "map/map_view.hpp"
#include "map/overlay.hpp"

namespace ortlux {

namespace {

constexpr double Margin = 500;  // the marker this close to an edge scrolls the view
constexpr double Pin = 45;      // where a marker beyond a clamped edge is held
constexpr double Extra = 25;    // further shift of the marker when the map is clamped

enum class OffsetBy { Stays, Limit, Half };

struct FarMove {
  OffsetBy how;
  double offset, marker;
};

// The right (or bottom) edge, worked out before anything is stored, so a step
// that fails changes nothing.
FarMove far_edge(double marker, double offset, double last, double view, double picture) {
  const bool clamps = Holds_Or_Failed([&] { return To_Double(picture - view) < To_Double(marker / 2 - offset); });
  if (clamps) {
    // The offset at which the picture's right end meets the view's right edge.
    const float lim = To_Single(view - picture);
    if (lim != last || marker < view) {
      const double shift = To_Double(offset - lim);
      return {OffsetBy::Limit, lim, To_Double(marker - (shift + Extra))};
    }
    // The map already lies at the limit and the marker is beyond the edge.
    return {OffsetBy::Stays, offset, view - Pin};
  }
  return {OffsetBy::Half, To_Double(offset - marker / 2), To_Double(marker - marker / 2)};
}

struct NearMove {
  bool to_zero;
  double offset, marker;
};

// The left (or top) edge: half a view to the right, or the picture's left end at 0.
NearMove near_edge(double marker, double offset, double view) {
  const double moved = To_Double(offset + view / 2);
  if (moved < 1) return {false, moved, To_Double(marker + view / 2)};
  return {true, 0, marker > 0 ? marker : Pin};
}

void right_edge(Form1& f, RunValues& rv) {
  const double w = f.Picture1.width();
  if (!(f.Fix.MarkerX > w - Margin)) return;
  const FarMove m = far_edge(f.Fix.MarkerX, f.View.OffsetX.num(), rv.LastOffsetX.num(), w,
                             f.View.PictureWidth.num());
  Value offset = f.View.OffsetX;
  if (m.how == OffsetBy::Limit) offset = Value::Single(m.offset);
  if (m.how == OffsetBy::Half) offset = Value::Double(m.offset);
  f.View.OffsetX = offset;
  f.Fix.MarkerX = m.marker;
  rv.LastOffsetX = offset;
}

void left_edge(Form1& f) {
  const double w = f.Picture1.width();
  if (!(f.Fix.MarkerX < Margin)) return;
  const NearMove m = near_edge(f.Fix.MarkerX, f.View.OffsetX.num(), w);
  const Value offset = m.to_zero ? Value::Int16(0) : Value::Double(m.offset);
  f.View.OffsetX = offset;
  f.Fix.MarkerX = m.marker;
}

void bottom_edge(Form1& f, RunValues& rv) {
  const double h = f.Picture1.height();
  if (!(f.Fix.MarkerY > h - Margin)) return;
  const FarMove m = far_edge(f.Fix.MarkerY, f.View.OffsetY, rv.LastOffsetY.num(), h, f.View.PictureHeight);
  // OffsetY is single precision: every value stored into it is taken there.
  const float offset = To_Single(m.offset);
  f.View.OffsetY = offset;
  f.Fix.MarkerY = m.marker;
  rv.LastOffsetY = Value::Single(offset);
}

void top_edge(Form1& f) {
  const double h = f.Picture1.height();
  if (!(f.Fix.MarkerY < Margin)) return;
  const NearMove m = near_edge(f.Fix.MarkerY, f.View.OffsetY, h);
  const float offset = To_Single(m.offset);
  f.View.OffsetY = offset;
  f.Fix.MarkerY = m.marker;
}

}  // namespace

void Show_Position(Form1& f, RunValues& rv) {
  // The calibration test is the sum of the scales, not each one.
  const bool go = Holds_Or_Failed([&] {
    return !f.Fix.LatText.empty() && !f.Fix.LonText.empty() &&
           To_Double(f.Cal.ScaleX.num() + f.Cal.ScaleY.num()) != 0;
  });
  if (!go) return;

  Skip_Failed([&] { rv.Lon = Parse_DegMin(f.Fix.LonText, rv.LonDeg, rv.LonMin); });
  Skip_Failed([&] { rv.Lat = Parse_DegMin(f.Fix.LatText, rv.LatDeg, rv.LatMin); });

  // Also a position on the equator or the prime meridian: 0 is "no position yet".
  if (rv.Lat == 0 || rv.Lon == 0) return;

  Skip_Failed([&] {
    const ViewPoint p = Geo_To_View(f.Cal, f.View, rv.Lon - f.Cal.RefLon.num(), rv.Lat - f.Cal.RefLat.num());
    const double x = To_Double(p.x);
    const double y = To_Double(p.y);
    f.Fix.MarkerX = x;
    f.Fix.MarkerY = y;
  });
  Skip_Failed([&] { Scroll_View(f, rv); });
  Skip_Failed([&] { Paint_Map(f); });
  Skip_Failed([&] { Append_Track(f, rv); });
  // Handlers run here, between the new point and the overlay; the overlay uses
  // whatever they left, with the marker of this pass.
  Skip_Failed([&] { f.P.DoEvents(); });
  Skip_Failed([&] { Draw_Overlay(f); });
}

void Scroll_View(Form1& f, RunValues& rv) {
  // Each edge tests the marker as the edges before it left it.
  Skip_Failed([&] { right_edge(f, rv); });
  Skip_Failed([&] { left_edge(f); });
  Skip_Failed([&] { bottom_edge(f, rv); });
  Skip_Failed([&] { top_edge(f); });
}

void Append_Track(Form1& f, RunValues& rv) {
  TrackRing& t = f.Track;
  // Slots 1 to TrackCapacity; the store holds more, but nothing past the ring is used.
  if (t.TrackNewest >= rv.TrackCapacity) {
    t.TrackNewest = 1;
    t.TrackCount = rv.TrackCapacity;
  } else {
    t.TrackNewest = static_cast<int16_t>(t.TrackNewest + 1);
  }
  if (t.TrackCount < rv.TrackCapacity) t.TrackCount = t.TrackNewest;
  // Both differences or neither: a slot never holds half of a point.
  const float dlon = To_Single(rv.Lon - f.Cal.RefLon.num());
  const float dlat = To_Single(rv.Lat - f.Cal.RefLat.num());
  t.Points[1][t.TrackNewest] = dlon;
  t.Points[2][t.TrackNewest] = dlat;
}

}  // namespace ortlux
