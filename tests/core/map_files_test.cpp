// What the program does to the files beside a map and to its settings file when they
// are not what it wrote: pictures named like calibration files, other programs' files,
// special files, hostile settings lines and paths that are not UTF-8.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "app/form1.hpp"
#include "child_process.hpp"
#include "fake/fake_platform.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using ortlux::testing::read_file;
using ortlux::testing::TempDir;
using ortlux::testing::write_file;
namespace fs = std::filesystem;

namespace {

// A calibration file of another moving-map program: a header, the picture, points.
const char* const ForeignMap =
    "OziExplorer Map Data File Version 2.2\r\nkarte\r\nkarte.jpg\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   "
    "0.0000,WGS 84\r\nPoint01,xy,  120,  80,in, deg,  48, 7.0380,N,  11, 31.0000,E, grid,   ,           ,     "
    "      ,N\r\n";
// The form in which the program writes a calibration: six numbers, one line, CR LF. A first
// calibration point fills the first two with longitude and latitude and the last two with its
// place on the picture, leaving 0,0 between them.
const char* const OurLine = "8.5,47.25,1200,-1800,300,400\r\n";

// The members are public because the row functions further down are free lambdas that get the
// fixture as a parameter.
class MapFiles : public ::testing::Test {
 public:
  // The form looks for its settings in the current folder, so this must be set before Form_Load
  // for Ortlux.ini to land in the temporary folder.
  MapFiles() { p.current_dir = dir.path(); }
  // Makes the path loadable for the fake platform only; nothing is written to disk. A test can
  // therefore put any bytes it likes under the same name, and a path that did not go through here
  // cannot be loaded.
  std::string picture(const std::string& name) {
    const std::string path = dir / name;
    p.pictures[path] = PictureLoad{true, 2646, 1323, ""};
    return path;
  }
  // The answer has to be queued before the click, because the file dialog is asked during the
  // handler.
  void choose(const std::string& path) {
    p.open_answers.push_back(path);
    f.Command5_Click();
  }
  // The first calibration point by a double-click at picture (1000, 2000): 11.5 and 48.2 degrees.
  void double_click() {
    f.Fix.MarkerX = f.Fix.MarkerY = -9000;  // away from the click
    // The answers are degrees and minutes run together, longitude first: 01130.000 is 11 + 30 / 60
    // = 11.5 and 4812.000 is 48 + 12 / 60 = 48.2.
    p.input_answers.push_back("01130.000");
    p.input_answers.push_back("4812.000");
    // The double-click handler is given no position, so the press and release before it have to
    // supply the place.
    f.Picture1_MouseDown(1, 0, 1000, 2000);
    f.Picture1_MouseUp(1, 0, 1000, 2000);
    f.Picture1_DblClick();
  }
  // The fake platform ends the program by throwing ProgramEnded. Getting past the call without
  // that exception is a test failure.
  void ende() {
    try {
      f.Command2_Click();
    } catch (const fake::ProgramEnded&) {
      return;
    }
    ADD_FAILURE() << "Ende did not end the program";
  }
  // The short guide is recognised by its title and left out, so the tests count just the messages
  // caused by what they did.
  std::vector<std::string> messages_after_guide() const {
    std::vector<std::string> out;
    for (const auto& m : p.messages)
      if (m.title != "Kurz-Anleitung") out.push_back(m.text);
    return out;
  }

  // The folder is declared first and so outlives the platform and the form that work in it.
  TempDir dir;
  fake::FakePlatform p;
  Form1 f{p};
};

// One run of the program beside a given karte.map, and what that file must hold at the end.
struct KeepRow {
  const char* name;
  const char* before;  // the calibration file karte.map before; nullptr: none
  // Runs after Form_Load and before the program is ended, so a calibration file present from the
  // start is already there when a map is chosen.
  std::function<void(MapFiles&)> act;
  const char* after;  // nullptr: unchanged; "<missing>": none made
  int messages;       // besides the short guide
};

class CalibrationFileKept : public MapFiles, public ::testing::WithParamInterface<KeepRow> {};

// The comparison is made after the program has ended, since ending it is one of the moments at
// which a calibration is saved.
TEST_P(CalibrationFileKept, AfterTheRun) {
  const KeepRow& r = GetParam();
  if (r.before) write_file(dir / "karte.map", r.before);
  f.Form_Load();
  r.act(*this);
  ende();
  // Without an expected text of its own, a row demands the old bytes unchanged, or no file if
  // there was none.
  const std::string expected = r.after ? r.after : (r.before ? r.before : "<missing>");
  EXPECT_EQ(read_file(dir / "karte.map"), expected);
  EXPECT_EQ(messages_after_guide().size(), size_t(r.messages));
  // Also catches extra files left by saving. karte.jpg is not in the list because the pictures
  // exist only in the fake platform; andere.map is, because some rows load a second map that gets
  // a calibration file of its own.
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "karte.map" || n == "Ortlux.ini" || n == "andere.map") << "left behind: " << n;
  }
}

// The row names become test names, for which GoogleTest allows only letters, digits and
// underscores. The rows differ in whether karte.map is a line in the program's own form, whether
// the picture could be loaded, and whether the user made a calibration during the run.
INSTANTIATE_TEST_SUITE_P(
    Rows, CalibrationFileKept,
    ::testing::Values(
        KeepRow{"picture_named_map_is_never_written_over",
                "\xFF\xD8\xFF\xE0 JPEG bytes of the picture itself",
                [](MapFiles& t) {
                  // The calibration file has the name of the picture with the ending .map, so here
                  // both are the same path and saving would destroy the picture.
                  t.choose(t.picture("karte.map"));
                  t.double_click();
                },
                nullptr, 1},
        KeepRow{"picture_named_map_from_the_settings_gives_no_message", "\xFF\xD8\xFF\xE0 JPEG bytes",
                [](MapFiles& t) {
                  t.picture("karte.map");
                  // Read at the next start: the first Form_Load has run already.
                  write_file(t.dir / "Ortlux.ini", "File=" + (t.dir / "karte.map") + "\r\n");
                  // A second program start in the same folder, with a platform of its own so that
                  // its messages are counted apart from those of the first.
                  fake::FakePlatform p2;
                  p2.current_dir = t.dir.path();
                  p2.pictures = t.p.pictures;
                  Form1 g(p2);
                  g.Form_Load();
                  EXPECT_TRUE(g.Picture1.hasPicture());
                  // Stage 0 shows that the bytes of the picture were not taken for a calibration.
                  EXPECT_EQ(g.Cal.Stage, Value::Int16(0));
                  EXPECT_EQ(p2.messages.size(), 1u);  // the guide alone
                  try {
                    // Ending this start is a chance to save as well, and the row still expects the
                    // bytes of karte.map unchanged.
                    g.Command2_Click();
                  } catch (const fake::ProgramEnded&) {
                  }
                },
                nullptr, 0},
        KeepRow{"foreign_file_kept_at_ende", ForeignMap, [](MapFiles& t) { t.choose(t.picture("karte.jpg")); },
                nullptr, 0},
        KeepRow{"foreign_file_kept_when_another_map_is_chosen", ForeignMap,
                [](MapFiles& t) {
                  t.choose(t.picture("karte.jpg"));
                  // Choosing another map is the other moment of saving: the first map's file must
                  // survive it, not only the end of the program.
                  t.choose(t.picture("andere.jpg"));
                },
                nullptr, 0},
        KeepRow{"foreign_file_replaced_by_a_calibration_made_now", ForeignMap,
                [](MapFiles& t) {
                  t.choose(t.picture("karte.jpg"));
                  // A point set by the user is reason enough to replace a file in a foreign form.
                  // Having set just one, the scales are written as 0.
                  t.double_click();
                },
                "11.5,48.2,0,0,1000,2000\r\n", 0},
        KeepRow{"foreign_file_replaced_after_kalib_neu", ForeignMap,
                [](MapFiles& t) {
                  t.choose(t.picture("karte.jpg"));
                  // Starting the calibration anew counts as a decision of the user too, so the
                  // zeros are written. Merely opening the map, as in the rows above, leaves the
                  // foreign file alone.
                  t.f.Command6_Click();
                },
                "0,0,0,0,0,0\r\n", 0},
        KeepRow{"seven_fields_are_not_our_line", "8.5,47.25,1200,-1800,300,400,9\r\n",
                [](MapFiles& t) { t.choose(t.picture("karte.jpg")); }, nullptr, 0},
        KeepRow{"our_line_with_more_lines_after_it_is_not_ours", "8.5,47.25,1200,-1800,300,400\r\nPoint02\r\n",
                [](MapFiles& t) { t.choose(t.picture("karte.jpg")); }, nullptr, 0},
        KeepRow{"a_word_in_a_field_is_not_our_line", "8.5,Nord,1200,-1800,300,400\r\n",
                [](MapFiles& t) { t.choose(t.picture("karte.jpg")); }, nullptr, 0},
        KeepRow{"our_line_read_whole_is_saved_as_before", "8.5,47.25,1200,-1800,300,400",
                [](MapFiles& t) { t.choose(t.picture("karte.jpg")); }, OurLine, 0},
        KeepRow{"an_empty_file_is_saved_as_before", "", [](MapFiles& t) { t.choose(t.picture("karte.jpg")); },
                "0,0,0,0,0,0\r\n", 0},
        KeepRow{"no_file_is_saved_as_before", nullptr, [](MapFiles& t) { t.choose(t.picture("karte.jpg")); },
                "0,0,0,0,0,0\r\n", 0},
        KeepRow{"picture_that_cannot_be_loaded_gets_no_file", nullptr,
                [](MapFiles& t) { t.choose(t.dir / "karte.jpg"); },  // not a picture the box can load
                "<missing>", 1},
        KeepRow{"picture_that_cannot_be_loaded_keeps_its_file_even_after_kalib_neu", OurLine,
                [](MapFiles& t) {
                  // The path was never registered through picture(), so loading fails with one
                  // message. Without a loaded map even a reset calibration is not written.
                  t.choose(t.dir / "karte.jpg");
                  t.f.Command6_Click();
                },
                nullptr, 1},
        KeepRow{"map_that_failed_after_one_that_loaded_gets_no_file", nullptr,
                [](MapFiles& t) {
                  t.choose(t.picture("andere.jpg"));
                  // The failed map must not inherit the calibration of the one loaded before it,
                  // so no karte.map may appear.
                  t.choose(t.dir / "karte.jpg");
                },
                "<missing>", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The user is told when choosing the picture, before putting work into a calibration that cannot
// be saved, and can still calibrate for the current run.
TEST_F(MapFiles, PictureNamedMapIsToldOnceAtBildLaden) {
  write_file(dir / "karte.map", "picture");
  f.Form_Load();
  choose(picture("karte.map"));
  ASSERT_EQ(messages_after_guide().size(), 1u);
  EXPECT_NE(messages_after_guide()[0].find("wäre das Bild selbst"), std::string::npos) << messages_after_guide()[0];
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + (dir / "karte.map") + " - nicht kalibriert -> Bitte Startpunkt setzen");
  // A calibration made now holds for the run.
  double_click();
  EXPECT_EQ(f.Cal.RefLon, Value::Single(11.5f));
}

// The check sees the fixture as act left it, and act decides for itself whether the form is loaded
// and unloaded.
struct LineRow {
  const char* name;
  std::function<void(MapFiles&)> act;
  std::function<void(MapFiles&)> check;
};

class SettingsLines : public MapFiles, public ::testing::WithParamInterface<LineRow> {};

TEST_P(SettingsLines, NeverBreak) {
  GetParam().act(*this);
  GetParam().check(*this);
}

// Lines of the settings file as written at the end.
std::vector<std::string> ini_lines(const std::string& path) {
  // Only CR LF separates lines here, so a lone CR or LF that got into a value stays visible inside
  // its line.
  std::vector<std::string> out;
  const std::string text = read_file(path);
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start));
  // After the last separator start must be at the end of the text; for "a\r\nb" it would be 3 with
  // a size of 4. EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(start, text.size()) << "bytes after the last CR LF";
  return out;
}

// Ends the program through the closing of the window, which writes the settings. Unlike ende() it
// does not insist that ProgramEnded is thrown.
void unload(Form1& f) {
  try {
    f.Form_Unload();
  } catch (const fake::ProgramEnded&) {
  }
}

// The settings file holds one name=value pair per line, so a value with a line break in it could
// pass for further settings. The rows try this from the dialog, the file and the port field, and
// then try paths whose bytes are not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsLines,
    ::testing::Values(
        LineRow{"dialog_path_with_a_line_feed_is_refused_before_anything_changes",
                [](MapFiles& t) {
                  t.f.Form_Load();
                  t.choose(t.picture("karte.jpg"));
                  // Registered as a loadable picture, so only the line feed can be the reason for
                  // refusing it. Written out as it is, it would add a line beginning with WinX= to
                  // the settings.
                  const std::string bad = t.picture("zwei\nWinX=0.jpg");
                  t.choose(bad);
                  unload(t.f);
                },
                [](MapFiles& t) {
                  ASSERT_EQ(t.messages_after_guide().size(), 1u);
                  EXPECT_NE(t.messages_after_guide()[0].find("Zeilenumbruch"), std::string::npos);
                  EXPECT_EQ(t.p.messages.back().style, MsgStyle::Critical);
                  // The refusal comes before any state changes: path, caption and the saved File
                  // line still belong to the first map.
                  EXPECT_EQ(t.f.View.MapPath, t.dir / "karte.jpg");
                  EXPECT_EQ(t.f.Form.caption(), "Ortlux - " + (t.dir / "karte.jpg") + " - nicht kalibriert -> Bitte Startpunkt setzen");
                  const auto lines = ini_lines(t.dir / "Ortlux.ini");
                  ASSERT_EQ(lines.size(), 6u);
                  EXPECT_EQ(lines[0], "File=" + (t.dir / "karte.jpg"));
                }},
        LineRow{"dialog_path_with_a_carriage_return_is_refused",
                [](MapFiles& t) {
                  t.f.Form_Load();
                  t.choose(t.picture("karte\r.jpg"));
                },
                [](MapFiles& t) {
                  EXPECT_EQ(t.messages_after_guide().size(), 1u);
                  EXPECT_EQ(t.f.View.MapPath, "");
                  EXPECT_FALSE(t.f.Picture1.hasPicture());
                }},
        LineRow{"settings_path_with_a_carriage_return_fails_its_line",
                [](MapFiles& t) {
                  // The port line stands after the bad one on purpose: the field keeping its 1
                  // shows that reading stopped there.
                  write_file(t.dir / "Ortlux.ini", "File=" + t.picture("a\rb.jpg") + "\r\nPort=5\r\n");
                  t.f.Form_Load();
                },
                [](MapFiles& t) {
                  EXPECT_EQ(t.f.View.MapPath, "");
                  EXPECT_EQ(t.f.Text1.text(), "1");  // the later line is not read
                  EXPECT_TRUE(t.messages_after_guide().empty());
                }},
        LineRow{"settings_path_with_a_nul_fails_its_line",
                [](MapFiles& t) {
                  // The length 8 is given because the text contains a NUL, at which a plain C
                  // string would end. Port=4 before the bad line is taken and Port=5 after it is
                  // not.
                  write_file(t.dir / "Ortlux.ini", "Port=4\r\nFile=" + t.dir.path() + std::string("/a\0b.jpg", 8) +
                                                       "\r\nPort=5\r\n");
                  t.f.Form_Load();
                },
                [](MapFiles& t) {
                  EXPECT_EQ(t.f.View.MapPath, "");
                  EXPECT_EQ(t.f.Text1.text(), "4");
                }},
        LineRow{"a_value_that_would_break_its_line_is_written_empty",
                [](MapFiles& t) {
                  t.f.Form_Load();
                  // Unchanged, this would be written as Port=3 followed by a line WinX=0, making
                  // seven lines where the check expects six.
                  t.f.Text1.setText("3\r\nWinX=0");
                  unload(t.f);
                },
                [](MapFiles& t) {
                  const auto lines = ini_lines(t.dir / "Ortlux.ini");
                  ASSERT_EQ(lines.size(), 6u);
                  EXPECT_EQ(lines[1], "Port=");
                  EXPECT_NE(lines[4], "WinX=0");
                }},
        LineRow{"an_overlong_line_ends_the_reading",
                [](MapFiles& t) {
                  // The value alone has 1048576 characters. The line before it still counts, the
                  // one after it does not.
                  write_file(t.dir / "Ortlux.ini",
                             "Port=4\r\nFile=" + std::string(1 << 20, 'k') + ".jpg\r\nPort=5\r\n");
                  t.f.Form_Load();
                },
                [](MapFiles& t) {
                  EXPECT_EQ(t.f.View.MapPath, "");
                  EXPECT_EQ(t.f.Text1.text(), "4");
                  EXPECT_TRUE(t.messages_after_guide().empty());
                }},
        LineRow{"start_folder_that_is_not_utf8",
                [](MapFiles& t) {
                  // The byte E4 begins a sequence of several bytes in UTF-8, but a plain r
                  // follows, so the name is not valid and must be passed on byte for byte.
                  const std::string start = t.dir / "St\xE4rt";
                  fs::create_directory(start);
                  write_file(start + "/Ortlux.ini", "Port=7\r\n");
                  // Replaces the folder set by the fixture, so it has to come before Form_Load.
                  t.p.current_dir = start;
                  t.f.Form_Load();
                  t.f.Text1.setText("8");
                  unload(t.f);
                },
                [](MapFiles& t) {
                  EXPECT_EQ(t.f.StartDir, t.dir / "St\xE4rt/");
                  const auto lines = ini_lines(t.dir / "St\xE4rt/Ortlux.ini");
                  ASSERT_EQ(lines.size(), 6u);
                  EXPECT_EQ(lines[1], "Port=8");
                }},
        LineRow{"map_folder_that_is_not_utf8",
                [](MapFiles& t) {
                  fs::create_directory(t.dir / "K\xE4rten");
                  const std::string map = t.picture("K\xE4rten/karte.jpg");
                  write_file(t.dir / "K\xE4rten/karte.map", OurLine);
                  write_file(t.dir / "Ortlux.ini", "File=" + map + "\r\n");
                  t.f.Form_Load();
                  // Resets the calibration so that the file is written with other content; the
                  // zeros in the check then prove that saving reached the folder.
                  t.f.Command6_Click();
                  t.ende();
                },
                [](MapFiles& t) {
                  EXPECT_EQ(t.f.View.MapPath, t.dir / "K\xE4rten/karte.jpg");
                  EXPECT_EQ(read_file(t.dir / "K\xE4rten/karte.map"), "0,0,0,0,0,0\r\n");
                  EXPECT_EQ(ini_lines(t.dir / "Ortlux.ini")[0], "File=" + (t.dir / "K\xE4rten/karte.jpg"));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// What stands in the place of a file of the program.
enum class Thing { Fifo, LinkToDevZero, Folder };

// Names the file whose place is taken and what stands there instead.
struct SpecialRow {
  const char* name;
  const char* file;  // "Ortlux.ini" or "karte.map"
  Thing thing;
};

// Does not build on MapFiles, because platform and form are created inside the child process.
class SpecialFileInPlace : public ::testing::TestWithParam<SpecialRow> {};

// Each thing is awkward in its own way: opening a FIFO can block until the other end is opened,
// /dev/zero can be read without end, and a folder cannot be read as a file.
void make(const std::string& path, Thing thing) {
  switch (thing) {
    case Thing::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Thing::LinkToDevZero: fs::create_symlink("/dev/zero", path); break;
    case Thing::Folder: fs::create_directory(path); break;
  }
}

void still_there(const std::string& path, Thing thing) {
  // symlink_status looks at the link itself; following it would report the device behind it and
  // miss a link that had been replaced by something else.
  const fs::file_status s = fs::symlink_status(path);
  switch (thing) {
    case Thing::Fifo: EXPECT_EQ(s.type(), fs::file_type::fifo); break;
    case Thing::LinkToDevZero:
      ASSERT_EQ(s.type(), fs::file_type::symlink);
      EXPECT_EQ(fs::read_symlink(path), "/dev/zero");
      break;
    case Thing::Folder:
      EXPECT_EQ(s.type(), fs::file_type::directory);
      // Nothing may have been put into the folder either.
      EXPECT_TRUE(fs::is_empty(path));
      break;
  }
}

// A whole run, start-up to "Ende", in a child process: a run that hangs is ended
// and fails the row instead of hanging the tests.
TEST_P(SpecialFileInPlace, IsNeitherWaitedOnNorReplaced) {
  const SpecialRow& r = GetParam();
  TempDir dir;
  const std::string map = dir / "karte.jpg";
  // When karte.map is the special file, the settings name the map, so it is met at start-up
  // already and again through the dialog. When Ortlux.ini is the special file, the dialog alone
  // brings the map.
  if (std::string(r.file) != "Ortlux.ini") write_file(dir / "Ortlux.ini", "File=" + map + "\r\nPort=3\r\n");
  make(dir / r.file, r.thing);

  // The child reports by the text it returns, which arrives in run.said, so each way of ending has
  // wording of its own.
  const auto run = ortlux::testing::Run_In_Child(
      [&]() -> std::string {
        fake::FakePlatform p;
        p.current_dir = dir.path();
        p.pictures[map] = PictureLoad{true, 2646, 1323, ""};
        Form1 f(p);
        f.Form_Load();
        p.open_answers.push_back(map);
        f.Command5_Click();
        f.Command6_Click();  // a calibration the user made: it would be saved to a file that can take it
        try {
          f.Command2_Click();
        } catch (const fake::ProgramEnded&) {
          // Tells a proper run from one that ended but lost the map because of the special file.
          return f.Picture1.hasPicture() ? "ended" : "ended without the map";
        }
        return "Ende did not end the program";
      },
      20);
  // Hanging and crashing are ruled out first, as the text means something only if the child got to
  // its end.
  ASSERT_FALSE(run.hung) << "the run hung on " << r.file;
  ASSERT_FALSE(run.crashed) << "the run crashed";
  EXPECT_EQ(run.said, "ended");
  // Looked at from the parent after the child is gone, so that writes made while ending the
  // program are covered too.
  still_there(dir / r.file, r.thing);
}

// Every kind of thing is tried in the place of both files, since the settings and the calibration
// are each read and written during the run.
INSTANTIATE_TEST_SUITE_P(Rows, SpecialFileInPlace,
                         ::testing::Values(SpecialRow{"settings_fifo", "Ortlux.ini", Thing::Fifo},
                                           SpecialRow{"settings_link_to_dev_zero", "Ortlux.ini", Thing::LinkToDevZero},
                                           SpecialRow{"settings_folder", "Ortlux.ini", Thing::Folder},
                                           SpecialRow{"calibration_fifo", "karte.map", Thing::Fifo},
                                           SpecialRow{"calibration_link_to_dev_zero", "karte.map",
                                                      Thing::LinkToDevZero},
                                           SpecialRow{"calibration_folder", "karte.map", Thing::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
