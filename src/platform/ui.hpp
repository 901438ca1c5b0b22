#pragma once
// What the program asks of the window system. All positions and sizes are twips
// unless a name says pixels; colours are 24-bit values with red in the low byte.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/serial.hpp"

namespace ortlux {

using Colour = int32_t;
constexpr Colour Red = 0x0000FF;
constexpr Colour White = 0xFFFFFF;
constexpr int16_t FillSolid = 0;
constexpr int16_t FillTransparent = 1;

inline Colour RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

class Label {
 public:
  virtual ~Label() = default;
  virtual void setCaption(const std::string& caption) = 0;
  virtual std::string caption() const = 0;
};

class Button {
 public:
  virtual ~Button() = default;
  virtual void setCaption(const std::string& caption) = 0;
  virtual std::string caption() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual bool visible() const = 0;
};

class TextBox {
 public:
  virtual ~TextBox() = default;
  virtual void setText(const std::string& text) = 0;
  virtual std::string text() const = 0;
};

struct PictureLoad {
  bool ok = false;
  int32_t himetric_width = 0;  // 0.01 mm, as an OLE picture at 96 DPI reports it
  int32_t himetric_height = 0;
  std::string error;  // why it failed, in words
};

struct Segment {
  float x1, y1, x2, y2;
};

class PictureBox {
 public:
  virtual ~PictureBox() = default;

  // The own picture: the map as loaded, never drawn on. A failed load leaves no own picture.
  virtual PictureLoad loadPicture(const std::string& path) = 0;
  virtual bool hasPicture() const = 0;
  // Paints the own picture into the persistent drawing at natural size, top-left at (x, y).
  virtual void paintPicture(float x, float y) = 0;

  // Drawing state; persists between calls.
  virtual void setDrawWidth(int16_t pixels) = 0;
  virtual void setFillStyle(int16_t style) = 0;  // FillSolid or FillTransparent
  virtual void setFillColor(Colour c) = 0;
  virtual void setForeColor(Colour c) = 0;

  // On the persistent drawing, at the current draw width; clipped to the box.
  virtual void line(float x1, float y1, float x2, float y2, Colour c) = 0;
  // Many lines of one colour; the same pixels as one line() each.
  virtual void lines(std::span<const Segment> segments, Colour c) {
    for (const auto& s : segments) line(s.x1, s.y1, s.x2, s.y2, c);
  }
  // Outlined in the fore colour, filled with the fill colour when the fill style is solid.
  virtual void circle(float x, float y, float radius) = 0;

  // Outer size of the control, border included.
  virtual float width() const = 0;
  virtual float height() const = 0;

  // StretchBlt with SRCCOPY: copies a rectangle of src's persistent drawing (pixels)
  // into this box, enlarged or reduced, nearest neighbour.
  virtual void stretchFrom(const PictureBox& src, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                           int32_t sy, int32_t sw, int32_t sh) = 0;
};

// The smallest client area a window takes, in pixels, before it is converted to whole
// pixels: narrower, its title bar has no room for the close box; lower, it is a strip
// that is hard to find, and one of no size is never shown at all. Desktop window
// systems hold a captioned window to about this much (136 x 39 pixels).
constexpr double MinWindowWidthPixels = 136;
constexpr double MinWindowHeightPixels = 39;

class Window {
 public:
  virtual ~Window() = default;
  virtual void setCaption(const std::string& caption) = 0;
  virtual std::string caption() const = 0;
  // Place of the window's frame and size of its client area, so a size read back and
  // set again keeps every control in view; a value the window refuses fails (StepFailed),
  // among them a size below the smallest above.
  virtual float left() const = 0;
  virtual float top() const = 0;
  virtual float width() const = 0;
  virtual float height() const = 0;
  virtual void setLeft(float v) = 0;
  virtual void setTop(float v) = 0;
  virtual void setWidth(float v) = 0;
  virtual void setHeight(float v) = 0;
};

// The common dialog: FileName is set before and read after a Show call; an empty
// FileName after it means cancelled.
struct CommonDialog {
  std::string FileName;
  std::string Filter;  // "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp"
};

enum class MsgStyle { Information, Critical };

// Mouse buttons: 1 left, 2 right, 4 middle. Modifier mask: 1 Shift, 2 Ctrl, 4 Alt.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  virtual void Form_Load() = 0;
  virtual void Form_Unload() = 0;  // also the close box
  virtual void Command1_Click() = 0;
  virtual void Command2_Click() = 0;
  virtual void Command3_Click() = 0;
  virtual void Command4_Click() = 0;
  virtual void Command5_Click() = 0;
  virtual void Command6_Click() = 0;
  virtual void Picture1_MouseDown(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void Picture1_MouseMove(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void Picture1_MouseUp(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void Picture1_KeyDown(int16_t keycode, int16_t shift) = 0;
  virtual void Picture1_KeyUp(int16_t keycode, int16_t shift) = 0;
  virtual void Picture1_DblClick() = 0;
};

// How a control looks as laid out; the platform builds the window from these.
enum class ControlKind { Form, Label, Button, TextBox, PictureBox, VScrollBar };
enum class Align { Left, Right, Centre };

struct Font {
  std::string family;  // empty: the window's default font
  double points = 0;
  bool bold = false;
};

struct ControlSpec {
  std::string name;  // "Command1", "Label12", ...
  ControlKind kind;
  std::string caption;
  float left, top, width, height;
  Colour fore = -1;  // -1: the platform's default
  Colour back = -1;
  bool transparent = false;
  Align align = Align::Left;
  Font font;
  bool visible = true;
  bool word_wrap = false;
  int16_t min = 0, max = 0, value = 0;  // scroll bar
};

struct FormControls {
  Window* Form = nullptr;
  Label* Label2 = nullptr;
  Label* Label3 = nullptr;
  Label* Label4 = nullptr;
  Label* Label5 = nullptr;
  Label* Label6 = nullptr;
  Label* Label7 = nullptr;
  Label* Label8 = nullptr;
  Label* Label12 = nullptr;
  Label* Label13 = nullptr;
  Label* Label14 = nullptr;
  Button* Command1 = nullptr;
  Button* Command2 = nullptr;
  Button* Command3 = nullptr;
  Button* Command4 = nullptr;
  Button* Command5 = nullptr;
  Button* Command6 = nullptr;
  TextBox* Text1 = nullptr;
  PictureBox* Picture1 = nullptr;
  PictureBox* Picture2 = nullptr;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Builds the window and its controls from the layout; events go to the handlers.
  virtual FormControls createForm(const std::vector<ControlSpec>& layout, FormEvents& events) = 0;
  virtual SerialPort& serial() = 0;  // Comm1

  // Runs every pending event to its end; handlers nest inside it.
  virtual void DoEvents() = 0;
  // The same, but may first wait, briefly and bounded, for a window event or serial data.
  virtual void DoEventsOrWait() = 0;

  virtual void MsgBox(const std::string& text, MsgStyle style, const std::string& title) = 0;
  // The text in the box when confirmed, the empty text when cancelled.
  virtual std::string InputBox(const std::string& prompt, const std::string& title,
                               const std::string& default_text) = 0;
  virtual void ShowOpen(CommonDialog& dialog) = 0;
  virtual void ShowSave(CommonDialog& dialog) = 0;

  virtual float ScreenWidth() const = 0;
  virtual float ScreenHeight() const = 0;
  virtual float TwipsPerPixelX() const = 0;
  virtual float TwipsPerPixelY() const = 0;
  virtual std::string CurrentDir() const = 0;

  // Ends the program at once, from wherever it is called; does not return.
  virtual void End() = 0;
};

}  // namespace ortlux
