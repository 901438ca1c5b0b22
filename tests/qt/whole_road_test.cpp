// The whole road as a user walks it, through the Qt platform and a pseudo-terminal:
// an empty start directory, a map loaded and calibrated by two double-clicks, the
// receiver linked as COM7, "Start", "Log", "Start" again, a real capture and a short
// walk of our own, a pan, "Ende"; then the files, and a second start restoring it all.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/form1.hpp"
#include "picture_fixtures.hpp"
#include "platform/qt/handler_call.hpp"
#include "platform/qt/qt_platform.hpp"
#include "qt_support.hpp"
#include "serial/pty.hpp"

namespace ortlux::qt_test {
namespace {

namespace fs = std::filesystem;

// The capture was made in Munich, inside the map as calibrated below.
const char* const CaptureName = "gp-320fw-2019-04-07-coldboot.log";
constexpr int Port = 7;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The capture as the receiver sent it: the maintainers' comment lines dropped.
std::string capture_bytes() {
  std::istringstream in(file_text(std::string(ORTLUX_NMEA_DIR) + "/" + CaptureName));
  std::string out, line;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') out += line + "\n";
  return out;
}

std::string sentence(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum ^= c;
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// Five fixes walking south-east, from 48 11 N 11 33 E to 48 09 N 11 36 E.
std::string walk_bytes() {
  std::string out;
  for (int k = 0; k < 5; ++k) {
    char body[128];
    std::snprintf(body, sizeof body, "GPGGA,12000%d.00,%08.3f,N,%09.3f,E,1,07,1.2,520.0,M,47.0,M,,", k,
                  4811.0 - 0.5 * k, 1133.0 + 0.75 * k);
    out += sentence(body) + sentence("GPVTG,120.0,T,,M,10.0,N,18.5,K");
  }
  return out;
}

// Where the calibration puts a position, in view twips at offset 0.
double view_x(double lon) { return 1005 + 39900 * (lon - 11.5); }
double view_y(double lat) { return 1995 - 40050 * (lat - 48.2); }

QInputDialog* input_box(QWidget* w) {
  auto* dlg = qobject_cast<QInputDialog*>(w);
  if (!dlg) ADD_FAILURE() << "not an input box: " << w->windowTitle().toStdString();
  return dlg;
}

test::ModalScript::Step type_coordinate(const char* title, const char* text) {
  return [=](QWidget* w) {
    QInputDialog* dlg = input_box(w);
    if (!dlg) return;
    EXPECT_EQ(dlg->windowTitle().toStdString(), title);
    dlg->setTextValue(QString::fromUtf8(text));
    dlg->accept();
  };
}

test::ModalScript::Step answer_guide() {
  return [](QWidget* w) {
    EXPECT_EQ(w->windowTitle().toStdString(), "Kurz-Anleitung");
    if (auto* box = qobject_cast<QMessageBox*>(w)) box->accept();
  };
}

test::ModalScript::Step type_file(const std::string& path) {
  return [=](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr) << "not a file dialog: " << w->windowTitle().toStdString();
    test::Type_File_Name(dlg, QString::fromStdString(path));
  };
}

// Sends line by line at about a receiver's pace: a burst far beyond what 4800 baud
// brings in would overflow the receive buffer, which then keeps only its end.
bool send_paced(const ortlux::testing::Pty& pty, const std::string& bytes) {
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find('\n', from);
    end = end == std::string::npos ? bytes.size() : end + 1;
    if (!pty.write_all(bytes.substr(from, end - from))) return false;
    from = end;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Runs `step` from the event loop every 20 ms until it gives true; the receive loop
// runs inside the click on "Start", so everything meanwhile is driven from here.
class Ticker {
 public:
  explicit Ticker(std::function<bool()> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (busy_) return;
      busy_ = true;
      if (step_()) timer_.stop();
      busy_ = false;
    });
    timer_.start(20);
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
  bool busy_ = false;
};

// The child's output is not shown but for its standard error, and a failed check
// alone does not change its exit code: its failures are gathered here and printed.
::testing::TestPartResultArray* Child_Failures = nullptr;

bool Report_Child_Failures() {
  bool failed = false;
  for (int i = 0; i < Child_Failures->size(); ++i) {
    const ::testing::TestPartResult& r = Child_Failures->GetTestPartResult(i);
    if (!r.failed()) continue;
    failed = true;
    std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
  }
  return failed;
}

// The first run, in a child of its own: it ends through "Ende" with the code 0 when
// every check held, otherwise with 2. A run that hangs is ended by the alarm.
void First_Run(const std::string& root) {
  alarm(120);
  Child_Failures = new ::testing::TestPartResultArray;
  // Never ended: the run ends through _Exit.
  new ::testing::ScopedFakeTestPartResultReporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                                  Child_Failures);
  const std::string start = root + "/start", map = root + "/maps/Karte.jpg", log = start + "/fahrt.log";
  ASSERT_EQ(chdir(start.c_str()), 0);
  ASSERT_TRUE(fs::is_empty(start));
  ortlux::testing::Pty pty;

  QtPlatform platform(start + "/");
  Form1 f(platform);
  {
    test::ModalScript guide({answer_guide()});
    Call_Handler([&] { f.Form_Load(); });
  }
  platform.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(platform.window()));
  auto* view = qobject_cast<QtPictureBox*>(platform.control("Picture1"));
  auto button = [&](const char* name) { return qobject_cast<QPushButton*>(platform.control(name)); };
  QWidget* window = platform.window();
  auto double_click = [&](QPoint at) {
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->mapTo(window, at));
  };
  auto right_drag = [&](QPoint from, QPoint to) {
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, to);
  };

  {
    test::ModalScript open({type_file(map)});
    QTest::mouseClick(button("Command5"), Qt::LeftButton);
  }
  ASSERT_EQ(f.View.MapPath, map);
  ASSERT_TRUE(view->hasPicture());
  EXPECT_EQ(window->windowTitle().toStdString(), "Ortlux - " + map + " - nicht kalibriert -> Bitte Startpunkt setzen");

  // Point 1 at picture (67, 133) pixels; point 2 at (333, 400) lies below the view, so
  // the map is panned down 50 pixels for it and back afterwards.
  {
    test::ModalScript p1({type_coordinate("Den 1. Kalibrierungspunkt setzen", "01130.000"),
                          type_coordinate("Den 1. Kalibrierungspunkt setzen", "4812.000")});
    double_click(QPoint(67, 133));
  }
  right_drag(QPoint(300, 200), QPoint(350, 250));
  ASSERT_DOUBLE_EQ(f.View.OffsetX.num(), -750);
  {
    test::ModalScript p2({type_coordinate("Den 2. Kalibrierungspunkt setzen", "01136.000"),
                          type_coordinate("Den 2. Kalibrierungspunkt setzen", "4806.000")});
    double_click(QPoint(283, 350));
  }
  right_drag(QPoint(100, 100), QPoint(1, 1));
  ASSERT_DOUBLE_EQ(f.View.OffsetX.num(), 0);
  ASSERT_FLOAT_EQ(f.View.OffsetY, 0);
  EXPECT_NEAR(f.Cal.ScaleX.num(), 39900, 1);
  EXPECT_NEAR(f.Cal.ScaleY.num(), -40050, 1);
  EXPECT_EQ(window->windowTitle().toStdString(), "Ortlux - " + map + " - ist kalibriert");

  ASSERT_EQ(symlink(pty.slave_name().c_str(), (start + "/COM" + std::to_string(Port)).c_str()), 0);
  auto* text1 = qobject_cast<QLineEdit*>(platform.control("Text1"));
  text1->clear();
  QTest::keyClicks(text1, QString::number(Port));

  // "Start", then "Log" while receiving: that stops, and asks for the log's file.
  {
    test::ModalScript save({type_file(log)});
    Ticker t([&] {
      if (!f.Receiving || !f.Comm1.isOpen()) return false;
      QTest::mouseClick(button("Command3"), Qt::LeftButton);
      return true;
    });
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
  }
  ASSERT_TRUE(f.Logging);
  EXPECT_EQ(f.LogPath, log);
  EXPECT_EQ(button("Command3")->text().toStdString(), "Log Stop");
  EXPECT_FALSE(f.Comm1.isOpen());

  const std::string capture = capture_bytes(), walk = walk_bytes();
  std::thread writer;
  enum { Opened, Capture, Walk, Done } phase = Opened;
  int settle = 0;
  Ticker t([&] {
    const auto logged = fs::exists(log) ? fs::file_size(log) : 0;
    switch (phase) {
      case Opened:
        if (!f.Receiving || !f.Comm1.isOpen()) return false;
        writer = std::thread([&] { EXPECT_TRUE(send_paced(pty, capture)); });
        phase = Capture;
        return false;
      case Capture:
        // Every byte taken in, then some passes for the sentences still in the buffer.
        if (logged < capture.size() || ++settle < 15) return false;
        writer.join();
        // The capture's two fixes are in Munich; its later GGAs carry no position.
        EXPECT_GE(f.Track.TrackCount, 1);
        EXPECT_NEAR(f.Fix.MarkerX, view_x(11 + 35.0798 / 60), 3);
        EXPECT_NEAR(f.Fix.MarkerY, view_y(48 + 8.9993 / 60), 3);
        writer = std::thread([&] { EXPECT_TRUE(send_paced(pty, walk)); });
        settle = 0;
        phase = Walk;
        return false;
      case Walk: {
        // The last fix's pass lets handlers run before it draws the overlay: wait it out.
        if (f.Label2.caption() != "12:00:04" || logged < capture.size() + walk.size()) {
          settle = 0;
          return false;
        }
        if (++settle < 10) return false;
        writer.join();
        EXPECT_EQ(f.Label3.caption(), "4809.000 Nord");
        EXPECT_EQ(f.Label4.caption(), "01136.000 Ost");
        EXPECT_EQ(f.Label5.caption(), "GPS is Active");
        EXPECT_EQ(f.Label13.caption().rfind("Höhe ca. ", 0), 0u) << f.Label13.caption();
        const QImage& shown = view->drawing();
        // The marker's ring (6 pixels) around the last fix, the track between the fixes.
        const double mx = view_x(11.6), my = view_y(48.15);
        EXPECT_NEAR(f.Fix.MarkerX, mx, 3);
        EXPECT_NEAR(f.Fix.MarkerY, my, 3);
        EXPECT_TRUE(Red_Near(shown, int(mx / 15) + 6, int(my / 15)));
        EXPECT_TRUE(Red_Near(shown, int(mx / 15) - 6, int(my / 15)));
        for (int k = 0; k < 4; ++k) {
          const double lon = 11.55 + 0.0125 * (k + 0.5), lat = 48.0 + (11.0 - 0.5 * (k + 0.5)) / 60;
          EXPECT_TRUE(Red_Near(shown, int(view_x(lon) / 15), int(view_y(lat) / 15))) << "segment " << k;
        }
        // Panned while receiving: repainted at the new offset.
        right_drag(QPoint(300, 200), QPoint(350, 250));
        EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -750);
        EXPECT_TRUE(Shows_Picture_At(*view, -50, -50));
        // Moved as a user would before leaving: the place is kept in the settings.
        f.Form.setLeft(300);
        f.Form.setTop(450);
        phase = Done;
        if (Report_Child_Failures()) std::_Exit(2);
        QTest::mouseClick(button("Command2"), Qt::LeftButton);  // "Ende" does not return
        ADD_FAILURE() << "Ende returned";
        std::_Exit(3);
      }
      case Done: return true;
    }
    return true;
  });
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  std::fprintf(stderr, "first run: reception ended before Ende\n");
  if (writer.joinable()) writer.join();
  Report_Child_Failures();
  std::_Exit(4);
}

TEST(WholeRoad, CalibrateReceiveLogPanEndAndStartAgain) {
  if (!fs::exists(std::string(ORTLUX_NMEA_DIR) + "/" + CaptureName))
    GTEST_SKIP() << "receiver captures not found in " << ORTLUX_NMEA_DIR;
  // The first run ends the program: it runs in a fresh process of its own, which
  // finds the folder the parent made through the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* given = std::getenv("ORTLUX_WHOLE_ROAD_DIR");
  std::string root;
  if (given) {
    root = given;
  } else {
    std::string tmpl = (fs::temp_directory_path() / "ortlux-road-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    fs::create_directories(root + "/start");
    fs::create_directories(root + "/maps");
    ASSERT_TRUE(unique_picture(900, 600).save(QString::fromStdString(root + "/maps/Karte.jpg"), "JPEG", 95));
    setenv("ORTLUX_WHOLE_ROAD_DIR", root.c_str(), 1);
  }
  const std::string start = root + "/start", map = root + "/maps/Karte.jpg";
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } remove{root};

  EXPECT_EXIT(First_Run(root), ::testing::ExitedWithCode(0), "");
  unsetenv("ORTLUX_WHOLE_ROAD_DIR");

  // The calibration: reference point 1, the scales from both points.
  const std::string cal = file_text(root + "/maps/Karte.map");
  ASSERT_GE(cal.size(), 2u);
  EXPECT_EQ(cal.substr(cal.size() - 2), "\r\n");
  std::vector<double> fields;
  {
    std::istringstream in(cal);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(std::stod(field));
  }
  ASSERT_EQ(fields.size(), 6u) << cal;
  EXPECT_DOUBLE_EQ(fields[0], 11.5);
  EXPECT_DOUBLE_EQ(fields[1], 48.2);
  EXPECT_NEAR(fields[2], 39900, 1);
  EXPECT_NEAR(fields[3], -40050, 1);
  EXPECT_DOUBLE_EQ(fields[4], 1005);
  EXPECT_DOUBLE_EQ(fields[5], 1995);

  // The log holds exactly what came in while logging: the capture and the walk.
  EXPECT_TRUE(file_text(start + "/fahrt.log") == capture_bytes() + walk_bytes());
  EXPECT_EQ(file_text(start + "/Ortlux.ini"),
            "File=" + map + "\r\nPort=7\r\nTopX=300\r\nTopY=450\r\nWinX=11670\r\nWinY=6390\r\n");

  // A second start restores the window's place, the port and the map with its calibration.
  const fs::path here = fs::current_path();
  ASSERT_EQ(chdir(start.c_str()), 0);
  {
    QtPlatform platform(start + "/");
    Form1 f(platform);
    {
      test::ModalScript guide({answer_guide()});
      Call_Handler([&] { f.Form_Load(); });
    }
    EXPECT_FLOAT_EQ(f.Form.left(), 300);
    EXPECT_FLOAT_EQ(f.Form.top(), 450);
    EXPECT_EQ(f.Text1.text(), "7");
    EXPECT_EQ(f.View.MapPath, map);
    EXPECT_TRUE(f.Picture1.hasPicture());
    EXPECT_DOUBLE_EQ(f.Cal.RefLon.num(), 11.5);
    EXPECT_NEAR(f.Cal.ScaleX.num(), 39900, 1);
    EXPECT_NEAR(f.Cal.ScaleY.num(), -40050, 1);
    EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), 1005);
    EXPECT_DOUBLE_EQ(f.Cal.Stage.num(), 1);
    EXPECT_EQ(f.Form.caption(), "Ortlux - " + map + " - ist kalibriert");
  }
  fs::current_path(here);
}

}  // namespace
}  // namespace ortlux::qt_test
