// The error of a shown colour as the eye weighs it against its target, for the YJK group searches
// (/Q9 and SCREEN 10 and 11 without dither): CIELAB's squared distance linearised at the target,
// with a* and b* weighed at EYE_CHROMA_WEIGHT against L*: e^T M e for e the difference of the
// 8-bit samples and M = J^T D J, J the derivative of CIELAB by the samples there and D that
// weighting. A tint on a neutral then costs what it looks: for grey 34 the squared samples rank
// (32, 32, 41) far nearer than (32, 32, 24), 57 against 108, and the eye's cost ranks them the
// other way, 17.0 against 14.7. Being a quadratic form in e, the searches' bounds carry over
// (sc12_best_group.cpp).
// M is kept in fixed point, SCALE to one (Delta E)^2 per level^2, so that sums are exact and ties
// fall the same way in every search. The scale is fine enough for rounding to keep M positive
// semi-definite, as the bounds need, where a channel weighs nearly nothing: with a* and b* at a
// quarter, red at level 0 beside full green and blue weighs some 7 / 2^16 per level^2, and at
// 2^12 it rounded to 0 beside entries of 3 and 4, so that the cost could fall below 0.
#pragma once

#include "core/colour.h"

#include <array>
#include <cstdint>

namespace kavrilo {

// The weight of a* and b* against L*. Each pixel is judged alone, but the eye blurs colour far
// more than light: at their full weight the searches trade light for chroma that it would not
// see, and on photos S-CIELAB at 10 pixels per degree rises from 3.58 to 4.15 (/Q9). At 0.4 a
// tint on a neutral stays dear (flat greys at mean C* 1.5 in /Q9 and under 2 with even Ys alone,
// against 2.4 and 3.2 under the squared samples) and both distances fall below the squared
// samples' figures: /Q9 3.38 and 2.06 against 3.58 and 2.26, SCREEN 11 4.337 and 2.48 against
// 4.343 and 2.58. Less weight helps the photos more but tints the even-Y greys past C* 2 (2.4 at
// a quarter).
inline constexpr double EYE_CHROMA_WEIGHT = 0.4;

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

    // M, as the cost uses it (the fixed point undone only by its scale), for the searches' bounds.
    double weight(int row, int column) const { return static_cast<double>(m_[row][column]); }

private:
    Colour target_;
    std::array<std::array<std::int64_t, 3>, 3> m_{};
};

// The error of a pixel under a cost: squaredError for Samples.
std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target);

}  // namespace kavrilo
