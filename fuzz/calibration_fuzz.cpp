// Arbitrary calibration files through "Bild laden": the input is the ".map" beside
// the folder's picture, read by Open_Picmap as Load_MapPicture opens the map on the
// fake platform. A failed step is skipped inside; any other exception, a crash or
// undefined behaviour ends the run as a finding.

#include <cstddef>
#include <cstdint>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "file_fuzz.hpp"

using namespace ortlux;
using namespace ortlux::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Put_File("karte.map", data, size);
  fake::FakePlatform p;
  p.current_dir = Fuzz_Folder();
  p.pictures[MapPicture] = PictureLoad{true, PictureHimetricWidth, PictureHimetricHeight, ""};
  p.open_answers = {MapPicture};
  Form1 f(p);
  f.Command5_Click();
  // A map opens calibrated only from a positive longitude; otherwise all is reset.
  const bool calibrated = f.Cal.Stage.num() == 1;
  if (calibrated != (f.Cal.RefLon.num() > 0)) __builtin_trap();
  if (!calibrated && (f.Cal.RefLat.num() != 0 || f.Cal.ScaleX.num() != 0 || f.Cal.ScaleY.num() != 0 ||
                      f.Cal.RefX.num() != 0 || f.Cal.RefY.num() != 0))
    __builtin_trap();
  return 0;
}
