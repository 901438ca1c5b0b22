/*
 * Plays the platform for tests by answering from queues, recording calls and running test events
 * at dispatch points. Building the form creates the controls, which the platform owns and hands
 * out as plain pointers. When form code then dispatches, the scheduled and posted events run
 * inside that call, so a test can act in the middle of a handler. Calls that a real window or port
 * would refuse end in Fail.
 */
#include "fake/fake_platform.hpp"

#include <cmath>

#include "platform/basic.hpp"

namespace ortlux::fake {

namespace {

// As a float the limit rounds to 2147483648, so that value itself is still accepted.
void check_place(float v) {
  if (!std::isfinite(v) || std::fabs(v) > 2147483647.0f) Fail("invalid property value");
}

void check_size(float v, float twips_per_pixel, double min_pixels) {
  // Needed before the division: a NaN compares false with the minimum and would otherwise pass.
  check_place(v);
  // The limit is in pixels and the value in twips: at 15 twips per pixel, 1500 counts as 100
  // pixels.
  if (double(v) / twips_per_pixel < min_pixels) Fail("invalid property value");
}

}  // namespace

void FakeWindow::setLeft(float v) {
  check_place(v);
  left_ = v;
}
void FakeWindow::setTop(float v) {
  check_place(v);
  top_ = v;
}
void FakeWindow::setWidth(float v) {
  check_size(v, twips_per_pixel_x, MinWindowWidthPixels);
  width_ = v;
}
void FakeWindow::setHeight(float v) {
  check_size(v, twips_per_pixel_y, MinWindowHeightPixels);
  height_ = v;
}

// Copies the drawing settings into the record, so changing them later does not alter calls already
// recorded.
DrawCall FakePictureBox::state(DrawCall::Op op) const {
  DrawCall c{op};
  c.draw_width = draw_width_;
  c.fill_style = fill_style_;
  c.fill_colour = fill_colour_;
  c.fore_colour = fore_colour_;
  return c;
}

PictureLoad FakePictureBox::loadPicture(const std::string& path) {
  auto it = platform_.pictures.find(path);
  if (it == platform_.pictures.end() || !it->second.ok) {
    // A failed load also drops the picture held before. A listed path with ok unset returns its
    // own scripted result, an unlisted one the file-not-found text.
    has_picture_ = false;
    picture_path.clear();
    if (it == platform_.pictures.end()) return PictureLoad{false, 0, 0, "Datei nicht gefunden"};
    return it->second;
  }
  has_picture_ = true;
  picture_path = path;
  return it->second;
}

void FakePictureBox::paintPicture(float x, float y) {
  DrawCall c = state(DrawCall::PaintPicture);
  c.x1 = x;
  c.y1 = y;
  calls.push_back(c);
}

void FakePictureBox::line(float x1, float y1, float x2, float y2, Colour colour) {
  DrawCall c = state(DrawCall::Line);
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.colour = colour;
  calls.push_back(c);
}

void FakePictureBox::lines(std::span<const Segment> segments, Colour colour) {
  ++lines_calls;
  // Goes through line(), so three segments give three Line records but raise lines_calls by one.
  for (const auto& s : segments) line(s.x1, s.y1, s.x2, s.y2, colour);
}

void FakePictureBox::circle(float x, float y, float r) {
  DrawCall c = state(DrawCall::Circle);
  c.x1 = x;
  c.y1 = y;
  c.x2 = r;
  calls.push_back(c);
}

void FakePictureBox::stretchFrom(const PictureBox& src, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                 int32_t sy, int32_t sw, int32_t sh) {
  DrawCall c = state(DrawCall::StretchFrom);
  c.dx = dx;
  c.dy = dy;
  c.dw = dw;
  c.dh = dh;
  c.sx = sx;
  c.sy = sy;
  c.sw = sw;
  c.sh = sh;
  // Keeps only the address, so it can be compared with a box but is valid only while that box
  // exists.
  c.source = &src;
  calls.push_back(c);
}

std::optional<SerialError> FakeSerial::open() {
  // Counts attempts, including those that fail. A scripted error stays in force until the test
  // clears it.
  ++opens;
  if (open_error) return open_error;
  open_ = true;
  return std::nullopt;
}

void FakeSerial::close() {
  if (!open_) Fail("port not open");
  ++closes;
  open_ = false;
}

SerialRead FakeSerial::input() {
  ++reads;
  if (!open_) Fail("port not open");
  if (chunks.empty()) {
    // Runs before the flag below is read, so the callback can itself report the receiver as gone.
    // A chunk it adds is delivered by the next read.
    if (on_drained) on_drained();
    if (lose_when_drained) return SerialRead{"", true};
    return {};
  }
  SerialRead r{std::move(chunks.front()), false};
  chunks.pop_front();
  return r;
}

FakePlatform::FakePlatform() = default;

FormControls FakePlatform::createForm(const std::vector<ControlSpec>& layout, FormEvents& ev) {
  // Only the address is kept, so the event receiver must outlive its use through the platform.
  events = &ev;
  FormControls c;
  for (const auto& s : layout) {
    switch (s.kind) {
      case ControlKind::Form:
        window = std::make_unique<FakeWindow>();
        window->caption_ = s.caption;
        window->width_ = s.width;
        window->height_ = s.height;
        // Copied once here; a test that wants another resolution must set it before the form is
        // built.
        window->twips_per_pixel_x = twips_per_pixel_x;
        window->twips_per_pixel_y = twips_per_pixel_y;
        c.Form = window.get();
        break;
      case ControlKind::Label: {
        auto l = std::make_unique<FakeLabel>();
        l->caption_ = s.caption;
        labels[s.name] = std::move(l);
        break;
      }
      case ControlKind::Button: {
        auto b = std::make_unique<FakeButton>();
        b->caption_ = s.caption;
        b->visible_ = s.visible;
        buttons[s.name] = std::move(b);
        break;
      }
      case ControlKind::TextBox:
        text1 = std::make_unique<FakeTextBox>();
        text1->text_ = s.caption;
        c.Text1 = text1.get();
        break;
      case ControlKind::PictureBox:
        // Any picture box with another name becomes Picture2.
        if (s.name == "Picture1") {
          picture1 = std::make_unique<FakePictureBox>(*this, s.width, s.height);
          c.Picture1 = picture1.get();
        } else {
          picture2 = std::make_unique<FakePictureBox>(*this, s.width, s.height);
          c.Picture2 = picture2.get();
        }
        break;
      case ControlKind::VScrollBar: break;
    }
  }
  // Looks before indexing, because operator[] on a map would insert an empty entry for a missing
  // name. A control absent from the layout comes back as nullptr.
  auto label = [&](const char* n) -> Label* { return labels.count(n) ? labels[n].get() : nullptr; };
  auto button = [&](const char* n) -> Button* { return buttons.count(n) ? buttons[n].get() : nullptr; };
  c.Label2 = label("Label2");
  c.Label3 = label("Label3");
  c.Label4 = label("Label4");
  c.Label5 = label("Label5");
  c.Label6 = label("Label6");
  c.Label7 = label("Label7");
  c.Label8 = label("Label8");
  c.Label12 = label("Label12");
  c.Label13 = label("Label13");
  c.Label14 = label("Label14");
  c.Command1 = button("Command1");
  c.Command2 = button("Command2");
  c.Command3 = button("Command3");
  c.Command4 = button("Command4");
  c.Command5 = button("Command5");
  c.Command6 = button("Command6");
  return c;
}

void FakePlatform::DoEvents() {
  // The number is copied because nested dispatches raise the counter while this one is still
  // running.
  int n = ++dispatches;
  // Events posted from here still run in this dispatch, as the queue is collected afterwards.
  if (on_dispatch) on_dispatch(n);
  // What is due now runs to its end; handlers may nest dispatches of their own.
  std::vector<std::function<void()>> due;
  // Entries are sorted by number, so the loop can stop at the first later one. One whose number
  // has already passed runs now.
  for (auto it = scheduled.begin(); it != scheduled.end() && it->first <= n;) {
    due.push_back(std::move(it->second));
    it = scheduled.erase(it);
  }
  // Everything due is taken out before anything runs, so a nested dispatch cannot run it twice.
  // What a handler posts waits for the next dispatch, nested or not.
  while (!pending.empty()) {
    due.push_back(std::move(pending.front()));
    pending.pop_front();
  }
  for (auto& fn : due) fn();
}

void FakePlatform::DoEventsOrWait() {
  // Counts waits separately and never blocks; the dispatch counter rises as well.
  ++waits;
  DoEvents();
}

void FakePlatform::MsgBox(const std::string& text, MsgStyle style, const std::string& title) {
  messages.push_back({text, style, title});
}

std::string FakePlatform::InputBox(const std::string& prompt, const std::string& title, const std::string& def) {
  // Recorded before the answer is chosen, so cancelled boxes count too.
  inputs.push_back({prompt, title, def});
  if (input_answers.empty()) return "";
  auto a = input_answers.front();
  input_answers.pop_front();
  return a.value_or("");
}

namespace {

// The dialog as shown is recorded; it takes the next scripted name, or is cancelled.
void answer_dialog(CommonDialog& d, std::deque<std::string>& answers, std::vector<CommonDialog>& shown) {
  // Copied before the name is cleared, so the record keeps the name the dialog was shown with.
  shown.push_back(d);
  d.FileName.clear();
  if (answers.empty()) return;
  d.FileName = answers.front();
  answers.pop_front();
}

}  // namespace

void FakePlatform::ShowOpen(CommonDialog& d) { answer_dialog(d, open_answers, dialogs); }
void FakePlatform::ShowSave(CommonDialog& d) { answer_dialog(d, save_answers, dialogs); }

void FakePlatform::End() {
  ended = true;
  // Unwinds out of the calling form code, so nothing after End() runs there; the flag is set first
  // so that it can be checked after the catch.
  throw ProgramEnded{};
}

}  // namespace ortlux::fake
