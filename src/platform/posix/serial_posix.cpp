/*
 * Opens a serial device in raw mode, locks it and reads what is waiting without blocking. open()
 * turns the port number into a path and the settings text into termios bits, then prepares a local
 * descriptor and stores it in fd_ only once configure() has confirmed the line. input() and
 * close() work on fd_ and hand a closed port to Fail, while open() reports trouble as a
 * SerialError.
 */
#include "platform/posix/serial_posix.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

#include "platform/basic.hpp"
#include "platform/files.hpp"

namespace ortlux {

namespace {

struct LineSettings {
  speed_t speed = B9600;
  tcflag_t cflag = 0;  // data bits, parity and stop bits
};

#ifdef CMSPAR
// configure() clears this whole set before adding the wanted bits and compares the same set on
// read-back, so parity or stop bits left by an earlier user cannot linger.
constexpr tcflag_t FrameBits = CSIZE | PARENB | PARODD | CSTOPB | CMSPAR;
#else
constexpr tcflag_t FrameBits = CSIZE | PARENB | PARODD | CSTOPB;
#endif

// A speed_t code need not equal the baud number (on Linux B9600 is 13), hence the table. Baud 0 is
// absent, so B0, which means hang up, cannot be asked for.
std::optional<speed_t> speed_of(long baud) {
  static const std::pair<long, speed_t> speeds[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
      {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
      {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
#ifdef B57600
      {57600, B57600},
#endif
#ifdef B115200
      {115200, B115200},
#endif
#ifdef B230400
      {230400, B230400},
#endif
#ifdef B460800
      {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000},
      {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
#endif
  };
  for (const auto& [b, s] : speeds)
    if (b == baud) return s;
  return std::nullopt;
}

// from_chars skips no blanks and takes no plus sign, and p must reach the end, so " 8", "+8" and
// "8x" give nothing, as does a number too large for long.
std::optional<long> whole_number(const std::string& text) {
  long v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

// "baud,parity,data,stop", for instance "4800,N,8,1". Only what termios can set is taken.
std::optional<LineSettings> parse_settings(const std::string& text) {
  std::vector<std::string> f;
  size_t from = 0;
  // Empty fields are kept: "4800,N,8," yields four fields and fails later on the empty stop bits,
  // while "4800,N,8" yields three and fails the count.
  for (;;) {
    size_t comma = text.find(',', from);
    f.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (f.size() != 4) return std::nullopt;
  LineSettings s;

  auto baud = whole_number(f[0]);
  if (!baud) return std::nullopt;
  auto speed = speed_of(*baud);
  if (!speed) return std::nullopt;
  s.speed = *speed;

  if (f[1].size() != 1) return std::nullopt;
  switch (f[1][0]) {
    case 'N': case 'n': break;
    case 'E': case 'e': s.cflag |= PARENB; break;
    case 'O': case 'o': s.cflag |= PARENB | PARODD; break;
#ifdef CMSPAR
    case 'M': case 'm': s.cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': case 's': s.cflag |= PARENB | CMSPAR; break;
#endif
    default: return std::nullopt;
  }

  auto data = whole_number(f[2]);
  if (!data) return std::nullopt;
  switch (*data) {
    // CS5 is zero on Linux, so five data bits depend on configure() clearing CSIZE first.
    case 5: s.cflag |= CS5; break;
    case 6: s.cflag |= CS6; break;
    case 7: s.cflag |= CS7; break;
    case 8: s.cflag |= CS8; break;
    default: return std::nullopt;
  }

  // 1.5 stop bits has no termios setting.
  if (f[3] == "2")
    s.cflag |= CSTOPB;
  else if (f[3] != "1")
    return std::nullopt;
  return s;
}

// A lock held elsewhere arrives as EWOULDBLOCK from flock, a TIOCEXCL refusal as EBUSY from open;
// both read the same to the user.
SerialError error_for(const std::string& device, int err) {
  SerialError e{device, "", false};
  switch (err) {
    case ENOENT: e.reason = "das Gerät gibt es nicht"; break;
    case EACCES:
    case EPERM:
      e.reason = "keine Berechtigung für das Gerät";
      e.permission_denied = true;
      break;
    case EBUSY:
    case EWOULDBLOCK: e.reason = "das Gerät wird schon von einem anderen Programm benutzt"; break;
    case ENOTTY: e.reason = "das Gerät ist keine serielle Schnittstelle"; break;
    case ENXIO:
    case ENODEV:
    case EIO: e.reason = "das Gerät ist nicht angeschlossen oder antwortet nicht"; break;
    default: e.reason = Errno_Text(err); break;
  }
  return e;
}

std::optional<SerialError> configure(int fd, const std::string& device, const std::string& settings,
                                     const LineSettings& want) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return error_for(device, errno);
  // This must precede the frame bits: cfmakeraw itself sets CS8 and drops PARENB, which would undo
  // the requested framing.
  cfmakeraw(&t);
  t.c_cflag &= ~(FrameBits | CRTSCTS);
  t.c_cflag |= want.cflag | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With VMIN 0 an empty read returns 0 even on a non-blocking descriptor, and 0 is
  // how a hang-up shows. VMIN 1 makes "nothing waiting" EAGAIN; the descriptor
  // being non-blocking, a read still never waits.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const SerialError refused{device, "das Gerät nimmt die Einstellungen \"" + settings + "\" nicht an", false};
  if (cfsetispeed(&t, want.speed) != 0 || cfsetospeed(&t, want.speed) != 0) return refused;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return errno == EINVAL ? refused : error_for(device, errno);
  // tcsetattr succeeds when any part was taken: check that all of it was.
  termios got{};
  if (tcgetattr(fd, &got) != 0) return error_for(device, errno);
  // For "4800,E,7,1" the wanted frame is PARENB | CS7; a driver that kept CS8 would differ here
  // and count as refusing.
  if (cfgetispeed(&got) != want.speed || cfgetospeed(&got) != want.speed ||
      (got.c_cflag & (FrameBits | CRTSCTS | CLOCAL | CREAD)) != (want.cflag | CLOCAL | CREAD) ||
      (got.c_iflag & (IXON | IXOFF | IXANY)) != 0 || got.c_cc[VMIN] != 1 || got.c_cc[VTIME] != 0)
    return refused;
  return std::nullopt;
}

}  // namespace

PosixSerial::PosixSerial(std::string link_dir) : link_dir_(std::move(link_dir)) {
  if (!link_dir_.empty() && link_dir_.back() != '/') link_dir_ += '/';
}

PosixSerial::~PosixSerial() {
  if (fd_ >= 0) close();
}

std::string PosixSerial::linkPath(int16_t port) const { return link_dir_ + "COM" + std::to_string(port); }

std::string PosixSerial::devicePath(int16_t port) const {
  if (port <= 0) return "";
  const std::string link = linkPath(port);
  struct stat st {};
  if (lstat(link.c_str(), &st) != 0) {
    // No link means the default: port 3 becomes /dev/ttyS2. On other failures the link path is
    // returned, so the later open reports the actual cause.
    if (errno == ENOENT || errno == ENOTDIR) return "/dev/ttyS" + std::to_string(port - 1);
    return link;
  }
  if (!S_ISLNK(st.st_mode)) return link;
  // One byte more than the reported length: a completely filled buffer then means the target may
  // be cut off, and the link path is returned instead.
  std::vector<char> target(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
  ssize_t n = readlink(link.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return link;
  std::string to(target.data(), static_cast<size_t>(n));
  // A relative target counts from the link's folder, as the kernel resolves it, not from the
  // current directory.
  if (to.front() != '/') to = link_dir_ + to;
  return to;
}

std::optional<SerialError> PosixSerial::open() {
  const std::string device = devicePath(port_);
  if (device.empty()) return SerialError{"", "die Nummer bezeichnet keine Schnittstelle", false};
  if (fd_ >= 0) return SerialError{device, "die Schnittstelle ist schon geöffnet", false};
  auto line = parse_settings(settings_);
  if (!line) return SerialError{device, "ungültige Einstellungen \"" + settings_ + "\"", false};

  // Open through the link itself when there is one: it is what the user named.
  const std::string link = linkPath(port_);
  struct stat st {};
  const std::string path = lstat(link.c_str(), &st) == 0 ? link : device;
  // O_NONBLOCK keeps the open from waiting for carrier, O_NOCTTY keeps the line from becoming the
  // controlling terminal, and O_CLOEXEC keeps programs started later from inheriting the
  // descriptor and with it the lock.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SerialError e = error_for(device, errno);
    if (path != device) e.reason += " (Verknüpfung " + path + ")";
    return e;
  }
  // The error is built before the call, so errno is read before ::close can change it.
  auto fail = [&](SerialError e) {
    ::close(fd);
    return std::optional<SerialError>(std::move(e));
  };
  // Anything but a terminal fails here with ENOTTY, before it is locked or altered.
  termios probe{};
  if (tcgetattr(fd, &probe) != 0) return fail(error_for(device, errno));
  // The lock holds against every other opener, root included; TIOCEXCL also keeps
  // out programs that do not lock.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(error_for(device, errno));
  ioctl(fd, TIOCEXCL);
  if (auto err = configure(fd, device, settings_, *line)) {
    // The exclusive mark sits on the terminal, not the descriptor, and could outlast this close
    // while another process holds the device open.
    ioctl(fd, TIOCNXCL);
    return fail(*err);
  }
  fd_ = fd;
  return std::nullopt;
}

void PosixSerial::close() {
  if (fd_ < 0) Fail("Schnittstelle nicht geöffnet");
  int fd = fd_;
  fd_ = -1;
  ioctl(fd, TIOCNXCL);
  ::close(fd);
}

// A loss only sets r.lost; fd_ stays set and isOpen() stays true until the caller closes the port.
SerialRead PosixSerial::input() {
  if (fd_ < 0) Fail("Schnittstelle nicht geöffnet");
  SerialRead r;
  // Zero or negative means no limit. With a limit of 100 and 300 bytes waiting, a read that
  // returns the full 100 ends the loop and leaves 200 for the next call.
  const size_t limit = input_len_ > 0 ? static_cast<size_t>(input_len_) : SIZE_MAX;
  char buf[65536];
  while (r.data.size() < limit) {
    size_t want = std::min(sizeof buf, limit - r.data.size());
    ssize_t n = ::read(fd_, buf, want);
    if (n > 0) {
      r.data.append(buf, static_cast<size_t>(n));
      // A short read took all there was: asking again would only hear EAGAIN, a
      // system call for every pass that brings data. A hang-up shows on the next read.
      if (static_cast<size_t>(n) < want) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // 0 (hang-up) or an error such as EIO: the receiver is gone. What came before
    // is handed over once, with the loss.
    r.lost = true;
    break;
  }
  return r;
}

}  // namespace ortlux
