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
// Reads the calibration file of MapPath into Cal (failed reads are skipped) and sets
// Stage, point 1 and the caption; fails, before anything changes, when MapPath has
// no calibration path.
void Open_Picmap(Form1& f);
// Writes Cal to the calibration file of MapPath, when Cal is that map's record and
// its picture is shown, never over the picture itself, and over a file that was not
// ours only when the user changed the calibration in this run; a save that fails is
// given up without a message.
void Save_Picmap(Form1& f);
void Reset_Calibration(Calibration& cal);
// The calibration path names the picture itself (a picture named "*.map"): then the
// calibration is neither read from it nor written to it.
bool Calibration_Is_Picture(const std::string& calibration_path, const std::string& map_path);
// "Ortlux - " + MapPath + the state's suffix; from then on Cal counts as MapPath's record.
void Set_MapCaption(Form1& f, MapCaption state);

}  // namespace ortlux
