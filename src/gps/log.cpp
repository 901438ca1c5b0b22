#include "gps/log.hpp"

#include "app/form1.hpp"
#include "platform/files.hpp"

namespace ortlux {

bool Open_Log(Form1& f) {
  // "Start" while the log is still open from an earlier "Start": open it anew from its start.
  Close_Log(f);
  // The user may have chosen a FIFO or a device: the open never waits for its other end.
  // The file stays non-blocking: a reader that stalls costs the chunks it does not take
  // (a failed write, as on a full disk), but never freezes the window and the live
  // position with it.
  f.LogFile = Open_For_Writing(f.LogPath);
  if (!f.LogFile) return false;
  // Every chunk reaches the file as it is written, so an abrupt end loses nothing.
  std::setvbuf(f.LogFile, nullptr, _IONBF, 0);
  return true;
}

void Write_Log(Form1& f, const std::string& chunk) {
  if (!f.LogFile) Fail("no log file open");
  // Only this chunk is lost: the next one is written as usual.
  if (!Write_Chunk(f.LogFile, chunk)) Fail("log write failed");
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
