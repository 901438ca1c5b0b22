#pragma once
// The map picture in the view.

namespace ortlux {

class Form1;

void Load_MapPicture(Form1& f);
// Paints the own picture of Picture1 at (OffsetX, OffsetY); nothing without a map.
void Paint_Map(Form1& f);

}  // namespace ortlux
