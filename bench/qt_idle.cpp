// Idle cost of the Qt program while it receives through a pseudo-terminal: CPU time
// of the program and the delay from a byte written by the "receiver" to the sentence
// it completes being cut, each for 10 seconds of a capture played at 4800 baud and of
// silence; once with the bounded idle wait and once with a loop that never waits. The
// targets are judged on a byte per write, a wake for every byte; a last run hands the
// capture on 8 bytes at a time, as a UART's receive FIFO or a USB adapter does.
//
// Observation points, both outside the program: a tap on Comm1 notes when a read
// brought bytes, and a tap on the time caption (Label2) notes each write of it; the
// status panel writes it once per cut sentence, after its dispatch point, so "cut" is
// measured a little late, never early. The map is calibrated around the capture.
//
// A whole process is measured, so this is a plain program. It prints PASS or FAIL per
// target and exits 0 either way; it is a measurement, not a test.
//
//   bench_qt_idle [capture.log] [seconds]   (default navika-100-fix.log, 10)

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/form1.hpp"
#include "gps/framing.hpp"
#include "map/map_view.hpp"
#include "platform/qt/qt_platform.hpp"
#include "qt/offscreen.hpp"
#include "serial/pty.hpp"

using namespace ortlux;
namespace fs = std::filesystem;

namespace {

constexpr double BytesPerSecond = 480;  // 4800 baud, 8N1: ten bits a byte
constexpr int Port = 7;

int64_t ns_of(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
int64_t now_ns() { return ns_of(CLOCK_MONOTONIC); }
int64_t thread_cpu_ns() { return ns_of(CLOCK_THREAD_CPUTIME_ID); }
// Times the main thread went to sleep: each is a wake to pay for.
long thread_sleeps() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}
int64_t process_cpu_ns() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ns = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_usec) * 1000; };
  return ns(u.ru_utime) + ns(u.ru_stime);
}

// The capture as a receiver sends it: comment lines dropped, line ends kept.
std::optional<std::string> receiver_bytes(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out, line;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') out += line + "\n";
  return out;
}

// Where each sentence becomes cuttable in the stream: the framing run over it one byte
// at a time. `ready` is the byte after which the buffer first holds the sentence with
// its closing "$" and the 51 characters cutting needs; `dollar` is that closing "$".
struct ExpectedCut {
  size_t ready;
  size_t dollar;
};

std::vector<ExpectedCut> expected_cuts(const std::string& stream) {
  std::vector<ExpectedCut> cuts;
  RunValues rv;
  size_t offset = 0;  // stream index of RxBuffer's first character
  for (size_t i = 0; i < stream.size(); ++i) {
    rv.RxBuffer += stream[i];
    for (;;) {
      bool cut = false;
      Skip_Failed([&] { cut = Cut_Sentence(rv); });
      if (!cut) {
        const size_t before = rv.RxBuffer.size();
        Trim_Buffer(rv);
        offset += before - rv.RxBuffer.size();
        break;
      }
      cuts.push_back({i, offset + size_t(rv.SentEnd)});
      const size_t before = rv.RxBuffer.size();
      Drop_Sentence(rv);
      offset += before - rv.RxBuffer.size();
    }
  }
  return cuts;
}

// Comm1 as the program sees it, noting when each read brought bytes. Adds a clock read
// per read that brought something; nothing else.
class SerialTap : public SerialPort {
 public:
  explicit SerialTap(SerialPort& port) : port_(port) { reads.reserve(1 << 16); }
  void setCommPort(int16_t port) override { port_.setCommPort(port); }
  int16_t commPort() const override { return port_.commPort(); }
  void setSettings(const std::string& s) override { port_.setSettings(s); }
  void setInputLen(int16_t len) override { port_.setInputLen(len); }
  std::optional<SerialError> open() override {
    auto err = port_.open();
    if (!err && on_open) on_open();
    return err;
  }
  void close() override { port_.close(); }
  bool isOpen() const override { return port_.isOpen(); }
  SerialRead input() override {
    SerialRead r = port_.input();
    if (!r.data.empty()) {
      received += r.data.size();
      reads.push_back({now_ns(), received});
    }
    return r;
  }

  struct Read {
    int64_t at;
    size_t total;  // bytes received up to and including this read
  };
  std::vector<Read> reads;
  size_t received = 0;
  std::function<void()> on_open;

 private:
  SerialPort& port_;
};

// The time caption: the status panel writes it once for every sentence cut, right after
// the panel's dispatch point, so its k-th write marks the k-th cut (a bound from above).
class LabelTap : public Label {
 public:
  explicit LabelTap(Label& label) : label_(label) { writes.reserve(1 << 14); }
  void setCaption(const std::string& caption) override {
    writes.push_back(now_ns());
    label_.setCaption(caption);
  }
  std::string caption() const override { return label_.caption(); }
  std::vector<int64_t> writes;

 private:
  Label& label_;
};

// The Qt platform as the program uses it, with the two taps and message boxes printed
// instead of shown (a modal box would hold the run).
class BenchPlatform : public QtPlatform {
 public:
  explicit BenchPlatform(const std::string& dir) : QtPlatform(dir), tap(QtPlatform::serial()) {}
  FormControls createForm(const std::vector<ControlSpec>& layout, FormEvents& events) override {
    FormControls c = QtPlatform::createForm(layout, events);
    if (c.Label2) {
      time_tap.emplace(*c.Label2);
      c.Label2 = &*time_tap;
    }
    return c;
  }
  SerialPort& serial() override { return tap; }
  void MsgBox(const std::string& text, MsgStyle, const std::string& title) override {
    std::fprintf(stderr, "message box \"%s\": %s\n", title.c_str(), text.c_str());
  }

  SerialTap tap;
  std::optional<LabelTap> time_tap;
};

// The receiver: the capture at 480 bytes a second at the pty master, from the moment the
// port is open until told to stop; notes when each byte went out. `chunk` bytes go out
// together as soon as the last of them is due: 1 is the hardest case, a wake for every
// byte; 8 is how a 16550 UART's receive FIFO (trigger level 8) or a USB adapter hands
// bytes on at this rate.
class Writer {
 public:
  Writer(int master, const std::string& bytes, size_t chunk) : master_(master), bytes_(bytes), chunk_(chunk) {
    written.reserve(size_t(BytesPerSecond * 120));
    thread_ = std::thread([this] { run(); });
  }
  ~Writer() { finish(); }
  void start() {
    std::lock_guard<std::mutex> lock(m_);
    go_ = true;
    cv_.notify_all();
  }
  void finish() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      go_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

  std::vector<int64_t> written;  // when byte i was handed to write()
  int64_t cpu_ns = 0;            // the writer thread's own CPU time

 private:
  void run() {
    {
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait(lock, [this] { return go_; });
    }
    const int64_t t0 = now_ns();
    std::string out;
    for (size_t i = 0; !stop_; i += chunk_) {
      const int64_t due = t0 + int64_t(double(i + chunk_ - 1) * 1e9 / BytesPerSecond);
      timespec ts{time_t(due / 1000000000), long(due % 1000000000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
      }
      if (stop_) break;
      out.clear();
      for (size_t k = 0; k < chunk_; ++k) out += bytes_[(i + k) % bytes_.size()];
      const int64_t at = now_ns();
      for (size_t k = 0; k < chunk_; ++k) written.push_back(at);
      for (size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(master_, out.data() + done, out.size() - done);
        if (n > 0) done += size_t(n);
        else if (errno != EINTR && errno != EAGAIN) break;
      }
    }
    cpu_ns = thread_cpu_ns();
  }

  int master_;
  const std::string& bytes_;
  size_t chunk_;
  std::mutex m_;
  std::condition_variable cv_;
  bool go_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Figures {
  double seconds = 0;
  double main_cpu = 0;     // share of one core: the main thread
  double process_cpu = 0;  // the whole process less the writer thread
  double sleeps_per_s = 0; // the main thread's voluntary context switches a second
  size_t bytes = 0, cuts_expected = 0, cuts_seen = 0;
  std::vector<double> from_ready_ms;   // byte that made the sentence cuttable -> time caption
  std::vector<double> from_dollar_ms;  // closing "$" -> time caption
  std::vector<double> to_read_ms;      // byte that made it cuttable -> read by the loop
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = size_t(p / 100.0 * double(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}

class Bench {
 public:
  Bench(BenchPlatform& p, Form1& f, const testing::TempDir& dir, int seconds)
      : p_(p), f_(f), dir_(dir.path()), seconds_(seconds) {}

  // One run of "Start" to a "Stop" by timer; `stream` null: nothing arrives.
  Figures run(const std::string* stream, std::chrono::milliseconds idle_wait, size_t chunk = 1) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const fs::path link = dir_ / ("COM" + std::to_string(Port));
    fs::remove(link);
    fs::create_symlink(name, link);

    p_.setIdleWait(idle_wait);
    p_.tap.reads.clear();
    p_.tap.received = 0;
    p_.time_tap->writes.clear();
    std::optional<Writer> writer;
    if (stream) writer.emplace(master, *stream, chunk);
    p_.tap.on_open = [&] {
      if (writer) writer->start();
    };

    QTimer::singleShot(std::chrono::seconds(seconds_), Qt::PreciseTimer, [&] { f_.Command4_Click(); });
    const long sleeps0 = thread_sleeps();
    const int64_t wall0 = now_ns(), main0 = thread_cpu_ns(), proc0 = process_cpu_ns();
    f_.Command1_Click();
    const int64_t wall1 = now_ns(), main1 = thread_cpu_ns(), proc1 = process_cpu_ns();
    const long sleeps1 = thread_sleeps();
    if (writer) writer->finish();
    p_.tap.on_open = nullptr;

    Figures fig;
    const double wall = double(wall1 - wall0);
    fig.seconds = wall / 1e9;
    fig.main_cpu = double(main1 - main0) / wall;
    fig.sleeps_per_s = double(sleeps1 - sleeps0) / fig.seconds;
    fig.process_cpu = double(proc1 - proc0 - (writer ? writer->cpu_ns : 0)) / wall;
    fig.bytes = p_.tap.received;
    fig.cuts_seen = p_.time_tap->writes.size();
    if (writer) match(*stream, *writer, fig);
    ::close(master);
    ::close(slave);
    return fig;
  }

 private:
  // The k-th sentence the framing can cut is the k-th one the program cut.
  void match(const std::string& stream, const Writer& w, Figures& fig) {
    std::string sent;
    for (size_t i = 0; i < w.written.size(); ++i) sent += stream[i % stream.size()];
    std::vector<ExpectedCut> cuts = expected_cuts(sent.substr(0, p_.tap.received));
    fig.cuts_expected = cuts.size();
    const auto& shown = p_.time_tap->writes;
    const auto& reads = p_.tap.reads;
    size_t r = 0;
    for (size_t k = 0; k < cuts.size() && k < shown.size(); ++k) {
      const int64_t ready = w.written[cuts[k].ready];
      fig.from_ready_ms.push_back(double(shown[k] - ready) / 1e6);
      fig.from_dollar_ms.push_back(double(shown[k] - w.written[cuts[k].dollar]) / 1e6);
      while (r < reads.size() && reads[r].total <= cuts[k].ready) ++r;
      if (r < reads.size()) fig.to_read_ms.push_back(double(reads[r].at - ready) / 1e6);
    }
  }

  BenchPlatform& p_;
  Form1& f_;
  fs::path dir_;
  int seconds_;
};

// A map of our own, calibrated around the capture's first position so that every
// sentence moves the marker, paints the map and draws the track as in real use.
void load_calibrated_map(Form1& f, const testing::TempDir& dir, const std::string& stream) {
  QImage map(2000, 1400, QImage::Format_RGB32);
  map.fill(QColor(235, 230, 210));
  {
    QPainter painter(&map);
    painter.setPen(QColor(90, 120, 160));
    for (int x = 0; x < map.width(); x += 50) painter.drawLine(x, 0, x + 300, map.height());
    for (int y = 0; y < map.height(); y += 70) painter.drawLine(0, y, map.width(), y + 100);
  }
  const std::string path = dir / "map.jpg";
  map.save(QString::fromStdString(path), "JPG", 85);
  f.View.MapPath = path;
  Skip_Failed([&] { Load_MapPicture(f); });
  if (!f.Picture1.hasPicture()) std::printf("note: the map picture did not load; no map is painted\n");

  // The first GGA's position in degrees; the program applies no hemisphere sign.
  double lon = 0, lat = 0;
  const size_t gga = stream.find("$GPGGA,");
  if (gga != std::string::npos) {
    std::vector<std::string> field;
    size_t at = gga;
    while (field.size() < 6) {
      const size_t comma = stream.find_first_of(",\r\n", at);
      field.push_back(stream.substr(at, comma - at));
      if (comma == std::string::npos || stream[comma] != ',') break;
      at = comma + 1;
    }
    auto degrees = [](const std::string& t, size_t deg_digits) {
      return t.size() > deg_digits ? std::stod(t.substr(0, deg_digits)) + std::stod(t.substr(deg_digits)) / 60 : 0;
    };
    if (field.size() >= 6) {
      lat = degrees(field[2], 2);
      lon = degrees(field[4], 3);
    }
  }
  f.Cal.RefLon = Value::Single(float(lon));
  f.Cal.RefLat = Value::Single(float(lat));
  f.Cal.ScaleX = Value::Single(3.0e6f);  // twips per degree: the map spans about 0.01 degree
  f.Cal.ScaleY = Value::Single(-3.0e6f);
  f.Cal.RefX = Value::Single(15000);
  f.Cal.RefY = Value::Single(10500);
  f.Cal.Stage = Value::Int16(1);
}

void print_run(const char* what, const Figures& g) {
  std::printf("  %-34s %5.2f s  CPU main thread %7.3f %%  process less writer %7.3f %%  bytes %zu  sleeps/s %.0f\n",
              what, g.seconds, 100 * g.main_cpu, 100 * g.process_cpu, g.bytes, g.sleeps_per_s);
  if (g.cuts_expected) {
    std::printf("  %-34s sentences cut %zu of %zu cuttable\n", "", g.cuts_seen, g.cuts_expected);
    std::printf("  %-34s latency ms p50/p99/max: cuttable->cut %.3f/%.3f/%.3f, cuttable->read %.3f/%.3f/%.3f,\n", "",
                percentile(g.from_ready_ms, 50), percentile(g.from_ready_ms, 99), percentile(g.from_ready_ms, 100),
                percentile(g.to_read_ms, 50), percentile(g.to_read_ms, 99), percentile(g.to_read_ms, 100));
    std::printf("  %-34s   closing \"$\"->cut %.3f/%.3f/%.3f\n", "", percentile(g.from_dollar_ms, 50),
                percentile(g.from_dollar_ms, 99), percentile(g.from_dollar_ms, 100));
  }
}

void verdict(const char* target, double value, double limit, const char* unit) {
  std::printf("  %-4s %-58s %8.3f %s (at most %g)\n", value <= limit ? "PASS" : "FAIL", target, value, unit, limit);
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace

int main(int argc, char** argv) {
  ortlux::Pin_Offscreen();
  const std::string log_name = argc > 1 ? argv[1] : "navika-100-fix.log";
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

  const fs::path log = fs::path(ORTLUX_NMEA_DIR) / log_name;
  std::optional<std::string> stream = receiver_bytes(log);
  if (!stream || stream->empty()) {
    std::printf("SKIPPED: no receiver capture at %s (the captures live in ../shared/testdata/nmea/)\n",
                log.string().c_str());
    return 0;
  }

  QApplication app(argc, argv);
  testing::TempDir dir;
  BenchPlatform platform(dir.path() + "/");
  Form1 form(platform);
  form.StartDir = dir.path() + "/";
  form.Text1.setText(std::to_string(Port));
  load_calibrated_map(form, dir, *stream);
  platform.show();

  Figures waiting_data, waiting_idle, spinning_data, spinning_idle, waiting_chunks;
  QTimer::singleShot(0, [&] {
    waiting_data = Bench(platform, form, dir, seconds).run(&*stream, QtPlatform::DefaultIdleWait);
    waiting_idle = Bench(platform, form, dir, seconds).run(nullptr, QtPlatform::DefaultIdleWait);
    spinning_data = Bench(platform, form, dir, seconds).run(&*stream, std::chrono::milliseconds(0));
    spinning_idle = Bench(platform, form, dir, seconds).run(nullptr, std::chrono::milliseconds(0));
    waiting_chunks = Bench(platform, form, dir, seconds).run(&*stream, QtPlatform::DefaultIdleWait, 8);
    // exit, not quit: quit closes the window first, and its close ends the program.
    QCoreApplication::exit(0);
  });
  app.exec();

  std::printf("Receiving through a pseudo-terminal, %d s a run; capture %s at 4800 baud; calibrated map\n", seconds,
              log_name.c_str());
  std::printf("bounded idle wait (%lld ms; %lld ms gathering while data flows):\n",
              static_cast<long long>(QtPlatform::DefaultIdleWait.count()),
              static_cast<long long>(QtPlatform::DefaultGatherWait.count()));
  print_run("capture", waiting_data);
  print_run("nothing arriving", waiting_idle);
  std::printf("loop that never waits (idle wait 0):\n");
  print_run("capture", spinning_data);
  print_run("nothing arriving", spinning_idle);
  std::printf("bounded idle wait, for comparison: the capture handed on 8 bytes at a time, as a UART FIFO does\n"
              "(latency counted from the write of the 8 bytes):\n");
  print_run("capture in 8-byte chunks", waiting_chunks);
  std::printf("never-waiting / bounded, CPU of the main thread: capture %.0fx, nothing arriving %.0fx\n",
              ratio(spinning_data.main_cpu, waiting_data.main_cpu), ratio(spinning_idle.main_cpu, waiting_idle.main_cpu));
  std::printf("never-waiting / bounded, p99 cuttable->cut: %.2f\n",
              ratio(percentile(spinning_data.from_ready_ms, 99), percentile(waiting_data.from_ready_ms, 99)));

  std::printf("targets (bounded idle wait):\n");
  verdict("CPU, capture at 4800 baud, process less writer", 100 * waiting_data.process_cpu, 2, "%");
  verdict("CPU, nothing arriving, process", 100 * waiting_idle.process_cpu, 0.5, "%");
  verdict("latency p99, byte completing a sentence -> sentence cut", percentile(waiting_data.from_ready_ms, 99), 5,
          "ms");
  if (waiting_data.cuts_seen != waiting_data.cuts_expected)
    std::printf("  note: %zu sentences cut where the framing allows %zu; latencies pair them in order\n",
                waiting_data.cuts_seen, waiting_data.cuts_expected);
  return 0;
}
