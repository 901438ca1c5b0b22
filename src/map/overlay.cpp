#include "map/overlay.hpp"

#include <array>
#include <cmath>

#include "app/form1.hpp"

namespace ortlux {

namespace {

constexpr int TrackSlots = 1000;
const double Pi = 4 * std::atan(1.0);

// The view point of a track slot, or false when it does not fit the drawing.
bool slot_point(const Form1& f, int k, float& x, float& y) {
  bool fits = false;
  Skip_Failed([&] {
    const ViewPoint p = Geo_To_View(f.Cal, f.View, f.Track.Points[1][k], f.Track.Points[2][k]);
    x = To_Single(p.x);
    y = To_Single(p.y);
    fits = true;
  });
  return fits;
}

// One batched call: up to 999 segments are drawn after every sentence.
void draw_track(Form1& f) {
  const TrackRing& t = f.Track;
  const int count = t.TrackCount < TrackSlots ? t.TrackCount : TrackSlots;
  if (count < 2) return;
  std::array<Segment, TrackSlots - 1> segments;
  size_t n = 0;
  float px = 0, py = 0;
  bool prev_fits = false;
  for (int k = 1; k <= count; ++k) {
    float x = 0, y = 0;
    const bool fits = slot_point(f, k, x, y);
    // Once the ring has wrapped, slot TrackNewest + 1 holds the oldest point: no
    // segment joins it to the newest. Nothing ever joins slot 1000 to slot 1.
    if (k >= 2 && k != t.TrackNewest + 1 && fits && prev_fits) segments[n++] = Segment{px, py, x, y};
    px = x;
    py = y;
    prev_fits = fits;
  }
  if (n > 0) f.Picture1.lines(std::span<const Segment>(segments.data(), n), Red);
}

void draw_heading(Form1& f) {
  // The course as a fraction of a half turn (1 up, 0 down) is single precision, the
  // angle and the line's 250 twips double: the end of the line lies on these twips.
  const float q = static_cast<float>(180 - f.Fix.Course) / 180.0f;
  const double a = Pi * q;
  const float x1 = To_Single(f.Fix.MarkerX);
  const float y1 = To_Single(f.Fix.MarkerY);
  const float x2 = To_Single(f.Fix.MarkerX + 250 * std::sin(a));
  const float y2 = To_Single(f.Fix.MarkerY + 250 * std::cos(a));
  f.Picture1.line(x1, y1, x2, y2, White);
}

}  // namespace

ViewPoint Geo_To_View(const Calibration& cal, const MapView& view, double dlon, double dlat) {
  return ViewPoint{view.OffsetX.num() + cal.RefX.num() + cal.ScaleX.num() * dlon,
                   view.OffsetY + cal.RefY.num() + cal.ScaleY.num() * dlat};
}

void Draw_Overlay(Form1& f) {
  PictureBox& pic = f.Picture1;
  pic.setDrawWidth(3);
  Skip_Failed([&] { draw_track(f); });

  // The drawing state persists: set everything the ring needs, whatever was drawn before.
  pic.setDrawWidth(3);
  pic.setFillColor(Red);
  pic.setFillStyle(FillTransparent);
  pic.setForeColor(Red);
  Skip_Failed([&] { pic.circle(To_Single(f.Fix.MarkerX), To_Single(f.Fix.MarkerY), 90); });
  Skip_Failed([&] { draw_heading(f); });
  // Last, so the magnifier shows the track and the marker just drawn.
  Skip_Failed([&] { Draw_Magnifier(f, f.Fix.MarkerX, f.Fix.MarkerY); });
}

void Draw_Magnifier(Form1& f, double x, double y) {
  // 15 twips to the pixel; the point lies on the middle (33rd) pixel of the 65.
  const int32_t sx = Round_Even32(x / 15 - 32);
  const int32_t sy = Round_Even32(y / 15 - 32);
  f.Picture2.stretchFrom(f.Picture1, 1, 1, 130, 130, sx, sy, 65, 65);
}

void Draw_RefMarker(Form1& f, double x, double y) {
  PictureBox& pic = f.Picture1;
  pic.setFillColor(Red);
  pic.setFillStyle(FillTransparent);
  pic.setDrawWidth(3);
  pic.setForeColor(Red);
  const float cx = To_Single(x);
  const float cy = To_Single(y);
  pic.circle(cx, cy, 150);
  // Left solid: the next mark sets its own fill style.
  pic.setFillStyle(FillSolid);
  pic.circle(cx, cy, 20);
}

}  // namespace ortlux
