#include "gps/position.hpp"

#include "app/form1.hpp"

namespace ortlux {

void Show_Position(Form1&, RunValues&) {}
void Scroll_View(Form1&, RunValues&) {}
void Append_Track(Form1&, RunValues&) {}

}  // namespace ortlux
