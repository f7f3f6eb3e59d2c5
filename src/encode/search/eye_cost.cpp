#include "encode/search/eye_cost.h"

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
    // M by nine times the squared distance, up to where every target shares one; the searches
    // make one EyeCost for every pixel they judge.
    constexpr int TINTED = static_cast<int>(9 * TINTED_DISTANCE * TINTED_DISTANCE);
    static const std::array<Weights, TINTED + 1> byDistance = [] {
        std::array<Weights, TINTED + 1> table{};
        for (int n = 0; n <= TINTED; ++n) {
            table[static_cast<std::size_t>(n)] = weightsAt(std::sqrt(n) / 3);
        }
        return table;
    }();
    m_ = byDistance[static_cast<std::size_t>(std::min(nineSquared, TINTED))];
}

}  // namespace kavrilo
