// Replacing the settings and calibration files on real files: what the owner set
// (a link, the mode, a protected file) stays, nothing but a regular file is ever
// replaced, and no temporary file is left behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "file_states.hpp"
#include "platform/basic.hpp"
#include "platform/files.hpp"
#include "temp_files.hpp"

using namespace ortlux;
using namespace ortlux::testing;

namespace {

// 24 bytes with CR LF line ends. The states below compare these bytes as they are, so a write that
// changed line ends would show up. The old contents are picked around this length: "old" and "x"
// are shorter, LongOld is longer.
const std::string New = "File=karte.jpg\r\nWinX=1\r\n";

// Turns the outcome into text, because the call runs in a child process and only a string comes
// back to the parent. Only StepFailed counts as a failed save; any other exception leaves this
// function.
std::string replace(const std::string& path, const std::string& content) {
  try {
    Write_File_Replacing(path, content);
    return "saved";
  } catch (const StepFailed&) {
    // errno is read after the stack has unwound, so the rows with an expected error text hold only
    // if the writer's cleanup, such as closing or removing a temporary file, leaves errno as the
    // failing call set it.
    return "failed: " + Errno_Text(errno);
  }
}

// The mode is set by chmod after the write, since a mode given at creation would be cut by the
// umask: 0664 under 022 would become 0644. Writing first also lets a file end up 0444 with content
// in it.
void old_file(const std::string& path, mode_t mode, const std::string& bytes = "old") {
  write_file(path, bytes);
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod failed");
}

// The target is stored as text and need not exist, which the dangling link and the link loop rely
// on. A relative target counts from the folder that holds the link, not from the working folder.
void sym_link(const std::string& target, const std::string& at) {
  if (symlink(target.c_str(), at.c_str()) != 0) throw std::runtime_error("symlink failed");
}

using States = std::vector<std::pair<std::string, std::string>>;  // path in the folder, State_Of it

// One case: what lies in the folder before, what is written, and what must be there afterwards.
// The rows fill it by position, so a row that sets a late field has to spell out those before it,
// and a new field belongs at the end, with a default.
struct ReplaceRow {
  // Also used as the name of the generated test, so it may hold only letters, digits and
  // underscores and must be unique within its suite.
  std::string name;
  std::function<void(const TempDir&)> setup;
  std::string write_to;  // in the folder; a name without a folder is written from inside it
  std::string result;
  // Only the paths listed here are compared. Other files in the folder go unnoticed unless they
  // count as temporary files.
  States after;  // "<dir>" stands for the test's folder; "owner of <path>" gives "uid <n>"
  std::string content = New;
  bool as_ordinary_user = false;
  rlim_t size_limit = RLIM_INFINITY;  // the child's limit on file sizes
  bool needs_root = false;  // shows something only where files of another user exist
  // Octal. A new file asked for with 0666 ends up 0644 under 022 and 0600 under 077, the two modes
  // expected for missing files.
  mode_t umask_in_child = 022;
};
// GoogleTest finds this through the namespace of ReplaceRow, so it has to stay in the same one. It
// makes a failure show the row's name instead of a dump of the object.
void PrintTo(const ReplaceRow& row, std::ostream* os) { *os << row.name; }

// Looks at the folder from the parent, once the child is done. The checks are EXPECTs, so one
// wrong state neither hides the others nor keeps run_row from its cleanup.
void check_row(const ReplaceRow& row, const TempDir& dir, const ChildOutcome& outcome) {
  EXPECT_FALSE(outcome.hung) << "the writer waited";
  EXPECT_FALSE(outcome.crashed) << "status " << outcome.status;
  EXPECT_EQ(outcome.said, row.result);
  for (const auto& [path, state] : row.after) {
    struct stat st {};
    std::string seen;
    // "owner of " has 9 characters, so substr(9) turns "owner of Ortlux.ini" into "Ortlux.ini".
    // rfind from position 0 tests the beginning only. lstat reports the owner of a link itself,
    // not that of its target.
    if (path.rfind("owner of ", 0) == 0)
      seen = lstat((dir / path.substr(9)).c_str(), &st) == 0 ? "uid " + std::to_string(st.st_uid) : "missing";
    else
      seen = State_Of(dir / path);
    // The folder's path differs from run to run, so each occurrence is replaced: "link " + folder
    // + "/real.ini" becomes "link <dir>/real.ini". The loop ends when find comes back
    // empty-handed; the inserted "<dir>" does not contain the path again.
    for (size_t at; (at = seen.find(dir.path())) != std::string::npos;) seen.replace(at, dir.path().size(), "<dir>");
    EXPECT_EQ(seen, state) << path;
  }
  // The row with the stale "Ortlux.ini.~0" to ".~99" files passes only if the helper does not take
  // such names for temporary files.
  EXPECT_EQ(Temporary_Files_Under(dir.path()), std::vector<std::string>{}) << "a temporary file was left";
}

// Builds the row's folder with the rights of the test process, lets a child do the write, then
// checks the result from the parent. A skip or a failed ASSERT returns from this function only,
// which is enough because the test bodies do nothing else.
void run_row(const ReplaceRow& row) {
  if (row.needs_root && geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  TempDir dir;
  // The child may run as another user, who needs search permission on this folder to reach
  // anything below it. 0755 grants that without the right to create entries here, which is why the
  // ordinary user's rows make folders of their own.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  row.setup(dir);
  // "/Ortlux.ini" contains a slash and gets the test's folder in front; "Ortlux.ini" contains none
  // and is passed on bare, so it is found only after the chdir in the child.
  const bool from_inside = row.write_to.find('/') == std::string::npos;
  const std::string path = from_inside ? row.write_to : dir / row.write_to;
  // In a child: a FIFO in the file's place must not make the writer wait, and the
  // umask, working folder, user and size limit are the child's own.
  const auto outcome = Run_In_Child(
      [&] {
        // The umask belongs to the whole process. Setting it in the child keeps it from reaching
        // the parent and the rows that follow.
        umask(row.umask_in_child);
        if (from_inside && chdir(dir.path().c_str()) != 0) return std::string("no chdir");
        signal(SIGXFSZ, SIG_IGN);  // a write over the limit fails with EFBIG instead
        // Sets the soft and the hard limit alike. With RLIM_INFINITY this raises an inherited
        // finite hard limit, which needs privilege; where that is refused, the row fails with "no
        // size limit" as its result.
        const rlimit limit{row.size_limit, row.size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no size limit");
        return replace(path, row.content);
      },
      10, row.as_ordinary_user);
  // Has to come before the cleanup below, which sets the folders back to 0755 and would wipe out
  // the "folder 0555" that one row expects.
  check_row(row, dir, outcome);
  // Folders made read-only for the row must not keep an ordinary user from cleaning up.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    if (entry.symlink_status().type() == std::filesystem::file_type::directory) chmod(entry.path().c_str(), 0755);
}

// The three fixtures are empty and share run_row. They are separate types only so that each group
// of rows gets a test name saying what it is about.
class Replacing : public ::testing::TestWithParam<ReplaceRow> {};
TEST_P(Replacing, KeepsWhatTheOwnerSet) { run_row(GetParam()); }

// 251 + 4 = 255 bytes. A temporary name made by adding even one character to this one would be
// refused with ENAMETOOLONG.
const std::string Long = std::string(251, 'k') + ".map";  // NAME_MAX bytes

INSTANTIATE_TEST_SUITE_P(
    Rows, Replacing,
    ::testing::Values(
        ReplaceRow{"plain_file_replaced", [](const TempDir& d) { old_file(d / "Ortlux.ini", 0644); }, "/Ortlux.ini",
                   "saved", {{"Ortlux.ini", "file 0644 " + New}}},
        ReplaceRow{"mode_0600_kept", [](const TempDir& d) { old_file(d / "Ortlux.ini", 0600); }, "/Ortlux.ini",
                   "saved", {{"Ortlux.ini", "file 0600 " + New}}},
        ReplaceRow{"mode_0664_kept_against_the_umask", [](const TempDir& d) { old_file(d / "Ortlux.ini", 0664); },
                   "/Ortlux.ini", "saved", {{"Ortlux.ini", "file 0664 " + New}}},
        ReplaceRow{"missing_file_created_as_the_umask_allows", [](const TempDir&) {}, "/Ortlux.ini", "saved",
                   {{"Ortlux.ini", "file 0644 " + New}}},
        ReplaceRow{"missing_file_created_as_a_strict_umask_allows", [](const TempDir&) {}, "/Ortlux.ini", "saved",
                   {{"Ortlux.ini", "file 0600 " + New}}, New, false, RLIM_INFINITY, false, 077},
        ReplaceRow{"empty_content_leaves_an_empty_file", [](const TempDir& d) { old_file(d / "Ortlux.ini", 0644); },
                   "/Ortlux.ini", "saved", {{"Ortlux.ini", "file 0644 "}}, ""},
        ReplaceRow{"name_without_folder_written_in_the_working_folder",
                   [](const TempDir& d) { old_file(d / "Ortlux.ini", 0640); }, "Ortlux.ini", "saved",
                   {{"Ortlux.ini", "file 0640 " + New}}},
        ReplaceRow{"symlink_written_through",
                   [](const TempDir& d) {
                     // The link holds an absolute path here. The mode to keep is the target's
                     // 0600, and the link must still be a link afterwards, which a rename over its
                     // own name would undo.
                     old_file(d / "real.ini", 0600);
                     sym_link(d / "real.ini", d / "Ortlux.ini");
                   },
                   "/Ortlux.ini", "saved", {{"Ortlux.ini", "link <dir>/real.ini"}, {"real.ini", "file 0600 " + New}}},
        ReplaceRow{"relative_link_into_another_folder_written_there",
                   [](const TempDir& d) {
                     // "../data/Ortlux.ini" leads to data only when it is resolved from cfg.
                     // Resolved from the child's working folder it would name some other file.
                     mkdir((d / "cfg").c_str(), 0755);
                     mkdir((d / "data").c_str(), 0755);
                     old_file(d / "data/Ortlux.ini", 0644);
                     sym_link("../data/Ortlux.ini", d / "cfg/Ortlux.ini");
                   },
                   "/cfg/Ortlux.ini", "saved",
                   {{"cfg/Ortlux.ini", "link ../data/Ortlux.ini"}, {"data/Ortlux.ini", "file 0644 " + New}}},
        ReplaceRow{"link_chain_written_through_to_its_end",
                   [](const TempDir& d) {
                     // Two steps: karte.map leads to middle, and middle to sub/end.map. Following
                     // just one link would replace middle by a regular file, which the expected
                     // "link sub/end.map" rules out.
                     mkdir((d / "sub").c_str(), 0755);
                     old_file(d / "sub/end.map", 0640);
                     sym_link("sub/end.map", d / "middle");
                     sym_link("middle", d / "karte.map");
                   },
                   "/karte.map", "saved",
                   {{"karte.map", "link middle"}, {"middle", "link sub/end.map"}, {"sub/end.map", "file 0640 " + New}}},
        ReplaceRow{"dangling_link_gets_its_target_created",
                   [](const TempDir& d) { sym_link("real.ini", d / "Ortlux.ini"); }, "/Ortlux.ini", "saved",
                   {{"Ortlux.ini", "link real.ini"}, {"real.ini", "file 0644 " + New}}},
        ReplaceRow{"hard_link_written_in_place_for_both_names",
                   [](const TempDir& d) {
                     // Both names share one inode. Renaming a new file over karte.map would give
                     // that name a new inode and leave "old" under copy.map, so both must show the
                     // new bytes.
                     old_file(d / "karte.map", 0644);
                     ::link((d / "karte.map").c_str(), (d / "copy.map").c_str());
                   },
                   "/karte.map", "saved", {{"karte.map", "file 0644 " + New}, {"copy.map", "file 0644 " + New}}},
        ReplaceRow{"file_of_another_user_keeps_its_owner",
                   [](const TempDir& d) {
                     // The writer runs as root here, so a freshly created file would belong to uid
                     // 0. The row passes only if the owner is carried over along with the mode.
                     old_file(d / "Ortlux.ini", 0640);
                     Give_To_Ordinary_User(d / "Ortlux.ini");
                   },
                   "/Ortlux.ini", "saved", {{"Ortlux.ini", "file 0640 " + New}, {"owner of Ortlux.ini", "uid 65534"}},
                   New, false, RLIM_INFINITY, true},
        ReplaceRow{"folder_in_place_never_replaced",
                   [](const TempDir& d) { mkdir((d / "Ortlux.ini").c_str(), 0755); }, "/Ortlux.ini",
                   "failed: das ist ein Verzeichnis", {{"Ortlux.ini", "folder 0755"}}},
        ReplaceRow{"link_to_a_folder_kept",
                   [](const TempDir& d) {
                     // The error is the same as for a real folder in that place, so the kind of
                     // file is judged at the end of the link.
                     mkdir((d / "maps").c_str(), 0755);
                     sym_link("maps", d / "Ortlux.ini");
                   },
                   "/Ortlux.ini", "failed: das ist ein Verzeichnis",
                   {{"Ortlux.ini", "link maps"}, {"maps", "folder 0755"}}},
        ReplaceRow{"fifo_in_place_never_replaced_nor_waited_for",
                   [](const TempDir& d) { mkfifo((d / "Ortlux.ini").c_str(), 0644); }, "/Ortlux.ini",
                   "failed: keine gewöhnliche Datei", {{"Ortlux.ini", "fifo"}}},
        ReplaceRow{"link_to_dev_zero_kept", [](const TempDir& d) { sym_link("/dev/zero", d / "Ortlux.ini"); },
                   "/Ortlux.ini", "failed: keine gewöhnliche Datei", {{"Ortlux.ini", "link /dev/zero"}}},
        ReplaceRow{"link_loop_kept",
                   [](const TempDir& d) {
                     // The links name each other, so resolving them ends with ELOOP rather than at
                     // a file. Both must survive.
                     sym_link("other", d / "Ortlux.ini");
                     sym_link("Ortlux.ini", d / "other");
                   },
                   "/Ortlux.ini", "failed: zu viele symbolische Verknüpfungen",
                   {{"Ortlux.ini", "link other"}, {"other", "link Ortlux.ini"}}},
        ReplaceRow{"missing_folder", [](const TempDir&) {}, "/gone/Ortlux.ini", "failed: die Datei gibt es nicht",
                   {{"gone", "missing"}}},
        ReplaceRow{"stale_numbered_files_do_not_matter",
                   [](const TempDir& d) {
                     // Takes up the hundred names from ".~0" to ".~99", so a writer that tried
                     // only those for its temporary file would find none free. Of the stale files,
                     // the first and the last are checked for being untouched.
                     old_file(d / "Ortlux.ini", 0644);
                     for (int i = 0; i < 100; ++i) write_file(d / ("Ortlux.ini.~" + std::to_string(i)), "stale");
                   },
                   "/Ortlux.ini", "saved",
                   {{"Ortlux.ini", "file 0644 " + New},
                    {"Ortlux.ini.~0", "file 0644 stale"},
                    {"Ortlux.ini.~99", "file 0644 stale"}}},
        ReplaceRow{"name_of_255_bytes_replaced", [](const TempDir& d) { old_file(d / Long, 0644); }, "/" + Long,
                   "saved", {{Long, "file 0644 " + New}}},
        ReplaceRow{"name_of_255_bytes_created", [](const TempDir&) {}, "/" + Long, "saved",
                   {{Long, "file 0644 " + New}}}),
    [](const auto& info) { return info.param.name; });


// As an ordinary user (the tests run as root: the child drops to nobody, and the
// folders of a row are given to that user).
class ReplacingAsOrdinaryUser : public ::testing::TestWithParam<ReplaceRow> {};
TEST_P(ReplacingAsOrdinaryUser, LeavesProtectedFilesAlone) { run_row(GetParam()); }

// The final chmod sets the exact mode whatever the umask left of 0755. mkdir fails on a folder
// that already exists, so a row can make each folder only once.
void folder_of_user(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed");
  Give_To_Ordinary_User(path);
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod failed");
}
void file_of_user(const std::string& path, mode_t mode, const std::string& bytes = "old") {
  old_file(path, mode, bytes);
  Give_To_Ordinary_User(path);
}
// The folder first gets its files, then its final mode.
void read_only(const std::string& path) {
  // Without write permission on the folder its user can neither create, rename nor delete entries
  // in it, but can still write to an existing file whose own mode allows it. The rows below rest
  // on that difference.
  if (chmod(path.c_str(), 0555) != 0) throw std::runtime_error("chmod failed");
}

// 65 bytes against the 24 of New. Written in place without cutting the file, the last 41 old bytes
// would remain behind the new ones.
const std::string LongOld = "WinX=1\nWinY=2\nFile=a much longer path than the new content holds\n";

// Sets the flag afterwards, so a row can stop at its expected states. Rows that spell out false in
// that position to reach a later field still run as the ordinary user.
ReplaceRow as_user(ReplaceRow row) {
  row.as_ordinary_user = true;
  return row;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacingAsOrdinaryUser,
    ::testing::Values(
        as_user(ReplaceRow{"file_0444_in_a_writable_folder_not_replaced",
                           [](const TempDir& d) {
                             // A rename needs write permission on the folder only, so the system
                             // would let this 0444 file be replaced. The refusal has to come from
                             // a look at the file itself.
                             folder_of_user(d / "maps", 0755);
                             file_of_user(d / "maps/karte.map", 0444);
                           },
                           "/maps/karte.map", "failed: keine Berechtigung", {{"maps/karte.map", "file 0444 old"}}}),
        as_user(ReplaceRow{"file_of_another_user_in_own_folder_not_replaced",
                           [](const TempDir& d) {
                             // The folder belongs to the user, but the file stays root's and 0644,
                             // so the user may not write it. A rename would succeed all the same,
                             // and the row demands that it is not tried.
                             folder_of_user(d / "maps", 0755);
                             old_file(d / "maps/karte.map", 0644);
                           },
                           "/maps/karte.map", "failed: keine Berechtigung", {{"maps/karte.map", "file 0644 old"}},
                           New, false, RLIM_INFINITY, true}),
        as_user(ReplaceRow{"writable_file_of_another_user_written_in_place_and_still_theirs",
                           [](const TempDir& d) {
                             // An ordinary user cannot give a new file to root, so a replacement
                             // by rename would change the owner. Writing in place keeps uid 0, and
                             // the long old content shows that the rest is cut off.
                             folder_of_user(d / "maps", 0755);
                             old_file(d / "maps/karte.map", 0666, LongOld);
                           },
                           "/maps/karte.map", "saved",
                           {{"maps/karte.map", "file 0666 " + New}, {"owner of maps/karte.map", "uid 0"}}, New, false,
                           RLIM_INFINITY, true}),
        as_user(ReplaceRow{"writable_file_in_a_read_only_folder_written_in_place_and_cut",
                           [](const TempDir& d) {
                             // read_only comes last, after the file has been put in. With the
                             // folder closed, no temporary file can be made beside the old one,
                             // which leaves only the write in place.
                             folder_of_user(d / "home", 0755);
                             file_of_user(d / "home/Ortlux.ini", 0640, LongOld);
                             read_only(d / "home");
                           },
                           "/home/Ortlux.ini", "saved",
                           {{"home/Ortlux.ini", "file 0640 " + New}, {"home", "folder 0555"}}}),
        as_user(ReplaceRow{"writable_file_in_a_read_only_folder_grows_in_place",
                           [](const TempDir& d) {
                             // From 1 byte to 24: the opposite of the row before, where the file
                             // has to shrink.
                             folder_of_user(d / "home", 0755);
                             file_of_user(d / "home/Ortlux.ini", 0644, "x");
                             read_only(d / "home");
                           },
                           "/home/Ortlux.ini", "saved", {{"home/Ortlux.ini", "file 0644 " + New}}}),
        as_user(ReplaceRow{"missing_file_in_a_read_only_folder_not_created",
                           [](const TempDir& d) {
                             folder_of_user(d / "home", 0755);
                             read_only(d / "home");
                           },
                           "/home/Ortlux.ini", "failed: keine Berechtigung", {{"home/Ortlux.ini", "missing"}}}),
        as_user(ReplaceRow{"read_only_file_in_a_read_only_folder_not_written",
                           [](const TempDir& d) {
                             folder_of_user(d / "home", 0755);
                             file_of_user(d / "home/Ortlux.ini", 0444);
                             read_only(d / "home");
                           },
                           "/home/Ortlux.ini", "failed: keine Berechtigung", {{"home/Ortlux.ini", "file 0444 old"}}}),
        as_user(ReplaceRow{"link_in_a_read_only_folder_replaced_in_the_targets_folder",
                           [](const TempDir& d) {
                             // Only the link's folder is closed. The target's folder is writable,
                             // so the file can be replaced there while the link stays untouched.
                             folder_of_user(d / "home", 0755);
                             folder_of_user(d / "data", 0755);
                             file_of_user(d / "data/Ortlux.ini", 0600);
                             sym_link("../data/Ortlux.ini", d / "home/Ortlux.ini");
                             read_only(d / "home");
                           },
                           "/home/Ortlux.ini", "saved",
                           {{"home/Ortlux.ini", "link ../data/Ortlux.ini"}, {"data/Ortlux.ini", "file 0600 " + New}}})),
    [](const auto& info) { return info.param.name; });

// A write that fails halfway (here: over the size limit of the process) keeps the
// old file whole and leaves no temporary file, whether it was to be renamed over
// the old one or written in place.
class ReplacingFailsHalfway : public ::testing::TestWithParam<ReplaceRow> {};
TEST_P(ReplacingFailsHalfway, KeepsTheOldFile) { run_row(GetParam()); }

// 65536 bytes against a limit of 4096, so the write stops after a sixteenth of the content at
// most.
const std::string Big(64 * 1024, 'n');
// 1000 bytes stay below the 4096 limit, so the old content itself fits under it. Being one
// repeated character, it appears in the state as "<1000*o>".
const std::string OldBytes(1000, 'o');

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacingFailsHalfway,
    ::testing::Values(
        ReplaceRow{"new_file_over_the_size_limit",
                   [](const TempDir& d) { old_file(d / "Ortlux.ini", 0644, OldBytes); }, "/Ortlux.ini",
                   "failed: die Datei wird zu groß", {{"Ortlux.ini", "file 0644 <1000*o>"}}, Big, false, 4096},
        ReplaceRow{"in_place_over_the_size_limit",
                   [](const TempDir& d) {
                     // In the closed folder only the write in place is left. Overwriting from the
                     // front would destroy all 1000 old bytes before the limit is hit at 4096, so
                     // the row passes only if the writer guards against that or puts them back.
                     folder_of_user(d / "home", 0755);
                     file_of_user(d / "home/Ortlux.ini", 0644, OldBytes);
                     read_only(d / "home");
                   },
                   "/home/Ortlux.ini", "failed: die Datei wird zu groß", {{"home/Ortlux.ini", "file 0644 <1000*o>"}},
                   Big, true, 4096}),
    [](const auto& info) { return info.param.name; });

}  // namespace
