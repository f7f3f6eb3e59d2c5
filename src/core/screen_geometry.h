// The bitmap screens that the files are made for: 256 pixels a line, at most 212 lines, one
// byte a pixel in memory in SCREEN 8, 10, 11 and 12 alike (SCREEN 5 packs two pixels a byte:
// core/screen_layout.h).
#pragma once

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint16_t LINE_BYTES = 256;
inline constexpr std::uint16_t SCREEN_LINES = 212;

}  // namespace kavrilo
