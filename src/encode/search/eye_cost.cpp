#include "encode/search/eye_cost.h"

#include "perception/colour_space.h"

#include <algorithm>
#include <cmath>

namespace kavrilo {

namespace {

// NEUTRAL_TINT_WEIGHT on the grey axis, falling linearly to 0 at TINTED_DISTANCE from it.
double tintWeight(Colour target)
{
    const double mean = (target.red + target.green + target.blue) / 3.0;
    const double distance = std::sqrt((target.red - mean) * (target.red - mean) +
                                      (target.green - mean) * (target.green - mean) +
                                      (target.blue - mean) * (target.blue - mean));
    return NEUTRAL_TINT_WEIGHT * std::max(0.0, 1 - distance / TINTED_DISTANCE);
}

}  // namespace

EyeCost::EyeCost(Colour target) : target_(target)
{
    const double tint = tintWeight(target);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double offGrey = (row == column ? 1.0 : 0.0) - 1.0 / 3;
            m_[row][column] = std::llround(((row == column ? 1.0 : 0.0) + tint * offGrey) * SCALE);
        }
    }
}

std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target)
{
    return cost == GroupCost::Eye ? EyeCost(target)(shown) : squaredError(shown, target);
}

}  // namespace kavrilo
