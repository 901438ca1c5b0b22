#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"

using namespace ortlux;
namespace fs = std::filesystem;

namespace {

const fs::path CaptureDir = ORTLUX_NMEA_DIR;

std::vector<std::string> capture_names() {
  std::vector<std::string> names;
  std::error_code ec;
  if (fs::is_directory(CaptureDir, ec))
    for (const auto& e : fs::directory_iterator(CaptureDir, ec))
      if (e.path().extension() == ".log") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("");  // one test that skips and says why
  return names;
}

// The lines a receiver sent, byte for byte: the maintainers' comment lines go.
std::vector<std::string> receiver_lines(const std::string& name) {
  std::ifstream in(CaptureDir / name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::string> lines;
  std::string text = all.str();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text[at] != '#') lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// Runs "Start" over `text`, delivered in chunks of the given sizes in turn, and
// presses "Stop" once the loop has had a pass for every sentence in it.
struct Replay {
  fake::FakePlatform p;
  Form1 f{p};

  void run(const std::string& text, const std::vector<size_t>& sizes) {
    for (size_t at = 0, k = 0; at < text.size(); at += sizes[k], k = (k + 1) % sizes.size())
      p.serial_port.chunks.push_back(text.substr(at, sizes[k]));
    const auto sentences = std::count(text.begin(), text.end(), '$');
    long drained = 0;
    p.serial_port.on_drained = [&] {
      if (++drained > sentences + 1) f.Command4_Click();
    };
    f.Command1_Click();
  }

  std::string caption(const std::string& label) { return p.labels.at(label)->caption(); }
};

// Up to and including the n-th receiver line, then the "$" that opens the next:
// the n-th line is the last sentence that can be cut.
std::string through_line(const std::vector<std::string>& lines, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += lines.at(i);
  return text + "$";
}

}  // namespace

class CaptureReplay : public testing::TestWithParam<std::string> {};

TEST_P(CaptureReplay, RunsToItsEndAndRewritesEveryLabel) {
  if (GetParam().empty()) GTEST_SKIP() << "no receiver captures in " << CaptureDir << " (ORTLUX_NMEA_DIR)";
  std::string text;
  for (const auto& l : receiver_lines(GetParam())) text += l;
  ASSERT_FALSE(text.empty());

  Replay r;
  std::map<std::string, std::string> design;
  for (auto& [name, l] : r.p.labels) design[name] = l->caption();
  std::vector<std::string> fills;
  r.p.on_dispatch = [&](int) { fills.push_back(r.caption("Label7")); };
  EXPECT_NO_THROW(r.run(text, {1, 7, 64, 3, 300, 42, 17}));
  EXPECT_FALSE(r.f.Receiving);
  EXPECT_FALSE(r.p.serial_port.isOpen());
  EXPECT_TRUE(r.p.serial_port.chunks.empty());

  for (const char* name : {"Label12", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label13"})
    EXPECT_NE(r.caption(name), design[name]) << name;
  // Every fill shown lies between a cut sentence's 51 characters and the bound
  // the buffer is held to plus one chunk.
  for (const auto& c : fills) {
    if (c == design["Label7"]) continue;
    ASSERT_EQ(c.rfind("Bufferbelegung  ", 0), 0u) << c;
    int fill = std::stoi(c.substr(16));
    EXPECT_GE(fill, 5) << c;
    EXPECT_LE(fill, 131) << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureReplay, testing::ValuesIn(capture_names()), [](const auto& info) {
  std::string n = info.param.empty() ? "none" : info.param;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// The labels after a chosen sentence, worked out from the sentences' text.
struct ChosenRow {
  const char* name;
  const char* capture;
  size_t line;  // the last receiver line fed
  std::map<std::string, std::string> labels;
  int16_t course;
};

class CaptureChosen : public testing::TestWithParam<ChosenRow> {};

TEST_P(CaptureChosen, LabelsAfterTheSentence) {
  const ChosenRow& row = GetParam();
  if (!fs::exists(CaptureDir / row.capture)) GTEST_SKIP() << "capture " << row.capture << " not in " << CaptureDir;
  const std::string text = through_line(receiver_lines(row.capture), row.line);
  for (std::vector<size_t> sizes : {std::vector<size_t>{4096}, {1}, {5, 70, 13}}) {
    Replay r;
    r.run(text, sizes);
    for (const auto& [label, want] : row.labels) EXPECT_EQ(r.caption(label), want) << label << " chunks " << sizes[0];
    EXPECT_EQ(r.f.Fix.Course, row.course);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureChosen,
    testing::Values(
        // VTG 338.51 T, 0.068 knots, 0.126 km/h; GGA 9.2 m from 1; GSV 12 in view.
        ChosenRow{"navika_first_epoch",
                  "navika-100-fix.log",
                  7,
                  {{"Label12", " 0 km/h"},
                   {"Label2", "22:32:51"},
                   {"Label3", "3757.92653 Nord"},
                   {"Label4", "12231.94543 West"},
                   {"Label5", "GPS is Active"},
                   {"Label6", "Satelliten: 5 (max. 12)"},
                   {"Label7", "Bufferbelegung  7%"},
                   {"Label8", "Empfang: 1.2 - gut"},
                   {"Label13", "Höhe ca.  5 M"}},
                  339},
        // Second GGA: (5 + 9.2) / 2 = 7.1; 74 characters and the "$" give 7.5, so 8.
        ChosenRow{"navika_second_gga",
                  "navika-100-fix.log",
                  12,
                  {{"Label12", " 0 km/h"},
                   {"Label2", "22:32:52"},
                   {"Label6", "Satelliten: 5 (max. 12)"},
                   {"Label7", "Bufferbelegung  8%"},
                   {"Label13", "Höhe ca.  7 M"}},
                  313},
        ChosenRow{"garmin_south_east",
                  "garmin48.log",
                  5,
                  {{"Label12", " 0 km/h"},
                   {"Label2", "22:53:08"},
                   {"Label3", "4527.458 Süd"},
                   {"Label4", "16709.165 Ost"},
                   {"Label5", "GPS is Active"},
                   {"Label6", "Satelliten: 5 (max. 11)"},
                   {"Label7", "Bufferbelegung  7%"},
                   {"Label8", "Empfang: 2.1 - gut"},
                   {"Label13", "Höhe ca.  8 M"}},
                  0},
        // No fix, empty coordinates: the satellites read ",9", the HDOP "93", the
        // unit a comma; "03" in view is more than ",9" as a text.
        ChosenRow{"ublox_no_fix_shifted",
                  "ublox-lea-4h.log",
                  6,
                  {{"Label2", "03:08:51"},
                   {"Label3", " Süd"},
                   {"Label4", " Ost"},
                   {"Label5", "GPS is not Ready"},
                   {"Label6", "Satelliten: 0 (max. 3)"},
                   {"Label7", "Bufferbelegung  6%"},
                   {"Label8", "Empfang: 93 - schlecht"},
                   {"Label13", "Höhe ca.  0 ,"}},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });
