#pragma once
// The platform realised on Qt 6 Widgets, with the serial port on POSIX termios.

#include <memory>

#include "platform/ui.hpp"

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
  void End() override;

  // Shows the window (after Form_Load).
  void show();
  // The top-level window widget, for tests (a QWidget*).
  void* windowWidget() const;

 private:
  std::unique_ptr<QtPlatformImpl> d_;
};

}  // namespace ortlux
