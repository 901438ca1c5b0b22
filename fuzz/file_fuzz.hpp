#pragma once
// A folder of its own for the file readers' fuzz targets: the input is written there
// as a real file each run, beside a picture the fake platform can load and its
// calibration file, so the readers run as the program runs them. The folder is the
// working folder, so a relative "File=" names these files.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ortlux::fuzzing {

inline const std::string& Fuzz_Folder() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ortlux-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    if (chdir(tmpl.c_str()) != 0) std::abort();
    static std::string removed_at_exit;
    removed_at_exit = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed_at_exit, ec);
    });
    return tmpl;
  }();
  return folder;
}

// The picture the fake platform loads, about 1000 x 500 pixels.
constexpr const char* MapPicture = "karte.jpg";
constexpr int32_t PictureHimetricWidth = 26458, PictureHimetricHeight = 13229;

inline void Put_File(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(Fuzz_Folder() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

}  // namespace ortlux::fuzzing
