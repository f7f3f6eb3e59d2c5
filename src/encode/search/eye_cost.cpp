#include "encode/search/eye_cost.h"

#include "perception/colour_space.h"

#include <algorithm>
#include <cmath>

namespace kavrilo {

namespace {

using Weights = std::array<std::array<std::int64_t, 3>, 3>;

// M for a target this far from the grey axis (in 8-bit samples).
Weights weightsAt(double distance)
{
    const double tint = NEUTRAL_TINT_WEIGHT * std::max(0.0, 1 - distance / TINTED_DISTANCE);
    Weights m{};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            const double diagonal = row == column ? 1.0 : 0.0;
            m[row][column] = std::llround((diagonal * CHANNEL_WEIGHTS[row] + tint * (diagonal - 1.0 / 3)) * EyeCost::SCALE);
        }
    }
    return m;
}

}  // namespace

EyeCost::EyeCost(Colour target) : target_(target)
{
    // Three times each sample's distance from the mean, in integers.
    const int red = 2 * target.red - target.green - target.blue;
    const int green = 2 * target.green - target.red - target.blue;
    const int blue = 2 * target.blue - target.red - target.green;
    const int nineSquared = red * red + green * green + blue * blue;
    // Most targets of a picture are coloured, and share one M.
    static const Weights coloured = weightsAt(TINTED_DISTANCE);
    m_ = nineSquared >= 9 * TINTED_DISTANCE * TINTED_DISTANCE ? coloured : weightsAt(std::sqrt(nineSquared) / 3);
}

std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target)
{
    return cost == GroupCost::Eye ? EyeCost(target)(shown) : squaredError(shown, target);
}

}  // namespace kavrilo
