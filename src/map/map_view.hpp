#pragma once
// The map picture in the view.

#include <string>

namespace ortlux {

class Form1;

// Reads the calibration of MapPath, then loads and measures its picture. A picture
// that cannot be loaded is reported in a message box; the view is then left with no
// map (sizes 0) and the step fails.
void Load_MapPicture(Form1& f);
// Paints the own picture of Picture1 at (OffsetX, OffsetY); nothing without a map.
void Paint_Map(Form1& f);
// A text with no CR, LF or NUL: it can stand as a value in a line of the settings file.
bool Fits_One_Line(const std::string& text);

}  // namespace ortlux
