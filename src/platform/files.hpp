#pragma once
// The settings file, the calibration files and the raw log on the file system.
// Paths are bytes, as Linux keeps them; nothing here assumes UTF-8.

#include <cstddef>
#include <cstdio>
#include <string>

namespace ortlux {

// No line of the settings or a calibration file is longer than this; a longer one
// fails like an unreadable line, so a hostile file cannot make the window wait.
constexpr std::size_t MaxLineBytes = 32 * 1024;

// Opens path for reading only when it is a regular file (a link is followed), without
// ever blocking; -1 with errno set otherwise (EISDIR for a folder, NotRegularFile for
// a FIFO, a device or a socket, which is not even opened).
int Open_Regular_For_Reading(const std::string& path);

// A text file read line by line. Only a regular file is opened (a link is followed):
// a FIFO, a device, a folder or a socket fails as a file that cannot be opened, and
// opening never blocks.
class LineReader {
 public:
  // Fails (StepFailed) when the file cannot be opened or is no regular file; errno
  // then tells why (NotRegularFile for a FIFO, a device or a socket).
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its LF (a CR before the LF is kept); false at the end of
  // the file. Fails on a line longer than MaxLineBytes (errno LineTooLong) and on a
  // read error.
  bool next(std::string& line);

 private:
  int fd_ = -1;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

// Replaces the file at path by one holding content, keeping what its owner set: a
// symbolic link is written through to its target, the old file's mode stays, a file
// the user may not write is left alone, and anything but a regular file is never
// replaced. The new file is written under a unique name beside the target, synced and
// renamed over it. Where that folder cannot be written but the file can, or where a
// new file could not keep the old one's owner and group or its further (hard) links,
// the file is overwritten in place and then cut to length. A write that fails halfway
// leaves the old file whole (in place, the room is taken before the first byte is
// overwritten) and no temporary file behind.
// Fails (StepFailed) when the file cannot be written; errno then tells why.
void Write_File_Replacing(const std::string& path, const std::string& content);

// True when both paths name one existing file (after links).
bool Same_File(const std::string& a, const std::string& b);

// Opens path for writing from its start, creating it when missing, without blocking:
// a regular file is emptied; a FIFO or a device the user chose is opened as it is.
// nullptr on failure, with errno set (ENXIO: a FIFO that nobody reads).
std::FILE* Open_For_Writing(const std::string& path);

// Writes a chunk to a file from Open_For_Writing; false with errno set when not all of
// it was taken (a full disk, a FIFO whose reader stalled: EAGAIN). A FIFO whose reader
// has gone fails with EPIPE instead of ending the program by SIGPIPE.
bool Write_Chunk(std::FILE* f, const std::string& bytes);

// errno after LineReader or Write_File_Replacing refused a file that exists but is
// neither a regular file nor a folder (a folder gives EISDIR); no system value.
constexpr int NotRegularFile = -1000;
// errno after LineReader::next met a line longer than MaxLineBytes.
constexpr int LineTooLong = -1001;

// The reason for an errno value (or NotRegularFile, LineTooLong), in German, for
// messages the user reads; an unknown value is named by its number.
std::string Errno_Text(int err);

}  // namespace ortlux
