// The colour spaces in which the picture's error is measured where the 8-bit samples are too
// coarse a guide: linear light, the sRGB transfer function undone (light adds up there, so error
// passed on keeps the mean brightness of an area), and CIELAB for the D65 white (distances there
// follow how different two colours look).
#pragma once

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

}  // namespace kavrilo
