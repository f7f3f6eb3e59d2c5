// The error of a shown colour as the eye weighs it against its target, for the YJK group searches
// (/Q9 and SCREEN 10 and 11 without dither): CIELAB's own squared distance, linearised at the
// target, e^T M e for e the difference of the 8-bit samples and M = J^T J, J the derivative of
// CIELAB by the samples there. A tint on a neutral then costs what it looks: for grey 34 the
// squared samples rank (32, 32, 41) far nearer than (32, 32, 24), 57 against 108, and the eye's
// cost ranks them the other way, 42 against 34. Being a quadratic form in e, the searches'
// bounds carry over (sc12_best_group.cpp).
// M is kept in fixed point, 2^12 to one (Delta E)^2 per level^2, so that sums are exact and ties
// fall the same way in every search.
#pragma once

#include "core/colour.h"

#include <array>
#include <cstdint>

namespace kavrilo {

// How a group search weighs the error of a pixel: the sum of its squared 8-bit differences, or
// EyeCost's.
enum class GroupCost { Samples, Eye };

class EyeCost {
public:
    explicit EyeCost(Colour target);

    std::int64_t operator()(Colour shown) const
    {
        const std::int64_t red = shown.red - target_.red;
        const std::int64_t green = shown.green - target_.green;
        const std::int64_t blue = shown.blue - target_.blue;
        return red * (m_[0][0] * red + 2 * (m_[0][1] * green + m_[0][2] * blue)) +
               green * (m_[1][1] * green + 2 * m_[1][2] * blue) + blue * m_[2][2] * blue;
    }

    // M, as the cost uses it (the fixed point undone only by its scale), for the searches' bounds.
    double weight(int row, int column) const { return static_cast<double>(m_[row][column]); }

private:
    Colour target_;
    std::array<std::array<std::int64_t, 3>, 3> m_{};
};

// The error of a pixel under a cost: squaredError for Samples.
std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target);

}  // namespace kavrilo
