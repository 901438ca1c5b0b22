#include "map/map_view.hpp"

#include "app/form1.hpp"

namespace ortlux {

void Load_MapPicture(Form1&) {}
void Paint_Map(Form1&) {}

void Form1::Command5_Click() {}

}  // namespace ortlux
