#include "gps/receive.hpp"

#include <cerrno>

#include "app/form1.hpp"
#include "gps/decode.hpp"
#include "gps/framing.hpp"
#include "gps/log.hpp"
#include "gps/position.hpp"
#include "gps/status.hpp"
#include "platform/files.hpp"

namespace ortlux {

namespace {

const char* const PortSettings = "4800,N,8,1";
const char* const BoxTitle = "Ortlux";

// A "Start" that cannot start: the port is closed again and the buttons show the
// stopped state. The message comes first so the user sees why.
void fail_start(Form1& f, const std::string& text) {
  Skip_Failed([&] { f.Comm1.close(); });
  f.P.MsgBox(text, MsgStyle::Critical, BoxTitle);
  f.Receiving = false;
  f.Command4.setVisible(false);
  f.Command1.setVisible(true);
}

std::string port_error_text(const std::string& port, const SerialError& e) {
  std::string text = "Die Schnittstelle COM" + port;
  text += e.device.empty() ? " (kein Gerät)" : " (" + e.device + ")";
  text += " kann nicht geöffnet werden: " + e.reason;
  if (e.permission_denied)
    text += "\nDer Benutzer braucht Zugriff auf das Gerät; unter Debian: Mitglied der Gruppe dialout werden "
            "(sudo adduser $USER dialout) und neu anmelden.";
  return text;
}

// Opening the log creates a missing file: a missing file is a missing folder.
std::string log_error_reason(int err) { return err == ENOENT ? "das Verzeichnis gibt es nicht" : Errno_Text(err); }

}  // namespace

void Decode_Sentence(Form1& f, RunValues& rv) {
  // Three tests in turn, each made whatever the one before found.
  Skip_Failed([&] {
    if (rv.SentType == "GPGGA") Decode_GGA(rv, f.Fix, f.Label2.caption());
  });
  Skip_Failed([&] {
    if (rv.SentType == "GPVTG") Decode_VTG(rv, f.Fix);
  });
  Skip_Failed([&] {
    if (rv.SentType == "GPGSV") Decode_GSV(rv);
  });
}

bool Run_Pass(Form1& f, RunValues& rv, bool may_wait) {
  Skip_Failed([&] { may_wait ? f.P.DoEventsOrWait() : f.P.DoEvents(); });

  // A read that fails takes nothing: the chunk of the pass before must not be
  // appended or logged a second time.
  rv.RxChunk.clear();
  Skip_Failed([&] {
    // A "Start" nested at the dispatch above has closed the port at its end.
    if (!f.Comm1.isOpen()) Fail("port not open");
    SerialRead r = f.Comm1.input();
    rv.RxChunk = std::move(r.data);
    if (r.lost) rv.ReceiverLost = true;
  });
  rv.RxBuffer += rv.RxChunk;
  Skip_Failed([&] {
    if (!rv.RxChunk.empty() && f.Receiving && f.Logging) Write_Log(f, rv.RxChunk);
  });

  bool cut = false;
  Skip_Failed([&] { cut = Cut_Sentence(rv); });
  if (!cut) {
    Skip_Failed([&] { Trim_Buffer(rv); });
  } else {
    Decode_Sentence(f, rv);
    Skip_Failed([&] { Show_Status(f, rv); });
    Skip_Failed([&] { Show_Position(f, rv); });
    Skip_Failed([&] { Drop_Sentence(rv); });
  }

  // A receiver that went away ends the run as "Stop" would, once this pass is done.
  if (rv.ReceiverLost && f.Receiving) f.Command4_Click();
  return cut || !rv.RxChunk.empty();
}

void Form1::Command1_Click() {
  Command1.setVisible(false);
  Command4.setVisible(true);
  Receiving = true;

  const std::string port_text = Text1.text();
  int16_t port = 0;
  try {
    port = Round_Even16(Parse_Number(port_text));
  } catch (const StepFailed&) {
    fail_start(*this, port_error_text(port_text, SerialError{"", "die Nummer liegt außerhalb von 1 bis 32767"}));
    return;
  }
  const std::string port_name = Without_Blank(Format_Number(static_cast<int32_t>(port)));
  Comm1.setCommPort(port);
  Comm1.setSettings(PortSettings);
  Comm1.setInputLen(0);
  // Normally closed already; a "Start" nested in a run closes that run's port here.
  Skip_Failed([&] { Comm1.close(); });
  if (port < 1) {
    fail_start(*this, port_error_text(port_name, SerialError{"", "zu dieser Nummer gibt es keine Schnittstelle"}));
    return;
  }
  if (auto err = Comm1.open()) {
    fail_start(*this, port_error_text(port_name, *err));
    return;
  }

  RunValues rv;
  Track.TrackNewest = 0;
  MouseFactor = 1;
  if (Logging && !Open_Log(*this)) {
    const std::string reason = log_error_reason(errno);
    fail_start(*this, "Die Log-Datei " + LogPath + " kann nicht geöffnet werden: " + reason +
                          "\nDer Empfang an COM" + port_name + " wird nicht gestartet.");
    return;
  }

  // A pass that read nothing after a pass that did nothing may let the dispatch
  // wait for a window event or serial data: an idle receiver must not burn a core.
  // The order of the passes and what each does stay the same.
  bool busy = true;
  do {
    busy = Run_Pass(*this, rv, !busy);
  } while (Receiving);

  Skip_Failed([&] { Comm1.close(); });
  if (rv.ReceiverLost)
    P.MsgBox("Die Verbindung zum GPS-Empfänger an COM" + port_name + " ist abgebrochen.", MsgStyle::Critical,
             BoxTitle);
}

void Form1::Command4_Click() {
  Receiving = false;
  Command4.setVisible(false);
  Command1.setVisible(true);
}

}  // namespace ortlux
