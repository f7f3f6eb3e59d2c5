// Scaling a colour by an opacity, as the readers lay transparent pixels onto their backdrop.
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

// What a reader lays a transparent pixel onto: black, as the picture is converted; white for
// the second reading that --transparent makes, where each pixel is lighter than over black by
// 255 - alpha in every sample, and so a cell's average by its share of transparency.
enum class Backdrop : std::uint8_t { Black, White };

constexpr std::uint8_t backdropLevel(Backdrop backdrop)
{
    return backdrop == Backdrop::White ? 255 : 0;
}

// Red-green-blue-alpha pixels laid onto the backdrop, as red-green-blue. weighted(value, alpha)
// is at most alpha, so the sum over white stays within 255.
inline void layOnto(Backdrop backdrop, const std::uint8_t* redGreenBlueAlpha, std::size_t pixels,
                    std::uint8_t* redGreenBlue)
{
    const bool white = backdrop == Backdrop::White;
    for (std::size_t x = 0; x < pixels; ++x) {
        const std::uint8_t* in = redGreenBlueAlpha + 4 * x;
        std::uint8_t* out = redGreenBlue + 3 * x;
        const std::uint8_t shownThrough = white ? static_cast<std::uint8_t>(255 - in[3]) : 0;
        out[0] = static_cast<std::uint8_t>(weighted(in[0], in[3]) + shownThrough);
        out[1] = static_cast<std::uint8_t>(weighted(in[1], in[3]) + shownThrough);
        out[2] = static_cast<std::uint8_t>(weighted(in[2], in[3]) + shownThrough);
    }
}

}  // namespace kavrilo
