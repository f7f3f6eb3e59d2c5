// The SCREEN 6 byte: four neighbouring pixels of 2 bits, each the number of a palette colour
// (core/palette_table.h), the leftmost in bits 7-6 and the rightmost in bits 1-0, so a line of
// 512 pixels is 128 bytes (core/screen_layout.h).
#pragma once

#include <array>
#include <cstdint>

namespace kavrilo {

inline constexpr unsigned SC6_PIXELS_PER_BYTE = 4;
inline constexpr unsigned SC6_COLOURS = 4;

constexpr std::uint8_t packSc6Quad(const std::array<std::uint8_t, SC6_PIXELS_PER_BYTE>& colours)
{
    unsigned byte = 0;
    for (const std::uint8_t colour : colours) {
        byte = byte << 2 | (colour & 3U);
    }
    return static_cast<std::uint8_t>(byte);
}

// The colour of pixel 0 (leftmost) to 3 of the byte.
constexpr std::uint8_t sc6PixelColour(std::uint8_t byte, unsigned pixel)
{
    return static_cast<std::uint8_t>(byte >> (6 - 2 * pixel) & 3U);
}

}  // namespace kavrilo
