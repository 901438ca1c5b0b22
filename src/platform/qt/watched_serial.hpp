#pragma once
// The receiver's port, watched so that the idle wait wakes when data arrives.

#include <QSocketNotifier>
#include <memory>
#include <utility>

#include "platform/posix/serial_posix.hpp"

namespace ortlux {

class WatchedSerial : public SerialPort {
 public:
  explicit WatchedSerial(const std::string& link_dir) : port_(link_dir) {}
  ~WatchedSerial() override;

  void setCommPort(int16_t port) override { port_.setCommPort(port); }
  int16_t commPort() const override { return port_.commPort(); }
  void setSettings(const std::string& settings) override { port_.setSettings(settings); }
  void setInputLen(int16_t len) override { port_.setInputLen(len); }
  std::optional<SerialError> open() override;
  void close() override;
  bool isOpen() const override { return port_.isOpen(); }
  SerialRead input() override;

  // Whether the port is watched at all (open and not lost).
  bool watching() const { return notifier_ != nullptr; }
  // Whether data arriving wakes the idle wait now; off while the wait gathers.
  void setWaking(bool on);
  // Whether a read brought bytes since the last call; clears the note.
  bool takeDelivered() { return std::exchange(delivered_, false); }
  PosixSerial& port() { return port_; }

 private:
  void unwatch();

  PosixSerial port_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool delivered_ = false;
};

}  // namespace ortlux
