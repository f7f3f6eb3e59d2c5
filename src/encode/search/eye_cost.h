// The error of a shown colour as the eye weighs it against its target, for the exact YJK group
// searches (/Q9 and SCREEN 10 and 11 without dither):
//   e^T M e,  M = diag(CHANNEL_WEIGHTS) + tintWeight(target) (I - 1 1^T / 3),  e = shown - target,
// the squared differences of the 8-bit samples, each channel weighed by how much of the light it
// carries, plus the squared tint of the difference (its part off the grey axis) weighed by a
// factor that is large for a near-neutral target and 0 for a coloured one.
// The eye resolves light far more finely than colour, and green carries most of the light, blue
// least: with green weighed 4 times blue, the searches spend YJK's coupled blue where it is seen
// least (photos at S-CIELAB 3.34 and 2.12 at 10 and 20 pixels per degree in /Q9, against 3.58
// and 2.25 under the plain squared samples). A tint on a neutral costs what it looks: under the
// plain squared samples grey 34 shows as (32, 32, 41), the blue level one too high, since no
// neutral that the machine shows is nearer; flat greys come out at mean C* 2.4 in /Q9 and 3.2
// with even Ys alone, and at 1.5 and 2.0 under this cost.
// M is kept in fixed point, SCALE to one level^2, so that sums are exact and ties fall the same
// way in every search. Being a quadratic form in e, the searches' bounds carry over
// (sc12_best_group.cpp); for a coloured target M is diagonal, and the searches price it as fast
// as the squared samples.
#pragma once

#include "core/colour.h"
#include "perception/colour_space.h"

#include <array>
#include <cstdint>

namespace kavrilo {

// Red, green, blue.
inline constexpr std::array<double, 3> CHANNEL_WEIGHTS = {1, 2, 0.5};

// The weight of the tint on a grey target, and the distance from the grey axis (in 8-bit
// samples) at which it has fallen linearly to nothing: a photo's near-greys vary from pixel to
// pixel, so that their tints mostly cancel to the eye, and weighing them costs light.
inline constexpr double NEUTRAL_TINT_WEIGHT = 8;
inline constexpr double TINTED_DISTANCE = 6;

// How a group search weighs the error of a pixel: the sum of its squared 8-bit differences, or
// EyeCost's.
enum class GroupCost { Samples, Eye };

class EyeCost {
public:
    static constexpr double SCALE = 65536;

    explicit EyeCost(Colour target);

    std::int64_t operator()(Colour shown) const
    {
        const std::int64_t red = shown.red - target_.red;
        const std::int64_t green = shown.green - target_.green;
        const std::int64_t blue = shown.blue - target_.blue;
        return red * (m_[0][0] * red + 2 * (m_[0][1] * green + m_[0][2] * blue)) +
               green * (m_[1][1] * green + 2 * m_[1][2] * blue) + blue * m_[2][2] * blue;
    }

    // Whether M weighs each channel alone: a coloured target's, the same for all of them.
    bool isDiagonal() const { return m_[0][1] == 0 && m_[0][2] == 0 && m_[1][2] == 0; }

    // M, as the cost uses it (the fixed point undone only by its scale), for the searches' bounds.
    double weight(int row, int column) const { return static_cast<double>(m_[row][column]); }

private:
    Colour target_;
    std::array<std::array<std::int64_t, 3>, 3> m_{};
};

// The error of a pixel under a cost: squaredError for Samples. Inline, since SCREEN 10 and 11
// price every palette colour for every pixel with it.
inline std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target)
{
    return cost == GroupCost::Eye ? EyeCost(target)(shown) : squaredError(shown, target);
}

}  // namespace kavrilo
