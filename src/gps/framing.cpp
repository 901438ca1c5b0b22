#include "gps/framing.hpp"

namespace ortlux {

bool Cut_Sentence(RunValues& rv) {
  rv.SentStart = 0;
  rv.SentEnd = 0;
  if (Len(rv.RxBuffer) < ShortestFramedBuffer) return false;
  rv.SentStart = InStr(1, rv.RxBuffer, "$");
  // The search begins two behind the "$": a "$" right after it does not end the sentence.
  rv.SentEnd = InStr(rv.SentStart + 2, rv.RxBuffer, "$") - 1;
  if (rv.SentStart > 0 && rv.SentEnd > 0) {
    rv.SentType = Mid(rv.RxBuffer, rv.SentStart + 1, 5);
    return true;
  }
  return false;
}

void Drop_Sentence(RunValues& rv) {
  // Keeps the characters behind SentEnd; erased in place, as the buffer is dropped
  // from once per sentence and a fresh copy each time would cost more than the cut.
  Skip_Failed([&] {
    if (rv.SentEnd < 0 || rv.SentEnd > Len(rv.RxBuffer)) Fail("negative length");
    rv.RxBuffer.erase(0, static_cast<size_t>(rv.SentEnd));
  });
  Skip_Failed([&] { Trim_Buffer(rv); });
}

void Trim_Buffer(RunValues& rv) {
  // 1005 / 10 = 100.5 goes to the even 100, so 1006 characters is the first that trims.
  if (Round_Even32(Len(rv.RxBuffer) / 10.0) > 100)
    rv.RxBuffer.erase(0, rv.RxBuffer.size() - static_cast<size_t>(TrimKeeps));
}

int16_t BufferFill(const RunValues& rv) { return Round_Even16(Len(rv.RxBuffer) / 10.0); }

}  // namespace ortlux
