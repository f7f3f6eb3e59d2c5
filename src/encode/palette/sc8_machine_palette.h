// The 256 SCREEN 8 colours as an MSX2 shows them (sc8Colour), in linear light, with the nearest
// of them to a colour by the CIE76 distance in CIELAB (ties to the lower byte): the colours of
// /Q7's diffusion and of its search.
#pragma once

#include "encode/palette/nearest_colour.h"
#include "perception/colour_space.h"
#include "perception/float_colour.h"

#include <array>
#include <cstdint>

namespace kavrilo {

class Sc8MachinePalette {
public:
    Sc8MachinePalette();

    const FloatColour& light(std::uint8_t byte) const { return light_[byte]; }
    const std::array<FloatColour, 256>& lights() const { return light_; }

    // Light outside 0..1 too: CIELAB's straight part near black goes on below it.
    std::uint8_t nearest(const FloatColour& light) const
    {
        return nearest_.nearest(labOfLinear(light.red, light.green, light.blue));
    }

private:
    std::array<FloatColour, 256> light_;  // before nearest_, which is made from it
    NearestColour<Lab> nearest_;
};

const Sc8MachinePalette& sc8MachinePalette();

}  // namespace kavrilo
