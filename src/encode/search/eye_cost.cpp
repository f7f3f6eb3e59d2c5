#include "encode/search/eye_cost.h"

#include "perception/colour_space.h"

#include <cmath>

namespace kavrilo {

namespace {

// sRGB to XYZ over the D65 white, as perception/colour_space.cpp converts.
constexpr double TO_RATIO[3][3] = {
    {0.4124564 / 0.95047, 0.3575761 / 0.95047, 0.1804375 / 0.95047},
    {0.2126729, 0.7151522, 0.0721750},
    {0.0193339 / 1.08883, 0.1191920 / 1.08883, 0.9503041 / 1.08883},
};

// The light of a sample and its derivative by the sample.
double lightSlope(int sample)
{
    const double unit = sample / 255.0;
    return unit <= 0.04045 ? 1 / (12.92 * 255) : 2.4 / (1.055 * 255) * std::pow((unit + 0.055) / 1.055, 1.4);
}

// The derivative of CIELAB's curve at a ratio: of the cube root, or of its straight part near black.
double curveSlope(double ratio)
{
    constexpr double EPSILON = 216.0 / 24389;
    constexpr double KAPPA = 24389.0 / 27;
    return ratio > EPSILON ? 1 / (3 * std::cbrt(ratio * ratio)) : KAPPA / 116;
}

}  // namespace

EyeCost::EyeCost(Colour target) : target_(target)
{
    const int samples[3] = {target.red, target.green, target.blue};
    double ratio[3] = {0, 0, 0};
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            ratio[row] += TO_RATIO[row][c] * linearLight(static_cast<std::uint8_t>(samples[c]));
        }
    }
    // d(fx, fy, fz) / d(samples), then d(L*, a*, b*) = (116 dfy, 500 (dfx - dfy), 200 (dfy - dfz)).
    double curve[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            curve[row][c] = curveSlope(ratio[row]) * TO_RATIO[row][c] * lightSlope(samples[c]);
        }
    }
    double lab[3][3];
    for (int c = 0; c < 3; ++c) {
        lab[0][c] = 116 * curve[1][c];
        lab[1][c] = 500 * (curve[0][c] - curve[1][c]);
        lab[2][c] = 200 * (curve[1][c] - curve[2][c]);
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double sum = lab[0][row] * lab[0][column] +
                               EYE_CHROMA_WEIGHT * (lab[1][row] * lab[1][column] + lab[2][row] * lab[2][column]);
            m_[row][column] = std::llround(sum * EyeCost::SCALE);
        }
    }
}

std::int64_t pixelCost(GroupCost cost, Colour shown, Colour target)
{
    return cost == GroupCost::Eye ? EyeCost(target)(shown) : squaredError(shown, target);
}

}  // namespace kavrilo
