/*
 * Takes Form1 through start and end on a fake platform, with a temporary directory as its current
 * one, and checks what passes between the form and three kinds of file: the settings in
 * Ortlux.ini, the calibration in the .map beside a picture, and the log. Form_Load reads the
 * settings and opens the map they name. Form_Unload and Command2_Click write the settings and end
 * the program, which the fake signals by throwing ProgramEnded. Files are therefore laid out
 * before Form_Load and read back after the handler has thrown. Each test gets a new directory,
 * platform and form.
 */
#include <gtest/gtest.h>

#include "app/form1.hpp"
#include "app/layout.hpp"
#include "fake/fake_platform.hpp"
#include "gps/log.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using ortlux::testing::read_file;
using ortlux::testing::TempDir;
using ortlux::testing::write_file;

namespace {

// Screen 19200 x 10800 twips: the design size centred.
constexpr float CentredLeft = (19200 - 11670) / 2.0f;
// With these numbers the corner is 3765 by 2205 twips; Leaving expects the same two values written
// back as TopX and TopY.
constexpr float CentredTop = (10800 - 6390) / 2.0f;

const char* const Guide =
    "Kalibrierung: Doppelklick -> Referenzpunkt + Kalbrierungspunkt setzen (kann immer neu gesetzt werden)  ***  "
    "Wenn GPS-Daten vorliegen, werde diese für Punktbestimmung genommen.  ***  Nachkalibrierung über Schaltflächen "
    "rechte Seite  ***  Bildverschieben mit rechter Maustaste  ***  Startpunkt verschieben -> Linke Maustaste auf "
    "akt. Position  ***  Kalibration ändern -> Rechte Maustaste auf akt. Position  ***  Shift-> 10x Mausbewegung";

// Members are built in the order dir, p, f and destroyed in reverse, so the form, which is given
// p, goes before the platform does. current_dir is set only after f exists; that is early enough
// because StartDir is worked out in Form_Load, and tests may still change current_dir before
// calling it.
class Startup : public ::testing::Test {
 protected:
  Startup() { p.current_dir = dir.path(); }
  std::string ini() const { return dir / "Ortlux.ini"; }
  // Only the .map file is written to disk; the picture exists solely as an entry in p.pictures
  // under its full path, so another platform needs that entry too. The six calibration numbers are
  // RefLon, RefLat, ScaleX, ScaleY, RefX and RefY, in that order.
  std::string add_map(const std::string& name, const std::string& calibration) {
    std::string path = dir / (name + ".jpg");
    write_file(dir / (name + ".map"), calibration);
    p.pictures[path] = PictureLoad{true, 2646, 1323, ""};
    return path;
  }
  // Runs a handler that ends the program; false when it did not end it.
  static bool ends(const std::function<void()>& handler) {
    // Only ProgramEnded is caught: any other exception leaves the helper and fails the test
    // instead of passing for an end. Whatever follows the throw in the handler does not run.
    try {
      handler();
    } catch (const fake::ProgramEnded&) {
      return true;
    }
    return false;
  }

  TempDir dir;
  fake::FakePlatform p;
  Form1 f{p};
};

TEST_F(Startup, GuideComesFirstAndDefaultsStandWithoutSettings) {
  f.Form_Load();
  // Fatal on purpose: the lines below index messages[0], which must exist.
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].text, Guide);
  // Counts characters, not bytes: the four umlauts take two bytes each in UTF-8, which would make
  // 438.
  EXPECT_EQ(Char_Len(p.messages[0].text), 434);
  EXPECT_EQ(p.messages[0].style, MsgStyle::Information);
  EXPECT_EQ(p.messages[0].title, "Kurz-Anleitung");
  EXPECT_EQ(f.Form.left(), CentredLeft);
  EXPECT_EQ(f.Form.top(), CentredTop);
  EXPECT_EQ(f.Form.width(), FormDesignWidth);
  EXPECT_EQ(f.Form.height(), FormDesignHeight);
  EXPECT_EQ(f.Text1.text(), "1");
  EXPECT_EQ(f.Form.caption(), FormDesignCaption);
  EXPECT_EQ(f.View.OffsetX, Value::Int16(0));
  EXPECT_EQ(f.View.OffsetY, 0);
  EXPECT_EQ(f.MouseFactor, 1);
  EXPECT_EQ(f.StartDir, dir.path() + "/");
  EXPECT_TRUE(f.View.MapPath.empty());
}

// One whole content of Ortlux.ini and the window and port it must lead to. The port is a text
// because Text1 shows it, so "2.5" and "0" can be told from other spellings.
struct SettingsRow {
  const char* name;
  const char* content;
  float left, top, width, height;
  const char* port;
};

class SettingsTest : public Startup, public ::testing::WithParamInterface<SettingsRow> {};

TEST_P(SettingsTest, AppliedLineByLine) {
  const SettingsRow& r = GetParam();
  write_file(ini(), r.content);
  f.Form_Load();
  EXPECT_EQ(f.Form.left(), r.left);
  EXPECT_EQ(f.Form.top(), r.top);
  EXPECT_EQ(f.Form.width(), r.width);
  EXPECT_EQ(f.Form.height(), r.height);
  EXPECT_EQ(f.Text1.text(), r.port);
  EXPECT_TRUE(f.View.MapPath.empty());
  // The guide stays the only message, so lines that are ignored or refused are passed over without
  // telling the user.
  EXPECT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(f.Form.caption(), FormDesignCaption);
}

constexpr float W = FormDesignWidth, H = FormDesignHeight;

// A refused value stops the reading at that line: what came before stays, what follows is not
// applied. In "refused_size_ends_the_reading" Port=3 holds, WinX=-5 is refused, and Port=9 and
// TopX=1 have no effect. Unknown keys, wrong case and lines without "=" are merely skipped. At 15
// twips to a pixel the smallest size is 136 * 15 = 2040 by 39 * 15 = 585, hence the rows just
// below and exactly on it. 1E39 lies beyond the range of a float.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsTest,
    ::testing::Values(
        SettingsRow{"all_six", "File=\r\nPort=3\r\nTopX=120\r\nTopY=240\r\nWinX=9000\r\nWinY=5000\r\n", 120, 240,
                    9000, 5000, "3"},
        SettingsRow{"any_order_last_duplicate_wins", "WinY=5000\r\nPort=3\r\nTopX=100\r\nPort=7\r\nTopX=150.5\r\n",
                    150.5f, CentredTop, W, 5000, "7"},
        SettingsRow{"lower_case_and_other_lines_ignored", "port=5\r\nwinx=1\r\nFoo=bar\r\n\r\nTopX\r\nPort=4\r\n",
                    CentredLeft, CentredTop, W, H, "4"},
        SettingsRow{"port_as_a_word_reads_0", "Port=COM\r\n", CentredLeft, CentredTop, W, H, "0"},
        SettingsRow{"port_with_blanks_and_tail", "Port= 12abc\r\n", CentredLeft, CentredTop, W, H, "12"},
        SettingsRow{"port_with_a_fraction", "Port=2.5\r\n", CentredLeft, CentredTop, W, H, "2.5"},
        SettingsRow{"only_size_keeps_centred_corner", "WinX=8000\r\nWinY=4000\r\n", CentredLeft, CentredTop, 8000,
                    4000, "1"},
        SettingsRow{"lf_line_ends", "Port=5\nTopX=10\nTopY=-20\n", 10, -20, W, H, "5"},
        SettingsRow{"last_line_without_end", "TopY=30\r\nPort=6", CentredLeft, 30, W, H, "6"},
        SettingsRow{"refused_size_ends_the_reading", "Port=3\r\nWinX=-5\r\nPort=9\r\nTopX=1\r\n", CentredLeft,
                    CentredTop, W, H, "3"},
        // A window must keep room for its title bar and close box: 136 x 39 pixels.
        SettingsRow{"width_0_ends_the_reading", "Port=3\r\nWinX=0\r\nPort=9\r\n", CentredLeft, CentredTop, W, H, "3"},
        SettingsRow{"height_0_ends_the_reading", "WinY=0\r\nPort=9\r\n", CentredLeft, CentredTop, W, H, "1"},
        SettingsRow{"width_of_one_pixel_ends_the_reading", "WinY=5000\r\nWinX=15\r\nTopX=1\r\n", CentredLeft,
                    CentredTop, W, 5000, "1"},
        SettingsRow{"width_just_below_the_smallest_ends_the_reading", "WinX=2039.9\r\nPort=9\r\n", CentredLeft,
                    CentredTop, W, H, "1"},
        SettingsRow{"height_just_below_the_smallest_ends_the_reading", "WinY=584\r\nPort=9\r\n", CentredLeft,
                    CentredTop, W, H, "1"},
        SettingsRow{"smallest_size_is_taken", "WinX=2040\r\nWinY=585\r\nPort=2\r\n", CentredLeft, CentredTop, 2040,
                    585, "2"},
        SettingsRow{"number_too_large_ends_the_reading", "TopY=7\r\nTopX=1E39\r\nPort=4\r\n", CentredLeft, 7, W, H,
                    "1"},
        SettingsRow{"empty_file_name_opens_no_map", "File=\r\nPort=2\r\n", CentredLeft, CentredTop, W, H, "2"},
        SettingsRow{"empty_file", "", CentredLeft, CentredTop, W, H, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, RestoresTheMapWithItsCalibration) {
  const std::string map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
  write_file(ini(), "File=" + map + "\r\nPort=2\r\n");
  f.Form_Load();
  EXPECT_EQ(f.View.MapPath, map);
  EXPECT_EQ(f.Cal.RefLon, Value::Double(8.5));
  // Stage 1 goes with the "ist kalibriert" caption checked next.
  EXPECT_EQ(f.Cal.Stage, Value::Int16(1));
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + map + " - ist kalibriert");
  EXPECT_TRUE(f.Picture1.hasPicture());
  // The registered size of 2646 by 1323 comes out as 1500 by 750 in the view.
  EXPECT_EQ(f.View.PictureWidth, Value::Single(1500));
  EXPECT_EQ(f.View.PictureHeight, 750);
  EXPECT_EQ(f.Text1.text(), "2");
  EXPECT_TRUE(p.picture1->calls.empty());  // loading paints nothing
}

TEST_F(Startup, PictureThatCannotBeLoadedIsReportedAndTheProgramGoesOn) {
  const std::string map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
  // Replaces the good entry made by add_map; the .map file stays readable, so the calibration can
  // still arrive although the picture fails.
  p.pictures[map] = PictureLoad{false, 0, 0, "Datei abgeschnitten"};
  write_file(ini(), "Port=2\r\nFile=" + map + "\r\n");
  EXPECT_NO_THROW(f.Form_Load());
  // The guide is message 0, so the report about the picture is message 1.
  ASSERT_EQ(p.messages.size(), 2u);
  EXPECT_EQ(p.messages[1].style, MsgStyle::Critical);
  EXPECT_NE(p.messages[1].text.find(map), std::string::npos);
  EXPECT_NE(p.messages[1].text.find("Datei abgeschnitten"), std::string::npos);
  EXPECT_EQ(f.View.MapPath, map);
  EXPECT_EQ(f.Cal.RefLon, Value::Double(8.5));
  EXPECT_FALSE(f.Picture1.hasPicture());
  EXPECT_EQ(f.Text1.text(), "2");
}

// The File line has already set MapPath when WinX=-1 ends the reading, yet no picture is loaded
// and Port=5 is not applied. The form then names a map whose calibration it has not taken over,
// and ending must not write its own values over that file.
TEST_F(Startup, FailingLineAfterFileLeavesThatMapsCalibrationAlone) {
  const std::string map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
  write_file(ini(), "File=" + map + "\r\nWinX=-1\r\nPort=5\r\n");
  f.Form_Load();
  EXPECT_EQ(f.View.MapPath, map);
  EXPECT_FALSE(f.Picture1.hasPicture());
  EXPECT_EQ(f.Text1.text(), "1");
  EXPECT_EQ(f.Form.caption(), FormDesignCaption);

  // No answer was queued in open_answers, so the dialog gives no file and the state stays as it
  // was.
  f.Command5_Click();  // cancelled
  EXPECT_EQ(read_file(dir / "karte.map"), "8.5,47.25,1200,-1800,300,400\r\n");
  EXPECT_TRUE(ends([&] { f.Command2_Click(); }));
  EXPECT_EQ(read_file(dir / "karte.map"), "8.5,47.25,1200,-1800,300,400\r\n");
  EXPECT_NE(read_file(ini()).find("File=" + map + "\r\n"), std::string::npos);
}

// The separator is appended without looking at the end of the path: "dir/" becomes "dir//" and the
// root "/" becomes "//". The doubled separator still reaches the same Ortlux.ini, for reading and
// for writing.
TEST_F(Startup, StartDirGetsOneSeparatorEvenWhenItEndsInOne) {
  p.current_dir = dir.path() + "/";
  write_file(ini(), "Port=8\r\n");
  f.Form_Load();
  EXPECT_EQ(f.StartDir, dir.path() + "//");
  EXPECT_EQ(f.Text1.text(), "8");
  f.Text1.setText("9");
  EXPECT_TRUE(ends([&] { f.Form_Unload(); }));
  // Fourteen characters cover "File=", CR LF, "Port=9" and the CR after it; the file name is empty
  // as no map was opened.
  EXPECT_EQ(read_file(ini()).substr(0, 14), "File=\r\nPort=9\r");

  fake::FakePlatform root;
  root.current_dir = "/";
  Form1 g(root);
  g.Form_Load();
  EXPECT_EQ(g.StartDir, "//");
}

TEST_F(Startup, SettingsWrittenByOneRunRestoreTheNext) {
  const std::string map = add_map("karte", "0,0,0,0,0,0\r\n");
  f.Form_Load();
  f.Form.setLeft(1234.5f);
  f.Form.setTop(-60);
  f.Form.setWidth(12000);
  f.Form.setHeight(7000);
  f.Text1.setText("4");
  p.open_answers.push_back(map);
  f.Command5_Click();
  // Set after Command5_Click, because opening the map loads the zeros from its .map file and would
  // replace these values.
  f.Cal.RefLon = Value::Single(11.5f);  // as the two-point calibration leaves it
  f.Cal.RefLat = Value::Single(48.25f);
  f.Cal.ScaleX = Value::Single(100000);
  f.Cal.ScaleY = Value::Single(-150000);
  f.Cal.RefX = Value::Single(700);
  f.Cal.RefY = Value::Single(800);
  EXPECT_TRUE(ends([&] { f.Command2_Click(); }));
  EXPECT_EQ(read_file(ini()),
            "File=" + map + "\r\nPort=4\r\nTopX=1234.5\r\nTopY=-60\r\nWinX=12000\r\nWinY=7000\r\n");
  EXPECT_EQ(read_file(dir / "karte.map"), "11.5,48.25,100000,-150000,700,800\r\n");

  fake::FakePlatform p2;
  p2.current_dir = dir.path();
  // The picture is not on disk, so the second platform must be given the entry to be able to load
  // it.
  p2.pictures = p.pictures;
  Form1 g(p2);
  g.Form_Load();
  EXPECT_EQ(g.Form.left(), 1234.5f);
  EXPECT_EQ(g.Form.top(), -60);
  EXPECT_EQ(g.Form.width(), 12000);
  EXPECT_EQ(g.Form.height(), 7000);
  EXPECT_EQ(g.Text1.text(), "4");
  EXPECT_EQ(g.View.MapPath, map);
  EXPECT_EQ(g.Cal.ScaleY, Value::Double(-150000));
  EXPECT_EQ(g.Form.caption(), "Ortlux - " + map + " - ist kalibriert");
  EXPECT_TRUE(g.Picture1.hasPicture());
}

// Starts from a run with everything open: a map, a log and the serial port. RefX is 305 in memory
// but 300 in the .map file, so reading that file back shows whether a way of leaving saved the
// calibration.
class Leaving : public Startup {
 protected:
  // The settings a run that never moved the window writes.
  std::string settings_of_this_run() const {
    return "File=" + map + "\r\nPort=1\r\nTopX=3765\r\nTopY=2205\r\nWinX=11670\r\nWinY=6390\r\n";
  }
  void SetUp() override {
    map = add_map("karte", "8.5,47.25,1200,-1800,300,400\r\n");
    write_file(ini(), "File=" + map + "\r\n");
    f.Form_Load();
    f.Cal.RefX = Value::Single(305);  // a drag changed the calibration
    f.LogPath = dir / "gps.log";
    // LogPath has to be set before this call. A fatal failure here keeps the test body from
    // running.
    ASSERT_TRUE(Open_Log(f));
    ASSERT_FALSE(p.serial_port.open());
  }
  std::string map;
};

TEST_F(Leaving, CloseBoxWritesSettingsButNotTheCalibration) {
  EXPECT_TRUE(ends([&] { f.Form_Unload(); }));
  EXPECT_EQ(read_file(dir / "karte.map"), "8.5,47.25,1200,-1800,300,400\r\n");
  // 5 for "File=", the path, and 2 for CR LF: just the first line is compared.
  EXPECT_EQ(read_file(ini()).substr(0, 5 + map.size() + 2), "File=" + map + "\r\n");
  EXPECT_EQ(f.LogFile, nullptr);
}

TEST_F(Leaving, EndeClosesLogAndPortAndSavesTheCalibration) {
  const std::string received = "$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n$GPV";
  // Split in the middle of a sentence, and the text ends in a cut "$GPV": the log must join the
  // pieces without adding a line end.
  Write_Log(f, received.substr(0, 30));
  Write_Log(f, received.substr(30));
  EXPECT_TRUE(ends([&] { f.Command2_Click(); }));
  EXPECT_EQ(read_file(dir / "karte.map"), "8.5,47.25,1200,-1800,305,400\r\n");
  EXPECT_EQ(f.LogFile, nullptr);
  EXPECT_EQ(read_file(dir / "gps.log"), received);
  EXPECT_FALSE(p.serial_port.isOpen());
  EXPECT_EQ(p.serial_port.closes, 1);
  EXPECT_EQ(read_file(ini()), settings_of_this_run());
}

// The handler runs at the third dispatch, inside Command1_Click, and its exception travels out
// through the loop. The dispatch count staying at 3 shows that no further pass was made.
TEST_F(Leaving, EndeFromInsideTheReceiveLoopEndsThere) {
  // SetUp left the log and the port open, and "Start" opens the port itself.
  Close_Log(f);
  p.serial_port.close();
  p.serial_port.chunks = {"$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"};
  p.at(3, [&] { f.Command2_Click(); });
  EXPECT_TRUE(ends([&] { f.Command1_Click(); }));
  EXPECT_EQ(p.dispatches, 3);
  EXPECT_FALSE(p.serial_port.isOpen());
  EXPECT_EQ(read_file(dir / "karte.map"), "8.5,47.25,1200,-1800,305,400\r\n");
  EXPECT_EQ(read_file(ini()), settings_of_this_run());
}

// "Ende" at a dispatch of a logging run: the log holds every byte read before it, as
// received, and nothing more.
TEST_F(Leaving, EndeWhileLoggingLeavesTheBytesReceivedInTheLog) {
  Close_Log(f);
  p.serial_port.close();
  f.Logging = true;  // "Start" opens the log anew
  const std::string first = "$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  // The length 5 is given because the literal holds a zero byte, where a plain C string would end.
  const std::string second = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n" + std::string("\xB0\x00raw", 5);
  p.serial_port.chunks = {first, second, "never read"};
  // Posted once two reads are done, so both chunks must already be in the log when "Ende" runs,
  // and the third must not be.
  p.on_dispatch = [&](int) {
    if (p.serial_port.reads == 2) p.post([&] { f.Command2_Click(); });
  };
  EXPECT_TRUE(ends([&] { f.Command1_Click(); }));
  EXPECT_EQ(f.LogFile, nullptr);
  EXPECT_EQ(read_file(dir / "gps.log"), first + second);
  EXPECT_EQ(read_file(ini()), settings_of_this_run());
}

// The directory "fehlt" is not created, so there are neither settings to read nor a place to write
// them. Both must pass without keeping the program from ending.
TEST_F(Startup, EndeWithNothingOpenAndSettingsThatCannotBeWrittenStillEnds) {
  p.current_dir = dir / "fehlt";
  f.Form_Load();
  EXPECT_TRUE(ends([&] { f.Command2_Click(); }));
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(read_file(dir / "fehlt/Ortlux.ini"), "<missing>");
}

}  // namespace
