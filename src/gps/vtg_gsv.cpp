#include "gps/decode.hpp"

namespace ortlux {

void Decode_VTG(RunValues&, LiveFix&) {}
void Decode_GSV(RunValues&) {}

}  // namespace ortlux
