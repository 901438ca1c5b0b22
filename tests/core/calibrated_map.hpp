#pragma once
// A map of 30000 x 20000 twips calibrated with its reference at 11 E 48 N, 6000 twips
// per degree of longitude and -9000 per degree of latitude, the reference at (4000,
// 2500): the fix 11 30' E 48 03' N lies at (7000, 2050) of the unpanned view.

#include "app/form1.hpp"

namespace ortlux {

inline void Calibrate_Test_Map(Form1& f) {
  f.Cal.RefLon = Value::Single(11);
  f.Cal.RefLat = Value::Single(48);
  f.Cal.ScaleX = Value::Single(6000);
  f.Cal.ScaleY = Value::Single(-9000);
  f.Cal.RefX = Value::Single(4000);
  f.Cal.RefY = Value::Single(2500);
  f.View.OffsetX = Value::Int16(0);
  f.View.PictureWidth = Value::Single(30000);
  f.View.PictureHeight = 20000;
}

}  // namespace ortlux
