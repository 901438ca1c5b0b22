// One whole receive pass with a full track ring through the Qt platform offscreen:
// read, cut, decode, status panel, live position with the repaint of the view from a
// 16000 x 12000 map, 999 track segments, ring, heading line and magnifier. Beside it
// the repaint of the view alone, measured in the same run; the medians and their
// ratio are printed at the end. A third run repeats the pass with the window shown,
// where the dispatches inside the pass also repaint the controls.
//
//   cmake -S . -B build -G Ninja -DORTLUX_BENCH=ON && ninja -C build bench_qt_overlay
//   build/bench/bench_qt_overlay
//
// The map is made and loaded first (a few seconds, about 1 GB of memory).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/form1.hpp"
#include "gps/receive.hpp"
#include "map/map_view.hpp"
#include "qt/live_rig.hpp"
#include "qt/offscreen.hpp"

using namespace ortlux;

namespace {

constexpr int MapWidth = 16000, MapHeight = 12000;
constexpr int Positions = 1000;  // one ring's worth, gone round again and again

// A map with some texture, so the copy is of real picture data; written as JPEG.
bool write_map(const QString& path) {
  QImage img(MapWidth, MapHeight, QImage::Format_RGB32);
  for (int y = 0; y < MapHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < MapWidth; ++x) row[x] = qRgb((x >> 3) & 0xFF, (y >> 3) & 0xFF, ((x + y) >> 5) & 0xFF);
  }
  return img.save(path, "JPG", 80);
}

// "ddmm.mmmm" or "dddmm.mmmm".
std::string degmin(double deg, int width) {
  const int d = static_cast<int>(std::floor(deg));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d%07.4f", width, d, (deg - d) * 60);
  return buf;
}

struct Rig {
  QTemporaryDir dir;
  test::ChunkSerialPlatform p;
  Form1 f{p};
  RunValues rv;
  std::vector<std::string> sentences;
  size_t next = 0;
  bool ok = false;

  Rig() {
    const QString map = dir.filePath("big.jpg");
    if (!write_map(map)) return;
    f.View.MapPath = map.toStdString();
    Skip_Failed([&] { Load_MapPicture(f); });
    if (!f.Picture1.hasPicture()) return;
    // 10 E 50 N at the map's pixel (8000, 6000), seen at (300, 180) of the view.
    f.Cal.RefLon = Value::Double(10);
    f.Cal.RefLat = Value::Double(50);
    f.Cal.ScaleX = Value::Double(18000);
    f.Cal.ScaleY = Value::Double(-12000);
    f.Cal.RefX = Value::Double(8000 * 15);
    f.Cal.RefY = Value::Double(6000 * 15);
    f.View.OffsetX = Value::Double(-(8000 - 300) * 15);
    f.View.OffsetY = -(6000 - 180) * 15;
    // A closed figure across most of the view, well inside the scroll margins.
    const double pi = 4 * std::atan(1.0);
    for (int k = 0; k < Positions; ++k) {
      const double t = 2 * pi * k / Positions;
      const double x = 230 * std::sin(3 * t), y = 120 * std::sin(2 * t);  // pixels from (300, 180)
      const double lon = 10 + x * 15 / 18000, lat = 50 - y * 15 / 12000;
      const std::string course = std::to_string(k * 7 % 360);
      sentences.push_back(test::Nmea("GPGGA,1200" + std::to_string(10 + k % 50) + ".00," + degmin(lat, 2) + ",N," +
                                     degmin(lon, 3) + ",E,1,08,1.0,100.0,M,47.0,M,,"));
      if (k % 10 == 9) sentences.push_back(test::Nmea("GPVTG," + course + ".0,T,,M,1.0,N,1.9,K,A"));
    }
    f.Comm1.open();
    f.Receiving = true;
    // Fill the ring before anything is timed.
    while (f.Track.TrackCount < 1000 || next < sentences.size()) pass();
    ok = true;
  }

  void pass() {
    p.port.chunks.push_back(sentences[next++ % sentences.size()]);
    Run_Pass(f, rv, false);
  }
};

// Made at the first use, dropped before the application object goes.
std::unique_ptr<Rig> the_rig;
Rig& rig() {
  if (!the_rig) the_rig = std::make_unique<Rig>();
  return *the_rig;
}

double median_us(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

double last_pass_median = 0, last_shown_median = 0, last_paint_median = 0;

template <class Fn>
double timed_median(benchmark::State& state, Fn fn) {
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  const double m = median_us(us);
  state.counters["median_us"] = m;
  return m;
}

bool ready(benchmark::State& state) {
  if (rig().ok) return true;
  state.SkipWithError("the 16000 x 12000 map could not be made or loaded");
  return false;
}

// The pass's own work: the window is not shown, so nothing goes to the screen.
void BM_PassWithFullRing(benchmark::State& state) {
  if (!ready(state)) return;
  Rig& r = rig();
  last_pass_median = timed_median(state, [&] { r.pass(); });
  state.counters["segments"] = r.f.Track.TrackCount - 1;
}

void BM_PaintMapAlone(benchmark::State& state) {
  if (!ready(state)) return;
  Rig& r = rig();
  last_paint_median = timed_median(state, [&] { Paint_Map(r.f); });
}

// The same pass with the window shown: the dispatches inside it also repaint the
// changed controls into the offscreen window.
void BM_PassWithFullRingShown(benchmark::State& state) {
  if (!ready(state)) return;
  Rig& r = rig();
  r.p.show();
  r.p.DoEvents();
  last_shown_median = timed_median(state, [&] { r.pass(); });
  r.p.window()->hide();
}

BENCHMARK(BM_PassWithFullRing)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMapAlone)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassWithFullRingShown)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ortlux::Pin_Offscreen();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  the_rig.reset();
  if (last_pass_median > 0 && last_paint_median > 0) {
    const double ratio = last_pass_median / last_paint_median;
    std::printf("median of a whole pass %.1f us (target at most 300), of Paint_Map alone %.1f us; ratio %.2f "
                "(target at most 2): %s\n",
                last_pass_median, last_paint_median, ratio,
                last_pass_median <= 300 && ratio <= 2 ? "met" : "MISSED");
  }
  if (last_shown_median > 0 && last_paint_median > 0)
    std::printf("with the window shown: median of a whole pass %.1f us; ratio %.2f\n", last_shown_median,
                last_shown_median / last_paint_median);
  return 0;
}
