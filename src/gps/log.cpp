#include "gps/log.hpp"

#include "app/form1.hpp"

namespace ortlux {

bool Open_Log(Form1& f) {
  // "Start" while the log is still open from an earlier "Start": open it anew from its start.
  Close_Log(f);
  f.LogFile = std::fopen(f.LogPath.c_str(), "wb");
  if (!f.LogFile) return false;
  // Every chunk reaches the file as it is written, so an abrupt end loses nothing.
  std::setvbuf(f.LogFile, nullptr, _IONBF, 0);
  return true;
}

void Write_Log(Form1& f, const std::string& chunk) {
  if (!f.LogFile) Fail("no log file open");
  if (std::fwrite(chunk.data(), 1, chunk.size(), f.LogFile) != chunk.size()) {
    // Only this chunk is lost: the next one is written as usual.
    std::clearerr(f.LogFile);
    Fail("log write failed");
  }
}

void Close_Log(Form1& f) {
  if (!f.LogFile) return;
  std::fclose(f.LogFile);
  f.LogFile = nullptr;
}

void Form1::Command3_Click() {
  if (Command3.caption() == "Log") {
    Command4_Click();
    P.DoEvents();
    CommonDialog1.FileName.clear();
    CommonDialog1.Filter = "Alle Dateien|*.*";
    P.ShowSave(CommonDialog1);
    if (!CommonDialog1.FileName.empty()) {
      LogPath = CommonDialog1.FileName;
      Command3.setCaption("Log Stop");
      Logging = true;
    }
  } else {
    Logging = false;
    Close_Log(*this);
    Command3.setCaption("Log");
  }
}

}  // namespace ortlux
