#pragma once
// A pseudo-terminal standing in for a receiver: the test writes at the master, the
// port under test opens the slave through a COM<n> link in a temporary folder.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/posix/serial_posix.hpp"
#include "temp_files.hpp"

namespace ortlux::testing {

class Pty {
 public:
  Pty() {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slave_name_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close_master();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& slave_name() const { return slave_name_; }
  // What a receiver being pulled looks like to the port.
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // Writes everything, waiting while the port has not taken what came before; gives
  // up after `limit`, so a port that stops reading fails the test instead of hanging it.
  bool write_all(const std::string& bytes, std::chrono::seconds limit = std::chrono::seconds(20)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd pfd{master_, POLLOUT, 0};
      poll(&pfd, 1, 100);
    }
    return true;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

// Reads until `want` bytes came, the receiver is lost or the time is up.
inline SerialRead read_until(SerialPort& port, size_t want, std::chrono::seconds limit = std::chrono::seconds(20)) {
  SerialRead all;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (all.data.size() < want && !all.lost && std::chrono::steady_clock::now() < deadline) {
    SerialRead r = port.input();
    all.data += r.data;
    all.lost = r.lost;
    if (r.data.empty() && !r.lost) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return all;
}

}  // namespace ortlux::testing
