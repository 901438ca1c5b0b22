// Decoding and the status panel over the receiver captures: the sentences are cut
// once, as the receive loop would cut them, then every pass's type dispatch and
// panel is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "gps/framing.hpp"
#include "gps/receive.hpp"
#include "gps/status.hpp"

using namespace ortlux;
namespace fs = std::filesystem;

namespace {

struct Cut {
  std::string buffer;  // RxBuffer as the decoders see it
  int32_t start;
  std::string type;
};

std::string receiver_text() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ORTLUX_NMEA_DIR, ec))
    if (e.path().extension() == ".log") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::string out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (line.empty() || line[0] != '#') out += line + "\n";
  }
  return out;
}

// Frames the text as the loop does, 64 characters a pass.
std::vector<Cut> cut_all(const std::string& text) {
  std::vector<Cut> cuts;
  RunValues rv;
  for (size_t at = 0; at < text.size() || Len(rv.RxBuffer) > 50;) {
    if (at < text.size()) {
      rv.RxBuffer += text.substr(at, 64);
      at += 64;
    }
    bool cut = false;
    Skip_Failed([&] { cut = Cut_Sentence(rv); });
    if (!cut) {
      Trim_Buffer(rv);
      if (at >= text.size()) break;
      continue;
    }
    cuts.push_back({rv.RxBuffer, rv.SentStart, rv.SentType});
    Drop_Sentence(rv);
  }
  return cuts;
}

void BM_DecodeAndShowStatus(benchmark::State& state) {
  std::vector<Cut> cuts = cut_all(receiver_text());
  if (cuts.empty()) {
    state.SkipWithError("no receiver captures in ORTLUX_NMEA_DIR");
    return;
  }
  fake::FakePlatform p;
  Form1 f(p);
  RunValues rv;
  size_t i = 0;
  for (auto _ : state) {
    Cut& c = cuts[i];
    std::swap(rv.RxBuffer, c.buffer);
    rv.SentStart = c.start;
    std::swap(rv.SentType, c.type);
    Decode_Sentence(f, rv);
    Show_Status(f, rv);
    std::swap(rv.RxBuffer, c.buffer);
    std::swap(rv.SentType, c.type);
    if (++i == cuts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["sentences"] = static_cast<double>(cuts.size());
}

}  // namespace

BENCHMARK(BM_DecodeAndShowStatus);
BENCHMARK_MAIN();
