#pragma once
// The receive buffer and the cutting of sentences.

#include <cstdint>

#include "gps/records.hpp"

namespace ortlux {

constexpr int32_t ShortestFramedBuffer = 51;
constexpr int32_t TrimKeeps = 800;

// Sets SentStart, SentEnd and, when a sentence is cut, SentType; true when one was cut.
bool Cut_Sentence(RunValues& rv);
// Removes the cut sentence and what stood before it, then holds the buffer to its bound.
void Drop_Sentence(RunValues& rv);
void Trim_Buffer(RunValues& rv);
// The fill in percent of a nominal 1000 characters.
int16_t BufferFill(const RunValues& rv);

}  // namespace ortlux
