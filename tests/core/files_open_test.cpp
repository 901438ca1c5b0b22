// Opening the raw log, which may be a FIFO or a device the user chose, on real
// files: opening never waits, a stalled or vanished reader never stops the program.
// Also which paths name one file, and the German reasons for system errors.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "file_states.hpp"
#include "platform/files.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using namespace ortlux::testing;

namespace {

// Opens, writes two chunks and closes; says what happened.
std::string log_into(const std::string& path) {
  std::FILE* f = Open_For_Writing(path);
  // errno is turned into text at once, before another call can change it.
  if (!f) return "failed: " + Errno_Text(errno);
  // The sentence is split over two chunks, so a file holding "$GPGGA,123" shows that the second
  // write continues the first instead of starting over.
  const bool ok = Write_Chunk(f, "$GPGGA,1") && Write_Chunk(f, "23\r\n");
  std::fclose(f);
  return ok ? "written" : "write failed: " + Errno_Text(errno);
}

// One thing found at the path of the log: setup builds it in an empty folder, said is the text
// log_into must return, and after lists what must lie in the folder once the log is closed.
struct OpenRow {
  std::string name;
  std::function<void(const TempDir&)> setup;
  std::string said;
  std::vector<std::pair<std::string, std::string>> after;  // State_Of paths in the folder
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name;
// otherwise it would dump the bytes of the struct.
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

class OpeningTheLog : public ::testing::TestWithParam<OpenRow> {};

TEST_P(OpeningTheLog, NeverWaits) {
  TempDir dir;
  GetParam().setup(dir);
  const std::string path = dir / "gps.log";
  // An open that waits would stop the whole test run, so it happens in a child, which reports back
  // as text. The files it wrote are checked from here afterwards.
  const auto outcome = Run_In_Child([&] { return log_into(path); });
  EXPECT_FALSE(outcome.hung) << "the open or a write waited";
  EXPECT_FALSE(outcome.crashed) << "status " << outcome.status;
  EXPECT_EQ(outcome.said, GetParam().said);
  for (const auto& [name, state] : GetParam().after) EXPECT_EQ(State_Of(dir / name), state) << name;
}

// The old log is longer than the new text, so a missing truncation would leave its tail visible. A
// link stays a link and its target gets the bytes, which rules out replacing the path by a new
// file. A FIFO without a reader must give an error at once, where a plain blocking open for
// writing would wait for a reader.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpeningTheLog,
    ::testing::Values(
        OpenRow{"missing_file_created", [](const TempDir&) {}, "written", {{"gps.log", "file 0644 $GPGGA,123\r\n"}}},
        OpenRow{"old_log_emptied_first",
                [](const TempDir& d) { write_file(d / "gps.log", "an older and longer log\n"); }, "written",
                {{"gps.log", "file 0644 $GPGGA,123\r\n"}}},
        OpenRow{"link_written_through_and_kept",
                [](const TempDir& d) {
                  write_file(d / "real.log", "old");
                  // The target is relative and so resolves in the folder of the link, not in the
                  // working directory.
                  symlink("real.log", (d / "gps.log").c_str());
                },
                "written", {{"gps.log", "link real.log"}, {"real.log", "file 0644 $GPGGA,123\r\n"}}},
        OpenRow{"fifo_without_reader_fails_at_once",
                [](const TempDir& d) { mkfifo((d / "gps.log").c_str(), 0644); },
                "failed: niemand liest aus dieser Pipe (FIFO), oder das Gerät ist nicht vorhanden",
                {{"gps.log", "fifo"}}},
        OpenRow{"device_opened_as_it_is", [](const TempDir& d) { symlink("/dev/null", (d / "gps.log").c_str()); },
                "written", {{"gps.log", "link /dev/null"}}},
        OpenRow{"folder_in_place", [](const TempDir& d) { mkdir((d / "gps.log").c_str(), 0755); },
                "failed: das ist ein Verzeichnis", {{"gps.log", "folder 0755"}}}),
    [](const auto& info) { return info.param.name; });

TEST(OpeningTheLogFifo, WithAReaderTheBytesArriveUnchanged) {
  TempDir dir;
  const std::string path = dir / "gps.log";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const auto outcome = Run_In_Child([&] {
    // The reader has to come first, since without one the log's open fails. O_NONBLOCK lets this
    // open return although no writer exists yet.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) return std::string("no reader");
    std::string said = log_into(path);
    char buf[64];
    // The writer has closed by now, but the pipe keeps its bytes as long as the reader is open.
    const ssize_t n = read(reader, buf, sizeof buf);
    // A failed read gives -1, which as a size would become a huge length.
    said += " / read " + std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
    close(reader);
    return said;
  });
  EXPECT_FALSE(outcome.hung);
  EXPECT_FALSE(outcome.crashed);
  EXPECT_EQ(outcome.said, "written / read $GPGGA,123\r\n");
}

// A reader that stops reading fills the pipe: chunks are then lost, but no write
// waits for the reader (the window would freeze with it).
TEST(OpeningTheLogFifo, AStalledReaderLosesChunksInsteadOfFreezing) {
  TempDir dir;
  const std::string path = dir / "gps.log";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const auto outcome = Run_In_Child([&] {
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    std::FILE* f = Open_For_Writing(path);
    if (reader < 0 || !f) return std::string("could not open");
    // Up to 10000 chunks of 1000 bytes make 10 MB, far more than the 64 KiB a Linux pipe holds by
    // default. At this size a chunk also stays below PIPE_BUF, so the pipe takes it whole or not
    // at all.
    const std::string chunk(1000, 'x');
    int written = 0;
    // This stays if no write ever fails, and then the comparison at the end fails.
    std::string said = "never full";
    for (int i = 0; i < 10000; ++i) {
      if (!Write_Chunk(f, chunk)) {
        said = "full after " + std::to_string(written) + " chunks: " + Errno_Text(errno);
        break;
      }
      ++written;
    }
    // Once the reader takes something, the next chunk goes through again.
    char buf[8192];
    // Empties the pipe. The log is still open, so the end shows as a failed read, not as 0; with a
    // blocking reader this loop would never return.
    while (read(reader, buf, sizeof buf) > 0) {
    }
    // One failed chunk must not leave the stream in a lasting error state: the log goes on as soon
    // as there is room.
    said += Write_Chunk(f, "$") ? " / then written" : " / still failing";
    std::fclose(f);
    close(reader);
    // How many chunks fit depends on the system, so the count is cut off: "full after 64 chunks:
    // ..." becomes ": ...". The prefix compared is 11 characters long, with its last blank.
    return said.substr(0, 11) == "full after " ? said.substr(said.find(':')) : said;
  });
  EXPECT_FALSE(outcome.hung) << "a write waited for the reader";
  EXPECT_FALSE(outcome.crashed);
  EXPECT_EQ(outcome.said, ": die Datei ist gerade nicht bereit (sie würde blockieren) / then written");
}

// SIGPIPE would end the program when the reader of the log goes away.
TEST(OpeningTheLogFifo, AReaderThatWentAwayFailsTheWriteAndNothingElse) {
  TempDir dir;
  const std::string path = dir / "gps.log";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const auto outcome = Run_In_Child([&] {
    // An ignored SIGPIPE is inherited by child processes and would hide the danger. With the
    // default action, a signal that gets through ends the child and shows as crashed.
    signal(SIGPIPE, SIG_DFL);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    std::FILE* f = Open_For_Writing(path);
    if (reader < 0 || !f) return std::string("could not open");
    // This was the last reader, so from here on a write to the pipe gives EPIPE.
    close(reader);
    std::string said = Write_Chunk(f, "$GPGGA") ? "written" : "failed: " + Errno_Text(errno);
    said += Write_Chunk(f, "$GPGGA") ? ", written" : ", failed again";
    std::fclose(f);
    // Holding SIGPIPE back during the write is not enough: left pending, it would strike as soon
    // as it is unblocked.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) said += ", a SIGPIPE left pending";
    return said;
  });
  EXPECT_FALSE(outcome.hung);
  EXPECT_FALSE(outcome.crashed) << "ended by signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0);
  EXPECT_EQ(outcome.said, "failed: niemand liest mehr aus dieser Pipe, failed again");
}

struct SameRow {
  std::string name;
  std::function<void(const TempDir&)> setup;
  std::string a, b;
  bool same;
};
void PrintTo(const SameRow& row, std::ostream* os) { *os << row.name; }

class SameFile : public ::testing::TestWithParam<SameRow> {};

TEST_P(SameFile, ComparesTheFilesNotTheNames) {
  TempDir dir;
  GetParam().setup(dir);
  EXPECT_EQ(Same_File(dir / GetParam().a, dir / GetParam().b), GetParam().same);
}

// Equal bytes in both files, so that a comparison by content would wrongly call them the same.
void two_files(const TempDir& d) {
  write_file(d / "karte.jpg", "same bytes");
  write_file(d / "karte.map", "same bytes");
}

// The hard link has a path of its own that resolves to nothing else, so comparing resolved paths
// would miss it. Two missing files do not count as the same, nor does a missing one beside an
// existing one.
INSTANTIATE_TEST_SUITE_P(
    Rows, SameFile,
    ::testing::Values(SameRow{"one_path_twice", two_files, "karte.jpg", "karte.jpg", true},
                      SameRow{"two_spellings_of_one_path",
                              [](const TempDir& d) {
                                two_files(d);
                                // The folder must exist, or "./sub/../karte.jpg" cannot be
                                // resolved.
                                mkdir((d / "sub").c_str(), 0755);
                              },
                              "karte.jpg", "./sub/../karte.jpg", true},
                      SameRow{"link_and_its_target",
                              [](const TempDir& d) {
                                two_files(d);
                                symlink("karte.jpg", (d / "link.map").c_str());
                              },
                              "link.map", "karte.jpg", true},
                      SameRow{"hard_link",
                              [](const TempDir& d) {
                                two_files(d);
                                link((d / "karte.jpg").c_str(), (d / "hard.map").c_str());
                              },
                              "hard.map", "karte.jpg", true},
                      SameRow{"two_files_with_equal_bytes", two_files, "karte.map", "karte.jpg", false},
                      SameRow{"one_missing", two_files, "karte.jpg", "gone.map", false},
                      SameRow{"both_missing", two_files, "gone.jpg", "gone.map", false}),
    [](const auto& info) { return info.param.name; });

struct TextRow {
  std::string name;
  int err;
  std::string text;
};
void PrintTo(const TextRow& row, std::ostream* os) { *os << row.name; }

class ErrnoText : public ::testing::TestWithParam<TextRow> {};

TEST_P(ErrnoText, IsGerman) { EXPECT_EQ(Errno_Text(GetParam().err), GetParam().text); }

// NotRegularFile is the program's own code and goes through the same function as the system's
// errno values. A number without a text, such as 4242, is still named in the message.
INSTANTIATE_TEST_SUITE_P(Rows, ErrnoText,
                         ::testing::Values(TextRow{"folder", EISDIR, "das ist ein Verzeichnis"},
                                           TextRow{"no_regular_file", NotRegularFile, "keine gewöhnliche Datei"},
                                           TextRow{"permission", EACCES, "keine Berechtigung"},
                                           TextRow{"link_loop", ELOOP, "zu viele symbolische Verknüpfungen"},
                                           TextRow{"unknown_number", 4242, "Systemfehler Nr. 4242"}),
                         [](const auto& info) { return info.param.name; });

// Every errno that opening, reading, writing or renaming a file can give has a German
// text of its own: none falls through to the number, none is the system's English.
TEST(ErrnoTextAll, FileErrorsHaveTheirOwnText) {
  for (int err : {EACCES, EPERM, ENOENT, EISDIR, ENOTDIR, ELOOP, ENAMETOOLONG, EROFS, ENOSPC, EDQUOT, EFBIG,
                  ENXIO, EPIPE, ENODEV, EBUSY, ETXTBSY, EIO, EMFILE, ENFILE, ENOMEM, EINTR, EAGAIN, EEXIST,
                  ENOTEMPTY, EXDEV, EMLINK, EINVAL, EBADF, EOVERFLOW, EOPNOTSUPP, ESTALE, ETIMEDOUT, ENOTTY}) {
    const std::string text = Errno_Text(err);
    // "Systemfehler" marks the fallback with the bare number, so finding it means that this errno
    // has no text yet.
    EXPECT_EQ(text.find("Systemfehler"), std::string::npos) << err << ": " << std::strerror(err);
    EXPECT_NE(text, std::strerror(err)) << err;
  }
}

}  // namespace
