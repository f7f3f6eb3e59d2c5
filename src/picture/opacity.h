// Scaling a colour by an opacity, as the readers lay transparent pixels onto black.
#pragma once

#include <cstdint>

namespace kavrilo {

// value * weight / 255, rounded to the nearest: a colour scaled by an opacity, or the light
// through one ink scaled by the light through another.
constexpr std::uint8_t weighted(std::uint8_t value, std::uint8_t weight)
{
    return static_cast<std::uint8_t>((value * weight + 127) / 255);
}

}  // namespace kavrilo
