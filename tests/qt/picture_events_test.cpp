// Mouse and key events of the view, as the form's handlers receive them.

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QTest>
#include <string>
#include <vector>

#include "picture_fixtures.hpp"

namespace ortlux::qt_test {
namespace {

// Records the view's events as short lines, "Down 1 0 150 300".
class Recorder : public ortlux::FormEvents {
 public:
  std::vector<std::string> seen;
  // The double-click test clears this to keep mouse moves out of the record; the other events are
  // recorded either way.
  bool moves = true;

  void Form_Load() override {}
  void Form_Unload() override {}
  void Command1_Click() override {}
  void Command2_Click() override {}
  void Command3_Click() override {}
  void Command4_Click() override {}
  void Command5_Click() override {}
  void Command6_Click() override {}
  void Picture1_MouseDown(int16_t b, int16_t s, float x, float y) override { mouse("Down", b, s, x, y); }
  void Picture1_MouseMove(int16_t b, int16_t s, float x, float y) override {
    if (moves) mouse("Move", b, s, x, y);
  }
  void Picture1_MouseUp(int16_t b, int16_t s, float x, float y) override { mouse("Up", b, s, x, y); }
  void Picture1_KeyDown(int16_t k, int16_t s) override { key("KeyDown", k, s); }
  void Picture1_KeyUp(int16_t k, int16_t s) override { key("KeyUp", k, s); }
  void Picture1_DblClick() override { seen.push_back("DblClick"); }

 private:
  // The two integers are the button and the modifier mask, then come x and y in twips: a left
  // press with no modifier at pixel (10, 20) reads "Down 1 0 150 300" at 15 twips per pixel.
  void mouse(const char* what, int16_t b, int16_t s, float x, float y) {
    seen.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " + num(x) + " " + num(y));
  }
  void key(const char* what, int16_t k, int16_t s) {
    seen.push_back(std::string(what) + " " + std::to_string(k) + " " + std::to_string(s));
  }
  // QString::number writes a whole value without decimals, "150", where std::to_string would give
  // "150.000000". It keeps six significant digits, enough for the coordinates of these small
  // boxes.
  static std::string num(float v) { return QString::number(v).toStdString(); }
};

using Lines = std::vector<std::string>;

// Each test gets a fresh exposed window holding one view wired to the recorder. A test sends
// input, then compares take() with the exact lines it expects.
class ViewEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 200);
    view = new QtPictureBox(&window, box_spec(100, 80), 15, 15, true);
    // Off the window's origin, so that a position reported relative to the window instead of the
    // view would show up as a wrong number.
    view->move(20, 10);
    view->setEvents(&rec);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A widget can hold the keyboard focus only in the active window, which the focus test relies
    // on.
    window.activateWindow();
    QApplication::processEvents();
  }
  // Swapping empties the record, so each call returns only what arrived since the last one.
  Lines take() {
    Lines l;
    l.swap(rec.seen);
    return l;
  }
  // Delivers the event directly and synchronously, whatever has the focus, with exactly the
  // modifiers given. That lets a test reproduce combinations that differ between window systems.
  void key(QEvent::Type type, int k, Qt::KeyboardModifiers m, bool repeat = false) {
    QKeyEvent e(type, k, m, QString(), repeat);
    QApplication::sendEvent(view, &e);
  }

  // Declared before the window so that it is destroyed after it: the window deletes its child
  // view, which was given this recorder's address.
  Recorder rec;
  QWidget window;
  QtPictureBox* view = nullptr;
};

// A press or release names the one button that changed, a move the sum of those held: left 1 and
// right 2 give "Move 3", and after the left is released "Move 2". The modifiers add up likewise,
// Shift 1, Ctrl 2 and Alt 4, so Ctrl with Alt gives 6.
TEST_F(ViewEvents, MouseButtonsModifiersAndTwips) {
  QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseMove(view, QPoint(12, 21));
  QTest::mousePress(view, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, QPoint(12, 21));
  QTest::mouseMove(view, QPoint(13, 22));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(13, 22));
  QTest::mouseMove(view, QPoint(14, 23));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(14, 23));
  QTest::mousePress(view, Qt::MiddleButton, Qt::NoModifier, QPoint(0, 79));
  QTest::mouseRelease(view, Qt::MiddleButton, Qt::NoModifier, QPoint(0, 79));
  QTest::mouseMove(view, QPoint(99, 0));
  EXPECT_EQ(take(), (Lines{"Down 1 1 150 300", "Move 1 0 180 315", "Down 2 6 180 315", "Move 3 0 195 330",
                           "Up 1 0 195 330", "Move 2 0 210 345", "Up 2 0 210 345", "Down 4 0 0 1185",
                           "Up 4 0 0 1185", "Move 0 0 1485 0"}));
}

TEST_F(ViewEvents, AClickGivesTheViewTheKeyboardFocus) {
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  other->setGeometry(200, 10, 50, 50);
  other->show();
  // The focus starts elsewhere, so finding it on the view afterwards can only be the click's
  // doing.
  other->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), other);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(QApplication::focusWidget(), view);
  // Sent to whichever widget has the focus, so the key lines in the record confirm that typing now
  // reaches the view.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
  EXPECT_EQ(take(), (Lines{"Down 1 0 75 75", "Up 1 0 75 75", "KeyDown 66 0", "KeyUp 66 0"}));
}

TEST_F(ViewEvents, ADoubleClickRaisesItsOwnEventInPlaceOfTheSecondPress) {
  rec.moves = false;
  QWindow* w = window.windowHandle();
  ASSERT_NE(w, nullptr);
  // Sent to the native window, so the point must be in window coordinates: (4, 6) in the view
  // becomes (24, 16). The events still report the view's own position, 60 and 90 twips.
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, view->mapTo(&window, QPoint(4, 6)));
  // The second press becomes "DblClick", but its release still arrives, so a handler sees two Ups
  // for one Down.
  EXPECT_EQ(take(), (Lines{"Down 1 0 60 90", "Up 1 0 60 90", "DblClick", "Up 1 0 60 90"}));

  // Only the left button double-clicks; the right one's second press stays a press.
  QTest::mouseDClick(w, Qt::RightButton, Qt::NoModifier, view->mapTo(&window, QPoint(4, 6)));
  EXPECT_EQ(take(), (Lines{"Down 2 0 60 90", "Up 2 0 60 90", "Down 2 0 60 90", "Up 2 0 60 90"}));
}

// The mask describes the state after the event: pressing a modifier adds its own bit and releasing
// it takes the bit away, whatever the delivered modifiers say. With Ctrl held, pressing Alt gives
// 2 + 4 = 6 and releasing it gives 2 again.
TEST_F(ViewEvents, KeyMaskIncludesAModifierKeyBeingPressed) {
  struct Row {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers mods;  // as the window system delivers them
    std::string want;
  } rows[] = {
      {"Shift pressed, not yet in the modifiers", QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, "KeyDown 16 1"},
      {"Shift pressed, already in the modifiers (X11)", QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier,
       "KeyDown 16 1"},
      {"Shift released, still in the modifiers (X11)", QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier,
       "KeyUp 16 0"},
      {"Shift released, gone from the modifiers", QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, "KeyUp 16 0"},
      {"Ctrl pressed", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, "KeyDown 17 2"},
      {"Alt pressed with Ctrl held", QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier, "KeyDown 18 6"},
      {"Alt released with Ctrl held", QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier,
       "KeyUp 18 2"},
      {"A with Ctrl held", QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "KeyDown 65 2"},
      {"A released with Ctrl held", QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, "KeyUp 65 2"},
      {"Z alone", QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "KeyDown 90 0"},
      {"7 with Shift and Alt", QEvent::KeyPress, Qt::Key_7, Qt::ShiftModifier | Qt::AltModifier, "KeyDown 55 5"},
      {"F1", QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, "KeyDown 112 0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    key(r.type, r.key, r.mods);
    // Taken within the loop, so a row that raises an extra event or none fails under its own name.
    EXPECT_EQ(take(), Lines{r.want});
  }
  // A held key repeats its press and is released once.
  key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // The release marked as a repeat must leave no line: four events go in and three come out.
  key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, true);
  key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true);
  key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(take(), (Lines{"KeyDown 65 0", "KeyDown 65 0", "KeyUp 65 0"}));
}

TEST_F(ViewEvents, KeysTypedThroughQTest) {
  view->setFocus();
  QTest::keyPress(view, Qt::Key_Shift);
  QTest::keyRelease(view, Qt::Key_Shift);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  const Lines got = take();
  // Two lines for Shift and two for A are the least that can come. Stopping here also guards the
  // indexing below.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "KeyDown 16 1");
  EXPECT_EQ(got[1], "KeyUp 16 0");
  // Searched for rather than indexed, since QTest may send events for the Ctrl key itself around
  // the A.
  EXPECT_NE(std::find(got.begin(), got.end(), "KeyDown 65 2"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "KeyUp 65 2"), got.end());
}

TEST_F(ViewEvents, ABoxWithoutHandlersRaisesNothing) {
  // This box never gets setEvents, so clicks on it must pass without a handler to call, without
  // taking the focus and without reaching the recorder of the view beside it.
  auto* magnifier = new QtPictureBox(&window, box_spec(50, 50, "Picture2"), 15, 15, false);
  magnifier->move(150, 10);
  magnifier->show();
  QTest::mouseClick(magnifier, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseDClick(magnifier, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_NE(QApplication::focusWidget(), magnifier);
  EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace ortlux::qt_test
