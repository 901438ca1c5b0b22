#include "platform/files.hpp"

#include <cerrno>
#include <cstdio>

#include "platform/basic.hpp"

namespace ortlux {

void Write_File_Replacing(const std::string& path, const std::string& content) {
  // "x": never open a file someone else left there; a stale one from a crash is passed by.
  std::string tmp;
  std::FILE* f = nullptr;
  for (int i = 0; i < 100 && !f; ++i) {
    tmp = path + ".~" + std::to_string(i);
    f = std::fopen(tmp.c_str(), "wbx");
    if (!f && errno != EEXIST) break;
  }
  if (!f) Fail("cannot create the file");
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    Fail("cannot write the file");
  }
}

}  // namespace ortlux
