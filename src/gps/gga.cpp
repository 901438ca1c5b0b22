#include "gps/decode.hpp"

namespace ortlux {

namespace {

const char* const NoReceive = "no receive";

}  // namespace

// Fields are taken at fixed offsets from the "$" or from the comma found last, and
// every search runs on into whatever the buffer holds behind the sentence: an empty
// or wider field shifts the pieces behind it, and that is taken as it comes.
void Decode_GGA(RunValues& rv, LiveFix& fix, const std::string& label2_caption) {
  const std::string& b = rv.RxBuffer;
  const int32_t s = rv.SentStart;
  int32_t c = 0, p = 0;

  Skip_Failed([&] {
    c = InStr(s + 7, b, ",");
    if (c > s + 7) rv.TimeText = Mid(b, s + 7, 2) + ":" + Mid(b, s + 9, 2) + ":" + Mid(b, s + 11, 2);
  });
  // The label shows the time of the last pass; a time that stands still is shown
  // twice, then replaced once by "no receive". The label holds the time as it is
  // shown, so the new time is compared in that form: equal exactly when the bytes are.
  Skip_Failed([&] {
    std::string shown;
    if (label2_caption == Shown_Received(rv.TimeText, shown)) {
      rv.SameTimeCount = Round_Even32(rv.SameTimeCount + 1.0);
      if (rv.SameTimeCount == 2) rv.TimeText = NoReceive;
    } else {
      rv.SameTimeCount = 0;
    }
  });
  Skip_Failed([&] {
    p = c;
    c = InStr(p + 1, b, ",");
    fix.LatText = Mid(b, p + 1, c - p - 1);
  });
  Skip_Failed([&] { rv.NSLetter = Mid(b, c + 1, 1); });
  // The longitude is taken to begin behind a one-letter hemisphere and its comma.
  Skip_Failed([&] {
    p = c;
    c = InStr(p + 3, b, ",");
    fix.LonText = Mid(b, p + 3, c - p - 3);
  });
  Skip_Failed([&] { rv.EWLetter = Mid(b, c + 1, 1); });
  Skip_Failed([&] { rv.FixQuality = Value::Double(Parse_Number(Mid(b, c + 3, 1))); });
  Skip_Failed([&] { rv.SatsUsed = Mid(b, c + 5, 2); });
  // HDOP: behind letter, comma, one-digit quality, comma, two-character satellites, comma.
  Skip_Failed([&] {
    p = c;
    c = InStr(p + 8, b, ",");
    rv.Hdop = Value::Double(Parse_Number(Mid(b, p + 8, c - p - 8)));
  });
  // Half way towards the received altitude; a zero altitude starts from 1, also
  // when the piece below cannot be taken or the mean does not fit.
  Skip_Failed([&] {
    p = c;
    c = InStr(p + 1, b, ",");
    if (rv.Altitude == 0) rv.Altitude = 1;
    rv.Altitude = Round_Even16((rv.Altitude + Parse_Number(Mid(b, p + 1, c - p - 1))) / 2.0);
  });
  Skip_Failed([&] { rv.AltUnit = Mid(b, c + 1, 1); });
}

}  // namespace ortlux
