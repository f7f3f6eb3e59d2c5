// The error of a shown colour as the eye weighs it against its target, for the exact YJK group
// searches (/Q9 and SCREEN 10 and 11 without dither): the squared differences of the 8-bit
// samples, plus the squared tint of the difference (its part off the grey axis) weighed by a
// factor that is large for a near-neutral target and falls to 0 for a coloured one:
//   e^T M e,  M = I + tintWeight(target) (I - 1 1^T / 3),  e = shown - target.
// A tint on a neutral then costs what it looks: for grey 34 the squared samples rank
// (32, 32, 41) (the blue level one too high) nearer than any neutral the machine shows, while a
// coloured pixel keeps the squared samples, which photos measure best by. Being a quadratic form
// in e, the searches' bounds carry over (sc12_best_group.cpp).
// M is kept in fixed point, SCALE to one level^2, so that sums are exact and ties fall the same
// way in every search.
#pragma once

#include "core/colour.h"

#include <array>
#include <cstdint>

namespace kavrilo {

// The weight of the tint on a grey target, and the distance from the grey axis (in 8-bit
// samples) at which it has fallen to nothing.
inline constexpr double NEUTRAL_TINT_WEIGHT = 8;
inline constexpr double TINTED_DISTANCE = 24;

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

    // Whether M is more than SCALE I, the squared samples.
    bool weighsTint() const { return m_[0][1] != 0; }

    // M, as the cost uses it (the fixed point undone only by its scale), for the searches' bounds.
    double weight(int row, int column) const { return static_cast<double>(m_[row][column]); }

private:
    Colour target_;
    std::array<std::array<std::int64_t, 3>, 3> m_{};
};

// The error of a pixel under a cost: squaredError for Samples.
std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target);

}  // namespace kavrilo
