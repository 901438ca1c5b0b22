// Reception through the core with the real serial port on a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "pty.hpp"

using namespace ortlux;
using ortlux::testing::Pty;
using ortlux::testing::TempDir;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A capture as a receiver sends it: the maintainers' comment lines dropped, every
// other byte kept.
std::string receiver_bytes(const std::string& capture) {
  // Cuts the text after each newline and drops the pieces that start with #. From "#x\n$A\r\n" the
  // first piece ends at 3 and is dropped, and the second, from 3 to 7, is kept with its CR and LF.
  // A last line without a newline runs to the end of the text.
  std::string text = slurp(capture), out;
  size_t from = 0;
  while (from < text.size()) {
    size_t nl = text.find('\n', from);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    if (text[from] != '#') out.append(text, from, end - from);
    from = end;
  }
  return out;
}

// A missing file gives -1, which cannot equal a number of bytes sent, so the receiver below does
// not hang up before the log exists.
off_t file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Form1 runs with a fake platform but the real serial port. Reception runs inside Command1_Click,
// and the test plays the receiver from the fake's dispatch callback on the same thread.
TEST(ReceiveThroughPty, LostReceiverEndsReceptionAndTheLogHoldsExactlyTheBytesSent) {
  const std::string capture = std::string(ORTLUX_NMEA_DIR) + "/haicom-305N.log";
  if (!fs::exists(capture)) GTEST_SKIP() << "receiver captures not found at " << ORTLUX_NMEA_DIR;
  const std::string sent = receiver_bytes(capture);
  ASSERT_GT(sent.size(), 10000u);

  Pty pty;
  TempDir dir;
  fs::create_symlink(pty.slave_name(), dir / "COM3");
  const std::string log = dir / "raw.log";

  fake::FakePlatform p;
  PosixSerial s(dir.path());
  p.serial_override = &s;
  Form1 f(p);
  f.Text1.setText("3");
  f.Logging = true;
  f.LogPath = log;

  // The receiver: a chunk of varying size at each dispatch. Bytes still in the
  // kernel when the other end closes are dropped with it, as when a receiver is
  // pulled, so it hangs up only once the program has taken everything.
  const size_t sizes[] = {1, 7, 64, 200, 33, 150, 2, 90};
  // The eight sizes add up to 547 bytes, so the more than 10000 bytes of the capture go through
  // the list at least 18 times and sentences are cut at many different places.
  size_t written = 0, n = 0;
  bool hung_up = false;
  const auto start = std::chrono::steady_clock::now();
  p.on_dispatch = [&](int) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (written < sent.size()) {
      size_t len = std::min(sizes[n++ % std::size(sizes)], sent.size() - written);
      // The reader is on this same thread and cannot take bytes while the callback runs, so a
      // chunk has to fit into the terminal's buffer. The largest is 200 bytes.
      EXPECT_TRUE(pty.write_all(sent.substr(written, len)));
      written += len;
    } else if (!hung_up && (file_size(log) == static_cast<off_t>(sent.size()) || elapsed > std::chrono::seconds(30))) {
      // Also reached after 30 seconds if the log never gets to full size, so that the run ends and
      // the comparisons below show the difference. If reception still goes on after 60 seconds,
      // Command4_Click stops it.
      pty.close_master();
      hung_up = true;
    } else if (hung_up && elapsed > std::chrono::seconds(60) && f.Receiving) {
      ADD_FAILURE() << "reception went on after the receiver was gone";
      f.Command4_Click();
    }
  };

  // Returns only when reception has ended, so everything below looks at the final state.
  f.Command1_Click();

  EXPECT_TRUE(hung_up);
  EXPECT_FALSE(f.Receiving);
  EXPECT_FALSE(s.isOpen());
  EXPECT_TRUE(p.buttons["Command1"]->visible());
  EXPECT_FALSE(p.buttons["Command4"]->visible());
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].style, MsgStyle::Critical);
  EXPECT_NE(p.messages[0].text.find("Verbindung zum GPS-Empfänger"), std::string::npos) << p.messages[0].text;
  const std::string logged = slurp(log);
  EXPECT_EQ(logged.size(), sent.size());
  EXPECT_TRUE(logged == sent) << "the log differs from the bytes sent";
}

// For each port that cannot be opened, expects one critical message and a form that is ready to
// start again.
TEST(ReceiveThroughPty, StartReportsAPortThatCannotBeOpened) {
  if (fs::exists("/dev/ttyS32766")) GTEST_SKIP() << "/dev/ttyS32766 exists here; the fallback row would touch it";
  Pty pty;
  TempDir dir;
  fs::create_symlink(pty.slave_name(), dir / "COM3");
  // Keeps the device open during all rows, so that COM3 is found in use.
  PosixSerial holder(dir.path());
  holder.setCommPort(3);
  holder.setSettings("4800,N,8,1");
  auto held = holder.open();
  ASSERT_FALSE(held) << held->reason;

  struct Row {
    const char* name;
    const char* text1;
    std::vector<std::string> in_message;
  };
  const Row rows[] = {
      {"no link and no device", "32767", {"COM32767", "/dev/ttyS32766", "gibt es nicht"}},
      {"device held by another program", "3", {"COM3", pty.slave_name(), "benutzt"}},
      {"number naming no port", "0", {"COM0", "keine Schnittstelle"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new platform for each row starts with no messages and no dispatches, which the counts
    // below rely on.
    fake::FakePlatform p;
    PosixSerial s(dir.path());
    p.serial_override = &s;
    Form1 f(p);
    f.Text1.setText(row.text1);
    f.Command1_Click();
    EXPECT_FALSE(f.Receiving);
    EXPECT_FALSE(s.isOpen());
    // No dispatch means that the reception loop was never entered.
    EXPECT_EQ(p.dispatches, 0);
    EXPECT_TRUE(p.buttons["Command1"]->visible());
    EXPECT_FALSE(p.buttons["Command4"]->visible());
    // Must stop the test on failure, as the next lines read the first message.
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].style, MsgStyle::Critical);
    for (const auto& part : row.in_message)
      EXPECT_NE(p.messages[0].text.find(part), std::string::npos) << part << " not in: " << p.messages[0].text;
  }
}

}  // namespace
