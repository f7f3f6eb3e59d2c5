// The SCREEN 8 colour byte GGGRRRBB: green level 0..7 in bits 7-5, red level 0..7 in bits 4-2,
// blue level 0..3 in bits 1-0; and the colours the video processor shows for it.
//
// Red and green are 3-bit levels; the 2-bit blue b is widened to the 3-bit level 0, 2, 4, 7 for
// b = 0, 1, 2, 3; each shows as core/colour_levels.h says.
#pragma once

#include "core/colour.h"
#include "core/colour_levels.h"

#include <array>
#include <cstdint>

namespace kavrilo {

constexpr std::uint8_t packSc8(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::uint8_t>(green * 32 + red * 4 + blue);
}

// The three levels a colour byte holds, blue on its own 2-bit scale.
struct Sc8Levels {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

constexpr Sc8Levels unpackSc8(std::uint8_t colourByte)
{
    return {static_cast<std::uint8_t>((colourByte >> 2) & 7), static_cast<std::uint8_t>(colourByte >> 5),
            static_cast<std::uint8_t>(colourByte & 3)};
}

// The 3-bit level that the processor uses for a 2-bit blue.
inline constexpr std::array<std::uint8_t, 4> BLUE_AS_LEVEL3 = {0, 2, 4, 7};

Colour sc8Colour(std::uint8_t colourByte, Machine machine);

}  // namespace kavrilo
