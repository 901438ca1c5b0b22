/*
 * Checks how a map's calibration record is named, saved and read back, on real files in a
 * temporary folder. Save_Picmap writes six values on one line to a path derived from the map's
 * path; Open_Picmap resets the record, reads that line, sets stage and caption, and copies the
 * reference into point 1 if the map is calibrated. The tests fill one form by hand, and the map
 * path has to be set before either call, since both derive the file from it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "map/calibration.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using ortlux::testing::read_file;
using ortlux::testing::TempDir;
using ortlux::testing::write_file;

namespace {

const char* const Calibrated = " - ist kalibriert";
const char* const NotCalibrated = " - nicht kalibriert -> Bitte Startpunkt setzen";

struct PathRow {
  const char* name;
  const char* map;
  const char* expected;
};

class CalibrationPathTest : public ::testing::TestWithParam<PathRow> {};

// The cut goes by count, not by the dot: "/k/karte.jpeg" loses "jpeg", keeps its dot and becomes
// "/k/karte..map". It counts characters, not bytes: ".bmä" is five bytes in UTF-8, so cutting four
// bytes would leave a dot behind and give "/k/karte..map".
TEST_P(CalibrationPathTest, CutsFourCharacters) { EXPECT_EQ(Calibration_Path(GetParam().map), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Rows, CalibrationPathTest,
    ::testing::Values(PathRow{"three_letter_extension", "/home/u/karten/karte.jpg", "/home/u/karten/karte.map"},
                      PathRow{"upper_case_extension", "/k/KARTE.JPG", "/k/KARTE.map"},
                      PathRow{"four_letter_extension_keeps_its_dot", "/k/karte.jpeg", "/k/karte..map"},
                      PathRow{"no_dot_at_all", "/k/kartebild", "/k/karte.map"},
                      PathRow{"umlauts_count_as_one_character", "/k/straße.bmp", "/k/straße.map"},
                      PathRow{"umlaut_in_the_cut_part", "/k/karte.bmä", "/k/karte.map"},
                      PathRow{"exactly_four_characters", "a.gi", ".map"},
                      PathRow{"exactly_four_umlauts", "äöüß", ".map"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrationPath, FailsUnderFourCharacters) {
  EXPECT_THROW(Calibration_Path(""), StepFailed);
  EXPECT_THROW(Calibration_Path("a.b"), StepFailed);
  // Three characters but six bytes: a length check in bytes would let this one through.
  EXPECT_THROW(Calibration_Path("äöü"), StepFailed);
}

// The form is built from the platform p, and members are built in the order they are declared, so
// p must stay above f.
class CalibrationFile : public ::testing::Test {
 protected:
  std::string map_path() const { return dir / "karte.jpg"; }
  std::string cal_path() const { return dir / "karte.map"; }
  // The map's picture is shown, as after a load: only then is its calibration saved.
  void show(const std::string& path) {
    f.View.MapPath = path;
    f.PictureFor = path;
  }
  // Opens the map as loading it would: MapPath first, then the calibration.
  void open(const std::string& content) {
    // The file has to be there before Open_Picmap runs, which reads it at once.
    write_file(cal_path(), content);
    show(map_path());
    Open_Picmap(f);
  }

  TempDir dir;
  fake::FakePlatform p;
  Form1 f{p};
};

TEST_F(CalibrationFile, ShortMapPathFailsBeforeAnythingIsReset) {
  f.Cal.RefLon = Value::Single(8.5f);
  f.View.MapPath = "a.b";
  const std::string caption = f.Form.caption();
  EXPECT_THROW(Open_Picmap(f), StepFailed);
  EXPECT_EQ(f.Cal.RefLon, Value::Single(8.5f));
  // RefLat was never set. A reset would have turned it into a zero, so being empty shows that the
  // path is worked out before the record is touched.
  EXPECT_TRUE(f.Cal.RefLat.empty());
  EXPECT_EQ(f.Form.caption(), caption);
}

TEST_F(CalibrationFile, ResetRecordSavesSixZeros) {
  show(map_path());
  Reset_Calibration(f.Cal);
  Set_MapCaption(f, MapCaption::NotCalibrated);
  Save_Picmap(f);
  EXPECT_EQ(read_file(cal_path()), "0,0,0,0,0,0\r\n");
}

// The kind of a value decides its digits: the single 8.123456789 is written with seven as
// 8.123457, the double in RefLat with fifteen.
TEST_F(CalibrationFile, DigitsFollowTheKindOfEachValue) {
  show(map_path());
  Set_MapCaption(f, MapCaption::Calibrated);
  f.Cal.RefLon = Value::Single(8.123456789);           // 7 significant digits
  f.Cal.RefLat = Value::Double(47.1234567890123456);   // 15
  f.Cal.ScaleX = Value::Single(-123456.789);           // negative single
  f.Cal.ScaleY = Value();                              // empty: nothing between the commas
  f.Cal.RefX = Value::Int16(1500);                     // whole number as its digits
  f.Cal.RefY = Value::Double(0.5);
  Save_Picmap(f);
  EXPECT_EQ(read_file(cal_path()), "8.123457,47.1234567890123,-123456.8,,1500,0.5\r\n");
}

TEST_F(CalibrationFile, SingleRecordReadBackAndSavedAgainIsUnchanged) {
  show(map_path());
  Set_MapCaption(f, MapCaption::Calibrated);
  // As double-clicks leave it: every value single precision.
  f.Cal.RefLon = Value::Single(11.57538f);
  f.Cal.RefLat = Value::Single(48.13718f);
  f.Cal.ScaleX = Value::Single(123456.7f);
  f.Cal.ScaleY = Value::Single(-183721.4f);
  f.Cal.RefX = Value::Single(4567.891f);
  f.Cal.RefY = Value::Single(1.0e-5f);
  Save_Picmap(f);
  const std::string first = read_file(cal_path());

  // Reading turns the singles into doubles, which are then saved with up to fifteen digits. The
  // text holds at most seven, so the second save must give the same line and a map does not drift
  // by being opened and saved.
  Open_Picmap(f);
  EXPECT_EQ(f.Cal.RefLon.kind(), Value::Kind::Double);
  EXPECT_EQ(f.Cal.ScaleY.kind(), Value::Kind::Double);
  EXPECT_EQ(f.Cal.Stage, Value::Int16(1));
  Save_Picmap(f);
  EXPECT_EQ(read_file(cal_path()), first);
  EXPECT_EQ(first, "11.57538,48.13718,123456.7,-183721.4,4567.891,1E-05\r\n");
}

// The expected record after opening: D marks a field read from the file, Zero one left by the
// reset, and Value() a field that was blank between its commas.
struct OpenRow {
  const char* name;
  const char* content;
  bool calibrated;
  Value lon, lat, sx, sy, rx, ry;
};

const Value Zero = Value::Int16(0);
Value D(double v) { return Value::Double(v); }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the one of CalibrationFile.
class OpenPicmapTest : public CalibrationFile, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(OpenPicmapTest, ReadsFieldsAndDecidesOnRefLonAlone) {
  const OpenRow& r = GetParam();
  // Distinct marks in both points show which of them Open_Picmap overwrites: point 1 for a
  // calibrated map, neither for one that is not.
  f.Points.P[1] = {1, 2, 3, 4};
  f.Points.P[2] = {5, 6, 7, 8};
  open(r.content);
  EXPECT_EQ(f.Cal.RefLon, r.lon);
  EXPECT_EQ(f.Cal.RefLat, r.lat);
  EXPECT_EQ(f.Cal.ScaleX, r.sx);
  EXPECT_EQ(f.Cal.ScaleY, r.sy);
  EXPECT_EQ(f.Cal.RefX, r.rx);
  EXPECT_EQ(f.Cal.RefY, r.ry);
  EXPECT_EQ(f.Cal.Stage, Value::Int16(r.calibrated ? 1 : 0));
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + map_path() + (r.calibrated ? Calibrated : NotCalibrated));
  if (r.calibrated) {
    EXPECT_EQ(f.Points.P[1].Lon, static_cast<float>(r.lon.num()));
    EXPECT_EQ(f.Points.P[1].Lat, static_cast<float>(r.lat.num()));
    EXPECT_EQ(f.Points.P[1].X, static_cast<float>(r.rx.num()));
    EXPECT_EQ(f.Points.P[1].Y, static_cast<float>(r.ry.num()));
  } else {
    EXPECT_EQ(f.Points.P[1].Lon, 1);
    EXPECT_EQ(f.Points.P[1].Y, 4);
  }
  EXPECT_EQ(f.Points.P[2].Lon, 5);  // point 2 is never touched
}

// The fields are read from left to right until one is no number or the line ends; later ones keep
// the reset's zero. In "8.5,47.25,abc,-1800,300,400" the valid -1800 is therefore never reached. A
// blank field does not stop the reading. If the first value is blank, zero or negative, the whole
// record goes back to zeros, however good the rest is.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenPicmapTest,
    ::testing::Values(
        OpenRow{"full_line", "8.5,47.25,1200.5,-1800.25,300,400\r\n", true, D(8.5), D(47.25), D(1200.5), D(-1800.25),
                D(300), D(400)},
        OpenRow{"positive_lon_zero_scales", "8.5,47.25,0,0,300,400\r\n", true, D(8.5), D(47.25), D(0), D(0), D(300),
                D(400)},
        OpenRow{"zero_lon_drops_the_rest", "0,47.25,1200,-1800,300,400\r\n", false, Zero, Zero, Zero, Zero, Zero,
                Zero},
        OpenRow{"negative_lon", "-8.5,47.25,1200,-1800,300,400\r\n", false, Zero, Zero, Zero, Zero, Zero, Zero},
        OpenRow{"empty_lon", ",47.25,1200,-1800,300,400\r\n", false, Zero, Zero, Zero, Zero, Zero, Zero},
        OpenRow{"empty_file", "", false, Zero, Zero, Zero, Zero, Zero, Zero},
        OpenRow{"empty_fields_stay_empty", "8.5,,1200,,300,\r\n", true, D(8.5), Value(), D(1200), Value(), D(300),
                Value()},
        OpenRow{"short_line_keeps_zeros", "8.5,47.25", true, D(8.5), D(47.25), Zero, Zero, Zero, Zero},
        OpenRow{"word_ends_the_reading", "8.5,47.25,abc,-1800,300,400\r\n", true, D(8.5), D(47.25), Zero, Zero, Zero,
                Zero},
        OpenRow{"number_with_trailing_text_is_no_number", "8.5,47.25x,1200,-1800,300,400\r\n", true, D(8.5), Zero,
                Zero, Zero, Zero, Zero},
        OpenRow{"number_too_large_ends_the_reading", "8.5,47.25,1E999,-1800,300,400\r\n", true, D(8.5), D(47.25),
                Zero, Zero, Zero, Zero},
        OpenRow{"blanks_lf_and_exponent", " 8.5 ,\t47.25,1.5E+20,-1800,300,400\n", true, D(8.5), D(47.25),
                D(1.5e20), D(-1800), D(300), D(400)},
        OpenRow{"only_the_first_line", "8.5,47.25\r\n1200,-1800,300,400\r\n", true, D(8.5), D(47.25), Zero, Zero,
                Zero, Zero}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationFile, MissingFileLeavesPointOneOfTheMapBefore) {
  open("8.5,47.25,1200,-1800,300,400\r\n");
  f.View.MapPath = dir / "andere.jpg";
  Open_Picmap(f);
  EXPECT_EQ(f.Cal.RefLon, Zero);
  EXPECT_EQ(f.Cal.Stage, Zero);
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + (dir / "andere.jpg") + NotCalibrated);
  // Point 1 is not part of the reset: it still holds 8.5 and 300 from karte.map although the
  // record is now zero.
  EXPECT_EQ(f.Points.P[1].Lon, 8.5f);
  EXPECT_EQ(f.Points.P[1].X, 300.0f);
}

TEST_F(CalibrationFile, NothingIsWrittenForARecordNotReadForTheMap) {
  open("8.5,47.25,1200,-1800,300,400\r\n");
  // The map changes without its calibration being read: the record is still the old map's.
  const std::string other = dir / "andere.jpg";
  write_file(dir / "andere.map", "9,48,1,2,3,4\r\n");
  f.View.MapPath = other;
  // MapPath already names the new map while PictureFor and the record belong to the old one.
  // Writing here would replace the calibration of andere.jpg with that of karte.jpg.
  Save_Picmap(f);
  EXPECT_EQ(read_file(dir / "andere.map"), "9,48,1,2,3,4\r\n");
}

TEST_F(CalibrationFile, FailedWriteKeepsTheOldFile) {
  open("8.5,47.25,1200,-1800,300,400\r\n");
  f.Cal.RefLat = Value::Double(47.123456789012);
  // A file size limit makes the write fail halfway, as a full disk would.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
  // Save_Picmap can handle.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Ten bytes are less than the record needs. Lowering the soft limit alone allows it to be raised
  // again afterwards.
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Save_Picmap(f);
  // The limit holds for the whole process, so it is lifted before the checks, and before the
  // signal gets its old handling back.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(read_file(cal_path()), "8.5,47.25,1200,-1800,300,400\r\n");
  // No half-written helper file may remain; karte.jpg is not listed because the tests use its path
  // without creating it.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path().filename() == "karte.map") << "left behind: " << e.path();
  // Without the limit the same save goes through.
  Save_Picmap(f);
  EXPECT_EQ(read_file(cal_path()), "8.5,47.123456789012,1200,-1800,300,400\r\n");
}

TEST_F(CalibrationFile, SaveToAMissingFolderIsGivenUpQuietly) {
  show(dir / "fehlt/karte.jpg");
  Set_MapCaption(f, MapCaption::NotCalibrated);
  Reset_Calibration(f.Cal);
  EXPECT_NO_THROW(Save_Picmap(f));
  // The user gets no message either: the failed save shows neither as an exception nor as a box.
  EXPECT_TRUE(p.messages.empty());
}

}  // namespace
