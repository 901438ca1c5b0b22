#include "map/interaction.hpp"

#include "app/form1.hpp"
#include "map/map_view.hpp"
#include "map/overlay.hpp"

namespace ortlux {

namespace {

constexpr double CellSize = 250;

// A cell that cannot be formed as a 16-bit number: a marker projected that far out
// can never be under the mouse.
bool cell_of(double a, double b, int16_t& cx, int16_t& cy) {
  try {
    cx = Round_Even16(a / CellSize);
    cy = Round_Even16(b / CellSize);
    return true;
  } catch (const StepFailed&) {
    return false;
  }
}

}  // namespace

bool Hit_Marker(const Form1& f) {
  const double px = f.AnchorX - f.View.OffsetX.num();
  const float py = f.AnchorY - f.View.OffsetY;
  int16_t mx, my, cx, cy;
  if (!cell_of(f.Fix.MarkerX, f.Fix.MarkerY, mx, my)) return false;
  if (!cell_of(px, py, cx, cy)) return false;
  return cx == mx && cy == my;
}

void Form1::Picture1_MouseDown(int16_t button, int16_t, float x, float y) {
  PressX = x;
  PressY = y;
  PressOnMarker = false;
  AnchorX = x + View.OffsetX.num();
  AnchorY = y + View.OffsetY;
  Draw_Magnifier(*this, x, y);
  if (button == 1 && Hit_Marker(*this)) {
    RefDragging = true;
    PressOnMarker = true;
    AnchorX = Cal.RefX.num() - x;
    AnchorY = To_Single(Cal.RefY.num() - y);
  }
  // Tested with the anchors as they stand now, drag bases included.
  if (button == 2 && Hit_Marker(*this)) {
    ScaleDragging = -1;
    PressOnMarker = true;
    AnchorX = Cal.ScaleX.num() - x;
    AnchorY = To_Single(Cal.ScaleY.num() - y);
  }
}

void Form1::Picture1_MouseMove(int16_t button, int16_t, float x, float y) {
  if (View.MapPath.empty()) return;

  // The factor multiplies the position itself, not the displacement since the press.
  if (RefDragging || ScaleDragging != 0) CalibrationEdited = true;
  if (RefDragging) {
    Cal.RefX = Value::Double(AnchorX + x * MouseFactor);
    Cal.RefY = Value::Single(AnchorY + y * MouseFactor);
  } else if (ScaleDragging != 0) {
    Cal.ScaleX = Value::Double(AnchorX + x * MouseFactor * 4);
    Cal.ScaleY = Value::Single(AnchorY + y * MouseFactor * 4);
  } else if (button == 2) {
    // The anchors stay as the press left them, so the limits never accumulate.
    const float w = Picture1.width();
    const float h = Picture1.height();
    const float room_x = static_cast<float>(View.PictureWidth.num()) - w;
    View.OffsetX = Value::Double(AnchorX - x);
    // 1, not 0: a raw offset of exactly 1 stays.
    if (View.OffsetX.num() > 1) {
      View.OffsetX = Value::Int16(0);
    } else if (-View.OffsetX.num() > room_x) {
      View.OffsetX = Value::Single(-room_x);
    }
    View.OffsetY = AnchorY - y;
    if (View.OffsetY > 1) {
      View.OffsetY = 0;
    } else if (-View.OffsetY > View.PictureHeight - h) {
      View.OffsetY = -(View.PictureHeight - h);
    }
    Paint_Map(*this);
    if (Cal.ScaleX.num() == 0 && Cal.Stage.num() == 1)
      Draw_RefMarker(*this, View.OffsetX.num() + Cal.RefX.num(), View.OffsetY + Cal.RefY.num());
    P.DoEvents();
  }

  // Only while a double-click takes a further point with reception stopped: the
  // track is shown again at the new offsets before the boxes open.
  if (Cal.Stage.num() > 1 && Track.TrackCount > 1 && !Receiving) {
    Paint_Map(*this);
    const int n = Track.TrackCount;
    ViewPoint m = Geo_To_View(Cal, View, Track.Points[1][n], Track.Points[2][n]);
    Fix.MarkerX = m.x;
    Fix.MarkerY = m.y;
    Draw_Overlay(*this);
  }
}

void Form1::Picture1_MouseUp(int16_t, int16_t, float, float) {
  RefDragging = false;
  ScaleDragging = 0;
}

// A modifier key being pressed carries its own bit in the mask.
void Form1::Picture1_KeyDown(int16_t, int16_t shift) {
  if (shift != 0) MouseFactor = 10;
}

void Form1::Picture1_KeyUp(int16_t, int16_t) { MouseFactor = 1; }

}  // namespace ortlux
