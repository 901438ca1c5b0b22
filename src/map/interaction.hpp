#pragma once

namespace ortlux {

class Form1;

// The press, taken back from the anchors, lies in the cell of the position marker.
bool Hit_Marker(const Form1& f);

}  // namespace ortlux
