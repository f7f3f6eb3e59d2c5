// The SCREEN 8 colour byte GGGRRRBB: green level 0..7 in bits 7-5, red level 0..7 in bits 4-2,
// blue level 0..3 in bits 1-0.
#pragma once

#include <cstdint>

constexpr std::uint8_t packSc8(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::uint8_t>(green * 32 + red * 4 + blue);
}
