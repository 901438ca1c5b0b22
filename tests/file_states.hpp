#pragma once
// What a path holds afterwards, as one comparable line, and the temporary files the
// file layer must never leave behind.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "temp_files.hpp"

namespace ortlux::testing {

// Long runs of one byte shortened to "<count*byte>", so a failing row prints briefly.
inline std::string Shortened(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    size_t j = i;
    while (j < bytes.size() && bytes[j] == bytes[i]) ++j;
    if (j - i >= 8)
      out += "<" + std::to_string(j - i) + "*" + bytes[i] + ">";
    else
      out.append(bytes, i, j - i);
    i = j;
  }
  return out;
}

// "link <its text>", "file <mode> <bytes>" (a huge one by its size), "folder <mode>", "fifo", "device", "missing".
inline std::string State_Of(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return "link " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (S_ISREG(st.st_mode)) {
    // A huge file is told by its size, not read.
    if (st.st_size > (1 << 20)) return "file " + std::string(mode) + " of " + std::to_string(st.st_size) + " bytes";
    return "file " + std::string(mode) + " " + Shortened(read_file(path));
  }
  if (S_ISDIR(st.st_mode)) return "folder " + std::string(mode);
  if (S_ISFIFO(st.st_mode)) return "fifo";
  return "device";
}

// Names below folder that the writer's temporary files would have.
inline std::vector<std::string> Temporary_Files_Under(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().rfind(".ortlux-", 0) == 0) found.push_back(it->path().string());
  }
  return found;
}

// A folder or file handed to the ordinary user the child drops to (no-op unless root).
inline void Give_To_Ordinary_User(const std::string& path) {
  if (geteuid() == 0 && lchown(path.c_str(), NobodyId, NobodyId) != 0) throw std::runtime_error("chown failed");
}

}  // namespace ortlux::testing
