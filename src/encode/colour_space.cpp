/*
 * Turns sRGB samples into linear light and linear light into CIELAB, where distances follow
 * perceived difference more closely.
 */
#include "encode/colour_space.h"

#include <array>
#include <cmath>

namespace kavrilo {

namespace {

double decodedSrgb(int sample)
{
    const double unit = sample / 255.0;
    // Samples up to 10 take the straight part, those from 11 the power curve.
    return unit <= 0.04045 ? unit / 12.92 : std::pow((unit + 0.055) / 1.055, 2.4);
}

// CIELAB's companding of a tristimulus ratio: a cube root, straight near black.
double labCurve(double ratio)
{
    constexpr double EPSILON = 216.0 / 24389;
    constexpr double KAPPA = 24389.0 / 27;
    // The two branches meet at EPSILON, where both give 6/29, so the curve has no jump.
    return ratio > EPSILON ? std::cbrt(ratio) : (KAPPA * ratio + 16) / 116;
}

}  // namespace

float linearLight(std::uint8_t sample)
{
    // Built once, on the first call, so that later calls cost a lookup instead of a power.
    static const std::array<float, 256> light = [] {
        std::array<float, 256> table{};
        for (int s = 0; s < 256; ++s) {
            table[s] = static_cast<float>(decodedSrgb(s));
        }
        return table;
    }();
    return light[sample];
}

Lab labOfLinear(double red, double green, double blue)
{
    // sRGB to XYZ, each divided by the D65 white's.
    const double x = (0.4124564 * red + 0.3575761 * green + 0.1804375 * blue) / 0.95047;
    // The white's Y is 1, so this needs no division.
    const double y = 0.2126729 * red + 0.7151522 * green + 0.0721750 * blue;
    const double z = (0.0193339 * red + 0.1191920 * green + 0.9503041 * blue) / 1.08883;
    const double fx = labCurve(x);
    const double fy = labCurve(y);
    const double fz = labCurve(z);
    // White, with all three inputs 1, makes each curve value 1 and so gives L = 100 with a and b
    // at 0, up to rounding.
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

}  // namespace kavrilo
