#include "map/map_view.hpp"

#include "app/form1.hpp"
#include "map/calibration.hpp"

namespace ortlux {

namespace {

// HIMETRIC per pixel as the picture's size is measured; not 2540 / 96, so a picture
// may count one pixel less than it has.
constexpr double HimetricPerPixel = 26.4591503267974;

void no_picture(Form1& f, const std::string& reason) {
  f.PictureFor.clear();
  f.View.PictureWidth = Value::Single(0);
  f.View.PictureHeight = 0;
  f.P.MsgBox("Die Karte " + f.View.MapPath + " kann nicht geladen werden: " + reason, MsgStyle::Critical, "Ortlux");
  Fail("map picture not loaded");
}

}  // namespace

void Load_MapPicture(Form1& f) {
  Open_Picmap(f);
  PictureLoad load = f.Picture1.loadPicture(f.View.MapPath);
  if (!load.ok) no_picture(f, load.error);
  try {
    int16_t w = Round_Even16(load.himetric_width / HimetricPerPixel);
    int16_t h = Round_Even16(load.himetric_height / HimetricPerPixel);
    float width = static_cast<float>(w) * f.P.TwipsPerPixelX();
    int32_t height = Round_Even32(static_cast<float>(h) * f.P.TwipsPerPixelY());
    f.View.PictureWidth = Value::Single(width);
    f.View.PictureHeight = height;
    f.PictureFor = f.View.MapPath;
  } catch (const StepFailed&) {
    // A load that fails leaves no own picture: drop the one too large to measure.
    f.Picture1.loadPicture(std::string());
    no_picture(f, "das Bild ist größer als 32767 Pixel");
  }
}

bool Fits_One_Line(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

void Paint_Map(Form1& f) {
  if (!f.Picture1.hasPicture()) return;
  f.Picture1.paintPicture(To_Single(f.View.OffsetX.num()), f.View.OffsetY);
}

void Form1::Command5_Click() {
  Command4_Click();
  if (!View.MapPath.empty()) Save_Picmap(*this);
  // Made anew each time: the log's dialog shares the control.
  CommonDialog1.FileName.clear();
  CommonDialog1.Filter = "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp";
  P.ShowOpen(CommonDialog1);
  if (CommonDialog1.FileName.empty()) return;
  // The path goes into the settings file at the end, one line of it.
  if (!Fits_One_Line(CommonDialog1.FileName)) {
    P.MsgBox("Die Karte " + CommonDialog1.FileName +
                 " kann nicht geladen werden: ihr Name enthält einen Zeilenumbruch oder ein Nullzeichen, so kann er "
                 "nicht in Ortlux.ini gespeichert werden. Bitte die Datei umbenennen.",
             MsgStyle::Critical, "Ortlux");
    return;
  }
  View.MapPath = CommonDialog1.FileName;
  // A map that cannot be opened has been reported; the program goes on without it.
  Skip_Failed([&] {
    Load_MapPicture(*this);
    if (Calibration_Is_Picture(Calibration_Path(View.MapPath), View.MapPath))
      P.MsgBox("Die Kalibrierung der Karte " + View.MapPath +
                   " kann nicht gespeichert werden: ihre Kalibrierdatei wäre das Bild selbst (Endung .map). Eine "
                   "Kalibrierung gilt für diese Karte nur, bis das Programm endet.",
               MsgStyle::Information, "Ortlux");
  });
}

}  // namespace ortlux
