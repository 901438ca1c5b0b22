// Reading the settings and calibration files on real files: only a regular file is
// read, nothing waits, and no line grows past the bound.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "child_process.hpp"
#include "file_states.hpp"
#include "platform/basic.hpp"
#include "platform/files.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using namespace ortlux::testing;

namespace {

// The lines read, joined by "|", or why the reader failed.
std::string read_lines(const std::string& path) {
  // The blank comes with the first line read, so an empty file gives "lines:" and a file with one
  // empty line gives "lines: ".
  std::string said = "lines:";
  try {
    // Opening can fail here already, so the reader is built inside the try block.
    LineReader r(path);
    std::string line;
    bool first = true;
    while (r.next(line)) {
      said += (first ? " " : "|") + line;
      first = false;
    }
  } catch (const StepFailed&) {
    // What was read before the failure stays in front of the reason, as in "lines: a failed: ...".
    // The reader is destroyed before this handler runs, so its destructor must leave errno as the
    // failure set it.
    said += " failed: " + Errno_Text(errno);
  }
  return said;
}

void make_fifo(const std::string& path) {
  // A setup that fails must stop the test here; otherwise the reader would meet a missing file and
  // the row would fail for a misleading reason.
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

// The row for missing permission needs as_ordinary_user, because root may read a file whatever its
// mode says.
struct OpenRow {
  std::string name;
  std::function<void(const TempDir&)> setup;  // builds "Ortlux.ini" and what it points at
  std::string read;
  bool as_ordinary_user = false;
};
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

class ReadingOnlyRegularFiles : public ::testing::TestWithParam<OpenRow> {};

TEST_P(ReadingOnlyRegularFiles, ReadsOrFailsAtOnce) {
  const OpenRow& row = GetParam();
  TempDir dir;
  // An ordinary user must be able to enter the folder. Otherwise the refusal would come from the
  // folder instead of the file, with the same text, and the row would pass without testing the
  // file.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  row.setup(dir);
  const std::string path = dir / "Ortlux.ini";
  // Taken after the setup, to compare with the state once the child has read.
  const std::string before = State_Of(path);
  // Each row in a child: a reader that waits for a FIFO's writer or reads /dev/zero
  // without end is ended by the alarm instead of hanging the test.
  const auto outcome = Run_In_Child([&] { return read_lines(path); }, 10, row.as_ordinary_user);
  EXPECT_FALSE(outcome.hung) << "the reader waited";
  EXPECT_FALSE(outcome.crashed) << "status " << outcome.status;
  EXPECT_EQ(outcome.said, row.read);
  EXPECT_EQ(State_Of(path), before) << "reading changes nothing";
}

// A line ends at LF, and a CR before it stays in the line: "a\r\nb\n\nc" gives "a\r", "b", an
// empty line and "c", the last one without a line end. Links are followed, and what counts is the
// thing at their end: a FIFO, a device or a folder is refused there just as it is without a link.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadingOnlyRegularFiles,
    ::testing::Values(
        OpenRow{"lines_with_and_without_line_end",
                [](const TempDir& d) { write_file(d / "Ortlux.ini", "a\r\nb\n\nc"); }, "lines: a\r|b||c"},
        OpenRow{"empty_file_has_no_line", [](const TempDir& d) { write_file(d / "Ortlux.ini", ""); }, "lines:"},
        OpenRow{"one_line_end_is_one_empty_line", [](const TempDir& d) { write_file(d / "Ortlux.ini", "\n"); },
                "lines: "},
        OpenRow{"missing_file", [](const TempDir&) {}, "lines: failed: die Datei gibt es nicht"},
        OpenRow{"link_chain_to_a_file_is_followed",
                [](const TempDir& d) {
                  write_file(d / "real.ini", "WinX=1\n");
                  symlink("real.ini", (d / "middle").c_str());
                  // The first link is absolute and the second relative, so both forms are followed
                  // in one chain.
                  symlink((d / "middle").c_str(), (d / "Ortlux.ini").c_str());
                },
                "lines: WinX=1"},
        OpenRow{"fifo_without_writer_fails_at_once", [](const TempDir& d) { make_fifo(d / "Ortlux.ini"); },
                "lines: failed: keine gewöhnliche Datei"},
        OpenRow{"link_to_a_fifo_fails_at_once",
                [](const TempDir& d) {
                  make_fifo(d / "pipe");
                  symlink("pipe", (d / "Ortlux.ini").c_str());
                },
                "lines: failed: keine gewöhnliche Datei"},
        OpenRow{"link_to_dev_zero_fails_before_reading",
                [](const TempDir& d) { symlink("/dev/zero", (d / "Ortlux.ini").c_str()); },
                "lines: failed: keine gewöhnliche Datei"},
        OpenRow{"sparse_gigabyte_without_line_end_fails_at_the_bound",
                [](const TempDir& d) {
                  write_file(d / "Ortlux.ini", "");
                  // Grows the empty file to 1 GiB as a hole that takes almost no disk space. It
                  // reads as zero bytes without a single LF, so a reader without a bound would
                  // collect all of it into one string.
                  truncate((d / "Ortlux.ini").c_str(), off_t{1} << 30);
                },
                "lines: failed: eine Zeile ist zu lang"},
        OpenRow{"folder_in_place_of_the_file", [](const TempDir& d) { mkdir((d / "Ortlux.ini").c_str(), 0755); },
                "lines: failed: das ist ein Verzeichnis"},
        OpenRow{"link_to_a_folder",
                [](const TempDir& d) { symlink(d.path().c_str(), (d / "Ortlux.ini").c_str()); },
                "lines: failed: das ist ein Verzeichnis"},
        OpenRow{"link_loop",
                [](const TempDir& d) {
                  // Each link points to the other, so resolving never ends and the system gives
                  // ELOOP.
                  symlink("other", (d / "Ortlux.ini").c_str());
                  symlink("Ortlux.ini", (d / "other").c_str());
                },
                "lines: failed: zu viele symbolische Verknüpfungen"},
        OpenRow{"file_the_user_may_not_read",
                [](const TempDir& d) {
                  write_file(d / "Ortlux.ini", "secret\n");
                  // Write permission for the owner and nothing else: nobody but root can open the
                  // file for reading.
                  chmod((d / "Ortlux.ini").c_str(), 0200);
                },
                "lines: failed: keine Berechtigung", true}),
    [](const auto& info) { return info.param.name; });

// A FIFO that a writer holds open (in the child itself, so nothing else waits on it)
// is refused as well, without waiting for its first byte.
TEST(ReadingOnlyRegularFilesFifo, AFifoWithAnIdleWriterIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string path = dir / "Ortlux.ini";
  make_fifo(path);
  const auto outcome = Run_In_Child([&] {
    const int keep = open(path.c_str(), O_RDWR);  // both ends: the open itself cannot wait
    if (keep < 0) return std::string("could not hold the fifo");
    // With a writer present an open for reading would succeed at once and the first read would
    // wait. The refusal therefore has to come from the file's type, before a byte is asked for.
    std::string said = read_lines(path);
    // Closed after the reading, so that the FIFO has its writer during the whole attempt.
    close(keep);
    return said;
  });
  EXPECT_FALSE(outcome.hung);
  EXPECT_FALSE(outcome.crashed);
  EXPECT_EQ(outcome.said, "lines: failed: keine gewöhnliche Datei");
  EXPECT_EQ(State_Of(path), "fifo");
}

// A file's content and the text expected from read_lines, with long runs of one character written
// as their count.
struct BoundRow {
  std::string name;
  std::string content;
  std::string read;
};
void PrintTo(const BoundRow& row, std::ostream* os) { *os << row.name; }

class LineBound : public ::testing::TestWithParam<BoundRow> {};

TEST_P(LineBound, ALineOverTheBoundFails) {
  TempDir dir;
  const std::string path = dir / "map.map";
  write_file(path, GetParam().content);
  // Without shortening, a failed comparison would print whole lines of the bound's length.
  const std::string said = Shortened(read_lines(path));
  EXPECT_EQ(said, GetParam().read);
}

// The rows are built from MaxLineBytes, so they follow when the bound changes.
const std::string AtBound(MaxLineBytes, 'x');
const std::string B = std::to_string(MaxLineBytes);
const std::string B1 = std::to_string(MaxLineBytes + 1);
const std::string B_1 = std::to_string(MaxLineBytes - 1);

// The bound counts the bytes of a line without its LF but with a kept CR. MaxLineBytes - 1
// characters and a CR just fit; one character more and the same CR makes the line fail. The end of
// the file gives no extra room, and lines before the long one are still handed out.
INSTANTIATE_TEST_SUITE_P(
    Rows, LineBound,
    ::testing::Values(BoundRow{"line_at_the_bound_reads", AtBound + "\nnext\n", "lines: <" + B + "*x>|next"},
                      BoundRow{"line_one_over_the_bound_fails", AtBound + "x\nnext\n",
                               "lines: failed: eine Zeile ist zu lang"},
                      BoundRow{"last_line_without_end_at_the_bound_reads", "a\n" + AtBound,
                               "lines: a|<" + B + "*x>"},
                      BoundRow{"last_line_without_end_over_the_bound_fails", "a\n" + AtBound + "x",
                               "lines: a failed: eine Zeile ist zu lang"},
                      BoundRow{"a_kept_cr_counts_toward_the_bound", AtBound.substr(1) + "\r\n",
                               "lines: <" + B_1 + "*x>\r"},
                      BoundRow{"a_kept_cr_can_take_a_line_over", AtBound + "\r\n",
                               "lines: failed: eine Zeile ist zu lang"},
                      BoundRow{"short_lines_before_a_long_one_are_read", "File=a.jpg\nWinX=1\n" + AtBound + AtBound,
                               "lines: File=a.jpg|WinX=1 failed: eine Zeile ist zu lang"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
