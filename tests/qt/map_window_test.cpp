// The map window on the real platform: start-up with its short guide, "Bild laden"
// through the open dialog with real pictures, and the settings carried to the next run.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <optional>
#include <set>

#include "app/form1.hpp"
#include "app/layout.hpp"
#include "map/map_view.hpp"
#include "picture_fixtures.hpp"
#include "platform/qt/handler_call.hpp"
#include "platform/qt/qt_platform.hpp"
#include "qt_support.hpp"

namespace ortlux::qt_test {
namespace {

using test::ModalScript;

constexpr QRgb Black = 0xFF000000;
constexpr int ViewWidth = 607, ViewHeight = 367;  // Picture1 at 15 twips per pixel
const char* const Calibrated = "11.5,48.25,1000,2000,10,20\r\n";

// Smooth enough that a JPEG keeps it close to what it was; the test compares with the
// decoded file anyway.
QImage smooth(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128 + (x - y) / 4));
  return img;
}

// A GIF by ImageMagick (Qt writes none); empty when convert is missing.
QString make_gif(const QImage& img, const QString& path) {
  if (QStandardPaths::findExecutable("convert").isEmpty()) return {};
  const QString bmp = path + ".source.bmp";
  img.save(bmp, "BMP");
  QProcess::execute("convert", {bmp, "+dither", path});
  QFile::remove(bmp);
  return QFile::exists(path) ? path : QString();
}

// Where two pictures first differ, or empty when they are the same.
std::string first_difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "the sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + QString::number(a.pixel(x, y), 16).toStdString() +
               " is not " + QString::number(b.pixel(x, y), 16).toStdString();
  return {};
}

// The names the open dialog's list offers, once its model has loaded them.
std::set<std::string> offered(QFileDialog* dlg) {
  auto* view = dlg->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  std::set<std::string> names;
  if (!view) return names;
  test::Wait_Until([&] { return view->model()->rowCount(view->rootIndex()) >= 3; }, 5000);
  for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
    names.insert(view->model()->index(r, 0, view->rootIndex()).data().toString().toStdString());
  return names;
}

// What the window was like while the short guide was up.
struct AtGuide {
  std::string title;
  qsizetype length = 0;
  bool information = false;
  bool window_visible = true;
  bool map_loaded = true;
};

// The start-up as the program runs it, the short guide answered with OK; then the window shows.
AtGuide Start_Up(QtPlatform& platform, std::unique_ptr<Form1>& form) {
  AtGuide seen;
  {
    ModalScript script({[&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      seen.title = box->windowTitle().toStdString();
      seen.length = box->text().size();
      seen.information = box->icon() == QMessageBox::Information;
      seen.window_visible = platform.window()->isVisible();
      seen.map_loaded = form->Picture1.hasPicture();
      box->button(QMessageBox::Ok)->click();
    }});
    form = std::make_unique<Form1>(platform);
    Call_Handler([&] { form->Form_Load(); });
  }
  platform.show();
  return seen;
}

QPushButton* Button_Of(QtPlatform& platform, const char* name) {
  return qobject_cast<QPushButton*>(platform.control(name));
}

// "Bild laden" clicked, the name typed into its open dialog; then the given steps for
// the dialogs that follow it. on_dialog sees the open dialog first.
void Load_Map(QtPlatform& platform, const QString& name, std::vector<ModalScript::Step> after = {},
              std::function<void(QFileDialog*)> on_dialog = {}) {
  std::vector<ModalScript::Step> steps{[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr) << "not the open dialog: " << w->windowTitle().toStdString();
    if (on_dialog) on_dialog(dlg);
    test::Type_File_Name(dlg, name);
  }};
  for (auto& s : after) steps.push_back(std::move(s));
  ModalScript script(std::move(steps));
  QTest::mouseClick(Button_Of(platform, "Command5"), Qt::LeftButton);
}

class MapWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    old_cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  void TearDown() override {
    form.reset();
    QDir::setCurrent(old_cwd);
  }
  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  std::string caption() const { return platform.window()->windowTitle().toStdString(); }
  const QtPictureBox& view() const { return *qobject_cast<QtPictureBox*>(platform.control("Picture1")); }

  QTemporaryDir dir;
  QString old_cwd;
  QtPlatform platform{"./"};
  std::unique_ptr<Form1> form;
};

TEST_F(MapWindow, StartsWithTheShortGuideBeforeTheWindowAndWithoutSettingsCentredWithoutAMap) {
  const AtGuide g = Start_Up(platform, form);
  EXPECT_EQ(g.title, "Kurz-Anleitung");
  EXPECT_EQ(g.length, 434);
  EXPECT_TRUE(g.information);
  EXPECT_FALSE(g.window_visible) << "the guide comes before the window";
  EXPECT_TRUE(platform.window()->isVisible());
  EXPECT_EQ(caption(), FormDesignCaption);
  EXPECT_FALSE(form->Picture1.hasPicture());
  EXPECT_FLOAT_EQ(form->Form.left(), std::round((platform.ScreenWidth() - FormDesignWidth) / 2 / 15) * 15);
  EXPECT_EQ(form->Text1.text(), "1");
}

// Each map as a user opens it: the view shows it at once from its top-left corner; a
// Paint_Map at a panned offset puts it there, and what it does not cover stays as shown.
TEST_F(MapWindow, BildLadenShowsJpegGifAndBmpPaintedAtTheOffsetWithTheirCaption) {
  const QImage indexed = pattern(300, 200);  // exact in a GIF and a BMP
  ASSERT_TRUE(smooth(300, 200).save(path("KARTE.JPG"), "JPG", 90));
  ASSERT_TRUE(indexed.save(path("plan.bmp"), "BMP"));
  if (make_gif(indexed, path("umland.gif")).isEmpty()) GTEST_SKIP() << "ImageMagick's convert is needed for a GIF";
  write_bytes(path("plan.map"), Calibrated);
  write_bytes(path("umland.map"), Calibrated);
  write_bytes(path("notizen.txt"), "keine Karte");

  struct Row {
    const char* file;
    QImage picture;  // its pixels as decoded
    bool calibrated;
  } rows[] = {
      {"KARTE.JPG", QImage(path("KARTE.JPG")).convertToFormat(QImage::Format_RGB32), false},
      {"umland.gif", indexed, true},
      {"plan.bmp", indexed, true},
  };
  Start_Up(platform, form);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    std::set<std::string> names;
    Load_Map(platform, r.file, {}, [&](QFileDialog* dlg) { names = offered(dlg); });
    EXPECT_EQ(names, (std::set<std::string>{"KARTE.JPG", "plan.bmp", "umland.gif"}));

    const std::string map = path(r.file).toStdString();
    EXPECT_EQ(form->View.MapPath, map);
    EXPECT_EQ(caption(), "Ortlux - " + map +
                             (r.calibrated ? " - ist kalibriert" : " - nicht kalibriert -> Bitte Startpunkt setzen"));
    EXPECT_DOUBLE_EQ(form->Cal.RefLon.num(), r.calibrated ? 11.5 : 0);
    EXPECT_FLOAT_EQ(form->View.PictureWidth.num(), 300 * 15);
    EXPECT_EQ(form->View.PictureHeight, 200 * 15);

    const QImage& drawing = view().drawing();
    ASSERT_EQ(drawing.size(), QSize(ViewWidth, ViewHeight));
    for (int y = 0; y < ViewHeight; ++y)
      for (int x = 0; x < ViewWidth; ++x)
        ASSERT_EQ(drawing.pixel(x, y), x < 300 && y < 200 ? r.picture.pixel(x, y) : Black) << x << "," << y;

    // A mark partly under where the picture goes, then the picture at a panned offset.
    form->Picture1.setDrawWidth(1);
    form->Picture1.line(0, 100 * 15, (ViewWidth - 1) * 15, 100 * 15, White);
    const QImage before = drawing.copy();
    const int ox = -50, oy = 30;
    form->View.OffsetX = Value::Int16(ox * 15);
    form->View.OffsetY = oy * 15;
    Paint_Map(*form);
    for (int y = 0; y < ViewHeight; ++y)
      for (int x = 0; x < ViewWidth; ++x) {
        const int px = x - ox, py = y - oy;
        const bool covered = px >= 0 && px < 300 && py >= 0 && py < 200;
        ASSERT_EQ(drawing.pixel(x, y), covered ? r.picture.pixel(px, py) : before.pixel(x, y)) << x << "," << y;
      }
    EXPECT_EQ(before.pixel(400, 100), 0xFFFFFFFF) << "the mark beside the picture stays";
  }
  // The widget shows its drawing.
  QWidget* widget = platform.control("Picture1");
  EXPECT_EQ(first_difference(widget->grab().toImage().convertToFormat(QImage::Format_RGB32), view().drawing()), "");
}

TEST_F(MapWindow, PictureThatCannotBeLoadedIsReportedByNameAndNoMapShows) {
  ASSERT_TRUE(pattern(300, 200).save(path("plan.bmp"), "BMP"));
  ASSERT_TRUE(smooth(300, 200).save(path("ganz.jpg"), "JPG"));
  const QByteArray jpeg = file_bytes(path("ganz.jpg"));
  write_bytes(path("halb.jpg"), jpeg.left(jpeg.size() / 2));
  write_bytes(path("notiz.jpg"), "Dies ist keine Karte.\r\n");
  Start_Up(platform, form);

  QImage black(ViewWidth, ViewHeight, QImage::Format_RGB32);
  black.fill(Black);
  for (const char* bad : {"halb.jpg", "notiz.jpg"}) {
    SCOPED_TRACE(bad);
    Load_Map(platform, "plan.bmp");
    ASSERT_TRUE(form->Picture1.hasPicture());
    Paint_Map(*form);

    const std::string file = path(bad).toStdString();
    std::string text;
    bool critical = false;
    Load_Map(platform, bad, {[&](QWidget* w) {
               auto* box = qobject_cast<QMessageBox*>(w);
               ASSERT_NE(box, nullptr);
               text = box->text().toStdString();
               critical = box->icon() == QMessageBox::Critical;
               box->button(QMessageBox::Ok)->click();
             }});
    EXPECT_TRUE(critical);
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_FALSE(form->Picture1.hasPicture());
    EXPECT_FLOAT_EQ(form->View.PictureWidth.num(), 0);
    EXPECT_EQ(form->View.PictureHeight, 0);
    EXPECT_EQ(form->View.MapPath, file);
    EXPECT_EQ(caption(), "Ortlux - " + file + " - nicht kalibriert -> Bitte Startpunkt setzen");
    Paint_Map(*form);
    EXPECT_EQ(first_difference(view().drawing(), black), "") << "no map in sight";
  }
  // The program goes on: the next map loads.
  Load_Map(platform, "ganz.jpg");
  EXPECT_TRUE(form->Picture1.hasPicture());
  EXPECT_TRUE(platform.window()->isVisible());
}

// The child of a death test runs the test again from its start; it finds the parent's
// folder here instead of making one of its own.
constexpr char RootVariable[] = "ORTLUX_SETTINGS_TEST_ROOT";

std::string file_text(const QString& path) { return file_bytes(path).toStdString(); }

// The first run opens the map, moves the window, sets the port, changes the calibration
// in memory and leaves with the close box.
[[noreturn]] void Run_Left_By_The_Close_Box(const QString& root) {
  QDir::setCurrent(root);
  QtPlatform platform("./");
  std::unique_ptr<Form1> form;
  Start_Up(platform, form);
  Load_Map(platform, "karte.bmp");
  form->Form.setLeft(1500);
  form->Form.setTop(1200);
  form->Form.setWidth(10500);
  form->Form.setHeight(6000);
  form->Text1.setText("7");
  form->Cal.RefX = Value::Single(123.5f);
  platform.window()->close();
  std::_Exit(3);
}

// The second run notes what the start-up restored, changes the calibration and leaves with "Ende".
[[noreturn]] void Run_Left_By_Ende(const QString& root) {
  QDir::setCurrent(root);
  QtPlatform platform("./");
  std::unique_ptr<Form1> form;
  const AtGuide g = Start_Up(platform, form);
  const Form1& f = *form;
  auto n = [](double v) { return QString::number(v).toStdString(); };
  const std::string seen =
      "guide before map: " + std::string(g.map_loaded || g.window_visible ? "no" : "yes") + "\n" +
      "caption: " + platform.window()->windowTitle().toStdString() + "\n" + "port: " + f.Text1.text() + "\n" +
      "place: " + n(f.Form.left()) + " " + n(f.Form.top()) + " " + n(f.Form.width()) + " " + n(f.Form.height()) +
      "\n" + "calibration: " + n(f.Cal.RefLon.num()) + " " + n(f.Cal.RefLat.num()) + " " + n(f.Cal.ScaleX.num()) +
      " " + n(f.Cal.ScaleY.num()) + " " + n(f.Cal.RefX.num()) + " " + n(f.Cal.RefY.num()) + "\n" +
      "picture: " + (f.Picture1.hasPicture() ? "yes " : "no ") + n(f.View.PictureWidth.num()) + " x " +
      n(f.View.PictureHeight) + "\n";
  const auto* view = qobject_cast<QtPictureBox*>(platform.control("Picture1"));
  const bool map_in_view =
      view && first_difference(view->drawing().copy(0, 0, 300, 200), pattern(300, 200)).empty();
  const std::string shown = std::string("view shows the map: ") + (map_in_view ? "yes" : "no") + "\n";
  QFile out(QDir(root).filePath("seen.txt"));
  if (out.open(QIODevice::WriteOnly)) out.write((seen + shown).data(), qint64(seen.size() + shown.size()));
  out.close();
  form->Cal.RefX = Value::Single(123.5f);
  QTest::mouseClick(Button_Of(platform, "Command2"), Qt::LeftButton);
  std::_Exit(3);
}

TEST(MapWindowDeathTest, SettingsOfOneRunRestoreTheNextWithTheMapAndItsCalibration) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::optional<QTemporaryDir> own;
  QString root = qEnvironmentVariable(RootVariable);
  if (root.isEmpty()) {
    own.emplace();
    ASSERT_TRUE(own->isValid());
    root = own->path();
    qputenv(RootVariable, root.toUtf8());
    ASSERT_TRUE(pattern(300, 200).save(QDir(root).filePath("karte.bmp"), "BMP"));
    write_bytes(QDir(root).filePath("karte.map"), Calibrated);
  }
  struct Unset {
    bool parent;
    ~Unset() {
      if (parent) qunsetenv(RootVariable);
    }
  } unset{own.has_value()};
  const QDir d(root);
  const std::string map = d.filePath("karte.bmp").toStdString();
  const std::string settings = "File=" + map + "\r\nPort=7\r\nTopX=1500\r\nTopY=1200\r\nWinX=10500\r\nWinY=6000\r\n";

  EXPECT_EXIT(Run_Left_By_The_Close_Box(root), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(file_text(d.filePath("Ortlux.ini")), settings);
  EXPECT_EQ(file_text(d.filePath("karte.map")), Calibrated) << "the close box saves no calibration";

  EXPECT_EXIT(Run_Left_By_Ende(root), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(file_text(d.filePath("seen.txt")),
            "guide before map: yes\n"
            "caption: Ortlux - " + map + " - ist kalibriert\n"
            "port: 7\n"
            "place: 1500 1200 10500 6000\n"
            "calibration: 11.5 48.25 1000 2000 10 20\n"
            "picture: yes 4500 x 3000\n"
            "view shows the map: yes\n");
  EXPECT_EQ(file_text(d.filePath("Ortlux.ini")), settings);
  EXPECT_EQ(file_text(d.filePath("karte.map")), "11.5,48.25,1000,2000,123.5,20\r\n") << "\"Ende\" saves it";
}

}  // namespace
}  // namespace ortlux::qt_test
