// Writes seeds for pass_fuzz into the folder given: each real capture, comment lines
// dropped, cut into chunks of changing length, under a few option bytes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

// Turns each .log capture into files in the byte layout that the fuzz entry point reads. A capture
// is first filtered into one stream; then each option value walks that stream from its start,
// filling seed after seed until it is used up. A missing capture folder is no error and ends with
// 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pass_fuzz_seeds FOLDER\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  std::error_code ec;
  if (!fs::is_directory(ORTLUX_NMEA_DIR, ec)) {
    std::cerr << "no captures in " ORTLUX_NMEA_DIR "; fuzzing starts from an empty corpus\n";
    return 0;
  }
  constexpr size_t SeedBytes = 4000;
  int written = 0;
  for (const auto& entry : fs::directory_iterator(ORTLUX_NMEA_DIR)) {
    if (entry.path().extension() != ".log") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string stream;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text[pos] != '#') stream.append(text, pos, end - pos);
      pos = end;
    }
    // 3 logs and calibrates, 6 calibrates and loses the receiver, 0 does none of these.
    for (unsigned char options : {0, 3, 6}) {
      for (size_t from = 0, part = 0; from < stream.size(); ++part) {
        // The explicit length 4 below keeps the zero byte, which would otherwise end the scales
        // early.
        std::string seed(1, static_cast<char>(options));
        // Scales of 20 000 and -30 000 twips per degree.
        if (options & 2) seed += std::string("\xC8\x00\xD4\xFE", 4);
        size_t len = 1 + part * 7 % 64;
        while (from < stream.size() && seed.size() + len + 1 <= SeedBytes) {
          size_t n = std::min(len, stream.size() - from);
          seed += static_cast<char>(n);
          seed.append(stream, from, n);
          from += n;
          // Lengths stay within 1 to 200, so each fits its length byte and moves the stream on:
          // part 0 takes 1, 14, 183, 180.
          len = 1 + (len * 13) % 200;
        }
        std::ofstream(out / (entry.path().stem().string() + "_" + std::to_string(options) + "_" +
                             std::to_string(part)),
                      std::ios::binary)
            << seed;
        ++written;
      }
    }
  }
  std::cout << written << " seeds in " << out << "\n";
  return 0;
}
