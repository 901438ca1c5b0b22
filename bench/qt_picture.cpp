// A 16000 x 12000 map: its load through the program against djpeg decoding the same
// file, the peak memory of a load in a fresh process, and Paint_Map of the view.
//
//   bench_qt_picture [Google Benchmark flags]
//
// Each figure is printed with its bound and PASS or FAIL at the end; the program exits 0.
// The picture is made in a fresh process and the peak is measured in another one before
// this process loads anything large: a spawned child starts with its parent's peak.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "map/map_view.hpp"
#include "platform/qt/qt_platform.hpp"

// One executable plays three roles, and main picks the role from its arguments: one child draws
// the map and saves it, another loads it once and writes down its own peak memory, and the plain
// call is the parent that measures. The parent starts the children from its own path, so the
// picture and the peak figures travel as files in a temporary folder. The benchmarks run in their
// order of registration and leave medians in figures, which main compares with the bounds once
// they are done. The shared form in program may exist only while the QApplication does.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MapWidth = 16000, MapHeight = 12000;
constexpr double Pixels = double(MapWidth) * MapHeight;
constexpr double MaxRatio = 1.3;
// Together these allow 192,000,000 x 4 bytes = 732.4 MiB for the pixels plus 64 MiB for the rest,
// 796.4 MiB in all.
constexpr double MaxBytesPerPixel = 4, MaxOverheadMiB = 64;
constexpr double MaxPaintMedianUs = 200;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Takes a copy because it sorts; the caller's times keep their order. Seven values give the fourth
// smallest, an even count the mean of the middle two (1, 2, 3, 10 gives 2.5), and an empty list 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program and waits for it; true when it exited with 0.
bool run(const std::vector<std::string>& args, bool search_path = false) {
  std::vector<char*> argv;
  // The pointers refer to the strings in args, nothing is copied, so args must outlive the spawn
  // call. The closing null pointer marks the end of the list.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Only posix_spawnp looks through PATH, which djpeg needs; the program's own path is complete
  // already. Both return the error number instead of setting errno.
  const int err = search_path ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child ended by a signal has no exit code and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// readlink writes no terminating zero, so the length comes from its result. On failure the path is
// empty, the spawn then fails and run returns false.
std::string self_path() {
  char buf[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// A topographic-looking map: shaded relief with fine texture, contour lines, lakes,
// forests, roads and names, so that the decoder works as on a real scan.
QImage make_map() {
  QImage img(MapWidth, MapHeight, QImage::Format_RGB32);
  // A picture of 768 MB may not get its memory; QImage is then null, and main turns that into exit
  // code 1.
  if (img.isNull()) return img;
  for (int y = 0; y < MapHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < MapWidth; ++x) {
      const double h = std::sin(x * 0.0011) * std::cos(y * 0.0017) + 0.5 * std::sin((x + y) * 0.0043);
      // The grain depends on x and y alone, so it is the same in every run. The arithmetic is
      // unsigned because the products are meant to wrap.
      uint32_t n = uint32_t(x) * 2654435761u ^ uint32_t(y) * 2246822519u;
      n ^= n >> 13;
      const int grain = int(n & 15) - 8;
      // Odd steps of height get 6 more red: h = 0.1 gives floor(1.2) = 1 and a band, h = 0.2 gives
      // floor(2.4) = 2 and none.
      const int band = (int(std::floor(h * 12)) & 1) ? 6 : 0;
      // Red needs the clamp: near h = 1.5 it can reach 200 + 45 + 7 + 6 = 258, which would not fit
      // in a colour byte.
      row[x] = qRgb(std::clamp(200 + int(h * 30) + grain + band, 0, 255),
                    std::clamp(210 + int(h * 20) + grain, 0, 255), std::clamp(170 - int(h * 25) + grain, 0, 255));
    }
  }
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The fixed seed repeats the same shapes on each run. All of them draw from this one generator,
  // so an added or removed draw shifts everything painted after it.
  QRandomGenerator rnd(4711);
  auto at = [&](int w, int h) { return QPointF(rnd.bounded(w), rnd.bounded(h)); };
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 400; ++i) {  // lakes and forests
    p.setBrush(i % 3 ? QColor(120, 170, 90) : QColor(110, 160, 220));
    QPainterPath blob;
    const QPointF c = at(MapWidth, MapHeight);
    blob.moveTo(c);
    for (int k = 0; k < 8; ++k) blob.lineTo(c + QPointF(rnd.bounded(600) - 300, rnd.bounded(600) - 300));
    p.drawPath(blob);
  }
  // Without a brush the ellipses and roads below are outlines only; a leftover fill would cover
  // the relief.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(160, 110, 60), 2));
  for (int i = 0; i < 3000; ++i) {  // contour lines
    const QPointF c = at(MapWidth, MapHeight);
    p.drawEllipse(c, 80 + rnd.bounded(400), 60 + rnd.bounded(300));
  }
  for (int i = 0; i < 600; ++i) {  // roads
    p.setPen(QPen(i % 4 ? QColor(230, 80, 40) : QColor(250, 220, 60), 3 + rnd.bounded(6)));
    QPainterPath road;
    road.moveTo(at(MapWidth, MapHeight));
    road.cubicTo(at(MapWidth, MapHeight), at(MapWidth, MapHeight), at(MapWidth, MapHeight));
    p.drawPath(road);
  }
  p.setPen(Qt::black);
  QFont f = p.font();
  f.setPixelSize(28);
  p.setFont(f);
  for (int i = 0; i < 4000; ++i) p.drawText(at(MapWidth, MapHeight), QStringLiteral("Ort %1").arg(i));
  return img;
}

// The child that only loads the picture, as the program does, and writes its peak.
int load_only(const char* picture, const char* result) {
  // Qt reads this when the application object is built, so it must be set first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so both have to live as long as it does.
  int argc = 1;
  char name[] = "bench_qt_picture";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ortlux::QtPlatform platform("./");
  ortlux::Form1 form(platform);
  form.View.MapPath = picture;
  ortlux::Skip_Failed([&] { ortlux::Load_MapPicture(form); });
  // Exit code 1 makes run return false in the parent, which then skips the figure instead of
  // reading a result.
  if (!form.Picture1.hasPicture()) return 1;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Stays 0 if the status file has no VmHWM line. Linux gives this and ru_maxrss in units of 1024
  // bytes.
  long hwm_kb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) hwm_kb = std::stol(line.substr(6));
  std::ofstream(result) << ru.ru_maxrss << " " << hwm_kb << "\n";
  return 0;
}

// An empty optional means the benchmark was filtered out or failed; verdict then prints "not
// measured".
struct Figures {
  std::string picture;
  bool made = false;
  std::optional<double> load_ms, djpeg_ms;
  std::optional<double> peak_mib, peak_hwm_mib;
  std::optional<double> paint_median_us;
};
Figures figures;

// The form is built on the platform, so the platform must be declared first; it is then also
// destroyed last.
struct Program {
  ortlux::QtPlatform platform{"./"};
  ortlux::Form1 form{platform};
};
std::unique_ptr<Program> program;

// The old picture is dropped before, outside any timing, as in a fresh start.
void drop_map() { program->form.Picture1.loadPicture(std::string()); }

// True proves that this load worked only if no picture was held before, so callers drop the old
// one or check that there is none.
bool load_map() {
  program->form.View.MapPath = figures.picture;
  ortlux::Skip_Failed([&] { ortlux::Load_MapPicture(program->form); });
  return program->form.Picture1.hasPicture();
}

void BM_PeakMemoryOfALoad(benchmark::State& state) {
  const std::string result = figures.picture + ".peak";
  for (auto _ : state) {
    if (!run({self_path(), "--load-only", figures.picture, result})) {
      state.SkipWithError("the loading child failed");
      return;
    }
  }
  long maxrss_kb = 0, hwm_kb = 0;
  std::ifstream(result) >> maxrss_kb >> hwm_kb;
  figures.peak_mib = maxrss_kb / 1024.0;
  figures.peak_hwm_mib = hwm_kb / 1024.0;
  state.counters["peak_MiB"] = *figures.peak_mib;
  // For example, 768,000 units of 1024 bytes are 750 MiB, or 4.096 bytes per pixel.
  state.counters["bytes_per_pixel"] = maxrss_kb * 1024.0 / Pixels;
  state.counters["limit_MiB"] = (MaxBytesPerPixel * Pixels) / 1048576 + MaxOverheadMiB;
}

// Load and djpeg alternate, so that whatever else the machine does weighs on both alike.
void BM_LoadVersusDjpeg(benchmark::State& state) {
  std::vector<double> loads, djpegs;
  for (auto _ : state) {
    // Taken before this round adds its time: rounds 0, 2, 4 and 6 load first, rounds 1, 3 and 5
    // run djpeg first.
    const bool djpeg_first = loads.size() % 2;
    auto time_djpeg = [&] {
      const auto t = Clock::now();
      const bool ok = run({"djpeg", "-outfile", "/dev/null", figures.picture}, true);
      // The time includes starting and ending the process; -1 marks a failure, checked below
      // before any median is formed.
      djpegs.push_back(ok ? seconds_since(t) : -1);
    };
    if (djpeg_first) time_djpeg();
    drop_map();
    const auto t = Clock::now();
    const bool loaded = load_map();
    const double s = seconds_since(t);
    state.SetIterationTime(s);
    loads.push_back(s);
    if (!djpeg_first) time_djpeg();
    if (!loaded) return state.SkipWithError("the map did not load");
    if (djpegs.back() < 0) return state.SkipWithError("djpeg failed (package libjpeg-turbo-progs)");
  }
  // Reached only when every round succeeded, so both medians are set together or not at all.
  figures.load_ms = median(loads) * 1000;
  figures.djpeg_ms = median(djpegs) * 1000;
  state.counters["load_ms"] = *figures.load_ms;
  state.counters["djpeg_ms"] = *figures.djpeg_ms;
  state.counters["ratio"] = *figures.load_ms / *figures.djpeg_ms;
  // The fastest of each, less touched by what else runs on the machine.
  state.counters["ratio_of_fastest"] = *std::min_element(loads.begin(), loads.end()) /
                                       *std::min_element(djpegs.begin(), djpegs.end());
}

// The real view Picture1 (607 x 367 pixels) from the middle of the map.
void BM_PaintMap(benchmark::State& state) {
  ortlux::Form1& f = program->form;
  if (!f.Picture1.hasPicture() && !load_map()) return state.SkipWithError("the map did not load");
  // At 15 units a pixel, these offsets put map pixel (8000, 6000) at the view's upper left corner.
  f.View.OffsetX = ortlux::Value::Single(-8000 * 15.0f);
  f.View.OffsetY = -6000 * 15.0f;
  std::vector<double> calls;
  calls.reserve(size_t(1) << 20);
  for (auto _ : state) {
    // Each call is timed singly because the bound is on the median, while the library itself
    // reports a mean.
    const auto t = Clock::now();
    ortlux::Paint_Map(f);
    calls.push_back(seconds_since(t));
    benchmark::ClobberMemory();
  }
  figures.paint_median_us = median(calls) * 1e6;
  state.counters["median_us"] = *figures.paint_median_us;
}

// Must stay registered first, before this process loads the map. Real time is used because the
// work happens in the child.
BENCHMARK(BM_PeakMemoryOfALoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadVersusDjpeg)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PaintMap)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

void verdict(const char* what, const std::optional<double>& value, double bound, const char* unit) {
  if (!value) {
    std::printf("%-34s not measured\n", what);
    return;
  }
  std::printf("%-34s %10.3f %-6s (at most %.3f)  %s\n", what, *value, unit, bound, *value <= bound ? "PASS" : "FAIL");
}

}  // namespace

int main(int argc, char** argv) {
  // The child roles are settled before the benchmark library sees the arguments, which it would
  // report as unrecognized.
  if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // for the fonts of the names
    const QImage map = make_map();
    return !map.isNull() && map.save(QString::fromLocal8Bit(argv[2]), "JPG", 85) ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--load-only") == 0) return load_only(argv[2], argv[3]);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 0;
  }
  figures.picture = dir.filePath(QStringLiteral("karte_16000x12000.jpg")).toStdString();
  const auto t = Clock::now();
  figures.made = run({self_path(), "--make", figures.picture});
  if (!figures.made) {
    std::fprintf(stderr, "the 16000 x 12000 picture could not be made\n");
    return 0;
  }
  std::printf("made %s (%.1f MB) in %.1f s\n", figures.picture.c_str(), QFile(QString::fromStdString(figures.picture)).size() / 1e6,
              seconds_since(t));
  // Needs the QApplication above, and comes after the child has made the picture.
  program = std::make_unique<Program>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n");
  std::optional<double> ratio;
  if (figures.load_ms && figures.djpeg_ms) ratio = *figures.load_ms / *figures.djpeg_ms;
  // Reading djpeg_ms unchecked relies on BM_LoadVersusDjpeg setting both values together.
  if (figures.load_ms) std::printf("load (median) %.0f ms, djpeg (median) %.0f ms\n", *figures.load_ms, *figures.djpeg_ms);
  verdict("load time / djpeg time", ratio, MaxRatio, "x");
  if (figures.peak_mib)
    std::printf("peak of a load: ru_maxrss %.0f MiB (VmHWM %.0f MiB), %.2f bytes per pixel, %.0f MiB over 4 per pixel\n",
                *figures.peak_mib, *figures.peak_hwm_mib, *figures.peak_mib * 1048576 / Pixels,
                *figures.peak_mib - MaxBytesPerPixel * Pixels / 1048576);
  verdict("peak memory of a load", figures.peak_mib, MaxBytesPerPixel * Pixels / 1048576 + MaxOverheadMiB, "MiB");
  verdict("Paint_Map 607 x 367, median", figures.paint_median_us, MaxPaintMedianUs, "us");
  // The form and platform must go before app is destroyed at the end of main.
  program.reset();
  return 0;
}
