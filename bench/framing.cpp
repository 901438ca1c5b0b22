// Sentences cut and dropped per second, from a buffer fed as the receive loop feeds
// it: a chunk of 64 bytes, then passes that read nothing until no sentence is left
// to cut, one cut per pass (a receiver is slower than the loop).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gps/framing.hpp"

namespace {

// Every capture in the folder, comment lines dropped, as one byte stream.
std::string Load_Captures() {
  namespace fs = std::filesystem;
  std::string stream;
  std::error_code ec;
  if (!fs::is_directory(ORTLUX_NMEA_DIR, ec)) return stream;
  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(ORTLUX_NMEA_DIR))
    if (e.path().extension() == ".log") logs.push_back(e.path());
  std::sort(logs.begin(), logs.end());
  for (const auto& path : logs) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text[pos] != '#') stream.append(text, pos, end - pos);
      pos = end;
    }
  }
  return stream;
}

void BM_Framing(benchmark::State& state) {
  static const std::string stream = Load_Captures();
  if (stream.empty()) {
    state.SkipWithError("no captures in " ORTLUX_NMEA_DIR " (set ORTLUX_NMEA_DIR)");
    return;
  }
  constexpr size_t Chunk = 64;
  int64_t sentences = 0;
  for (auto _ : state) {
    ortlux::RunValues rv;
    auto pass = [&] {
      if (ortlux::Cut_Sentence(rv)) {
        ++sentences;
        ortlux::Drop_Sentence(rv);
        return true;
      }
      ortlux::Trim_Buffer(rv);
      return false;
    };
    for (size_t pos = 0; pos < stream.size(); pos += Chunk) {
      rv.RxBuffer.append(stream, pos, Chunk);
      while (pass()) {
      }
    }
    benchmark::DoNotOptimize(rv.RxBuffer.data());
  }
  state.SetItemsProcessed(sentences);
  state.counters["bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_Framing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
