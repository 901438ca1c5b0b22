#pragma once
// The platform realised on Qt 6 Widgets, with the serial port on POSIX termios.

#include <chrono>
#include <memory>

#include "platform/ui.hpp"

class QWidget;

namespace ortlux {

class QtPlatformImpl;

class QtPlatform : public Platform {
 public:
  // A QApplication must exist. link_dir is where "COM<n>" links are looked for
  // (the start directory).
  explicit QtPlatform(const std::string& link_dir);
  ~QtPlatform() override;

  FormControls createForm(const std::vector<ControlSpec>& layout, FormEvents& events) override;
  SerialPort& serial() override;
  void DoEvents() override;
  void DoEventsOrWait() override;
  void MsgBox(const std::string& text, MsgStyle style, const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& def) override;
  void ShowOpen(CommonDialog& dialog) override;
  void ShowSave(CommonDialog& dialog) override;
  float ScreenWidth() const override;
  float ScreenHeight() const override;
  float TwipsPerPixelX() const override;
  float TwipsPerPixelY() const override;
  std::string CurrentDir() const override;
  [[noreturn]] void End() override;

  // Shows the window (after Form_Load).
  void show();
  // The top-level window, nullptr before createForm.
  QWidget* window() const;
  // A control of the window by its layout name ("Command1", "VScroll1", ...), or nullptr.
  QWidget* control(const std::string& name) const;
  // The longest DoEventsOrWait waits when nothing arrives; 0 makes a loop that never waits.
  void setIdleWait(std::chrono::milliseconds bound);
  // Serial data, timers and window events end the wait early, so the bound only sets
  // how often an idle receiver wakes. Each wake costs tens of microseconds of CPU
  // (more after a longer sleep): at 20 ms the idle loop took about 0.7 % of a core.
  static constexpr std::chrono::milliseconds DefaultIdleWait{100};
  // While data flows densely, the wait does not wake for each byte, which at 4800 baud
  // would be 480 wakes a second: it lets the port fill for at most this long, still
  // ending at once for window events and timers. A sentence is cut that much later at
  // worst. A wake costs 30 to 60 microseconds of CPU even for a bare poll, so the wake
  // rate sets the cost: 4 ms means about 250 a second.
  void setGatherWait(std::chrono::milliseconds bound);
  static constexpr std::chrono::milliseconds DefaultGatherWait{4};

 private:
  std::unique_ptr<QtPlatformImpl> d_;
};

}  // namespace ortlux
