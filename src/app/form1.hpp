#pragma once
// The main window: all state of the program for the whole run, and the handlers
// that the platform raises. The handlers live in the folders of their subsystems.

#include <cstdint>
#include <cstdio>
#include <string>

#include "gps/records.hpp"
#include "map/records.hpp"
#include "platform/ui.hpp"

namespace ortlux {

class Form1 : public FormEvents {
 public:
  explicit Form1(Platform& platform);
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Events (app/startup.cpp, gps/receive.cpp, gps/log.cpp, map/map_view.cpp,
  // map/interaction.cpp, map/two_point.cpp).
  void Form_Load() override;
  void Form_Unload() override;
  void Command1_Click() override;  // "Start"
  void Command2_Click() override;  // "Ende"
  void Command3_Click() override;  // "Log" / "Log Stop"
  void Command4_Click() override;  // "Stop"
  void Command5_Click() override;  // "Bild laden"
  void Command6_Click() override;  // "Kalib Neu"
  void Picture1_MouseDown(int16_t button, int16_t shift, float x, float y) override;
  void Picture1_MouseMove(int16_t button, int16_t shift, float x, float y) override;
  void Picture1_MouseUp(int16_t button, int16_t shift, float x, float y) override;
  void Picture1_KeyDown(int16_t keycode, int16_t shift) override;
  void Picture1_KeyUp(int16_t keycode, int16_t shift) override;
  void Picture1_DblClick() override;

  Platform& P;

  // Controls.
  FormControls Controls;
  Window& Form;
  Label& Label2;   // time
  Label& Label3;   // latitude
  Label& Label4;   // longitude
  Label& Label5;   // GPS status
  Label& Label6;   // satellites
  Label& Label7;   // buffer fill
  Label& Label8;   // reception grade
  Label& Label12;  // speed
  Label& Label13;  // altitude
  Button& Command1;
  Button& Command2;
  Button& Command3;
  Button& Command4;
  Button& Command5;
  Button& Command6;
  TextBox& Text1;
  PictureBox& Picture1;
  PictureBox& Picture2;
  SerialPort& Comm1;
  CommonDialog CommonDialog1;

  // Map window and calibration.
  Calibration Cal;
  CalibrationPoints Points;
  MapView View;
  std::string StartDir;
  // The map whose calibration Cal holds, read from its file or made for it in this
  // run (set with the caption, Set_MapCaption); the calibration file is only ever
  // written for that map, never with a record that was not read for it.
  std::string CalibrationFor;
  bool CalibrationKnown = false;
  // The calibration file of MapPath exists but was not one line of ours when it was
  // opened; and whether the user made or changed the calibration since.
  bool CalibrationFileForeign = false;
  bool CalibrationEdited = false;
  // The map whose picture Picture1 holds; empty while none could be loaded.
  std::string PictureFor;

  // Mouse and keys of Picture1.
  double AnchorX = 0;
  float AnchorY = 0;
  bool RefDragging = false;
  int16_t ScaleDragging = 0;
  int16_t MouseFactor = 1;
  // The last press itself: when it hit the marker the anchors hold drag bases, and a
  // double-click begun by that press takes its place from here instead.
  float PressX = 0, PressY = 0;
  bool PressOnMarker = false;
  // A double-click is suspended at its dispatch point.
  bool InDblClick = false;

  // Receiving side.
  LiveFix Fix;
  TrackRing Track;
  bool Receiving = false;
  bool Logging = false;
  std::string LogPath;
  std::FILE* LogFile = nullptr;
};

}  // namespace ortlux
