// Arbitrary receiver chunks through whole passes of the receive loop: framing, the
// type dispatch, the decoders, the status labels and the live position, on the fake
// platform. A failed step is skipped inside the pass; any other exception escapes
// and ends the run as a finding.
//
// Input: one byte of options, then chunks, each a length byte and that many bytes
// (a length of 0 is a read that brings nothing). Options: bit 0 logs to /dev/null,
// bit 1 calibrates the map from the next four bytes, bit 2 loses the receiver when
// the chunks run out instead of pressing "Stop".

#include <cstddef>
#include <cstdint>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"

using namespace ortlux;

namespace {

int16_t Take16(const uint8_t*& data, size_t& size) {
  int16_t v = 0;
  if (size >= 2) {
    v = static_cast<int16_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = *data++;
  --size;

  fake::FakePlatform p;
  Form1 f(p);
  if (options & 1) {
    f.Logging = true;
    f.LogPath = "/dev/null";
  }
  if (options & 2) {
    // Scales of either sign, up to about 3 million twips per degree, zero included.
    f.Cal.RefLon = Value::Double(0);
    f.Cal.RefLat = Value::Double(0);
    f.Cal.ScaleX = Value::Double(Take16(data, size) * 100.0);
    f.Cal.ScaleY = Value::Double(Take16(data, size) * 100.0);
    f.Cal.RefX = Value::Single(4000);
    f.Cal.RefY = Value::Single(2500);
    f.Cal.Stage = Value::Int16(1);
    f.View.OffsetX = Value::Single(0);
    f.View.PictureWidth = Value::Single(20000);
    f.View.PictureHeight = 15000;
  }

  while (size > 0) {
    size_t n = std::min<size_t>(*data++, --size);
    p.serial_port.chunks.emplace_back(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
  }
  if (options & 4)
    p.serial_port.lose_when_drained = true;
  else
    p.serial_port.on_drained = [&] { f.Command4_Click(); };

  f.Command1_Click();
  if (f.Receiving || p.serial_port.isOpen()) __builtin_trap();  // the run must end stopped
  return 0;
}
