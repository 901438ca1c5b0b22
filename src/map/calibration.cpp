#include "map/calibration.hpp"

#include <filesystem>

#include "app/form1.hpp"
#include "platform/files.hpp"

namespace ortlux {

namespace {

// The six fields of the file, in the file's order.
Value* file_fields(Calibration& cal, int i) {
  Value* fields[] = {&cal.RefLon, &cal.RefLat, &cal.ScaleX, &cal.ScaleY, &cal.RefX, &cal.RefY};
  return fields[i];
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The whole text is one number as the writer produces it (sign, digits, point,
// exponent); anything else, a word included, is no number.
bool is_number(const std::string& s) {
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t n = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    n += digits();
  }
  if (n == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// One field between commas: empty, or a double-precision number; fails otherwise.
Value read_field(const std::string& field) {
  std::string t = trimmed(field);
  if (t.empty()) return Value();
  if (!is_number(t)) Fail("not a number");
  return Value::Double(Parse_Number(t));
}

// Nothing but empty lines follow.
bool rest_is_empty(LineReader& in) {
  std::string line;
  while (in.next(line))
    if (line.find_first_not_of("\r") != std::string::npos) return false;
  return true;
}

// Reads the first line of the file into the six fields, in order, until the line
// runs out or a field fails; what was read before stays. True when the file held
// nothing but that line of six readable fields, as the program writes it.
bool read_line(const std::string& path, Calibration& cal) {
  LineReader in(path);
  std::string line;
  if (!in.next(line)) return true;  // an empty file holds nothing to keep
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() && rest_is_empty(in)) return true;
  size_t start = 0;
  for (int i = 0; i < 6; ++i) {
    size_t comma = line.find(',', start);
    *file_fields(cal, i) = read_field(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return i == 5 && rest_is_empty(in);
    start = comma + 1;
  }
  return false;  // more than six fields: not a line of ours
}

std::string file_number(const Value& v) { return v.empty() ? std::string() : Without_Blank(Format_Number(v)); }

}  // namespace

std::string Calibration_Path(const std::string& map_path) {
  int32_t n = Char_Len(map_path);
  if (n < 4) Fail("no calibration path");
  return Char_Left(map_path, n - 4) + ".map";
}

void Open_Picmap(Form1& f) {
  const std::string path = Calibration_Path(f.View.MapPath);
  Reset_Calibration(f.Cal);
  f.CalibrationEdited = false;
  f.CalibrationFileForeign = false;
  // A picture named like its own calibration file is never read as one.
  if (!Calibration_Is_Picture(path, f.View.MapPath)) {
    bool whole = false;
    Skip_Failed([&] { whole = read_line(path, f.Cal); });
    // A file there that is not one line of ours (another program's, or damaged) is
    // only replaced by a calibration the user makes in this run.
    if (!whole) {
      std::error_code ec;
      const auto there = std::filesystem::symlink_status(path, ec).type();
      f.CalibrationFileForeign = !ec && there != std::filesystem::file_type::not_found;
    }
  }
  if (f.Cal.RefLon.num() > 0) {
    f.Cal.Stage = Value::Int16(1);
    CalibrationPoint& p1 = f.Points.P[1];
    Skip_Failed([&] { p1.Lon = To_Single(f.Cal.RefLon.num()); });
    Skip_Failed([&] { p1.Lat = To_Single(f.Cal.RefLat.num()); });
    Skip_Failed([&] { p1.X = To_Single(f.Cal.RefX.num()); });
    Skip_Failed([&] { p1.Y = To_Single(f.Cal.RefY.num()); });
    Set_MapCaption(f, MapCaption::Calibrated);
  } else {
    Reset_Calibration(f.Cal);
    Set_MapCaption(f, MapCaption::NotCalibrated);
  }
}

bool Calibration_Is_Picture(const std::string& calibration_path, const std::string& map_path) {
  return calibration_path == map_path || Same_File(calibration_path, map_path);
}

void Save_Picmap(Form1& f) {
  // Only a record read from this map's file or made for this map may replace that
  // file: a map named by the settings but never opened must keep its calibration.
  if (!f.CalibrationKnown || f.CalibrationFor != f.View.MapPath) return;
  // Nor for a map that is not shown: its picture could not be loaded.
  if (f.PictureFor != f.View.MapPath) return;
  if (f.CalibrationFileForeign && !f.CalibrationEdited) return;
  // A calibration that cannot be saved is given up without a message; the caller goes on.
  Skip_Failed([&] {
    const std::string path = Calibration_Path(f.View.MapPath);
    if (Calibration_Is_Picture(path, f.View.MapPath)) return;
    const Calibration& c = f.Cal;
    std::string line = file_number(c.RefLon) + "," + file_number(c.RefLat) + "," + file_number(c.ScaleX) + "," +
                       file_number(c.ScaleY) + "," + file_number(c.RefX) + "," + file_number(c.RefY) + "\r\n";
    Write_File_Replacing(path, line);
  });
}

void Reset_Calibration(Calibration& cal) {
  cal.RefLon = cal.RefLat = cal.ScaleX = cal.ScaleY = cal.RefX = cal.RefY = cal.Stage = Value::Int16(0);
}

void Set_MapCaption(Form1& f, MapCaption state) {
  const char* suffix = "";
  switch (state) {
    case MapCaption::Calibrated: suffix = " - ist kalibriert"; break;
    case MapCaption::NotCalibrated: suffix = " - nicht kalibriert -> Bitte Startpunkt setzen"; break;
    case MapCaption::ReferenceSet: suffix = " - Startpunkt gesetzt -> Bitte weiteren Punkt setzen"; break;
  }
  f.Form.setCaption("Ortlux - " + f.View.MapPath + suffix);
  // The caption ties the record to the map it names: from here on it is that map's
  // calibration, read from its file or made for it, and may be saved for it.
  f.CalibrationFor = f.View.MapPath;
  f.CalibrationKnown = true;
}

}  // namespace ortlux
