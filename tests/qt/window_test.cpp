/*
 * Builds the program's window from its layout table through the Qt platform and checks it from two
 * sides: the Qt widgets, fetched by control name, and the toolkit-neutral wrappers in
 * FormControls. Literal tables feed the parameterised suites, so a failing row appears as a test
 * named after its control, button or case. Clicks and the close request enter at the widgets and
 * end in a RecordingEvents object that counts handlers by name. Window tests construct a fresh
 * Built, so no widget state passes from one to the next; the screen test needs just a bare
 * QtPlatform. A QApplication must exist before any of them runs.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <limits>

#include "app/layout.hpp"
#include "platform/basic.hpp"
#include "platform/qt/artwork.hpp"
#include "platform/qt/qt_platform.hpp"
#include "recording_events.hpp"

using namespace ortlux;

namespace {

// One complete window per test. The platform and the event recorder are declared before the
// controls, and createForm() runs in the constructor body, when both already exist. The window is
// not shown here: a test that needs it on screen calls platform.show() itself.
struct Built {
  QtPlatform platform{"./"};
  test::RecordingEvents events;
  FormControls controls;
  Built() { controls = platform.createForm(Form1_Layout(), events); }
  template <class W>
  W* get(const char* name) {
    // qobject_cast turns a widget of a different class into nullptr, so a control built as the
    // wrong kind shows up as a null pointer and not as a bad cast.
    return qobject_cast<W*>(platform.control(name));
  }
};

// The design figures, in twips as laid out, checked against the built widgets (15
// twips per pixel); independent of the layout table so that a slip in either shows.
struct ControlRow {
  // Serves as the lookup key and as the test's name suffix, so it must be unique in the table and
  // hold only letters, digits and underscores.
  const char* name;
  const char* caption;  // nullptr: the control has none
  int left, top, width, height;
  bool visible;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const ControlRow& r, std::ostream* os) { *os << r.name; }

// Command1 and Command4 share one place, and at the start only Command1 is visible there. The
// figures are all multiples of 15, so the division into pixels in the test loses nothing.
const ControlRow Controls[] = {
    {"Picture1", nullptr, 225, 495, 9105, 5505, true},
    {"Picture2", nullptr, 9495, 495, 2040, 2040, true},
    {"Text1", "1", 2655, 90, 285, 285, true},
    {"Label14", "ComPort:", 1935, 135, 735, 240, true},
    {"VScroll1", nullptr, 2970, 90, 285, 330, true},
    {"Command1", "Start", 9540, 2925, 870, 420, true},
    {"Command4", "Stop", 9540, 2925, 870, 420, false},
    {"Command5", "Bild laden", 10620, 2925, 870, 420, true},
    {"Command3", "Log", 9540, 3510, 870, 420, true},
    {"Command6", "Kalib Neu", 10620, 3510, 870, 420, true},
    {"Command2", "Ende", 10755, 5895, 855, 420, true},
    {"Label12", "km/h", 9720, 90, 1650, 285, true},
    {"Label2", "Uhrzeit", 10755, 5580, 825, 255, true},
    {"Label3", "Breitengrad", 9540, 4410, 1965, 255, true},
    {"Label4", "Längengrad", 9540, 4185, 2055, 255, true},
    {"Label5", "GPS Status", 6210, 90, 3255, 375, true},
    {"Label6", "Satelliten", 9540, 5040, 2040, 255, true},
    {"Label7", "Buffer", 240, 120, 1575, 255, true},
    {"Label8", "Empfang", 9540, 4770, 1965, 255, true},
    {"Label13", "Höhenwerte", 3420, 90, 2715, 240, true},
};

class EveryControl : public ::testing::TestWithParam<ControlRow> {};

TEST_P(EveryControl, HasItsCaptionPlaceSizeAndVisibility) {
  const ControlRow& row = GetParam();
  Built b;
  QWidget* w = b.platform.control(row.name);
  ASSERT_NE(w, nullptr);
  // Picture1, for example, has to come out as QRect(15, 33, 607, 367), from 225, 495, 9105 and
  // 5505 twips.
  EXPECT_EQ(w->geometry(), QRect(row.left / 15, row.top / 15, row.width / 15, row.height / 15));
  // isHidden() tells the widget's own state. isVisible() would also need the window on screen,
  // which this test does not ask for, and would be false even for controls meant to be seen.
  EXPECT_EQ(!w->isHidden(), row.visible);
  // The three classes are unrelated, so at most one cast succeeds. A widget of some other class
  // leaves the text empty and fails against the caption in the row.
  if (row.caption) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* p = qobject_cast<QPushButton*>(w)) text = p->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    EXPECT_EQ(text.toStdString(), row.caption);
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, EveryControl, ::testing::ValuesIn(Controls),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks of the labels: text colour, background, alignment, font.
struct LabelRow {
  const char* name;
  QColor fore;
  QColor back;  // invalid: transparent
  Qt::Alignment align;
  const char* family;  // nullptr: the window's font
  // Looked at only when a family is given, like bold; rows with nullptr carry 0 and false as
  // fillers.
  double points;
  bool bold;
  bool wrap;
};

void PrintTo(const LabelRow& r, std::ostream* os) { *os << r.name; }

const LabelRow Labels[] = {
    {"Label12", QColor(255, 255, 255), QColor(255, 0, 0), Qt::AlignHCenter, "DejaVu Sans Mono", 14.25, true, true},
    {"Label2", QColor(192, 0, 0), QColor(), Qt::AlignRight, nullptr, 0, false, false},
    {"Label3", QColor(224, 224, 224), QColor(), Qt::AlignLeft, "DejaVu Sans Condensed", 8.25, true, false},
    {"Label4", QColor(224, 224, 224), QColor(), Qt::AlignLeft, "DejaVu Sans Condensed", 8.25, true, false},
    {"Label5", QColor(192, 192, 0), QColor(), Qt::AlignLeft, "DejaVu Sans Mono", 14.25, true, false},
    {"Label6", QColor(192, 0, 0), QColor(), Qt::AlignLeft, "DejaVu Sans Condensed", 8.25, true, false},
    {"Label7", QColor(128, 128, 128), QColor(), Qt::AlignLeft, nullptr, 0, false, false},
    {"Label8", QColor(0, 192, 192), QColor(), Qt::AlignLeft, "DejaVu Sans Condensed", 8.25, true, false},
    {"Label13", QColor(255, 128, 128), QColor(), Qt::AlignHCenter, "DejaVu Sans Condensed", 9.75, false, false},
    {"Label14", QColor(224, 224, 224), QColor(), Qt::AlignLeft, nullptr, 0, false, false},
};

class EveryLabel : public ::testing::TestWithParam<LabelRow> {};

TEST_P(EveryLabel, HasItsColoursAlignmentAndFont) {
  const LabelRow& row = GetParam();
  Built b;
  auto* l = b.get<QLabel>(row.name);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->palette().color(QPalette::WindowText), row.fore);
  // A label paints its palette's Window colour only with autoFillBackground on. With it off, the
  // window's picture shows through, so the colour is compared only for rows that have one.
  EXPECT_EQ(l->autoFillBackground(), row.back.isValid());
  if (row.back.isValid()) EXPECT_EQ(l->palette().color(QPalette::Window), row.back);
  // The vertical part is masked out; the table says nothing about it.
  EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, row.align);
  EXPECT_EQ(l->wordWrap(), row.wrap);
  // QLabel's default guesses the format, so text from outside that looks like markup, such as
  // "<b>", would be rendered instead of shown.
  EXPECT_EQ(l->textFormat(), Qt::PlainText);
  if (row.family) {
    // QFont::family() gives the family asked for, not the one the system substituted, so this
    // holds on a machine without the font.
    EXPECT_EQ(l->font().family().toStdString(), row.family);
    EXPECT_DOUBLE_EQ(l->font().pointSizeF(), row.points);
    EXPECT_EQ(l->font().bold(), row.bold);
  } else {
    EXPECT_EQ(l->font(), b.platform.window()->font());
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, EveryLabel, ::testing::ValuesIn(Labels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Window, IsFixedBlackAndOfDesignSizeWithItsPictureAndIcon) {
  Built b;
  QWidget* w = b.platform.window();
  ASSERT_NE(w, nullptr);
  // 11670 by 6390 twips are 778 by 426 pixels, the inner size without the frame.
  EXPECT_FLOAT_EQ(b.controls.Form->width(), 11670);
  EXPECT_FLOAT_EQ(b.controls.Form->height(), 6390);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_TRUE(w->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(b.controls.Form->caption(), FormDesignCaption);
  EXPECT_EQ(w->windowTitle().toStdString(), FormDesignCaption);

  // grab() renders the widget without it being on screen. Reading the same coordinates in both
  // images works only at a device pixel ratio of 1 and with the picture unscaled at the top left.
  const QImage shown = w->grab().toImage();
  const QImage picture = Background_Picture();
  // 17 pixels wider and 9 higher than the window, so its right and bottom edges are cut off.
  EXPECT_EQ(picture.size(), QSize(795, 435));
  // Where no control stands, the window shows its picture on black.
  EXPECT_EQ(shown.pixelColor(700, 420), picture.pixelColor(700, 420));
  // Both points miss the controls: Picture1 covers x 15 to 621 and y 33 to 399, and Command2
  // starts at x 717.
  EXPECT_EQ(shown.pixelColor(5, 400), picture.pixelColor(5, 400));

  const QImage icon = Window_Icon();
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(icon.format(), QImage::Format_Indexed8);
  EXPECT_EQ(icon.colorCount(), 16);
  EXPECT_FALSE(w->windowIcon().isNull());
}

TEST(Window, ScrollBarHasItsRangeAndValue) {
  Built b;
  auto* s = b.get<QScrollBar>("VScroll1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->orientation(), Qt::Vertical);
  EXPECT_EQ(s->minimum(), 1);
  EXPECT_EQ(s->maximum(), 15);
  // The value starts at the maximum, which is the lower end of a vertical bar.
  EXPECT_EQ(s->value(), 15);
}

TEST(Window, ProgramHoldsEveryNamedControl) {
  Built b;
  const FormControls& c = b.controls;
  // The members have different pointer types; the casts to const void* let them stand in one list.
  for (const void* p : {(const void*)c.Form, (const void*)c.Label2, (const void*)c.Label3, (const void*)c.Label4,
                        (const void*)c.Label5, (const void*)c.Label6, (const void*)c.Label7, (const void*)c.Label8,
                        (const void*)c.Label12, (const void*)c.Label13, (const void*)c.Label14,
                        (const void*)c.Command1, (const void*)c.Command2, (const void*)c.Command3,
                        (const void*)c.Command4, (const void*)c.Command5, (const void*)c.Command6,
                        (const void*)c.Text1, (const void*)c.Picture1, (const void*)c.Picture2})
    EXPECT_NE(p, nullptr);
  // Asked before the window is shown, so visible() has to report the control's own state, not
  // whether it is on screen.
  EXPECT_EQ(c.Command4->visible(), false);
  EXPECT_EQ(c.Command1->visible(), true);
}

TEST(Controls, CaptionsAndTextReadBackAsSet) {
  Built b;
  // Bytes from the receiver need not be UTF-8; the time label is read back as state.
  const std::string odd = "12\xff:3<b>4";
  // The byte 0xff is never valid UTF-8: decoded as such it would become a replacement character
  // and could not be read back. The colon after it also ends the hex escape, which would otherwise
  // swallow following hex digits.
  b.controls.Label2->setCaption(odd);
  EXPECT_EQ(b.controls.Label2->caption(), odd);
  b.controls.Command3->setCaption("Log Stop");
  EXPECT_EQ(b.get<QPushButton>("Command3")->text().toStdString(), "Log Stop");
  b.controls.Text1->setText("3");
  EXPECT_EQ(b.controls.Text1->text(), "3");
  b.controls.Form->setCaption("Ortlux - /k/Karte.jpg - ist kalibriert");
  EXPECT_EQ(b.platform.window()->windowTitle().toStdString(), "Ortlux - /k/Karte.jpg - ist kalibriert");
  b.controls.Command4->setVisible(true);
  b.controls.Command1->setVisible(false);
  EXPECT_TRUE(b.controls.Command4->visible());
  // isVisibleTo() answers whether the button would show if the window did. Plain isVisible() would
  // be false here in any case, as the window is not shown.
  EXPECT_FALSE(b.get<QPushButton>("Command1")->isVisibleTo(b.platform.window()));
}

// Received bytes reach the labels as Show_Status words them: each byte is one
// character on screen, beside the program's own umlauts.
TEST(Controls, ReceivedBytesShowAsOneCharacterEach) {
  Built b;
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and never end the
  // loop.
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  const std::pair<const char*, Label*> labels[] = {{"Label2", b.controls.Label2},
                                                   {"Label3", b.controls.Label3},
                                                   {"Label4", b.controls.Label4},
                                                   {"Label13", b.controls.Label13}};
  for (const auto& [name, label] : labels) {
    SCOPED_TRACE(name);
    ASSERT_NE(label, nullptr);
    label->setCaption(Received_Text(bytes) + " Süd");
    const QString shown = b.get<QLabel>(name)->text();
    // 128 bytes give 128 characters, and " Süd" adds 4 although its umlaut takes two bytes in
    // UTF-8. This must be an ASSERT: the indexing below would run past a shorter string.
    ASSERT_EQ(shown.size(), 128 + 4);
    EXPECT_EQ(shown[0], QChar(0x20AC));   // 0x80, the euro sign
    EXPECT_EQ(shown[0x1F], QChar(0x178));  // 0x9F
    // From 0xA0 on, Windows-1252 agrees with Latin-1, so byte and code point are equal: byte 0xE4
    // stands at index 100 and must be U+00E4.
    for (int c = 0xA0; c <= 0xFF; ++c) EXPECT_EQ(shown[c - 0x80], QChar(c));
    // Covers the bytes in 0x80 to 0x9F that Windows-1252 leaves undefined, such as 0x81: they too
    // must not turn into U+FFFD.
    EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" Süd")));
  }
}

struct ClickRow {
  const char* button;
  const char* handler;
};

void PrintTo(const ClickRow& r, std::ostream* os) { *os << r.button; }

const ClickRow Clicks[] = {
    {"Command1", "Command1_Click"}, {"Command2", "Command2_Click"}, {"Command3", "Command3_Click"},
    {"Command4", "Command4_Click"}, {"Command5", "Command5_Click"}, {"Command6", "Command6_Click"},
};

class EveryButton : public ::testing::TestWithParam<ClickRow> {};

TEST_P(EveryButton, RaisesItsOwnHandlerOnce) {
  Built b;
  auto* button = b.get<QPushButton>(GetParam().button);
  ASSERT_NE(button, nullptr);
  // Command4 is hidden at the start and could not be clicked. Its overlap with Command1 does no
  // harm, as QTest sends the click straight to the widget given.
  button->show();
  b.platform.show();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(b.events.raised[GetParam().handler], 1);
  // A single entry means that the click raised no second handler besides the expected one.
  EXPECT_EQ(b.events.raised.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Clicks, EveryButton, ::testing::ValuesIn(Clicks),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(Controls, HandlerWhoseStepFailsIsSkippedAndTheWindowGoesOn) {
  Built b;
  b.events.inside["Command5_Click"] = [] { Fail("a failed step"); };
  b.platform.show();
  auto* button = b.get<QPushButton>("Command5");
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  // The second click counts only if the failure stayed inside the first one's handler; Qt does not
  // support exceptions that leave an event handler.
  EXPECT_EQ(b.events.raised["Command5_Click"], 2);
}

TEST(Window, CloseBoxRaisesTheUnload) {
  Built b;
  b.platform.show();
  // close() delivers the same close event as the box in the title bar.
  b.platform.window()->close();
  EXPECT_EQ(b.events.raised["Form_Unload"], 1);
  EXPECT_EQ(b.events.raised.size(), 1u);
}

TEST(Window, PlaceAndSizeInTwipsReadBackAsSet) {
  Built b;
  Window& w = *b.controls.Form;
  w.setLeft(1500);
  // Negative places are valid: this is 20 pixels above the screen's top edge.
  w.setTop(-300);
  w.setWidth(6000);
  w.setHeight(4500);
  EXPECT_FLOAT_EQ(w.left(), 1500);
  EXPECT_FLOAT_EQ(w.top(), -300);
  EXPECT_FLOAT_EQ(w.width(), 6000);
  EXPECT_FLOAT_EQ(w.height(), 4500);
  EXPECT_EQ(b.platform.window()->size(), QSize(400, 300));
  // Never larger than the desktop.
  w.setWidth(300000);
  // 300000 twips are 20000 pixels. Such a width is cut to the screen, while the far larger 1e9 in
  // the table of refused values makes the step fail.
  EXPECT_FLOAT_EQ(w.width(), b.platform.ScreenWidth());
}

struct RefusedRow {
  const char* name;
  // A pointer to the setter, so that one test body serves place and size alike.
  void (Window::*set)(float);
  float value;
};

void PrintTo(const RefusedRow& r, std::ostream* os) { *os << r.name; }

constexpr float Inf = std::numeric_limits<float>::infinity();
// The limits are tried from just below: 136 pixels are 2040 twips and 39 pixels are 585, so 2039
// and 584 must already fail.
const RefusedRow Refused[] = {
    {"LeftNaN", &Window::setLeft, std::numeric_limits<float>::quiet_NaN()},
    {"TopInfinite", &Window::setTop, -Inf},
    {"LeftBeyondTheCoordinates", &Window::setLeft, 1e9f},
    {"WidthNegative", &Window::setWidth, -15},
    {"HeightInfinite", &Window::setHeight, Inf},
    {"HeightBeyondTheCoordinates", &Window::setHeight, 1e9f},
    // Too small to keep the title bar with its close box usable, or to be shown at all.
    {"WidthZero", &Window::setWidth, 0},
    {"WidthOfOnePixel", &Window::setWidth, 15},
    {"WidthJustBelow136Pixels", &Window::setWidth, 2039},
    {"HeightZero", &Window::setHeight, 0},
    {"HeightJustBelow39Pixels", &Window::setHeight, 584},
};

class RefusedPlace : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedPlace, FailsTheStepAndLeavesTheWindow) {
  Built b;
  Window& w = *b.controls.Form;
  const QRect before = b.platform.window()->geometry();
  EXPECT_THROW((w.*GetParam().set)(GetParam().value), StepFailed);
  // The whole rectangle is compared, so a refused value may neither move nor resize the window.
  EXPECT_EQ(b.platform.window()->geometry(), before);
}

INSTANTIATE_TEST_SUITE_P(Window, RefusedPlace, ::testing::ValuesIn(Refused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Window, SmallestSizeIsTakenAndReadsBackAsSet) {
  Built b;
  Window& w = *b.controls.Form;
  w.setWidth(2040);
  w.setHeight(585);
  // The smallest accepted values, one twip above the refused 2039 and 584.
  EXPECT_EQ(b.platform.window()->size(), QSize(136, 39));
  EXPECT_FLOAT_EQ(w.width(), 2040);
  EXPECT_FLOAT_EQ(w.height(), 585);
  // What the settings file gets back is taken again.
  w.setWidth(w.width());
  w.setHeight(w.height());
  EXPECT_EQ(b.platform.window()->size(), QSize(136, 39));
}

// The frame is fixed: the window system is asked for a title bar with a close box and
// neither a maximise nor a minimise button.
TEST(Window, AsksForACloseBoxButNoMaximiseButton) {
  Built b;
  // Needed first: a top-level widget has no QWindow until its native window is created, and
  // windowHandle() would be null.
  b.platform.show();
  QWindow* handle = b.platform.window()->windowHandle();
  ASSERT_NE(handle, nullptr);
  // These are the flags requested from the window system, whatever a window manager makes of them.
  const Qt::WindowFlags asked = handle->flags();
  EXPECT_TRUE(asked & Qt::WindowTitleHint);
  EXPECT_TRUE(asked & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(asked & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(asked & Qt::WindowMinimizeButtonHint);
  // The fixed size has to reach the native window too, as equal limits, not just the widget.
  EXPECT_EQ(handle->minimumSize(), handle->maximumSize());
}

TEST(Screen, MetricsAreInTwipsAtFifteenPerPixel) {
  // No form is created: the metrics and the current directory have to work on the platform alone.
  QtPlatform p("./");
  EXPECT_FLOAT_EQ(p.TwipsPerPixelX(), 15);
  EXPECT_FLOAT_EQ(p.TwipsPerPixelY(), 15);
  // The full screen, not the available area that leaves out panels and task bars.
  const QSize s = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_FLOAT_EQ(p.ScreenWidth(), s.width() * 15.0f);
  EXPECT_FLOAT_EQ(p.ScreenHeight(), s.height() * 15.0f);
  // The process's working directory as an absolute path, not the "./" passed to the constructor.
  EXPECT_EQ(p.CurrentDir(), QDir::currentPath().toStdString());
}

}  // namespace
