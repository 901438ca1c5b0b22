#pragma once
// The three decoders: plain text work over RxBuffer from SentStart on. Every search
// and piece runs over the whole buffer, unbounded by SentEnd.

#include <string>

#include "gps/records.hpp"

namespace ortlux {

// Reads the caption of Label2 (the time shown last) for the standstill test.
void Decode_GGA(RunValues& rv, LiveFix& fix, const std::string& label2_caption);
void Decode_VTG(RunValues& rv, LiveFix& fix);
void Decode_GSV(RunValues& rv);

}  // namespace ortlux
