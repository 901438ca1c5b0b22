#pragma once
// The serial control the receiver is read through.

#include <cstdint>
#include <optional>
#include <string>

namespace ortlux {

struct SerialError {
  std::string device;  // the path tried, empty when the number names no device
  std::string reason;  // in words
  bool permission_denied = false;
};

struct SerialRead {
  std::string data;   // every byte waiting, possibly none
  bool lost = false;  // the receiver is gone (hang-up, unplugged); data holds what came before
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void setCommPort(int16_t port) = 0;
  virtual int16_t commPort() const = 0;
  virtual void setSettings(const std::string& settings) = 0;  // "4800,N,8,1"
  virtual void setInputLen(int16_t len) = 0;                  // 0: a read takes everything waiting
  // PortOpen = true; nullopt when the port is open.
  virtual std::optional<SerialError> open() = 0;
  // PortOpen = false; closing a closed port fails (StepFailed), as the control did.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Input: never blocks.
  virtual SerialRead input() = 0;
};

}  // namespace ortlux
