/*
 * Turns sRGB samples into linear light, and linear light or XYZ into CIELAB. labOfLinear goes
 * through labOfXyz, while TabledLab's constructor samples the same curve and matrix into the
 * tables its call operator reads.
 */
#include "perception/colour_space.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kavrilo {

namespace {

double decodedSrgb(int sample)
{
    // Samples 0 to 10 take the straight part: 10 / 255 is 0.0392, 11 / 255 is 0.0431.
    const double unit = sample / 255.0;
    return unit <= 0.04045 ? unit / 12.92 : std::pow((unit + 0.055) / 1.055, 2.4);
}

// CIELAB's companding of a tristimulus ratio: a cube root, straight near black.
double labCurve(double ratio)
{
    // The two parts meet here: the cube root of 216 / 24389 is 6 / 29, and (8 + 16) / 116 is the
    // same.
    constexpr double EPSILON = 216.0 / 24389;
    constexpr double KAPPA = 24389.0 / 27;
    return ratio > EPSILON ? std::cbrt(ratio) : (KAPPA * ratio + 16) / 116;
}

// The D65 white's X and Z (its Y is 1).
constexpr double WHITE_X = 0.95047;
constexpr double WHITE_Z = 1.08883;

}  // namespace

float linearLight(std::uint8_t sample)
{
    // Built once, at the first call; an 8-bit sample can't index past its 256 entries.
    static const std::array<float, 256> light = [] {
        std::array<float, 256> table{};
        for (int s = 0; s < 256; ++s) {
            table[s] = static_cast<float>(decodedSrgb(s));
        }
        return table;
    }();
    return light[sample];
}

FloatColour lightOf(Colour colour)
{
    return {linearLight(colour.red), linearLight(colour.green), linearLight(colour.blue)};
}

Lab labOfLinear(double red, double green, double blue)
{
    return labOfXyz(TO_XYZ[0][0] * red + TO_XYZ[0][1] * green + TO_XYZ[0][2] * blue,
                    TO_XYZ[1][0] * red + TO_XYZ[1][1] * green + TO_XYZ[1][2] * blue,
                    TO_XYZ[2][0] * red + TO_XYZ[2][1] * green + TO_XYZ[2][2] * blue);
}

Lab labOfXyz(double x, double y, double z)
{
    const double fx = labCurve(x / WHITE_X);
    const double fy = labCurve(y);
    const double fz = labCurve(z / WHITE_Z);
    // White has all three at 1, which gives L* 100 and a* and b* 0.
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

TabledLab::TabledLab()
{
    // STEPS is included, so that a ratio of 1 has its own entry.
    for (int i = 0; i <= STEPS; ++i) {
        curve_[i] = static_cast<float>(labCurve(static_cast<double>(i) / STEPS));
    }
    for (int row = 0; row < 3; ++row) {
        // Dividing by the white here spares the call operator a division per colour.
        const double white = row == 0 ? WHITE_X : row == 1 ? 1 : WHITE_Z;
        for (int column = 0; column < 3; ++column) {
            toRatio_[row][column] = static_cast<float>(TO_XYZ[row][column] / white);
        }
    }
}

}  // namespace kavrilo
