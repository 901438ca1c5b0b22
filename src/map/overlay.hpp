#pragma once
// Marks on the map view and the magnifier.

#include "map/records.hpp"

namespace ortlux {

class Form1;

struct ViewPoint {
  double x = 0, y = 0;
};

// Plain double arithmetic: a coordinate that overflows comes back infinite or NaN,
// and fails wherever it is stored (To_Double) or drawn (To_Single).
ViewPoint Geo_To_View(const Calibration& cal, const MapView& view, double dlon, double dlat);
// Track, position ring, heading line, then the magnifier at the marker. Each of
// them is skipped on its own when it fails (a segment or mark that does not fit the
// drawing's single precision); the rest is drawn.
void Draw_Overlay(Form1& f);
// Fails when the source corner does not fit a 32-bit integer.
void Draw_Magnifier(Form1& f, double x, double y);
// Fails when the centre does not fit single precision.
void Draw_RefMarker(Form1& f, double x, double y);

}  // namespace ortlux
