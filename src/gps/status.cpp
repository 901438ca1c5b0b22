#include "gps/status.hpp"

#include <initializer_list>
#include <string_view>

#include "app/form1.hpp"
#include "gps/framing.hpp"

namespace ortlux {

namespace {

// One caption from its pieces, in one allocation: the panel is rewritten for every sentence.
std::string cat(std::initializer_list<std::string_view> pieces) {
  size_t n = 0;
  for (auto p : pieces) n += p.size();
  std::string s;
  s.reserve(n);
  for (auto p : pieces) s += p;
  return s;
}

const char* grade(const Value& hdop) {
  double h = hdop.num();
  if (h > 3) return " - schlecht";
  if (h > 0 && h < 1) return " - sehr gut";
  if (h == 0) return " - no Data";
  return " - gut";
}

}  // namespace

// Every caption is written on every call, each as its own step: one that fails
// keeps its caption while the others are still written.
void Show_Status(Form1& f, RunValues& rv) {
  Skip_Failed([&] { f.P.DoEvents(); });
  Skip_Failed([&] { f.Label12.setCaption(cat({Format_Number(rv.Speed), " km/h"})); });
  // Received pieces are bytes, the rest is the program's own text.
  Skip_Failed([&] {
    if (Is_Ascii(rv.TimeText))
      f.Label2.setCaption(rv.TimeText);
    else
      f.Label2.setCaption(Received_Text(rv.TimeText));
  });
  Skip_Failed([&] {
    std::string lat;
    f.Label3.setCaption(cat({Shown_Received(f.Fix.LatText, lat), rv.NSLetter == "N" ? " Nord" : " Süd"}));
  });
  Skip_Failed([&] {
    std::string lon;
    f.Label4.setCaption(cat({Shown_Received(f.Fix.LonText, lon), rv.EWLetter == "W" ? " West" : " Ost"}));
  });
  Skip_Failed([&] {
    double q = rv.FixQuality.num();
    f.Label5.setCaption(q == 1 ? "GPS is Active" : q == 2 ? "D-GPS is Active" : "GPS is not Ready");
  });
  // Compared as texts, as the fields arrive: "9" counts as more than "10".
  Skip_Failed([&] {
    const std::string used = cat({"Satelliten:", Format_Text(rv.SatsUsed)});
    f.Label6.setCaption(used);
    if (rv.SatsInView > rv.SatsUsed) f.Label6.setCaption(cat({used, " (max.", Format_Text(rv.SatsInView), ")"}));
  });
  Skip_Failed([&] { f.Label7.setCaption(cat({"Bufferbelegung ", Format_Number(int32_t{BufferFill(rv)}), "%"})); });
  Skip_Failed([&] { f.Label8.setCaption(cat({"Empfang:", Format_Number(rv.Hdop), grade(rv.Hdop)})); });
  Skip_Failed([&] {
    std::string unit;
    f.Label13.setCaption(
        cat({"Höhe ca. ", Format_Number(int32_t{rv.Altitude}), " ", Shown_Received(rv.AltUnit, unit)}));
  });
}

}  // namespace ortlux
