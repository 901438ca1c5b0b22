// The live position drawn by the real Qt platform: ring, heading line, track and
// magnifier after fixes fed through the receive passes, on a picture of the test's
// own and on the world map of xplanet-images with a real receiver capture.

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/form1.hpp"
#include "gps/receive.hpp"
#include "live_rig.hpp"
#include "map/map_view.hpp"
#include "picture_fixtures.hpp"

using namespace ortlux;

namespace {

constexpr QRgb RedPixel = 0xFFFF0000;
constexpr QRgb WhitePixel = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

void write_text(const QString& path, const std::string& text) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good());
}

class LiveOverlay : public ::testing::Test {
 protected:
  LiveOverlay() { f.Comm1.open(); }

  // Loads the map through the calibration file beside it, as "Bild laden" does.
  void load_map(const QString& picture, const std::string& calibration_line) {
    const QString map = picture.left(picture.size() - 4) + ".map";
    write_text(map, calibration_line + "\r\n");
    f.View.MapPath = picture.toStdString();
    Load_MapPicture(f);
  }

  // One pass per chunk, as the loop runs them; `after` looks at each finished pass.
  template <class Fn>
  void feed(const std::vector<std::string>& chunks, Fn after) {
    f.Receiving = true;
    for (const std::string& c : chunks) {
      p.port.chunks.push_back(c);
      Run_Pass(f, rv, false);
      after();
    }
  }
  void feed(const std::vector<std::string>& chunks) {
    feed(chunks, [] {});
  }

  const QImage& view() { return test::Qt_Box(f.Picture1).drawing(); }
  const QImage& map() { return test::Qt_Box(f.Picture1).ownPicture(); }
  const QImage& magnifier() { return test::Qt_Box(f.Picture2).shown(); }

  QTemporaryDir dir;
  test::ChunkSerialPlatform p;
  Form1 f{p};
  RunValues rv;
};

std::string gga(const char* lat, const char* lon) {
  return test::Nmea(std::string("GPGGA,120000.00,") + lat + ",N," + lon + ",E,1,08,1.0,100.0,M,47.0,M,,");
}
std::string vtg(const char* course) { return test::Nmea(std::string("GPVTG,") + course + ",T,,M,1.0,N,1.9,K,A"); }

// A picture of 600 x 360 with 10 degrees 50 minutes at (100, 200) pixels, 20 pixels
// to the minute of longitude and 10 to the minute of latitude, in a view at (0, 0).
// Four fixes a minute of longitude apart, each followed by a course of 90 degrees:
// the last one lies at (200, 190).
TEST_F(LiveOverlay, RingHeadingTrackAndMagnifierLieWhereTheNumbersPutThem) {
  const QImage pic = qt_test::pattern(600, 360);  // no pure red or white in it
  ASSERT_TRUE(pic.save(dir.filePath("map.bmp"), "BMP"));
  load_map(dir.filePath("map.bmp"), "10,50,18000,-9000,1500,3000");
  ASSERT_EQ(f.Cal.ScaleX.num(), 18000);
  ASSERT_TRUE(f.Picture1.hasPicture());

  feed({gga("5001.000", "01002.000"), vtg("90.0"), gga("5001.000", "01003.000"), vtg("90.0"),
        gga("5001.000", "01004.000"), vtg("90.0"), gga("5001.000", "01005.000"), vtg("90.0"),
        test::Nmea("GPGSV,1,1,01,01,40,083,46")});
  // Each of the eight cut sentences placed the position once.
  ASSERT_EQ(f.Track.TrackCount, 8);
  EXPECT_EQ(f.Fix.Course, 90);
  EXPECT_NEAR(f.Fix.MarkerX, 3000, 1e-6);
  EXPECT_NEAR(f.Fix.MarkerY, 2850, 1e-6);
  EXPECT_EQ(f.View.OffsetX.num(), 0);
  EXPECT_EQ(f.View.OffsetY, 0);

  const QImage& d = view();
  auto on_map = [&](int x, int y) { return d.pixel(x, y) == pic.pixel(x, y); };
  const int cx = 200, cy = 190;

  // The ring: radius 6 pixels, 3 wide, red, hollow. Its right side lies under the
  // heading line, its left side on the track.
  for (int y = cy - 12; y <= cy + 12; ++y)
    for (int x = cx - 12; x <= cx + 12; ++x) {
      const double r = std::hypot(x - cx, y - cy);
      const bool track_or_heading = std::abs(y - cy) <= 2;
      if (track_or_heading) continue;
      if (r >= 5 && r <= 7) {
        EXPECT_EQ(d.pixel(x, y), RedPixel) << x << "," << y;
      } else if (r <= 3.5 || r >= 8.5) {
        EXPECT_TRUE(on_map(x, y)) << x << "," << y;
      }
    }

  // The heading line: white, 3 wide, from the marker 250 twips (16.7 pixels) to the right.
  for (int x = cx; x <= cx + 16; ++x)
    for (int dy : {-1, 0, 1}) EXPECT_EQ(d.pixel(x, cy + dy), WhitePixel) << x << "," << dy;
  for (int x = cx + 9; x <= cx + 16; ++x) {
    for (int dy : {-2, 2}) EXPECT_TRUE(on_map(x, cy + dy)) << x << "," << dy;
  }
  for (int x = cx + 20; x <= cx + 25; ++x) EXPECT_TRUE(on_map(x, cy)) << x;

  // The track: red, 3 wide, from the first fix at x 140 to the ring.
  for (int x = 141; x <= 192; ++x) {
    for (int dy : {-1, 0, 1}) EXPECT_EQ(d.pixel(x, cy + dy), RedPixel) << x << "," << dy;
    if (x > 190) continue;
    for (int dy : {-2, 2}) EXPECT_TRUE(on_map(x, cy + dy)) << x << "," << dy;
  }
  for (int x = 130; x <= 136; ++x) EXPECT_TRUE(on_map(x, cy)) << x;

  // The magnifier: the 65 x 65 pixels from (168, 158) doubled into 130 x 130 at (1, 1);
  // the marker's pixel is the 33rd of the square. Around the copy the box stays black.
  const QImage& m = magnifier();
  ASSERT_EQ(m.size(), QSize(136, 136));
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 136; ++x) {
      const bool inside = x >= 1 && x <= 130 && y >= 1 && y <= 130;
      const QRgb want = inside ? d.pixel(168 + (x - 1) / 2, 158 + (y - 1) / 2) : Black;
      ASSERT_EQ(m.pixel(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(m.pixel(65, 65), WhitePixel);
  EXPECT_EQ(m.pixel(66, 66), WhitePixel);
  EXPECT_EQ(m.pixel(65, 65 - 12), RedPixel);  // the ring, 6 source pixels up
}

// The capture's sentences, one per line as sent, without the maintainers' comments.
std::vector<std::string> capture_lines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text[at] != '#') lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The field after the n-th comma of a sentence.
std::string field(const std::string& sentence, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = sentence.find(',', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return sentence.substr(at, sentence.find_first_of(",*", at) - at);
}

double degrees(const std::string& ddmm) {
  const double v = std::stod(ddmm);
  const double deg = std::floor(v / 100);
  return deg + (v - 100 * deg) / 60;
}

// A Haicom receiver near Brisbane, 27 S 153 E, on the whole earth. The program takes
// coordinates without their signs, so the map is calibrated in magnitudes for its
// south-east quarter: latitude grows downwards there, as it does on the map.
TEST_F(LiveOverlay, ACaptureReplayedOnTheWorldMapPutsEveryFixOnItsPixel) {
  const std::filesystem::path capture = std::filesystem::path(ORTLUX_NMEA_DIR) / "haicom-305N.log";
  if (!std::filesystem::exists(capture))
    GTEST_SKIP() << "no receiver capture " << capture << " (ORTLUX_NMEA_DIR)";
  const QString earth = QStringLiteral("/usr/share/xplanet/images/earth.jpg");
  if (!QFile::exists(earth)) GTEST_SKIP() << earth.toStdString() << " is missing: install xplanet-images";

  // Left edge 180 W, right edge 180 E, top 90 N, bottom 90 S.
  ASSERT_TRUE(QFile::copy(earth, dir.filePath("earth.jpg")));
  const QSize size = QImageReader(earth).size();
  const double px_per_lon = size.width() / 360.0, px_per_lat = size.height() / 180.0;
  const double ref_lon = 150, ref_lat = 30;
  std::ostringstream cal;
  cal.precision(17);
  cal << ref_lon << ',' << ref_lat << ',' << 15 * px_per_lon << ',' << 15 * px_per_lat << ','
      << 15 * (180 + ref_lon) * px_per_lon << ',' << 15 * (90 + ref_lat) * px_per_lat;
  load_map(dir.filePath("earth.jpg"), cal.str());
  ASSERT_TRUE(f.Picture1.hasPicture());
  ASSERT_EQ(map().size(), size);

  const std::vector<std::string> lines = capture_lines(capture);
  ASSERT_GT(lines.size(), 100u);
  double lon = 0, lat = 0;  // of the last GGA cut, read here on their own
  size_t next = 0;          // the line the pass reads
  int16_t newest = f.Track.TrackNewest;
  int checked = 0, in_view = 0;
  feed(lines, [&] {
    const std::string& read = lines[next++];
    ASSERT_EQ(read[0], '$');
    // Every line is one sentence: the pass that reads one cuts the one before.
    ASSERT_EQ(rv.RxBuffer, read);
    if (next >= 2) {
      const std::string& cut = lines[next - 2];
      if (cut.rfind("$GPGGA,", 0) == 0 && !field(cut, 2).empty() && !field(cut, 4).empty()) {
        lat = degrees(field(cut, 2));
        lon = degrees(field(cut, 4));
        ASSERT_EQ(field(cut, 3), "S");
        ASSERT_EQ(field(cut, 5), "E");
      }
    }
    if (f.Track.TrackNewest == newest) return;  // this pass placed no position
    newest = f.Track.TrackNewest;
    ASSERT_NE(lon, 0);
    ++checked;

    // Where the map is painted (whole pixels), and the fix's place on it.
    const int ox = static_cast<int>(std::floor(f.View.OffsetX.num() / 15 + 0.5));
    const int oy = static_cast<int>(std::floor(f.View.OffsetY / 15 + 0.5));
    const double want_x = ox + (180 + lon) * px_per_lon, want_y = oy + (90 + lat) * px_per_lat;
    EXPECT_NEAR(f.Fix.MarkerX / 15, want_x, 1) << "line " << next - 1;
    EXPECT_NEAR(f.Fix.MarkerY / 15, want_y, 1) << "line " << next - 1;

    // The ring is drawn there (its centre is the middle of pixel cx, cy) in the three
    // directions the heading line does not take; farther out the map shows.
    const QImage& d = view();
    const int cx = static_cast<int>(std::floor(f.Fix.MarkerX / 15 + 0.5));
    const int cy = static_cast<int>(std::floor(f.Fix.MarkerY / 15 + 0.5));
    EXPECT_LE(std::abs(cx + 0.5 - want_x), 1.0) << "line " << next - 1;
    EXPECT_LE(std::abs(cy + 0.5 - want_y), 1.0) << "line " << next - 1;
    // Until the view has scrolled there, the marker may lie outside it.
    if (!QRect(26, 26, d.width() - 52, d.height() - 52).contains(cx, cy)) return;
    ++in_view;
    const int dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left
    for (int k = 0; k < 4; ++k) {
      const double away = std::fmod(std::abs(f.Fix.Course - 90.0 * k) + 360, 360);
      if (std::min(away, 360 - away) < 60) continue;
      for (int r : {5, 6, 7})
        EXPECT_EQ(d.pixel(cx + r * dirs[k][0], cy + r * dirs[k][1]), RedPixel) << "line " << next - 1;
      const int mx = cx + 25 * dirs[k][0], my = cy + 25 * dirs[k][1];
      EXPECT_EQ(d.pixel(mx, my), map().pixel(mx - ox, my - oy)) << "line " << next - 1;
    }
  });
  // Every cut sentence placed it once; the view has scrolled towards Brisbane.
  EXPECT_GT(checked, 200);
  EXPECT_GT(in_view, checked - 5);
  EXPECT_LT(f.View.OffsetX.num(), 0);
  EXPECT_LT(f.View.OffsetY, 0);
}

}  // namespace
