// Drawing on the persistent image: the own picture at an offset, lines, circles, the
// enlarging copy into the magnifier.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>

#include "picture_fixtures.hpp"

namespace ortlux::qt_test {
namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb RedPixel = 0xFFFF0000;
constexpr QRgb BluePixel = 0xFF0000FF;
const ortlux::Colour Blue = ortlux::RGB(0, 0, 255);

// Twips of a pixel coordinate at 15 twips per pixel.
float tw(double px) { return static_cast<float>(px * 15); }

class Drawing : public ::testing::Test {
 protected:
  QRgb at(int x, int y) const { return box.drawing().pixel(x, y); }
  QTemporaryDir dir;
  QtPictureBox box{nullptr, box_spec(100, 80), 15, 15, true};
};

TEST_F(Drawing, StartsAsTheViewInItsBackground) {
  EXPECT_EQ(box.drawing().size(), QSize(100, 80));
  EXPECT_EQ(box.width(), 1500);
  EXPECT_EQ(box.height(), 1200);
  EXPECT_EQ(at(0, 0), Black);
  EXPECT_EQ(at(99, 79), Black);
  EXPECT_FALSE(box.hasPicture());
}

TEST_F(Drawing, PaintPictureCopiesThePictureAtItsOffsetAndKeepsTheRest) {
  const QImage pic = pattern(60, 40);
  ASSERT_TRUE(pic.save(dir.filePath("p.bmp"), "BMP"));
  ASSERT_TRUE(box.loadPicture(dir.filePath("p.bmp").toStdString()).ok);

  box.setDrawWidth(1);
  box.line(tw(0), tw(70), tw(99), tw(70), ortlux::White);  // a mark the picture will not cover
  box.paintPicture(tw(0), tw(0));
  box.paintPicture(tw(25), tw(12));
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      QRgb want = Black;
      if (x >= 25 && x < 85 && y >= 12 && y < 52) {
        want = pic.pixel(x - 25, y - 12);
      } else if (x < 60 && y < 40) {
        want = pic.pixel(x, y);  // the first paint, where the second did not reach
      } else if (y == 70) {
        want = 0xFFFFFFFF;
      }
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }

  // Clipped on every side, and nothing at all far away.
  box.paintPicture(tw(-7), tw(-5));
  EXPECT_EQ(at(0, 0), pic.pixel(7, 5));
  EXPECT_EQ(at(52, 34), pic.pixel(59, 39));
  EXPECT_EQ(at(53, 34), pic.pixel(53 - 25, 34 - 12));
  const QImage before = box.drawing();
  box.paintPicture(-3.0e9f, 5.0e8f);
  box.paintPicture(3.0e7f, -3.0e7f);
  EXPECT_EQ(box.drawing(), before);
}

// A new map shows at once, before anything paints it at the view offset; the marks on
// the old one go, and a map that fails to load leaves none in sight.
TEST_F(Drawing, ANewPictureShowsAtOnceFromTheTopLeftOnTheBackground) {
  const QImage pic = pattern(60, 40);
  ASSERT_TRUE(pic.save(dir.filePath("p.bmp"), "BMP"));
  box.line(tw(0), tw(70), tw(99), tw(70), ortlux::White);
  ASSERT_TRUE(box.loadPicture(dir.filePath("p.bmp").toStdString()).ok);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(at(x, y), x < 60 && y < 40 ? pic.pixel(x, y) : Black) << x << "," << y;

  ASSERT_FALSE(box.loadPicture(dir.filePath("nowhere.bmp").toStdString()).ok);
  QImage black(100, 80, QImage::Format_RGB32);
  black.fill(Black);
  EXPECT_EQ(box.drawing(), black);
}

TEST_F(Drawing, FollowsTheBoxSizeAndKeepsWhatItShowed) {
  box.setDrawWidth(1);
  box.line(tw(0), tw(5), tw(99), tw(5), ortlux::White);
  box.resize(120, 90);  // hidden: Qt tells the widget only when it is shown
  box.line(tw(110), tw(0), tw(110), tw(89), ortlux::Red);
  ASSERT_EQ(box.drawing().size(), QSize(120, 90));
  EXPECT_EQ(at(50, 5), 0xFFFFFFFF);
  EXPECT_EQ(at(110, 85), RedPixel);
  EXPECT_EQ(at(105, 85), Black);
  EXPECT_EQ(box.width(), 1800);
}

TEST_F(Drawing, AGreyPictureIsPaintedInItsGreys) {
  QImage grey(20, 10, QImage::Format_Grayscale8);
  grey.fill(QColor(100, 100, 100));
  ASSERT_TRUE(grey.save(dir.filePath("g.jpg"), "JPG", 100));
  ASSERT_TRUE(box.loadPicture(dir.filePath("g.jpg").toStdString()).ok);
  box.paintPicture(tw(5), tw(5));
  for (QPoint p : {QPoint(5, 5), QPoint(24, 14)}) {
    const QRgb c = at(p.x(), p.y());
    EXPECT_NEAR(qRed(c), 100, 2);
    EXPECT_EQ(qRed(c), qGreen(c));
    EXPECT_EQ(qRed(c), qBlue(c));
  }
  EXPECT_EQ(at(25, 5), Black);
  EXPECT_EQ(at(25, 15), Black);
}

TEST_F(Drawing, LinesAtTheDrawWidthInTheirColour) {
  box.setDrawWidth(3);
  box.line(tw(10), tw(20), tw(40), tw(20), ortlux::Red);
  for (int dy : {-1, 0, 1}) EXPECT_EQ(at(25, 20 + dy), RedPixel) << dy;
  EXPECT_EQ(at(25, 18), Black);
  EXPECT_EQ(at(25, 22), Black);
  EXPECT_EQ(at(45, 20), Black);

  box.line(tw(60), tw(10), tw(60), tw(60), ortlux::White);  // the width persists
  for (int dx : {-1, 0, 1}) EXPECT_EQ(at(60 + dx, 30), 0xFFFFFFFF) << dx;
  EXPECT_EQ(at(58, 30), Black);

  box.setDrawWidth(1);
  box.line(tw(10), tw(50), tw(40), tw(50), Blue);
  EXPECT_EQ(at(25, 50), BluePixel);
  EXPECT_EQ(at(25, 49), Black);
  EXPECT_EQ(at(25, 51), Black);
}

TEST_F(Drawing, LinesFarOutsideAreClippedAlongTheirCourse) {
  box.setDrawWidth(3);
  // A diagonal through the whole view from millions of twips away.
  box.line(-4.5e6f, -4.5e6f, 4.5e6f, 4.5e6f, ortlux::Red);
  for (int i : {0, 30, 79}) EXPECT_EQ(at(i, i), RedPixel) << i;
  EXPECT_EQ(at(30, 40), Black);
  // Wholly outside: nothing.
  const QImage before = box.drawing();
  box.line(-3e9f, 5e8f, -2e9f, 9e8f, ortlux::White);
  box.line(tw(200), tw(-50), tw(300), tw(500), ortlux::White);
  EXPECT_EQ(box.drawing(), before);
}

TEST_F(Drawing, BatchedLinesGiveThePixelsOfSeparateLines) {
  QtPictureBox one_by_one(nullptr, box_spec(100, 80), 15, 15, true);
  QRandomGenerator rng(4711);
  std::vector<ortlux::Segment> segs;
  auto coord = [&](double span) { return static_cast<float>((rng.generateDouble() * 1.4 - 0.2) * span * 15); };
  for (int i = 0; i < 999; ++i) segs.push_back({coord(100), coord(80), coord(100), coord(80)});
  segs.push_back({-2.0e7f, 300, 2.0e7f, 600});  // far ends
  segs.push_back({700, 700, 700, 700});         // a point
  for (int width : {1, 3}) {
    SCOPED_TRACE(width);
    box.setDrawWidth(static_cast<int16_t>(width));
    one_by_one.setDrawWidth(static_cast<int16_t>(width));
    box.lines(segs, ortlux::Red);
    for (const auto& s : segs) one_by_one.line(s.x1, s.y1, s.x2, s.y2, ortlux::Red);
    box.lines(std::span(segs).first(100), ortlux::White);
    for (const auto& s : std::span(segs).first(100)) one_by_one.line(s.x1, s.y1, s.x2, s.y2, ortlux::White);
    EXPECT_EQ(box.drawing(), one_by_one.drawing());
  }
}

// The track is drawn again after every sentence with one point more, the oldest gone,
// now and then its newest point moved, the whole of it shifted by a scroll, at another
// width or in a resized box: what is kept of the last batch must never change a pixel.
TEST_F(Drawing, ABatchDrawnAgainAndAgainGivesThePixelsOfSeparateLines) {
  QtPictureBox one_by_one(nullptr, box_spec(100, 80), 15, 15, true);
  QRandomGenerator rng(815);
  std::vector<QPointF> ring;  // pixels
  QPointF at(50, 40);
  auto step = [&] {
    at += QPointF(rng.generateDouble() * 9 - 4.5, rng.generateDouble() * 7 - 3.5);
    at = QPointF(std::clamp(at.x(), -15.0, 115.0), std::clamp(at.y(), -15.0, 95.0));
    ring.push_back(at);
    if (ring.size() > 60) ring.erase(ring.begin());
  };
  for (int i = 0; i < 60; ++i) step();
  const ortlux::Colour colours[] = {ortlux::Red, ortlux::White, Blue};
  for (int pass = 0; pass < 400; ++pass) {
    SCOPED_TRACE(pass);
    if (pass % 5 == 2) {
      // The newest point moved along one axis: a segment from the same start to
      // another end, next to the same segments as before.
      (pass % 2 ? ring.back().rx() : ring.back().ry()) += rng.bounded(2) ? 2 : -2;
    } else {
      step();
    }
    if (pass % 97 == 50) {  // a scroll: every point moves
      const QPointF by(rng.bounded(21) - 10, rng.bounded(21) - 10);
      for (QPointF& p : ring) p += by;
    }
    if (pass == 150 || pass == 300) {
      box.setDrawWidth(pass == 150 ? 1 : 3);
      one_by_one.setDrawWidth(pass == 150 ? 1 : 3);
    } else if (pass == 0) {
      box.setDrawWidth(3);
      one_by_one.setDrawWidth(3);
    }
    if (pass == 250) {
      box.resize(90, 70);
      one_by_one.resize(90, 70);
    }
    // The ring's seam moves along: the segment into the oldest point is left out, and
    // some segments come twice.
    std::vector<ortlux::Segment> segs;
    const size_t seam = static_cast<size_t>(pass) % ring.size();
    for (size_t k = 1; k < ring.size(); ++k) {
      if (k == seam) continue;
      segs.push_back({tw(ring[k - 1].x()), tw(ring[k - 1].y()), tw(ring[k].x()), tw(ring[k].y())});
      if (k % 17 == 0) segs.push_back(segs.back());
    }
    const ortlux::Colour c = colours[pass % 3];
    box.lines(segs, c);
    for (const auto& s : segs) one_by_one.line(s.x1, s.y1, s.x2, s.y2, c);
    ASSERT_EQ(box.drawing(), one_by_one.drawing());
  }
}

TEST_F(Drawing, CirclesOutlinedInTheForeColourAndFilledWhenSolid) {
  box.setDrawWidth(3);
  box.setForeColor(ortlux::Red);
  box.setFillColor(Blue);
  box.setFillStyle(ortlux::FillTransparent);
  box.circle(tw(25), tw(25), tw(10));  // a ring of radius 10 pixels
  for (int d : {9, 10, 11}) {
    EXPECT_EQ(at(25 + d, 25), RedPixel) << d;
    EXPECT_EQ(at(25, 25 - d), RedPixel) << d;
  }
  EXPECT_EQ(at(25 + 7, 25), Black);
  EXPECT_EQ(at(25 + 13, 25), Black);
  EXPECT_EQ(at(25, 25), Black);

  box.setFillStyle(ortlux::FillSolid);
  box.circle(tw(70), tw(25), tw(10));
  EXPECT_EQ(at(70, 25), BluePixel);
  EXPECT_EQ(at(70 + 5, 25), BluePixel);
  EXPECT_EQ(at(70 + 10, 25), RedPixel);
  EXPECT_EQ(at(70 + 13, 25), Black);

  // The state persists: the next circle is filled and outlined as set before.
  box.circle(tw(25), tw(60), tw(6));
  EXPECT_EQ(at(25, 60), BluePixel);
  EXPECT_EQ(at(25 + 6, 60), RedPixel);
  box.setDrawWidth(1);
  box.setFillStyle(ortlux::FillTransparent);
  box.setForeColor(ortlux::White);
  box.circle(tw(70), tw(60), tw(8));
  EXPECT_EQ(at(70 + 8, 60), 0xFFFFFFFF);
  EXPECT_EQ(at(70 + 7, 60), Black);
  EXPECT_EQ(at(70 + 9, 60), Black);
  EXPECT_EQ(at(70, 60), Black);
}

TEST_F(Drawing, CirclesFarOutsideOrHugeAreClipped) {
  box.setDrawWidth(3);
  box.setForeColor(ortlux::Red);
  box.setFillColor(Blue);
  box.setFillStyle(ortlux::FillSolid);
  const QImage before = box.drawing();
  box.circle(-3e9f, 3e9f, 90);
  box.circle(tw(500), tw(40), tw(100));
  EXPECT_EQ(box.drawing(), before);

  // A circle of a million pixels whose top passes through row 40 of the view.
  box.circle(tw(50), tw(40 + 1e6), tw(1e6));
  EXPECT_EQ(at(50, 40), RedPixel);
  EXPECT_EQ(at(50, 60), BluePixel);
  EXPECT_EQ(at(50, 30), Black);
  // One that holds the whole view inside: only its fill shows.
  box.setFillColor(ortlux::White);
  box.circle(tw(50), tw(40), 2e9f);
  EXPECT_EQ(at(0, 0), 0xFFFFFFFF);
  EXPECT_EQ(at(99, 79), 0xFFFFFFFF);
}

class Magnifier : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pic.save(dir.filePath("p.bmp"), "BMP"));
    ASSERT_TRUE(view.loadPicture(dir.filePath("p.bmp").toStdString()).ok);
    view.paintPicture(0, 0);
  }
  QTemporaryDir dir;
  const QImage pic = pattern(100, 80);
  QtPictureBox view{nullptr, box_spec(100, 80), 15, 15, true};
  QtPictureBox magnifier{nullptr, box_spec(136, 136, "Picture2"), 15, 15, false};
};

TEST_F(Magnifier, EnlargesTwofoldNearestNeighbourAtOneOne) {
  magnifier.stretchFrom(view, 1, 1, 130, 130, 20, 10, 65, 65);
  const QImage& shown = magnifier.shown();
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 136; ++x) {
      const bool inside = x >= 1 && x < 131 && y >= 1 && y < 131;
      const QRgb want = inside ? pic.pixel(20 + (x - 1) / 2, 10 + (y - 1) / 2) : Black;
      ASSERT_EQ(shown.pixel(x, y), want) << x << "," << y;
    }
  EXPECT_TRUE(magnifier.drawing().isNull());  // it keeps no persistent image
}

TEST_F(Magnifier, SourceBeyondTheViewGivesBlack) {
  const QImage& shown = magnifier.shown();
  // Left of and below the view; right of and above it.
  for (QPoint corner : {QPoint(-32, 50), QPoint(70, -20)}) {
    magnifier.stretchFrom(view, 1, 1, 130, 130, corner.x(), corner.y(), 65, 65);
    for (int i = 0; i < 65; ++i)
      for (int j = 0; j < 65; ++j) {
        const int sx = corner.x() + i, sy = corner.y() + j;
        const QRgb want = (sx >= 0 && sx < 100 && sy >= 0 && sy < 80) ? pic.pixel(sx, sy) : Black;
        ASSERT_EQ(shown.pixel(1 + 2 * i, 1 + 2 * j), want) << i << "," << j;
        ASSERT_EQ(shown.pixel(2 + 2 * i, 2 + 2 * j), want) << i << "," << j;
      }
  }
  // Wholly outside, and far away: all black, no crash.
  magnifier.stretchFrom(view, 1, 1, 130, 130, 2000000000, -2000000000, 65, 65);
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 136; ++x) ASSERT_EQ(shown.pixel(x, y), Black);
}

// Any scale, not only the magnifier's: each destination pixel takes the source pixel
// under its centre, sx + (2i + 1) sw / (2 dw) rounded down, black beyond the source.
TEST(StretchCopy, TakesTheSourcePixelUnderEachDestinationCentre) {
  const QImage src = pattern(100, 80);
  struct Case {
    const char* name;
    int dx, dy, dw, dh, sx, sy, sw, sh;
  };
  const Case cases[] = {
      {"twofold", 1, 1, 130, 130, 20, 10, 65, 65},  {"threefold, odd", 0, 3, 61, 47, 5, 7, 20, 15},
      {"shrunk", 2, 2, 37, 29, 0, 0, 99, 79},       {"uneven", 0, 0, 70, 50, 3, 1, 41, 33},
      {"past the edges", -7, -5, 90, 90, 70, -20, 45, 130}, {"one pixel", 10, 10, 40, 1, 50, 40, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QImage dst(80, 70, QImage::Format_RGB32);
    dst.fill(qRgb(1, 2, 3));
    const QImage before = dst;
    stretch_copy(dst, k.dx, k.dy, k.dw, k.dh, src, k.sx, k.sy, k.sw, k.sh);
    for (int y = 0; y < dst.height(); ++y)
      for (int x = 0; x < dst.width(); ++x) {
        QRgb want = before.pixel(x, y);
        if (x >= k.dx && x < k.dx + k.dw && y >= k.dy && y < k.dy + k.dh) {
          const int64_t sx = k.sx + (2 * int64_t(x - k.dx) + 1) * k.sw / (2 * int64_t(k.dw));
          const int64_t sy = k.sy + (2 * int64_t(y - k.dy) + 1) * k.sh / (2 * int64_t(k.dh));
          want = sx >= 0 && sx < 100 && sy >= 0 && sy < 80 ? src.pixel(int(sx), int(sy)) : Black;
        }
        ASSERT_EQ(dst.pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST_F(Magnifier, ACopyShowsUntilThePlatformRepaintsTheBox) {
  QWidget window;
  window.resize(300, 200);
  auto* shown_box = new QtPictureBox(&window, box_spec(136, 136, "Picture2"), 15, 15, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();

  shown_box->stretchFrom(view, 1, 1, 130, 130, 0, 0, 65, 65);
  QApplication::processEvents();  // the repaint the copy asked for
  EXPECT_EQ(shown_box->shown().pixel(1, 1), pic.pixel(0, 0));
  EXPECT_EQ(shown_box->shown().pixel(130, 130), pic.pixel(64, 64));

  shown_box->repaint();  // the platform's own repaint
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 136; ++x) ASSERT_EQ(shown_box->shown().pixel(x, y), Black) << x << "," << y;

  shown_box->stretchFrom(view, 1, 1, 130, 130, 30, 10, 65, 65);  // the next copy shows again
  QApplication::processEvents();
  EXPECT_EQ(shown_box->shown().pixel(1, 1), pic.pixel(30, 10));
}

}  // namespace
}  // namespace ortlux::qt_test
