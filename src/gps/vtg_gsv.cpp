#include "gps/decode.hpp"

namespace ortlux {

namespace {

constexpr double KmhPerKnot = 1.852;

}  // namespace

// The speed fields are found behind their unit letters, searched from the "$" on
// over the whole buffer: a sentence that lacks a letter reads the field behind the
// letter in a later sentence.
void Decode_VTG(RunValues& rv, LiveFix& fix) {
  const std::string& b = rv.RxBuffer;
  const int32_t s = rv.SentStart;

  // The piece holds the closing comma too; that comma ends the reading.
  Skip_Failed([&] {
    int32_t a = InStr(s + 2, b, ",");
    int32_t bb = InStr(a + 1, b, ",");
    fix.Course = Round_Even16(Parse_Number(Mid(b, a + 1, bb - a)));
  });
  Skip_Failed([&] {
    int32_t m = InStr(s, b, "M");
    int32_t c = InStr(m + 3, b, ",");
    rv.SpeedFromKnots = Value::Double(Parse_Number(Mid(b, m + 2, c - m - 2)) * KmhPerKnot);
  });
  Skip_Failed([&] {
    int32_t n = InStr(s, b, "N");
    int32_t d = InStr(n + 3, b, ",");
    rv.SpeedKmh = Value::Double(Parse_Number(Mid(b, n + 2, d - n - 2)));
  });
  // Two thirds of the way towards the sample. From 0 the speed starts at the km/h
  // field itself, and keeps that unrounded value when the mean does not fit.
  Skip_Failed([&] {
    if (rv.Speed.num() == 0) rv.Speed = rv.SpeedKmh;
    double sample = rv.SpeedKmh.num() >= rv.SpeedFromKnots.num() - 1 ? rv.SpeedKmh.num() : rv.SpeedFromKnots.num();
    rv.Speed = Value::Int16(Round_Even16((rv.Speed.num() + 2 * sample) / 3));
  });
}

// The satellites in view stand at a fixed place, where they are when both message
// counts have one digit.
void Decode_GSV(RunValues& rv) {
  const std::string& b = rv.RxBuffer;
  const int32_t from = rv.SentStart + 11;
  Skip_Failed([&] {
    int32_t e = InStr(from, b, ",");
    rv.SatsInView = Mid(b, from, e - from);
  });
}

}  // namespace ortlux
