#pragma once
// The calibration record's file and the window caption that tells its state.

#include <string>

#include "map/records.hpp"

namespace ortlux {

class Form1;

enum class MapCaption { Calibrated, NotCalibrated, ReferenceSet };

// MapPath without its last four characters, followed by ".map"; fails for a
// path of fewer than four characters.
std::string Calibration_Path(const std::string& map_path);
void Open_Picmap(Form1& f);
void Save_Picmap(Form1& f);
void Reset_Calibration(Calibration& cal);
void Set_MapCaption(Form1& f, MapCaption state);

}  // namespace ortlux
