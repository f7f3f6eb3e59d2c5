// The 512 colours that an MSX2 shows in a palette entry (three 3-bit levels, core/palette_table.h),
// each by its code r << 6 | g << 3 | b, in the forms that the palette stages use: as shown, in
// linear light (the diffusion's error) and in CIELAB by TabledLab (the lookup, the objective and
// the start, which take it for every pixel many times over).
#pragma once

#include "core/colour.h"
#include "core/palette_table.h"
#include "perception/colour_space.h"
#include "perception/float_colour.h"

#include <array>
#include <cstddef>

namespace kavrilo {

inline constexpr std::size_t MSX2_COLOURS = 512;

struct ShownColour {
    Colour shown;
    FloatColour light;
    FloatLab lab;
};

PaletteLevels levelsOfCode(int code);

int codeOf(int red, int green, int blue);

const std::array<ShownColour, MSX2_COLOURS>& msx2Colours();

// The one table of the cube root behind every FloatLab of the palette stages.
const TabledLab& tabledLab();

}  // namespace kavrilo
