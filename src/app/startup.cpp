#include "app/form1.hpp"
#include "app/layout.hpp"
#include "gps/log.hpp"
#include "map/calibration.hpp"
#include "map/map_view.hpp"
#include "platform/files.hpp"

namespace ortlux {

namespace {

const char* const ShortGuide =
    "Kalibrierung: Doppelklick -> Referenzpunkt + Kalbrierungspunkt setzen (kann immer neu gesetzt werden)  ***  "
    "Wenn GPS-Daten vorliegen, werde diese für Punktbestimmung genommen.  ***  "
    "Nachkalibrierung über Schaltflächen rechte Seite  ***  "
    "Bildverschieben mit rechter Maustaste  ***  "
    "Startpunkt verschieben -> Linke Maustaste auf akt. Position  ***  "
    "Kalibration ändern -> Rechte Maustaste auf akt. Position  ***  "
    "Shift-> 10x Mausbewegung";

const char* const SettingsName = "Ortlux.ini";

float settings_number(const std::string& value) { return To_Single(Parse_Number(value)); }

void apply_setting(Form1& f, const std::string& line) {
  const std::string key = line.substr(0, 5);
  const std::string value = line.size() > 5 ? line.substr(5) : std::string();
  // A path with a CR or a NUL is not one the program wrote; it could not be written back.
  if (key == "File=") {
    if (!Fits_One_Line(value)) Fail("map path that breaks its line");
    f.View.MapPath = value;
  }
  if (key == "Port=") f.Text1.setText(Without_Blank(Format_Number(Parse_Number(value))));
  if (key == "TopX=") f.Form.setLeft(settings_number(value));
  if (key == "TopY=") f.Form.setTop(settings_number(value));
  if (key == "WinX=") f.Form.setWidth(settings_number(value));
  if (key == "WinY=") f.Form.setHeight(settings_number(value));
}

// Applies the settings file line by line; the first line that fails ends the
// reading, with what earlier lines set kept. Then opens the map it names.
void read_settings(Form1& f) {
  {
    LineReader in(f.StartDir + SettingsName);
    std::string line;
    while (in.next(line)) {
      // Lines end in CR LF as written, or in LF alone when edited by hand.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      apply_setting(f, line);
    }
  }
  if (!f.View.MapPath.empty()) Load_MapPicture(f);
}

// A value that would break its line is written empty: a settings line never carries
// a line break, so no value can smuggle in further keys.
std::string line_value(const std::string& value) { return Fits_One_Line(value) ? value : std::string(); }

std::string settings_text(const Form1& f) {
  auto number = [](float v) { return Without_Blank(Format_Number(v)); };
  return "File=" + line_value(f.View.MapPath) + "\r\n" + "Port=" + line_value(f.Text1.text()) + "\r\n" +
         "TopX=" + number(f.Form.left()) + "\r\n" + "TopY=" + number(f.Form.top()) + "\r\n" +
         "WinX=" + number(f.Form.width()) + "\r\n" + "WinY=" + number(f.Form.height()) + "\r\n";
}

}  // namespace

void Form1::Form_Load() {
  Form.setLeft((P.ScreenWidth() - FormDesignWidth) / 2);
  Form.setTop((P.ScreenHeight() - FormDesignHeight) / 2);
  View.OffsetY = 0;
  View.OffsetX = Value::Int16(0);
  MouseFactor = 1;
  // One separator added, also to a directory that ends in one: the file is found the same.
  StartDir = P.CurrentDir() + "/";
  P.MsgBox(ShortGuide, MsgStyle::Information, "Kurz-Anleitung");
  Skip_Failed([&] { read_settings(*this); });
}

void Form1::Command2_Click() {
  Close_Log(*this);
  Skip_Failed([&] { Comm1.close(); });
  if (!View.MapPath.empty()) Save_Picmap(*this);
  Form_Unload();
}

void Form1::Form_Unload() {
  // Settings that cannot be written are given up; the program ends all the same.
  Skip_Failed([&] { Write_File_Replacing(StartDir + SettingsName, settings_text(*this)); });
  Close_Log(*this);
  P.End();
}

}  // namespace ortlux
