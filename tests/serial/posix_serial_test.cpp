/*
 * Exercises PosixSerial against a pseudo-terminal instead of a real serial line. The fixture links
 * COM3 in a temporary folder to the slave side of a Pty; a test gives that folder to a
 * PosixSerial, sets port and settings, opens it, writes at the master and checks what input()
 * returns. Failed opens come back as an optional SerialError whose device, reason and permission
 * flag are compared, while close() and input() on a closed port are expected to throw. The device
 * takes one user at a time, so tests that open it again first have to get the earlier port to let
 * go.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "child_process.hpp"
#include "platform/basic.hpp"
#include "pty.hpp"

using namespace ortlux;
using ortlux::testing::Drop_To_Ordinary_User;
using ortlux::testing::Pty;
using ortlux::testing::read_until;
using ortlux::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for every test, so links, folder and pseudo-terminal never carry
// over from one test to the next. Rows inside one test do share them.
class PosixSerialTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_symlink(pty.slave_name(), dir / "COM3"); }

  // A port on the pty, at the settings the program uses.
  std::optional<SerialError> open_com3(PosixSerial& s, const std::string& settings = "4800,N,8,1") {
    s.setCommPort(3);
    s.setSettings(settings);
    s.setInputLen(0);
    return s.open();
  }

  // Keeps its own slave descriptor until destruction, so one PosixSerial can close and another
  // open the same device while the pseudo-terminal stays up.
  Pty pty;
  TempDir dir;
};

// Binary mode and stream-buffer iterators keep whitespace and line ends as they are. A file that
// cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct MappingRow {
  const char* name;
  int16_t port;
  // May be null when the row needs nothing prepared. It runs before device, which may depend on
  // what it created.
  std::function<void(const TempDir&, const Pty&)> setup;
  bool opens;
  std::function<std::string(const TempDir&, const Pty&)> device;  // expected device in the path or the error
  const char* reason_part;                                        // expected in the reason when it fails
};

TEST_F(PosixSerialTest, PortNumberMapsToLinkOrTtyS) {
  // 32767 is the largest int16_t, so the fallback row's port n gives /dev/ttyS<n-1> =
  // /dev/ttyS32766.
  if (fs::exists("/dev/ttyS32766")) GTEST_SKIP() << "/dev/ttyS32766 exists here; the fallback row would touch it";
  std::ofstream(dir / "plain.txt") << "keep";
  const std::string plain_before = slurp(dir / "plain.txt");

  const MappingRow rows[] = {
      {"link to the receiver opens it", 3, nullptr, true,
       [](const TempDir&, const Pty& p) { return p.slave_name(); }, ""},
      {"relative link is taken from the link folder", 4,
       [](const TempDir& d, const Pty& p) {
         // With the folder at /tmp/x and the slave at /dev/pts/4 the link holds ../../dev/pts/4.
         // The expected device is the folder joined with that text, /tmp/x/../../dev/pts/4, not
         // the shortened path.
         fs::create_symlink(fs::relative(p.slave_name(), d.path()), d / "COM4");
       },
       true, [](const TempDir& d, const Pty& p) { return d / fs::relative(p.slave_name(), d.path()).string(); }, ""},
      {"no link falls back to /dev/ttyS<n-1>", 32767, nullptr, false,
       [](const TempDir&, const Pty&) { return std::string("/dev/ttyS32766"); }, "gibt es nicht"},
      {"dangling link names its target and the link, no fallback", 5,
       [](const TempDir& d, const Pty&) { fs::create_symlink(d / "missing", d / "COM5"); }, false,
       [](const TempDir& d, const Pty&) { return d / "missing"; }, "COM5"},
      {"link to a file that is no serial port", 6,
       [](const TempDir& d, const Pty&) { fs::create_symlink(d / "plain.txt", d / "COM6"); }, false,
       [](const TempDir& d, const Pty&) { return d / "plain.txt"; }, "keine serielle Schnittstelle"},
      {"link to a folder names it in German", 7,
       [](const TempDir& d, const Pty&) {
         fs::create_directory(d / "folder");
         fs::create_symlink(d / "folder", d / "COM7");
       },
       false, [](const TempDir& d, const Pty&) { return d / "folder"; }, "das ist ein Verzeichnis"},
      {"link loop names it in German", 8, [](const TempDir& d, const Pty&) { fs::create_symlink("COM8", d / "COM8"); },
       false, [](const TempDir& d, const Pty&) { return d / "COM8"; }, "zu viele symbolische Verknüpfungen"},
      {"port 0 names no port", 0, nullptr, false, [](const TempDir&, const Pty&) { return std::string(); },
       "keine Schnittstelle"},
      {"negative port names no port", -1, nullptr, false, [](const TempDir&, const Pty&) { return std::string(); },
       "keine Schnittstelle"},
  };
  // The rows share one folder, so links pile up from row to row; each row that makes a link uses
  // its own port number.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.setup) row.setup(dir, pty);
    PosixSerial s(dir.path());
    s.setCommPort(row.port);
    s.setSettings("4800,N,8,1");
    const std::string want = row.device(dir, pty);
    EXPECT_EQ(s.devicePath(row.port), want);
    auto err = s.open();
    if (row.opens) {
      EXPECT_FALSE(err) << err->reason;
      EXPECT_TRUE(s.isOpen());
      // close() throws on a port that is not open, so a failed expectation above must not lead
      // into it.
      if (s.isOpen()) s.close();
    } else {
      // Has to be an ASSERT, because the next lines dereference err. A failure here ends the whole
      // test, not just this row.
      ASSERT_TRUE(err);
      EXPECT_EQ(err->device, want);
      EXPECT_NE(err->reason.find(row.reason_part), std::string::npos) << err->reason;
      EXPECT_FALSE(err->permission_denied);
      EXPECT_FALSE(s.isOpen());
      EXPECT_EQ(s.fd(), -1);
    }
  }
  // Following the links created and wrote nothing.
  EXPECT_EQ(slurp(dir / "plain.txt"), plain_before);
  // A directory iterator gives names in no fixed order; the set sorts them. The exact comparison
  // also catches a stray file, such as one made for a port without a link.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "folder", "plain.txt"}));
}

TEST_F(PosixSerialTest, OpensAt4800_8N1RawWithoutFlowControl) {
  PosixSerial s(dir.path());
  auto err = open_com3(s);
  ASSERT_FALSE(err) << err->reason;
  termios t{};
  ASSERT_EQ(tcgetattr(s.fd(), &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B4800);
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // No bit of the mask set means no parity, one stop bit and no RTS/CTS handshake.
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  // Each of these flags would alter or swallow input: ICRNL turns CR into LF, ISTRIP clears the
  // eighth bit, IXON takes XON and XOFF out of the data.
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  EXPECT_EQ(t.c_cc[VMIN], 1);  // with the non-blocking descriptor no read waits; see input()
  const int fl = fcntl(s.fd(), F_GETFL);
  // The access mode is a value within the O_ACCMODE bits, not a flag of its own, so it is masked
  // and compared.
  EXPECT_EQ(fl & O_ACCMODE, O_RDWR);
  EXPECT_TRUE(fl & O_NONBLOCK);
  EXPECT_TRUE(fcntl(s.fd(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(PosixSerialTest, SettingsThatCannotBeSetAreRefused) {
  struct Row {
    const char* name;
    const char* settings;
    bool opens;
  };
  const Row rows[] = {
      {"9600 baud, lower-case parity, two stop bits", "9600,n,8,2", true},
      {"too few fields", "4800,N,8", false},
      {"too many fields", "4800,N,8,1,1", false},
      {"empty", "", false},
      {"baud not a standard rate", "4801,N,8,1", false},
      {"baud with trailing text", "4800x,N,8,1", false},
      {"unknown parity", "4800,X,8,1", false},
      {"four data bits", "4800,N,4,1", false},
      {"one and a half stop bits", "4800,N,8,1.5", false},
      // A pty always runs 8 data bits without parity: what it does not take is refused.
      {"seven data bits on a device that does not take them", "4800,N,7,1", false},
      {"odd parity on a device that does not take it", "4800,O,8,1", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PosixSerial s(dir.path());
    auto err = open_com3(s, row.settings);
    if (row.opens) {
      ASSERT_FALSE(err) << err->reason;
      termios t{};
      ASSERT_EQ(tcgetattr(s.fd(), &t), 0);
      // Speed and stop bits are fixed to the single row that opens, "9600,n,8,2"; another opening
      // row with other settings would need its own expected values.
      EXPECT_EQ(cfgetispeed(&t), B9600);
      EXPECT_TRUE(t.c_cflag & CSTOPB);
      // The port must be let go here, or the open of next below would find the device in use.
      s.close();
    } else {
      ASSERT_TRUE(err);
      EXPECT_EQ(err->device, pty.slave_name());
      EXPECT_NE(err->reason.find(std::string("\"") + row.settings + "\""), std::string::npos) << err->reason;
      EXPECT_FALSE(s.isOpen());
    }
    // A refused open leaves no lock behind.
    PosixSerial next(dir.path());
    // After a refusal s is still alive, so the device must have been freed by the failed open
    // itself, not by a destructor. next is not closed explicitly; the following row relies on its
    // destructor for that.
    auto again = open_com3(next);
    EXPECT_FALSE(again) << again->reason;
  }
}

TEST_F(PosixSerialTest, BytesArriveWholeAndInOrder) {
  std::string every_value;
  for (int round = 0; round < 4; ++round)
    for (int b = 0; b < 256; ++b) every_value += static_cast<char>(b);
  std::string megabyte(1 << 20, '\0');
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 gen(7);
  for (auto& c : megabyte) c = static_cast<char>(gen());

  const std::pair<const char*, std::string> rows[] = {
      {"a sentence", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
      {"every byte value: NUL, 0xFF, CR, LF, XON, XOFF, ^C, ^D", every_value},
      {"a megabyte at once", megabyte},
  };
  PosixSerial s(dir.path());
  auto err = open_com3(s);
  ASSERT_FALSE(err) << err->reason;
  for (const auto& [name, bytes] : rows) {
    SCOPED_TRACE(name);
    bool written = false;
    // A megabyte is more than the pseudo-terminal buffers, so write_all waits until someone reads;
    // on a single thread it would run into its time limit. The structured binding is captured
    // through an initializer because C++17 does not let a lambda capture it by name.
    std::thread writer([&, &bytes = bytes] { written = pty.write_all(bytes); });
    SerialRead got = read_until(s, bytes.size());
    // written may be read only after the join, and a thread still joinable at its destruction
    // would end the program.
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_FALSE(got.lost);
    EXPECT_EQ(got.data.size(), bytes.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing a megabyte of binary data.
    EXPECT_TRUE(got.data == bytes);
    // Nothing is delivered twice.
    EXPECT_EQ(s.input().data, "");
  }
}

TEST_F(PosixSerialTest, InputNeverBlocksWhenNothingWaits) {
  PosixSerial s(dir.path());
  auto err = open_com3(s);
  ASSERT_FALSE(err) << err->reason;
  // VMIN is 1, so without O_NONBLOCK the reads below would hang the test instead of failing it.
  ASSERT_TRUE(fcntl(s.fd(), F_GETFL) & O_NONBLOCK);
  for (int i = 0; i < 3; ++i) {
    SerialRead r = s.input();
    EXPECT_EQ(r.data, "");
    EXPECT_FALSE(r.lost);
  }
  ASSERT_TRUE(pty.write_all("$"));
  EXPECT_EQ(read_until(s, 1).data, "$");
  SerialRead r = s.input();
  EXPECT_EQ(r.data, "");
  EXPECT_FALSE(r.lost);
}

TEST_F(PosixSerialTest, InputLenLimitsEachRead) {
  PosixSerial s(dir.path());
  s.setCommPort(3);
  s.setSettings("4800,N,8,1");
  // Set by hand because open_com3 would put the length back to 0.
  s.setInputLen(4);
  auto err = s.open();
  ASSERT_FALSE(err) << err->reason;
  ASSERT_TRUE(pty.write_all("abcdefghij"));
  std::string all;
  // Ten bytes at no more than four a read take at least three reads, for example 4, 4 and 2. The
  // round limit ends the loop if bytes go missing.
  for (int i = 0; i < 2000 && all.size() < 10; ++i) {
    SerialRead r = s.input();
    EXPECT_LE(r.data.size(), 4u);
    all += r.data;
    if (r.data.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(all, "abcdefghij");
}

TEST_F(PosixSerialTest, ClosingTheOtherEndReportsTheLossOnce) {
  PosixSerial s(dir.path());
  auto err = open_com3(s);
  ASSERT_FALSE(err) << err->reason;
  std::string sent, got;
  for (const char* block : {"$GPGGA,1*00\r\n", "$GPVTG,2*00\r\n", "$GPGSV,3*00\r\n"}) {
    ASSERT_TRUE(pty.write_all(block));
    sent += block;
    // Asks only for what is still outstanding: each block has 13 bytes, so the second round wants
    // 26 - 13 = 13. Everything is drained before the master closes, so the loss arrives without
    // data.
    got += read_until(s, sent.size() - got.size()).data;
  }
  pty.close_master();
  SerialRead r = read_until(s, 1, std::chrono::seconds(5));
  EXPECT_TRUE(r.lost);
  EXPECT_EQ(r.data, "");
  EXPECT_EQ(got, sent);
  // Later reads report the loss again and deliver nothing a second time.
  SerialRead later = s.input();
  EXPECT_TRUE(later.lost);
  EXPECT_EQ(later.data, "");
  // A loss does not close the port; the caller still has to.
  EXPECT_TRUE(s.isOpen());
  s.close();
  EXPECT_FALSE(s.isOpen());
}

TEST_F(PosixSerialTest, SecondOpenOfTheSameDeviceReportsInUse) {
  // A second name for the same slave shows that the lock belongs to the device, not to the link or
  // port number.
  fs::create_symlink(pty.slave_name(), dir / "COM4");
  PosixSerial first(dir.path());
  auto err = open_com3(first);
  ASSERT_FALSE(err) << err->reason;

  struct Row {
    const char* name;
    int16_t port;
  };
  for (const Row& row : {Row{"the same link", 3}, Row{"another link to the same device", 4}}) {
    SCOPED_TRACE(row.name);
    PosixSerial second(dir.path());
    second.setCommPort(row.port);
    second.setSettings("4800,N,8,1");
    auto busy = second.open();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->device, pty.slave_name());
    EXPECT_NE(busy->reason.find("benutzt"), std::string::npos) << busy->reason;
    EXPECT_FALSE(busy->permission_denied);
    EXPECT_FALSE(second.isOpen());
  }
  // The first keeps working, and once it lets go the device is free again.
  ASSERT_TRUE(pty.write_all("x"));
  EXPECT_EQ(read_until(first, 1).data, "x");
  first.close();
  PosixSerial second(dir.path());
  auto free_again = open_com3(second);
  EXPECT_FALSE(free_again) << free_again->reason;
}

TEST_F(PosixSerialTest, MissingPermissionIsReportedAsSuch) {
  // Nobody may open the device; a root test drops to an ordinary user in a child.
  ASSERT_EQ(chmod(pty.slave_name().c_str(), 0), 0);
  // The ordinary user must be able to pass through the folder to follow COM3, so that the refusal
  // comes from the device and not from the folder.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child reports through its exit code, since a failed assertion would be recorded only in
  // its own copy of the test state. _exit skips the fixture's destructors and exit handlers, which
  // belong to the parent.
  if (pid == 0) {
    if (!Drop_To_Ordinary_User()) _exit(3);
    PosixSerial s(dir.path());
    s.setCommPort(3);
    s.setSettings("4800,N,8,1");
    auto err = s.open();
    if (!err) _exit(4);
    const bool named = err->device == pty.slave_name() && err->reason.find("Berechtigung") != std::string::npos;
    _exit(err->permission_denied && named && !s.isOpen() ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code means something only after a normal exit, so a child killed by a signal stops
  // the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop to an ordinary user, 4: opened, 5: not reported as "
                                       "missing permission for the device";
}

TEST_F(PosixSerialTest, CloseAndReadNeedAnOpenPort) {
  PosixSerial s(dir.path());
  EXPECT_THROW(s.close(), StepFailed);
  EXPECT_THROW(s.input(), StepFailed);
  auto err = open_com3(s);
  ASSERT_FALSE(err) << err->reason;
  // Kept to show that the refused second open neither replaced nor closed the descriptor.
  const int fd = s.fd();
  // Opening an open port is refused and leaves it as it was.
  auto twice = s.open();
  ASSERT_TRUE(twice);
  EXPECT_NE(twice->reason.find("schon geöffnet"), std::string::npos) << twice->reason;
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.fd(), fd);
  s.close();
  EXPECT_FALSE(s.isOpen());
  // After closing, the port behaves like one that was never opened: both calls throw again.
  EXPECT_THROW(s.close(), StepFailed);
  EXPECT_THROW(s.input(), StepFailed);
}

}  // namespace
