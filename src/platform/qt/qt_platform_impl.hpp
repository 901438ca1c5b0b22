#pragma once
// What the Qt platform holds: the window and the watched serial port.

#include <chrono>
#include <memory>

#include "platform/qt/form_window.hpp"
#include "platform/qt/qt_platform.hpp"
#include "platform/qt/watched_serial.hpp"

namespace ortlux {

class QtPlatformImpl {
 public:
  explicit QtPlatformImpl(const std::string& link_dir) : serial(link_dir) {}

  WatchedSerial serial;
  std::unique_ptr<FormWindow> window;
  std::chrono::milliseconds idle_wait = QtPlatform::DefaultIdleWait;

  // Dialogs belong to the window once it is shown; before that (the short guide) to none.
  QWidget* dialog_parent() const { return window && window->isVisible() ? window.get() : nullptr; }
};

}  // namespace ortlux
