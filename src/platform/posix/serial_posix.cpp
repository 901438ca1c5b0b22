#include "platform/posix/serial_posix.hpp"

#include "platform/basic.hpp"

namespace ortlux {

PosixSerial::PosixSerial(std::string link_dir) : link_dir_(std::move(link_dir)) {}
PosixSerial::~PosixSerial() = default;
std::optional<SerialError> PosixSerial::open() { return SerialError{devicePath(port_), "not built yet", false}; }
void PosixSerial::close() { Fail("port not open"); }
SerialRead PosixSerial::input() { return {}; }
std::string PosixSerial::devicePath(int16_t port) const { return "/dev/ttyS" + std::to_string(port - 1); }

}  // namespace ortlux
