#include <cmath>

#include "app/form1.hpp"
#include "map/calibration.hpp"
#include "map/degmin.hpp"
#include "map/map_view.hpp"
#include "map/overlay.hpp"

namespace ortlux {

namespace {

const char* const LonPrompt = "Geben sie den Längengrade ein (in Grad.Minute) oder übernehmen sie ihn.";
const char* const LatPrompt = "Geben sie den Breitengrad ein (in Grad.Minute) oder übernehmen sie ihn.";
const char* const TooCloseText =
    "Kalibrierungspunkte liegen zu dicht beieinander, bzw. horizontal/vertikal parallel. "
    "Bitte andere Position anfahren und erneut 2. Kalibrierungspunkt setzen.";
const char* const TooCloseTitle = "Fehler bei Kalibrierung";

struct DegMin {
  double Deg = 0, Min = 0;
};

// A coordinate too large for single precision is no value, like 0: keeping the
// point's earlier coordinate would pair it with the new picture place.
float coordinate(const DegMin& part) {
  const double v = part.Deg + part.Min / 60;
  const float s = static_cast<float>(v);
  return std::isfinite(s) ? s : 0;
}

CalibrationPoint& point(CalibrationPoints& points, const Value& stage) {
  const double n = stage.num();
  if (n != 1 && n != 2) Fail("no such calibration point");
  return points.P[static_cast<int>(n)];
}

void draw_reference(Form1& f) {
  Draw_RefMarker(f, To_Single(f.View.OffsetX.num() + f.Cal.RefX.num()),
                 To_Single(f.View.OffsetY + f.Cal.RefY.num()));
}

// Stored as a single-precision scale; a divisor of 0, or points so close that the
// scale does not fit, give 0, which the caller reports.
Value scale_of(float d_picture, float d_geo) {
  if (d_geo == 0) return Value::Single(0);
  const float s = d_picture / d_geo;
  return Value::Single(std::isfinite(s) ? s : 0);
}

}  // namespace

void Form1::Picture1_DblClick() {
  if (View.MapPath.empty() || !(Cal.Stage.num() < 3)) return;
  // One double-click at a time: another one reaching us at our own dispatch point
  // would take a third point.
  if (InDblClick) return;
  InDblClick = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{InDblClick};

  Cal.Stage = Value::Int16(Round_Even16(Cal.Stage.num() + 1));
  const Value stage = Cal.Stage;
  const std::string path = View.MapPath;

  // The anchors of this double-click's own press, kept over the dispatch below. A
  // press that hit the marker left drag bases there; the point still belongs where
  // the user clicked.
  double anchor_x = AnchorX;
  float anchor_y = AnchorY;
  if (PressOnMarker) {
    anchor_x = PressX + View.OffsetX.num();
    anchor_y = PressY + View.OffsetY;
  }

  Draw_RefMarker(*this, To_Single(anchor_x - View.OffsetX.num()), To_Single(anchor_y - View.OffsetY));
  P.DoEvents();
  // "Kalib Neu" or a new map handled just now decides the state; this point is void.
  if (!(Cal.Stage == stage) || View.MapPath != path) return;

  // From here every failed step is skipped.
  std::string lon_answer, lat_answer;
  const std::string title = "Den" + Format_Number(Cal.Stage) + ". Kalibrierungspunkt setzen";
  Skip_Failed([&] { lon_answer = P.InputBox(LonPrompt, title, Fix.LonText); });
  Skip_Failed([&] { lat_answer = P.InputBox(LatPrompt, title, Fix.LatText); });

  Skip_Failed([&] { point(Points, Cal.Stage).X = To_Single(anchor_x - 2 * View.OffsetX.num()); });
  Skip_Failed([&] { point(Points, Cal.Stage).Y = To_Single(anchor_y - 2 * View.OffsetY); });

  DegMin lon, lat;
  Split_DegMin(lat_answer, '.', lat.Deg, lat.Min);
  Split_DegMin(lon_answer, '.', lon.Deg, lon.Min);
  if (Holds_Or_Failed([&] { return lon.Deg + lat.Deg == 0; })) {
    Split_DegMin(lat_answer, ',', lat.Deg, lat.Min);
    Split_DegMin(lon_answer, ',', lon.Deg, lon.Min);
  }
  Skip_Failed([&] { point(Points, Cal.Stage).Lon = coordinate(lon); });
  Skip_Failed([&] { point(Points, Cal.Stage).Lat = coordinate(lat); });

  // 0 stands for no value: a cancelled box, an empty or unreadable answer.
  const bool refused = Holds_Or_Failed([&] {
    const CalibrationPoint& q = point(Points, Cal.Stage);
    return q.Lon == 0 || q.Lat == 0;
  });
  if (refused) {
    Skip_Failed([&] { Cal.Stage = Value::Int16(Round_Even16(Cal.Stage.num() - 1)); });
    Skip_Failed([&] { Paint_Map(*this); });
    Skip_Failed([&] {
      if (Holds_Or_Failed([&] { return Cal.Stage.num() == 1; })) draw_reference(*this);
    });
    return;
  }

  CalibrationEdited = true;
  // Whichever point was just taken, the reference is point 1.
  Skip_Failed([&] { Cal.RefLon = Value::Single(Points.P[1].Lon); });
  Skip_Failed([&] { Cal.RefLat = Value::Single(Points.P[1].Lat); });
  Skip_Failed([&] { Cal.RefX = Value::Single(Points.P[1].X); });
  Skip_Failed([&] { Cal.RefY = Value::Single(Points.P[1].Y); });
  Skip_Failed([&] { Set_MapCaption(*this, MapCaption::ReferenceSet); });

  if (Holds_Or_Failed([&] { return Cal.Stage.num() != 2; })) return;

  const CalibrationPoint& p1 = Points.P[1];
  const CalibrationPoint& p2 = Points.P[2];
  const float d_lon = p1.Lon - p2.Lon;
  const float d_lat = p1.Lat - p2.Lat;
  const float d_x = p1.X - p2.X;
  const float d_y = p1.Y - p2.Y;
  Skip_Failed([&] { Cal.ScaleX = scale_of(d_x, d_lon); });
  Skip_Failed([&] { Cal.ScaleY = scale_of(d_y, d_lat); });
  Skip_Failed([&] { Paint_Map(*this); });

  if (Holds_Or_Failed([&] { return Cal.ScaleX.num() == 0 || Cal.ScaleY.num() == 0; })) {
    Skip_Failed([&] { P.MsgBox(TooCloseText, MsgStyle::Critical, TooCloseTitle); });
    Cal.ScaleX = Value::Int16(0);
    Cal.ScaleY = Value::Int16(0);
    Skip_Failed([&] { draw_reference(*this); });
  } else {
    Skip_Failed([&] { Set_MapCaption(*this, MapCaption::Calibrated); });
  }
  Cal.Stage = Value::Int16(1);
}

// "Kalib Neu"
void Form1::Command6_Click() {
  Reset_Calibration(Cal);
  CalibrationEdited = true;
  Paint_Map(*this);
  Set_MapCaption(*this, MapCaption::NotCalibrated);
}

}  // namespace ortlux
