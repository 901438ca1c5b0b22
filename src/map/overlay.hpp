#pragma once
// Marks on the map view and the magnifier.

#include "map/records.hpp"

namespace ortlux {

class Form1;

struct ViewPoint {
  double x = 0, y = 0;
};

ViewPoint Geo_To_View(const Calibration& cal, const MapView& view, double dlon, double dlat);
// Track, position ring, heading line, then the magnifier at the marker.
void Draw_Overlay(Form1& f);
void Draw_Magnifier(Form1& f, double x, double y);
void Draw_RefMarker(Form1& f, double x, double y);

}  // namespace ortlux
