// The SCREEN 5 byte: two neighbouring pixels of 4 bits, each the number of a palette colour
// (core/palette_table.h), the left pixel in bits 7-4 and the right one in bits 3-0, so a line of
// 256 pixels is 128 bytes (core/screen_layout.h).
#pragma once

#include <cstdint>

namespace kavrilo {

inline constexpr unsigned SC5_PIXELS_PER_BYTE = 2;

constexpr std::uint8_t packSc5Pair(std::uint8_t leftColour, std::uint8_t rightColour)
{
    return static_cast<std::uint8_t>((leftColour & 15) << 4 | (rightColour & 15));
}

// The colour of pixel 0 (left) or 1 (right) of the byte.
constexpr std::uint8_t sc5PixelColour(std::uint8_t byte, unsigned pixel)
{
    return static_cast<std::uint8_t>(pixel == 0 ? byte >> 4 : byte & 15);
}

}  // namespace kavrilo
