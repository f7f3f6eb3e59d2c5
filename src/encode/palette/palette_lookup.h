// PaletteLookup: a picture's palette, codes of the 512 (encode/palette/msx2_colours.h), as the
// diffusion toward it looks it up (encode/diffusion/light_diffusion.h): the nearest entry to a
// colour in light, by the distance in CIELAB of TabledLab, ties to the first entry; and each
// entry's light and colour as shown.
#pragma once

#include "core/colour.h"
#include "encode/palette/msx2_colours.h"
#include "encode/palette/nearest_colour.h"
#include "perception/colour_space.h"
#include "perception/float_colour.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

// A palette as codes of the 512, entry by entry, no code twice.
using PaletteCodes = std::vector<int>;

class PaletteLookup {
public:
    explicit PaletteLookup(std::span<const int> codes);

    std::uint8_t nearest(const FloatColour& light) const
    {
        return nearest_.nearest(lab_(light.red, light.green, light.blue));
    }

    const FloatColour& light(std::uint8_t entry) const { return light_[entry]; }
    Colour shown(std::uint8_t entry) const { return shown_[entry]; }

private:
    const TabledLab& lab_ = tabledLab();
    std::vector<FloatColour> light_;
    std::vector<Colour> shown_;
    NearestColour<FloatLab> nearest_;
};

}  // namespace kavrilo
