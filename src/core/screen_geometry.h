// The bitmap screens that the files are made for: 256 pixels a line, at most 212 lines, one
// byte a pixel in memory (SCREEN 8 and SCREEN 12 alike).
#pragma once

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint16_t LINE_BYTES = 256;
inline constexpr std::uint16_t SCREEN_LINES = 212;

}  // namespace kavrilo
