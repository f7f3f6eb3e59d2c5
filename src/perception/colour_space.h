// The colour spaces in which the picture's error is measured where the 8-bit samples are too
// coarse a guide: linear light, the sRGB transfer function undone (light adds up there, so error
// passed on keeps the mean brightness of an area), and CIELAB for the D65 white (distances there
// follow how different two colours look).
#pragma once

#include "core/colour.h"
#include "perception/float_colour.h"
#include "perception/matrix3.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kavrilo {

// The light of an 8-bit sRGB sample, 0 to 1.
float linearLight(std::uint8_t sample);

struct Lab {
    double lightness = 0;  // L*, 0 to 100
    double a = 0;
    double b = 0;
};

// Red, green and blue in linear light, each 0 to 1.
Lab labOfLinear(double red, double green, double blue);

// X, Y and Z of the D65 white, whose Y is 1.
Lab labOfXyz(double x, double y, double z);

// Linear sRGB to XYZ for the D65 white.
inline constexpr Matrix3 TO_XYZ = {{
    {0.4124564, 0.3575761, 0.1804375},
    {0.2126729, 0.7151522, 0.0721750},
    {0.0193339, 0.1191920, 0.9503041},
}};

// The squared distance of two colours in CIELAB (dE76 squared).
template <typename AnyLab>
constexpr auto squaredDistance(const AnyLab& p, const AnyLab& q)
{
    return (p.lightness - q.lightness) * (p.lightness - q.lightness) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

// A colour's light, channel by channel.
FloatColour lightOf(Colour colour);

// The error of one pixel: the sum of the squared differences of its three 8-bit samples.
constexpr int squaredError(Colour shown, Colour target)
{
    const int red = shown.red - target.red;
    const int green = shown.green - target.green;
    const int blue = shown.blue - target.blue;
    return red * red + green * green + blue * blue;
}

struct FloatLab {
    float lightness = 0;
    float a = 0;
    float b = 0;
};

// labOfLinear for the encoders that take it for every pixel many times over (SCREEN 5's palette
// search): each channel limited to 0 to 1 first, and the cube root looked up in a table of 16384
// steps, so that L* lies within 0.03 of labOfLinear's, a* and b* within 0.25, and a colour costs
// little more than its matrix product.
class TabledLab {
public:
    TabledLab();

    FloatLab operator()(float red, float green, float blue) const
    {
        const float r = std::clamp(red, 0.f, 1.f);
        const float g = std::clamp(green, 0.f, 1.f);
        const float b = std::clamp(blue, 0.f, 1.f);
        const float fx = curve(toRatio_[0][0] * r + toRatio_[0][1] * g + toRatio_[0][2] * b);
        const float fy = curve(toRatio_[1][0] * r + toRatio_[1][1] * g + toRatio_[1][2] * b);
        const float fz = curve(toRatio_[2][0] * r + toRatio_[2][1] * g + toRatio_[2][2] * b);
        return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
    }

private:
    static constexpr int STEPS = 16384;

    // White's X / Xn and Z / Zn come to 1 within rounding: the index is limited too.
    float curve(float ratio) const { return curve_[static_cast<std::size_t>(std::min(static_cast<int>(ratio * STEPS + 0.5f), STEPS))]; }

    std::array<float, STEPS + 1> curve_{};
    std::array<std::array<float, 3>, 3> toRatio_{};  // to X / Xn, Y / Yn, Z / Zn
};

}  // namespace kavrilo
