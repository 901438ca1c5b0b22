#include <gtest/gtest.h>

#include <filesystem>

#include "receive_rig.hpp"

using namespace ortlux;
using namespace ortlux::testing;
namespace fs = std::filesystem;

namespace {

const std::string GGA = Sentence("GPGGA");

TEST(RawLog, LogChoosesAFileAndLogStopEndsLoggingWithoutTouchingIt) {
  Rig r;
  TempDir dir;
  const std::string path = dir.file("raw.log");
  r.f().CommonDialog1.FileName = "left from a map";
  r.p.save_answers = {path};
  r.f().Command3_Click();

  ASSERT_EQ(r.p.dialogs.size(), 1u);
  EXPECT_EQ(r.p.dialogs[0].FileName, "");
  EXPECT_EQ(r.p.dialogs[0].Filter, "Alle Dateien|*.*");
  EXPECT_EQ(r.f().LogPath, path);
  EXPECT_TRUE(r.f().Logging);
  EXPECT_EQ(r.button("Command3").caption(), "Log Stop");
  EXPECT_FALSE(fs::exists(path)) << "the file is opened by the next Start only";

  r.f().Command3_Click();
  EXPECT_FALSE(r.f().Logging);
  EXPECT_EQ(r.button("Command3").caption(), "Log");
  EXPECT_EQ(r.f().LogPath, path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(r.p.dialogs.size(), 1u);
}

TEST(RawLog, ACancelledDialogStopsReceptionAndChangesNothingElse) {
  Rig r;
  r.f().LogPath = "/earlier/choice.log";
  r.serial.chunks = {GGA};
  r.p.at(2, [&] { r.f().Command3_Click(); });  // the top of the second pass
  r.f().Command1_Click();

  // "Log" dispatches once more itself before its dialog.
  EXPECT_EQ(r.trace, "DR" "DD" "r") << "reception stopped at the end of that pass";
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_FALSE(r.f().Logging);
  EXPECT_EQ(r.button("Command3").caption(), "Log");
  EXPECT_EQ(r.f().LogPath, "/earlier/choice.log");
  EXPECT_EQ(r.f().LogFile, nullptr);
}

TEST(RawLog, StartEmptiesAnExistingFileOrCreatesAMissingOne) {
  for (bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "existing" : "missing");
    Rig r;
    TempDir dir;
    const std::string path = dir.file("raw.log");
    if (exists) write_file(path, "an earlier log");
    r.p.save_answers = {path};
    r.f().Command3_Click();
    r.stop_at_empty_read(1);
    r.f().Command1_Click();
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(read_file(path), "");
  }
}

// The file holds the chunks exactly as read while receiving, with nothing added;
// a second "Start" with the file still open begins it anew.
TEST(RawLog, TheFileHoldsExactlyTheChunksReadWhileReceiving) {
  Rig r;
  TempDir dir;
  const std::string path = dir.file("raw.log");
  r.p.save_answers = {path};
  r.f().Command3_Click();

  const std::string odd = std::string("\r\n$\0\xFF\n", 6) + std::string(3, '\0');
  r.serial.chunks = {GGA, odd, "", GGA + "$"};
  r.stop_at_empty_read(2);
  r.f().Command1_Click();
  EXPECT_EQ(read_file(path), GGA + odd + GGA + "$") << "readable at once: every chunk is unbuffered";

  r.serial.chunks = {"second run"};
  r.stop_at_empty_read(1);
  r.f().Command1_Click();
  EXPECT_EQ(read_file(path), "second run");

  r.f().Command3_Click();  // "Log Stop"
  EXPECT_EQ(r.f().LogFile, nullptr);
  EXPECT_EQ(read_file(path), "second run");
}

TEST(RawLog, LogStopWhileReceivingKeepsReceivingAndTheFile) {
  Rig r;
  TempDir dir;
  const std::string path = dir.file("raw.log");
  r.p.save_answers = {path};
  r.f().Command3_Click();
  r.trace.clear();
  r.serial.chunks = {"first", "second", "third"};
  // Dispatch 1 was the one of "Log"; 3 is the top of the second pass.
  r.p.at(3, [&] { r.f().Command3_Click(); });
  r.stop_at_empty_read(1);
  r.f().Command1_Click();

  EXPECT_EQ(r.trace, "DR" "DR" "DR" "Dr");
  EXPECT_FALSE(r.f().Logging);
  EXPECT_EQ(r.button("Command3").caption(), "Log");
  EXPECT_EQ(read_file(path), "first");
}

// "Log" pressed while receiving stops reception; the rest of that pass writes
// nothing, and the chosen file is opened only by the next "Start".
TEST(RawLog, LogWhileReceivingOpensTheChosenFileAtTheNextStart) {
  Rig r;
  TempDir dir;
  const std::string path = dir.file("raw.log");
  r.serial.chunks = {"before", "in the pass of Log", "after"};
  r.p.save_answers = {path};
  r.p.at(2, [&] { r.f().Command3_Click(); });
  r.f().Command1_Click();

  EXPECT_EQ(r.trace, "DR" "DD" "R");
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_TRUE(r.f().Logging);
  EXPECT_FALSE(fs::exists(path));

  r.stop_at_empty_read(1);
  r.f().Command1_Click();
  EXPECT_EQ(read_file(path), "after");
}

}  // namespace
