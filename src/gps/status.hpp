#pragma once

#include "gps/records.hpp"

namespace ortlux {

class Form1;

// Dispatches pending events (the second dispatch point), then writes the nine labels.
void Show_Status(Form1& f, RunValues& rv);

}  // namespace ortlux
