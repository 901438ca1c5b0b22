#pragma once
// The serial control on POSIX termios.

#include <string>

#include "platform/serial.hpp"

namespace ortlux {

class PosixSerial : public SerialPort {
 public:
  // Port n opens the device that link_dir + "COM" + n links to when that exists,
  // otherwise /dev/ttyS<n-1>.
  explicit PosixSerial(std::string link_dir);
  ~PosixSerial() override;

  void setCommPort(int16_t port) override { port_ = port; }
  int16_t commPort() const override { return port_; }
  void setSettings(const std::string& settings) override { settings_ = settings; }
  void setInputLen(int16_t len) override { input_len_ = len; }
  std::optional<SerialError> open() override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  SerialRead input() override;

  // The open descriptor, -1 when closed (for a wake-up on readable data).
  int fd() const { return fd_; }
  // The device path a port number maps to.
  std::string devicePath(int16_t port) const;

 private:
  std::string link_dir_;
  int16_t port_ = 1;
  std::string settings_ = "9600,N,8,1";
  int16_t input_len_ = 0;
  int fd_ = -1;
};

}  // namespace ortlux
