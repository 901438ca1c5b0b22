#include "map/interaction.hpp"

#include "app/form1.hpp"

namespace ortlux {

bool Hit_Marker(const Form1&) { return false; }

void Form1::Picture1_MouseDown(int16_t, int16_t, float, float) {}
void Form1::Picture1_MouseMove(int16_t, int16_t, float, float) {}
void Form1::Picture1_MouseUp(int16_t, int16_t, float, float) {}
void Form1::Picture1_KeyDown(int16_t, int16_t) {}
void Form1::Picture1_KeyUp(int16_t, int16_t) {}

}  // namespace ortlux
