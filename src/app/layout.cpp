/*
 * Describes the window as plain data: two helpers fill in the specs of buttons and labels,
 * make_layout gathers these and the directly written ones into one list, and the first call of
 * Form1_Layout builds that list and keeps it. The Form1 constructor hands it to the platform to
 * create the form.
 */
#include "app/layout.hpp"

namespace ortlux {

const char* const FormDesignCaption = "himmelweg - Ortlux PS: 363,6 MB PS: 363,7 MB";

namespace {

ControlSpec button(const char* name, const char* caption, float l, float t, float w, float h, bool visible = true) {
  ControlSpec c{name, ControlKind::Button, caption, l, t, w, h};
  c.visible = visible;
  return c;
}

// Labels come out transparent; a caller that wants a filled one, as for Label12, must change its
// copy before adding it to the list.
ControlSpec label(const char* name, const char* caption, float l, float t, float w, float h, Colour fore,
                  Align align, Font font) {
  ControlSpec c{name, ControlKind::Label, caption, l, t, w, h};
  c.fore = fore;
  c.transparent = true;
  c.align = align;
  c.font = std::move(font);
  return c;
}

const Font LucidaBold{"Lucida Console", 14.25, true};
const Font SansBold{"MS Sans Serif", 8.25, true};
const Font Default{};

std::vector<ControlSpec> make_layout() {
  std::vector<ControlSpec> v;
  ControlSpec form{"Form1", ControlKind::Form, FormDesignCaption, 0, 0, FormDesignWidth, FormDesignHeight};
  form.back = RGB(0, 0, 0);
  v.push_back(form);

  // The numbers are left, top, width and height, in the units of FormDesignWidth. This picture
  // ends at 225 + 9105 = 9330, which leaves 165 before Picture2 at 9495.
  ControlSpec pic1{"Picture1", ControlKind::PictureBox, "", 225, 495, 9105, 5505};
  pic1.back = RGB(0, 0, 0);
  v.push_back(pic1);
  ControlSpec pic2{"Picture2", ControlKind::PictureBox, "", 9495, 495, 2040, 2040};
  pic2.back = RGB(0, 0, 0);
  v.push_back(pic2);

  v.push_back(ControlSpec{"Text1", ControlKind::TextBox, "1", 2655, 90, 285, 285});
  v.push_back(label("Label14", "ComPort:", 1935, 135, 735, 240, RGB(224, 224, 224), Align::Left, Default));
  ControlSpec scroll{"VScroll1", ControlKind::VScrollBar, "", 2970, 90, 285, 330};
  scroll.min = 1;
  scroll.max = 15;
  scroll.value = 15;
  v.push_back(scroll);

  v.push_back(button("Command1", "Start", 9540, 2925, 870, 420));
  // Shares the place of Command1 and starts hidden, so only one of the two shows at first.
  v.push_back(button("Command4", "Stop", 9540, 2925, 870, 420, false));
  v.push_back(button("Command5", "Bild laden", 10620, 2925, 870, 420));
  // Command3_Click compares this caption with "Log" to tell that logging is off; another text here
  // would send the first click into the stop branch.
  v.push_back(button("Command3", "Log", 9540, 3510, 870, 420));
  v.push_back(button("Command6", "Kalib Neu", 10620, 3510, 870, 420));
  v.push_back(button("Command2", "Ende", 10755, 5895, 855, 420));

  // The status panel, in the order Show_Status writes it.
  ControlSpec speed = label("Label12", "km/h", 9720, 90, 1650, 285, RGB(255, 255, 255), Align::Centre, LucidaBold);
  speed.transparent = false;
  speed.back = RGB(255, 0, 0);
  speed.word_wrap = true;
  v.push_back(speed);
  v.push_back(label("Label2", "Uhrzeit", 10755, 5580, 825, 255, RGB(192, 0, 0), Align::Right, Default));
  v.push_back(label("Label3", "Breitengrad", 9540, 4410, 1965, 255, RGB(224, 224, 224), Align::Left, SansBold));
  v.push_back(label("Label4", "Längengrad", 9540, 4185, 2055, 255, RGB(224, 224, 224), Align::Left, SansBold));
  v.push_back(label("Label5", "GPS Status", 6210, 90, 3255, 375, RGB(192, 192, 0), Align::Left, LucidaBold));
  v.push_back(label("Label6", "Satelliten", 9540, 5040, 2040, 255, RGB(192, 0, 0), Align::Left, SansBold));
  v.push_back(label("Label7", "Buffer", 240, 120, 1575, 255, RGB(128, 128, 128), Align::Left, Default));
  v.push_back(label("Label8", "Empfang", 9540, 4770, 1965, 255, RGB(0, 192, 192), Align::Left, SansBold));
  v.push_back(label("Label13", "Höhenwerte", 3420, 90, 2715, 240, RGB(255, 128, 128), Align::Centre,
                    Font{"MS Sans Serif", 9.75, false}));
  return v;
}

}  // namespace

// Built once, at the first call; later calls return the same list, so the reference stays valid
// while the program runs.
const std::vector<ControlSpec>& Form1_Layout() {
  static const std::vector<ControlSpec> layout = make_layout();
  return layout;
}

}  // namespace ortlux
