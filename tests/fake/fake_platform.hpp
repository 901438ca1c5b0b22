#pragma once
// A scripted stand-in for the whole platform: events that run at chosen dispatch
// points, scripted answers for boxes and dialogs, a serial port that delivers given
// chunks, picture boxes that record what is drawn, and a record of message boxes.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace ortlux::fake {

// Raised by End(): the program ended. Tests catch it where they end the program.
struct ProgramEnded {};

class FakeLabel : public Label {
 public:
  void setCaption(const std::string& c) override { caption_ = c; }
  std::string caption() const override { return caption_; }
  std::string caption_;
};

class FakeButton : public Button {
 public:
  void setCaption(const std::string& c) override { caption_ = c; }
  std::string caption() const override { return caption_; }
  void setVisible(bool v) override { visible_ = v; }
  bool visible() const override { return visible_; }
  std::string caption_;
  bool visible_ = true;
};

class FakeTextBox : public TextBox {
 public:
  void setText(const std::string& t) override { text_ = t; }
  std::string text() const override { return text_; }
  std::string text_;
};

class FakeWindow : public Window {
 public:
  void setCaption(const std::string& c) override { caption_ = c; }
  std::string caption() const override { return caption_; }
  float left() const override { return left_; }
  float top() const override { return top_; }
  float width() const override { return width_; }
  float height() const override { return height_; }
  // Like a real window, a place outside what it can take, or a size below the smallest
  // a window takes (at the platform's twips per pixel), is refused.
  void setLeft(float v) override;
  void setTop(float v) override;
  void setWidth(float v) override;
  void setHeight(float v) override;
  std::string caption_;
  float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  float twips_per_pixel_x = 15, twips_per_pixel_y = 15;
};

struct DrawCall {
  enum Op { PaintPicture, Line, Circle, StretchFrom } op;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends; circle centre and radius in x1, y1, x2; picture at x1, y1
  Colour colour = 0;                     // line colour
  // The drawing state at the call.
  int16_t draw_width = 1;
  int16_t fill_style = FillTransparent;
  Colour fill_colour = 0, fore_colour = 0;
  // StretchFrom: destination and source rectangles in pixels.
  int32_t dx = 0, dy = 0, dw = 0, dh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  const PictureBox* source = nullptr;
};

class FakePlatform;

class FakePictureBox : public PictureBox {
 public:
  FakePictureBox(FakePlatform& p, float w, float h) : platform_(p), width_(w), height_(h) {}
  PictureLoad loadPicture(const std::string& path) override;
  bool hasPicture() const override { return has_picture_; }
  void paintPicture(float x, float y) override;
  void setDrawWidth(int16_t px) override { draw_width_ = px; }
  void setFillStyle(int16_t s) override { fill_style_ = s; }
  void setFillColor(Colour c) override { fill_colour_ = c; }
  void setForeColor(Colour c) override { fore_colour_ = c; }
  void line(float x1, float y1, float x2, float y2, Colour c) override;
  // Recorded as one Line per segment; lines_calls counts the batched calls.
  void lines(std::span<const Segment> segments, Colour c) override;
  void circle(float x, float y, float r) override;
  float width() const override { return width_; }
  float height() const override { return height_; }
  void stretchFrom(const PictureBox& src, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh) override;

  std::vector<DrawCall> calls;
  int lines_calls = 0;
  std::string picture_path;  // the own picture's file
  bool has_picture_ = false;
  int16_t draw_width_ = 1;
  int16_t fill_style_ = FillTransparent;
  Colour fill_colour_ = 0, fore_colour_ = 0;

 private:
  DrawCall state(DrawCall::Op op) const;
  FakePlatform& platform_;
  float width_, height_;
};

class FakeSerial : public SerialPort {
 public:
  void setCommPort(int16_t p) override { port = p; }
  int16_t commPort() const override { return port; }
  void setSettings(const std::string& s) override { settings = s; }
  void setInputLen(int16_t n) override { input_len = n; }
  std::optional<SerialError> open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  SerialRead input() override;

  // Script: each read takes the next chunk; an empty queue reads nothing.
  std::deque<std::string> chunks;
  // When set, the read that finds the queue empty reports the receiver as gone.
  bool lose_when_drained = false;
  // Called by the read that finds the queue empty (for instance to press "Stop").
  std::function<void()> on_drained;
  std::optional<SerialError> open_error;

  int16_t port = 0;
  std::string settings;
  int16_t input_len = -1;
  bool open_ = false;
  int opens = 0, closes = 0, reads = 0;
};

struct MessageRecord {
  std::string text;
  MsgStyle style;
  std::string title;
};

struct InputRecord {
  std::string prompt, title, default_text;
};

class FakePlatform : public Platform {
 public:
  FakePlatform();

  FormControls createForm(const std::vector<ControlSpec>& layout, FormEvents& events) override;
  SerialPort& serial() override { return serial_override ? *serial_override : serial_port; }
  void DoEvents() override;
  void DoEventsOrWait() override;
  void MsgBox(const std::string& text, MsgStyle style, const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& def) override;
  void ShowOpen(CommonDialog& d) override;
  void ShowSave(CommonDialog& d) override;
  float ScreenWidth() const override { return screen_width; }
  float ScreenHeight() const override { return screen_height; }
  float TwipsPerPixelX() const override { return twips_per_pixel_x; }
  float TwipsPerPixelY() const override { return twips_per_pixel_y; }
  std::string CurrentDir() const override { return current_dir; }
  void End() override;

  // Scripting. `at(n, fn)` runs fn at the n-th dispatch (counted from 1 over the
  // whole run); `post(fn)` runs fn at the next dispatch.
  void at(int dispatch, std::function<void()> fn) { scheduled.emplace(dispatch, std::move(fn)); }
  void post(std::function<void()> fn) { pending.push_back(std::move(fn)); }
  // Called at every dispatch with its number, before scheduled events.
  std::function<void(int)> on_dispatch;

  // Answers: an input box takes the next answer (nullopt: cancelled, gives ""); with no
  // answer left it is cancelled. The dialogs take the next file name ("" cancels).
  std::deque<std::optional<std::string>> input_answers;
  std::deque<std::string> open_answers, save_answers;
  // Picture files the picture boxes can load: path -> result. A path not listed fails.
  std::map<std::string, PictureLoad> pictures;

  std::vector<MessageRecord> messages;
  std::vector<InputRecord> inputs;
  std::vector<CommonDialog> dialogs;  // the dialog as shown (filter set)
  int dispatches = 0;
  int waits = 0;
  bool ended = false;

  float screen_width = 19200, screen_height = 10800;  // 1280 x 720 pixels
  float twips_per_pixel_x = 15, twips_per_pixel_y = 15;
  std::string current_dir = "/tmp";

  FakeSerial serial_port;
  // A real serial realisation to use in place of the scripted one (tests on a pseudo-terminal).
  SerialPort* serial_override = nullptr;
  FormEvents* events = nullptr;
  std::map<std::string, std::unique_ptr<FakeLabel>> labels;
  std::map<std::string, std::unique_ptr<FakeButton>> buttons;
  std::unique_ptr<FakeTextBox> text1;
  std::unique_ptr<FakeWindow> window;
  std::unique_ptr<FakePictureBox> picture1, picture2;

 private:
  std::multimap<int, std::function<void()>> scheduled;
  std::deque<std::function<void()>> pending;
};

}  // namespace ortlux::fake
