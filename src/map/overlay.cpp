#include "map/overlay.hpp"

#include "app/form1.hpp"

namespace ortlux {

ViewPoint Geo_To_View(const Calibration&, const MapView&, double, double) { return {}; }
void Draw_Overlay(Form1&) {}
void Draw_Magnifier(Form1&, double, double) {}
void Draw_RefMarker(Form1&, double, double) {}

}  // namespace ortlux
