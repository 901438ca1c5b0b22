#pragma once
// The real Qt platform with a receiver that hands over one prepared chunk per read,
// so a test or benchmark can drive the receive passes one by one and look at the
// drawing in between. Needs a QApplication.

#include <cstdio>
#include <deque>
#include <string>

#include "platform/qt/picture_box.hpp"
#include "platform/qt/qt_platform.hpp"

namespace ortlux::test {

class ChunkSerial : public SerialPort {
 public:
  std::deque<std::string> chunks;

  void setCommPort(int16_t port) override { port_ = port; }
  int16_t commPort() const override { return port_; }
  void setSettings(const std::string&) override {}
  void setInputLen(int16_t) override {}
  std::optional<SerialError> open() override {
    open_ = true;
    return std::nullopt;
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  SerialRead input() override {
    SerialRead r;
    if (!chunks.empty()) {
      r.data = std::move(chunks.front());
      chunks.pop_front();
    }
    return r;
  }

 private:
  int16_t port_ = 1;
  bool open_ = false;
};

class ChunkSerialPlatform : public QtPlatform {
 public:
  ChunkSerialPlatform() : QtPlatform("./") {}
  SerialPort& serial() override { return port; }
  ChunkSerial port;
};

inline QtPictureBox& Qt_Box(PictureBox& box) { return dynamic_cast<QtPictureBox&>(box); }

// "$" + body + "*" + checksum + CR LF.
inline std::string Nmea(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

}  // namespace ortlux::test
