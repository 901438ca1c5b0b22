#pragma once
// The map side's records, held by Form1 for the whole run.

#include <string>

#include "platform/basic.hpp"

namespace ortlux {

// The georeference of the loaded map. Every field may be empty (all are, at start)
// or hold a number of the kind last stored; the kind decides the digits written to
// the calibration file.
struct Calibration {
  Value RefLon, RefLat;  // decimal degrees of the reference point, unsigned
  Value ScaleX, ScaleY;  // twips of picture per degree; 0 while not calibrated
  Value RefX, RefY;      // twips from the picture's top-left corner
  Value Stage;           // 0 no reference, 1 reference set, 2 while a second point is taken
};

struct CalibrationPoint {
  float Lon = 0, Lat = 0, X = 0, Y = 0;
};

// Points 1 and 2 (index 0 unused, so the numbers read as the user sees them).
struct CalibrationPoints {
  CalibrationPoint P[3];
};

struct MapView {
  Value OffsetX;  // twips at which the picture's left edge is painted
  float OffsetY = 0;
  Value PictureWidth;          // twips; empty until the first picture is measured
  int32_t PictureHeight = 0;   // twips
  std::string MapPath;         // empty while there is none
};

}  // namespace ortlux
