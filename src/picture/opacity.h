// Scaling a colour by an opacity, as the readers lay transparent pixels onto black.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrilo {

// value * weight / 255, rounded to the nearest: a colour scaled by an opacity, or the light
// through one ink scaled by the light through another.
constexpr std::uint8_t weighted(std::uint8_t value, std::uint8_t weight)
{
    return static_cast<std::uint8_t>((value * weight + 127) / 255);
}

// Red-green-blue-alpha pixels laid onto black, as red-green-blue.
inline void layOntoBlack(const std::uint8_t* redGreenBlueAlpha, std::size_t pixels, std::uint8_t* redGreenBlue)
{
    for (std::size_t x = 0; x < pixels; ++x) {
        const std::uint8_t* in = redGreenBlueAlpha + 4 * x;
        std::uint8_t* out = redGreenBlue + 3 * x;
        out[0] = weighted(in[0], in[3]);
        out[1] = weighted(in[1], in[3]);
        out[2] = weighted(in[2], in[3]);
    }
}

}  // namespace kavrilo
