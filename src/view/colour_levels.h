// How a colour level of the video processor becomes an 8-bit PNG sample. The digital-to-analogue
// conversion is taken as linear: a 3-bit level n shows as floor(255 * n / 7), a 5-bit level v as
// floor(255 * v / 31).
#pragma once

#include <cstdint>

constexpr std::uint8_t showLevel3(unsigned level)
{
    return static_cast<std::uint8_t>(255 * level / 7);
}

constexpr std::uint8_t showLevel5(unsigned level)
{
    return static_cast<std::uint8_t>(255 * level / 31);
}
