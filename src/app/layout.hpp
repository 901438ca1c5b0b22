#pragma once
// The window as laid out at design time.

#include <vector>

#include "platform/ui.hpp"

namespace ortlux {

constexpr float FormDesignWidth = 11670;
constexpr float FormDesignHeight = 6390;
extern const char* const FormDesignCaption;

// Form1 first, then every control with its design caption, place, size and looks.
const std::vector<ControlSpec>& Form1_Layout();

}  // namespace ortlux
