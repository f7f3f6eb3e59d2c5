// The colour spaces in which the picture's error is measured where the 8-bit samples are too
// coarse a guide: linear light, the sRGB transfer function undone (light adds up there, so error
// passed on keeps the mean brightness of an area), and CIELAB for the D65 white (distances there
// follow how different two colours look).
#pragma once

#include "core/colour.h"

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

    FloatLab operator()(float red, float green, float blue) const;

private:
    static constexpr int STEPS = 16384;

    float curve(float ratio) const;

    std::array<float, STEPS + 1> curve_{};
    std::array<std::array<float, 3>, 3> toRatio_{};  // to X / Xn, Y / Yn, Z / Zn
};

}  // namespace kavrilo
