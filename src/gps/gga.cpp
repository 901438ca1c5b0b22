#include "gps/decode.hpp"

namespace ortlux {

void Decode_GGA(RunValues&, LiveFix&, const std::string&) {}

}  // namespace ortlux
