#pragma once
// What the Qt platform holds: the window and the watched serial port.

#include <QTimer>
#include <chrono>
#include <memory>

#include "platform/qt/form_window.hpp"
#include "platform/qt/qt_platform.hpp"
#include "platform/qt/watched_serial.hpp"

namespace ortlux {

class QtPlatformImpl {
 public:
  explicit QtPlatformImpl(const std::string& link_dir) : serial(link_dir) {
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
  }

  WatchedSerial serial;
  std::unique_ptr<FormWindow> window;
  std::chrono::milliseconds idle_wait = QtPlatform::DefaultIdleWait;
  std::chrono::milliseconds gather_wait = QtPlatform::DefaultGatherWait;
  // Ends the idle wait; one for all waits, as a timer made per wait costs a wake its share.
  QTimer bound;
  // How the last wait went: whether it gathered, and how long it took.
  bool gathered = false;
  std::chrono::steady_clock::duration waited{};

  // Dialogs belong to the window once it is shown; before that (the short guide) to none.
  QWidget* dialog_parent() const { return window && window->isVisible() ? window.get() : nullptr; }
};

}  // namespace ortlux
