#include "map/degmin.hpp"

#include "platform/basic.hpp"

namespace ortlux {

bool Split_DegMin(std::string_view text, char sep, double& deg, double& min) {
  const int32_t p = InStr(1, text, std::string_view(&sep, 1));
  // A missing sep (p = 0) or one at position 1 or 2 gives a negative length and a
  // start below 1: both pieces fail, as the parts must then keep their values.
  bool deg_read = false, min_read = false;
  Skip_Failed([&] {
    deg = Parse_Number(Left(text, p - 3));
    deg_read = true;
  });
  Skip_Failed([&] {
    min = Parse_Number(Mid(text, p - 2));
    min_read = true;
  });
  return deg_read && min_read;
}

double Parse_DegMin(std::string_view text, double& deg, double& min) {
  Split_DegMin(text, '.', deg, min);
  return To_Double(deg + min / 60);
}

}  // namespace ortlux
