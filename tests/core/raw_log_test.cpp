#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "child_process.hpp"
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

// The log may be a FIFO, a folder may stand in its place or its folder be missing:
// "Start" never waits on the open, fails naming the reason, and a reader that goes
// away costs only the chunks it missed. Each row runs in a child, so a wait is caught.
struct PipeRow {
  std::string name;
  std::function<void(const std::string& log)> setup;
  bool with_reader;  // a reader holds the FIFO open from the start
  bool reader_leaves;  // and goes away at the first dispatch
  std::string said;  // messages, reads and what the reader got; "<log>" is the log's path
  std::string log_name = "gps.log";  // in the test's folder
};
void PrintTo(const PipeRow& row, std::ostream* os) { *os << row.name; }

class StartWithAnUnusualLog : public ::testing::TestWithParam<PipeRow> {};

TEST_P(StartWithAnUnusualLog, StartNeverWaits) {
  const PipeRow& row = GetParam();
  TempDir dir;
  const std::string log = dir / row.log_name;
  row.setup(log);
  const auto outcome = Run_In_Child([&] {
    signal(SIGPIPE, SIG_DFL);
    int reader = row.with_reader ? open(log.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    Rig r;
    r.f().Logging = true;
    r.f().LogPath = log;
    r.serial.chunks = {GGA, GGA};
    r.p.on_dispatch = [&](int) {
      if (row.reader_leaves && reader >= 0) {
        close(reader);
        reader = -1;
      }
    };
    r.stop_at_empty_read(1);
    r.f().Command1_Click();
    std::string said;
    for (const auto& m : r.p.messages) said += "message: " + m.text + " | ";
    said += "reads " + std::to_string(r.serial.reads);
    if (reader >= 0) {
      char buf[4096];
      const ssize_t n = read(reader, buf, sizeof buf);
      said += " | got " + std::to_string(n > 0 ? n : 0) + " bytes";
    }
    for (size_t at; (at = said.find(log)) != std::string::npos;) said.replace(at, log.size(), "<log>");
    return said;
  });
  EXPECT_FALSE(outcome.hung) << "Start waited";
  EXPECT_FALSE(outcome.crashed) << "status " << outcome.status;
  EXPECT_EQ(outcome.said, row.said);
}

void fifo(const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0644), 0); }

INSTANTIATE_TEST_SUITE_P(
    Rows, StartWithAnUnusualLog,
    ::testing::Values(
        PipeRow{"fifo_without_reader_fails_the_start_with_the_reason", fifo, false, false,
                "message: Die Log-Datei <log> kann nicht geöffnet werden: niemand liest aus dieser Pipe (FIFO), oder "
                "das Gerät ist nicht vorhanden\nDer Empfang an COM1 wird nicht gestartet. | reads 0"},
        PipeRow{"fifo_with_reader_gets_every_chunk", fifo, true, false,
                "reads 3 | got " + std::to_string(2 * GGA.size()) + " bytes"},
        PipeRow{"reader_that_goes_away_costs_only_the_chunks", fifo, true, true, "reads 3"},
        PipeRow{"missing_folder_named_as_such", [](const std::string&) {}, false, false,
                "message: Die Log-Datei <log> kann nicht geöffnet werden: das Verzeichnis gibt es nicht\nDer Empfang "
                "an COM1 wird nicht gestartet. | reads 0",
                "gone/gps.log"},
        PipeRow{"folder_in_place_of_the_log",
                [](const std::string& log) { ASSERT_EQ(mkdir(log.c_str(), 0755), 0); }, false, false,
                "message: Die Log-Datei <log> kann nicht geöffnet werden: das ist ein Verzeichnis\nDer Empfang an "
                "COM1 wird nicht gestartet. | reads 0"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
