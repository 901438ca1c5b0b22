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
  PosixSerial(const PosixSerial&) = delete;
  PosixSerial& operator=(const PosixSerial&) = delete;

  // Port number and settings take effect at the next open, also when set while open.
  void setCommPort(int16_t port) override { port_ = port; }
  int16_t commPort() const override { return port_; }
  void setSettings(const std::string& settings) override { settings_ = settings; }
  // 0: a read takes everything waiting; n > 0: at most n bytes per read.
  void setInputLen(int16_t len) override { input_len_ = len; }
  // Opens raw, without flow control, and locked against other programs. An open
  // port reports an error and stays as it is; any other failure leaves it closed.
  std::optional<SerialError> open() override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  SerialRead input() override;

  // The open descriptor, -1 when closed (for a wake-up on readable data).
  int fd() const { return fd_; }
  // The device path a port number maps to: the target of the COM<n> link when
  // there is one, otherwise /dev/ttyS<n-1>; empty when the number names no port.
  std::string devicePath(int16_t port) const;

 private:
  std::string linkPath(int16_t port) const;

  std::string link_dir_;
  int16_t port_ = 1;
  std::string settings_ = "9600,N,8,1";
  int16_t input_len_ = 0;
  int fd_ = -1;
};

}  // namespace ortlux
