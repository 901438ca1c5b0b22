#include "gps/receive.hpp"

#include "app/form1.hpp"
#include "gps/decode.hpp"
#include "gps/framing.hpp"
#include "gps/log.hpp"
#include "gps/position.hpp"
#include "gps/status.hpp"

namespace ortlux {

namespace {

const char* const PortSettings = "4800,N,8,1";

void back_to_stopped(Form1& f) {
  f.Receiving = false;
  f.Command4.setVisible(false);
  f.Command1.setVisible(true);
}

void report_port_error(Form1& f, const std::string& port_text, const SerialError& e) {
  std::string text = "Die Schnittstelle COM" + port_text;
  if (!e.device.empty()) text += " (" + e.device + ")";
  text += " kann nicht geöffnet werden: " + e.reason;
  if (e.permission_denied)
    text += "\nDer Benutzer braucht Zugriff auf das Gerät; unter Debian: Mitglied der Gruppe dialout.";
  f.P.MsgBox(text, MsgStyle::Critical, "Ortlux");
}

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
  rv.RxChunk.clear();
  Skip_Failed([&] {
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
  // A receiver that went away ends the run as "Stop" would, after this pass.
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
    report_port_error(*this, port_text, SerialError{"", "die Nummer liegt außerhalb des Bereichs", false});
    back_to_stopped(*this);
    return;
  }
  Comm1.setCommPort(port);
  Comm1.setSettings(PortSettings);
  Comm1.setInputLen(0);
  Skip_Failed([&] { Comm1.close(); });
  if (auto err = Comm1.open()) {
    report_port_error(*this, Without_Blank(Format_Number(static_cast<int32_t>(port))), *err);
    back_to_stopped(*this);
    return;
  }

  RunValues rv;
  Track.TrackNewest = 0;
  MouseFactor = 1;
  if (Logging && !Open_Log(*this)) {
    P.MsgBox("Die Log-Datei " + LogPath + " kann nicht geöffnet werden.", MsgStyle::Critical, "Ortlux");
    Skip_Failed([&] { Comm1.close(); });
    back_to_stopped(*this);
    return;
  }

  // A pass that read nothing after a pass that did nothing may let the dispatch
  // wait: an idle receiver must not burn a core. The order of passes stays.
  bool busy = true;
  do {
    busy = Run_Pass(*this, rv, !busy);
  } while (Receiving);

  Skip_Failed([&] { Comm1.close(); });
  if (rv.ReceiverLost)
    P.MsgBox("Die Verbindung zum GPS-Empfänger ist abgebrochen.", MsgStyle::Critical, "Ortlux");
}

void Form1::Command4_Click() {
  Receiving = false;
  Command4.setVisible(false);
  Command1.setVisible(true);
}

}  // namespace ortlux
