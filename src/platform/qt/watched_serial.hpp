#pragma once
// The receiver's port, watched so that the idle wait wakes when data arrives.

#include <QSocketNotifier>
#include <memory>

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

  // Whether data on the port wakes the idle wait now.
  bool watching() const { return notifier_ != nullptr; }
  PosixSerial& port() { return port_; }

 private:
  void unwatch();

  PosixSerial port_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ortlux
