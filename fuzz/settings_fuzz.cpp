// Arbitrary settings files through the program's start-up: the input is the
// folder's "Ortlux.ini", read by Form_Load on the fake platform, which also opens the
// map it names (the folder's picture and a calibration file beside it, or whatever
// else the file names). A failed step is skipped inside; any other exception, a
// crash or undefined behaviour ends the run as a finding.

#include <cstddef>
#include <cstdint>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "file_fuzz.hpp"

using namespace ortlux;
using namespace ortlux::fuzzing;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const uint8_t calibration[] = "8.5123456789,47.25,20123.5,-30000.25,4000,2500.5\r\n";
  Put_File("karte.map", calibration, sizeof calibration - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Put_File("Ortlux.ini", data, size);
  fake::FakePlatform p;
  p.current_dir = Fuzz_Folder();
  p.pictures[MapPicture] = PictureLoad{true, PictureHimetricWidth, PictureHimetricHeight, ""};
  Form1 f(p);
  f.Form_Load();
  // The short guide comes first, whatever the file holds; the fake boxes never wait.
  if (p.messages.empty()) __builtin_trap();
  return 0;
}
