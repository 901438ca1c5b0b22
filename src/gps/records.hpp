#pragma once
// The receiving side's records: what outlives a run (LiveFix, TrackRing) and what
// belongs to one run of the receive loop (RunValues).

#include <cstdint>
#include <string>

#include "platform/basic.hpp"

namespace ortlux {

// The latest receiver values that the map side uses too.
struct LiveFix {
  std::string LatText;  // ddmm.mmmm exactly as the GGA sentence carried it
  std::string LonText;  // dddmm.mmmm
  int16_t Course = 0;   // whole degrees from VTG
  double MarkerX = 0, MarkerY = 0;  // the marker in Picture1, twips
};

struct TrackRing {
  // [coordinate 0..2][slot 0..2000]; coordinate 1 is longitude - RefLon, 2 latitude - RefLat,
  // slots 1 to 1000 are used.
  float Points[3][2001] = {};
  int16_t TrackNewest = 0;  // slot of the newest point; 0 after every "Start"
  int16_t TrackCount = 0;   // valid slots, stays 1000 once the ring has wrapped
};

// The receive loop's own values: made by "Start", given up when its loop ends.
struct RunValues {
  std::string RxChunk;
  std::string RxBuffer;  // one character per received byte
  int32_t SentStart = 0, SentEnd = 0;
  std::string SentType;

  // GGA
  std::string TimeText;
  int32_t SameTimeCount = 0;
  std::string NSLetter, EWLetter;
  Value FixQuality;
  std::string SatsUsed;
  Value Hdop;
  int16_t Altitude = 0;
  std::string AltUnit;

  // VTG and GSV
  Value SpeedFromKnots, SpeedKmh;
  Value Speed = Value::Int16(0);  // a 16-bit integer after each smoothing
  std::string SatsInView;

  // Live position: the parts of each coordinate and their sum, kept from pass to
  // pass; a part or sum that fails keeps its previous value.
  double LonDeg = 0, LonMin = 0, LatDeg = 0, LatMin = 0;
  double Lon = 0, Lat = 0;
  Value LastOffsetX, LastOffsetY;
  int16_t TrackCapacity = 1000;

  // The receiver went away during this run: end it as by "Stop" and say so.
  bool ReceiverLost = false;
};

}  // namespace ortlux
