#pragma once
// The receive loop.

#include "gps/records.hpp"

namespace ortlux {

class Form1;

// One pass of the receive loop; its first step dispatches pending events unless
// `may_wait`, where it may wait briefly for an event or serial data first.
// Returns true when the pass read something or cut a sentence.
bool Run_Pass(Form1& f, RunValues& rv, bool may_wait);
// The type dispatch of a cut sentence.
void Decode_Sentence(Form1& f, RunValues& rv);

}  // namespace ortlux
