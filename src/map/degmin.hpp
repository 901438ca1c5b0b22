#pragma once
// Degree-minute texts ("4807.038": 48 degrees and 7.038 minutes), as the receiver
// carries them and as a user types them for a calibration point.

#include <string_view>

namespace ortlux {

// The degrees are the characters before the two digits in front of the first sep,
// the minutes run from those two digits to the end. Each part is replaced only
// where its own reading succeeds: with no sep, or sep at position 1 or 2, both keep
// their values. True when both parts were read.
bool Split_DegMin(std::string_view text, char sep, double& deg, double& min);

// The live position: "." only. Updates the parts as Split_DegMin does and gives
// deg + min / 60 of the parts as they now stand; fails when that does not fit a double.
double Parse_DegMin(std::string_view text, double& deg, double& min);

}  // namespace ortlux
