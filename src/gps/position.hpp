#pragma once

#include "gps/records.hpp"

namespace ortlux {

class Form1;

// The live position: marker, auto-scroll, repaint, track point, the third dispatch
// point, overlay.
void Show_Position(Form1& f, RunValues& rv);
void Scroll_View(Form1& f, RunValues& rv);
void Append_Track(Form1& f, RunValues& rv);

}  // namespace ortlux
