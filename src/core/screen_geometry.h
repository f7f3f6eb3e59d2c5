// The bitmap screens that the files are made for: 256 pixels a line, at most 212 lines, one
// byte a pixel in memory in SCREEN 8, 10, 11 and 12 alike (SCREEN 5 packs two pixels a byte:
// core/screen_layout.h). SCREEN 6 and 7 show 512 pixels a line on the same width of glass, so
// their pixel is half as wide; the resampler's lines are made long enough for them.
#pragma once

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint16_t LINE_BYTES = 256;
inline constexpr std::uint16_t SCREEN_LINES = 212;
inline constexpr std::uint16_t WIDE_LINE_PIXELS = 512;

}  // namespace kavrilo
