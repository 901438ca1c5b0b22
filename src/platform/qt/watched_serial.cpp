#include "platform/qt/watched_serial.hpp"

namespace ortlux {

WatchedSerial::~WatchedSerial() { unwatch(); }

std::optional<SerialError> WatchedSerial::open() {
  unwatch();
  delivered_ = false;
  auto err = port_.open();
  // Nothing needs to be connected: a readable descriptor alone ends the wait. A port
  // that was open already stays watched when the second open fails.
  if (port_.isOpen() && port_.fd() >= 0) notifier_ = std::make_unique<QSocketNotifier>(port_.fd(), QSocketNotifier::Read);
  return err;
}

void WatchedSerial::close() {
  // The notifier goes before the descriptor it watches.
  unwatch();
  port_.close();
}

SerialRead WatchedSerial::input() {
  SerialRead r = port_.input();
  if (!r.data.empty()) delivered_ = true;
  // A dead descriptor stays readable for ever; watched, it would keep the wait from waiting.
  if (r.lost) unwatch();
  return r;
}

void WatchedSerial::setWaking(bool on) {
  if (notifier_ && notifier_->isEnabled() != on) notifier_->setEnabled(on);
}

void WatchedSerial::unwatch() {
  if (notifier_) notifier_->setEnabled(false);
  notifier_.reset();
}

}  // namespace ortlux
