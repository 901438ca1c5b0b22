#include "map/calibration.hpp"

#include "app/form1.hpp"

namespace ortlux {

std::string Calibration_Path(const std::string& map_path) {
  int32_t n = Char_Len(map_path);
  if (n < 4) Fail("no calibration path");
  return Char_Left(map_path, n - 4) + ".map";
}

void Open_Picmap(Form1&) {}
void Save_Picmap(Form1&) {}
void Reset_Calibration(Calibration&) {}
void Set_MapCaption(Form1&, MapCaption) {}

}  // namespace ortlux
