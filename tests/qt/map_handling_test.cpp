// Working the map by hand through the Qt platform: QTest mouse and key events on the
// real view of a real Form1 reach its handlers, and what they change shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "app/form1.hpp"
#include "map/map_view.hpp"
#include "picture_fixtures.hpp"
#include "platform/qt/qt_platform.hpp"
#include "qt_support.hpp"

namespace ortlux::qt_test {
namespace {

class MapHandling : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("Karte.bmp");
    ASSERT_TRUE(unique_picture(900, 600).save(path, "BMP"));
    f.View.MapPath = path.toStdString();
    ASSERT_NO_THROW(Load_MapPicture(f));
    Paint_Map(f);
    view = qobject_cast<QtPictureBox*>(platform.control("Picture1"));
    magnifier = qobject_cast<QtPictureBox*>(platform.control("Picture2"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(magnifier, nullptr);
    platform.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform.window()));
    QApplication::processEvents();
  }

  // A double-click on the view at a pixel, as the window system delivers it.
  void double_click(QPoint at) {
    QTest::mouseDClick(platform.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       view->mapTo(platform.window(), at));
  }

  QTemporaryDir dir;
  QtPlatform platform{dir.path().toStdString() + "/"};
  Form1 f{platform};
  QString path;
  QtPictureBox* view = nullptr;
  QtPictureBox* magnifier = nullptr;
};

TEST_F(MapHandling, RightDragPansAgainstTheMouseWithinTheLimitsAndRepaints) {
  ASSERT_TRUE(Shows_Picture_At(*view, 0, 0));
  // What lies beyond the view on the right and at the bottom, in twips.
  const double room_x = f.View.PictureWidth.num() - f.Picture1.width();
  const double room_y = f.View.PictureHeight - f.Picture1.height();
  ASSERT_GT(room_x, 600);
  ASSERT_GT(room_y, 450);

  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(300, 20));
  QTest::mouseMove(view, QPoint(340, 50));
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -600);
  EXPECT_FLOAT_EQ(f.View.OffsetY, -450);
  EXPECT_TRUE(Shows_Picture_At(*view, -40, -30));

  // Far beyond the picture's right and bottom ends: held where its ends meet the view's.
  QTest::mouseMove(view, QPoint(600, 360));
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), -room_x);
  EXPECT_FLOAT_EQ(f.View.OffsetY, static_cast<float>(-room_y));
  EXPECT_TRUE(Shows_Picture_At(*view, static_cast<int>(-room_x / 15), static_cast<int>(-room_y / 15)));

  // Past its left and top ends: back at 0, never beyond.
  QTest::mouseMove(view, QPoint(1, 1));
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), 0);
  EXPECT_FLOAT_EQ(f.View.OffsetY, 0);
  EXPECT_TRUE(Shows_Picture_At(*view, 0, 0));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));

  // Without a button the mouse only moves.
  QTest::mouseMove(view, QPoint(100, 100));
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), 0);
  EXPECT_TRUE(Shows_Picture_At(*view, 0, 0));
}

TEST_F(MapHandling, APressShowsTheMapAroundItTwiceAsLargeInTheMagnifier) {
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
  const QImage& shown = magnifier->shown();
  const QImage& pic = view->ownPicture();
  for (int j = 0; j < 65; j += 4)
    for (int i = 0; i < 65; i += 4) {
      // The press lies on the middle (33rd) pixel.
      const QRgb want = pic.pixel(120 - 32 + i, 90 - 32 + j);
      ASSERT_EQ(shown.pixel(1 + 2 * i, 1 + 2 * j), want) << i << "," << j;
      ASSERT_EQ(shown.pixel(2 + 2 * i, 2 + 2 * j), want) << i << "," << j;
    }
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
}

TEST_F(MapHandling, PressesOnTheMarkerDragTheReferenceLeftAndTheScalesRightShiftTenfold) {
  f.Cal.Stage = Value::Int16(1);
  f.Cal.RefX = Value::Single(1000);
  f.Cal.RefY = Value::Single(2000);
  f.Fix.MarkerX = 3000;  // pixel 200, 100
  f.Fix.MarkerY = 1500;

  // Beside the marker (a cell of 250 twips away): nothing is dragged.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(218, 100));
  QTest::mouseMove(view, QPoint(228, 105));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(228, 105));
  EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), 1000);
  EXPECT_DOUBLE_EQ(f.Cal.RefY.num(), 2000);

  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  EXPECT_TRUE(f.RefDragging);
  QTest::mouseMove(view, QPoint(210, 105));
  EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), 1150);
  EXPECT_DOUBLE_EQ(f.Cal.RefY.num(), 2075);

  // The factor multiplies the mouse position itself.
  view->setFocus();
  QTest::keyPress(view, Qt::Key_Shift);
  ASSERT_EQ(f.MouseFactor, 10);
  QTest::mouseMove(view, QPoint(211, 105));
  EXPECT_DOUBLE_EQ(f.Cal.RefX.num(), -2000 + 3165 * 10);
  EXPECT_DOUBLE_EQ(f.Cal.RefY.num(), 500 + 1575 * 10);
  QTest::keyRelease(view, Qt::Key_Shift);
  EXPECT_EQ(f.MouseFactor, 1);

  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(211, 105));
  EXPECT_FALSE(f.RefDragging);
  QTest::mouseMove(view, QPoint(300, 200));
  EXPECT_DOUBLE_EQ(f.Cal.RefY.num(), 500 + 1575 * 10);

  // A right press on the marker drags the scales, four times as fast, and does not pan.
  f.Cal.ScaleX = Value::Single(40000);
  f.Cal.ScaleY = Value::Single(-40000);
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 100));
  QTest::mouseMove(view, QPoint(210, 95));
  EXPECT_DOUBLE_EQ(f.Cal.ScaleX.num(), 40000 - 3000 + 3150 * 4);
  EXPECT_DOUBLE_EQ(f.Cal.ScaleY.num(), -40000 - 1500 + 1425 * 4);
  EXPECT_DOUBLE_EQ(f.View.OffsetX.num(), 0);
  EXPECT_FLOAT_EQ(f.View.OffsetY, 0);
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(210, 95));
  EXPECT_EQ(f.ScaleDragging, 0);
}

TEST_F(MapHandling, AModifierWithAKeySetsTheFactorTenAndAnyReleaseOne) {
  view->setFocus();
  struct Row {
    const char* name;
    bool press;
    int key;
    Qt::KeyboardModifiers mods;
    int16_t want;
  } rows[] = {
      {"a plain key leaves 1", true, Qt::Key_A, Qt::NoModifier, 1},
      {"Ctrl pressed", true, Qt::Key_Control, Qt::NoModifier, 10},
      {"a plain key with Ctrl held stays 10", true, Qt::Key_B, Qt::ControlModifier, 10},
      {"its release", false, Qt::Key_B, Qt::ControlModifier, 1},
      {"Alt with a key", true, Qt::Key_C, Qt::AltModifier, 10},
      {"a plain key leaves 10", true, Qt::Key_D, Qt::NoModifier, 10},
      {"any release", false, Qt::Key_D, Qt::NoModifier, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.press)
      QTest::keyPress(view, Qt::Key(r.key), r.mods);
    else
      QTest::keyRelease(view, Qt::Key(r.key), r.mods);
    EXPECT_EQ(f.MouseFactor, r.want);
  }
}

TEST_F(MapHandling, TwoDoubleClicksTakeTheCalibrationThroughTheInputBoxesAndKalibNeuResets) {
  const std::string lon_prompt = "Geben sie den Längengrade ein (in Grad.Minute) oder übernehmen sie ihn.";
  const std::string lat_prompt = "Geben sie den Breitengrad ein (in Grad.Minute) oder übernehmen sie ihn.";
  // The receiver's last texts are offered.
  f.Fix.LonText = "01130.000";
  f.Fix.LatText = "4812.000";
  auto box = [](const std::string& title, const std::string& prompt, const char* offered, const char* typed) {
    return [=](QWidget* w) {
      auto* dlg = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(dlg, nullptr) << "not an input box: " << w->windowTitle().toStdString();
      EXPECT_EQ(dlg->windowTitle().toStdString(), title);
      EXPECT_EQ(dlg->labelText().toStdString(), prompt);
      EXPECT_EQ(dlg->textValue().toStdString(), offered);
      if (typed) dlg->setTextValue(QString::fromUtf8(typed));
      dlg->accept();
    };
  };
  const std::string first = "Den 1. Kalibrierungspunkt setzen", second = "Den 2. Kalibrierungspunkt setzen";

  // Pan first, so that the points are taken in picture twips, not view twips.
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
  QTest::mouseMove(view, QPoint(350, 250));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(350, 250));
  ASSERT_DOUBLE_EQ(f.View.OffsetX.num(), -750);

  {
    test::ModalScript script({box(first, lon_prompt, "01130.000", nullptr), box(first, lat_prompt, "4812.000", nullptr)});
    double_click(QPoint(17, 83));  // picture pixel 67, 133
    EXPECT_EQ(script.handled(), 2u);
  }
  EXPECT_FLOAT_EQ(f.Points.P[1].X, 1005);
  EXPECT_FLOAT_EQ(f.Points.P[1].Y, 1995);
  EXPECT_DOUBLE_EQ(f.Cal.RefLon.num(), 11.5f);
  EXPECT_DOUBLE_EQ(f.Cal.RefLat.num(), 48.2f);
  EXPECT_DOUBLE_EQ(f.Cal.Stage.num(), 1);
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + f.View.MapPath + " - Startpunkt gesetzt -> Bitte weiteren Punkt setzen");
  // The place is marked where the user clicked: the ring of 10 pixels around it.
  EXPECT_TRUE(Red_Near(view->drawing(), 17 + 10, 83));

  {
    // The "," retry: a comma typed for the point.
    test::ModalScript script({box(second, lon_prompt, "01130.000", "01136,000"), box(second, lat_prompt, "4812.000", "4806,000")});
    double_click(QPoint(283, 350));  // picture pixel 333, 400
    EXPECT_EQ(script.handled(), 2u);
  }
  EXPECT_FLOAT_EQ(f.Points.P[2].X, 4995);
  EXPECT_FLOAT_EQ(f.Points.P[2].Y, 6000);
  EXPECT_NEAR(f.Cal.ScaleX.num(), 39900, 1);
  EXPECT_NEAR(f.Cal.ScaleY.num(), -40050, 1);
  EXPECT_DOUBLE_EQ(f.Cal.Stage.num(), 1);
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + f.View.MapPath + " - ist kalibriert");
  EXPECT_TRUE(Shows_Picture_At(*view, -50, -50));  // repainted: the mark is gone

  // A cancelled box: no point is taken, the calibration stays.
  {
    test::ModalScript script({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                              [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    double_click(QPoint(200, 200));
    EXPECT_EQ(script.handled(), 2u);
  }
  EXPECT_NEAR(f.Cal.ScaleX.num(), 39900, 1);
  EXPECT_DOUBLE_EQ(f.Cal.Stage.num(), 1);
  EXPECT_FLOAT_EQ(f.Points.P[2].Lon, 0);

  auto* kalib_neu = qobject_cast<QPushButton*>(platform.control("Command6"));
  ASSERT_NE(kalib_neu, nullptr);
  QTest::mouseClick(kalib_neu, Qt::LeftButton);
  for (const Value* v : {&f.Cal.RefLon, &f.Cal.RefLat, &f.Cal.ScaleX, &f.Cal.ScaleY, &f.Cal.RefX, &f.Cal.RefY,
                         &f.Cal.Stage})
    EXPECT_DOUBLE_EQ(v->num(), 0);
  EXPECT_EQ(f.Form.caption(), "Ortlux - " + f.View.MapPath + " - nicht kalibriert -> Bitte Startpunkt setzen");
}

}  // namespace
}  // namespace ortlux::qt_test
