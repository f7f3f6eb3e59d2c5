// ColourLine: the average colour of every pixel of one output line, pixel x at x, as the
// conversion hands it to the encoders; only pixels 0 to outWidth - 1 are the picture's. The
// encoders take the picture's part of a line (or of a screen line) as a span of colours.
#pragma once

#include "core/colour.h"
#include "core/sc12_group.h"
#include "core/screen_geometry.h"

#include <array>
#include <cstddef>
#include <span>

namespace kavrilo {

using ColourLine = std::array<Colour, WIDE_LINE_PIXELS>;

// The colours of the group of four at x0 of a line whose width need not be a multiple of four:
// the pixels beyond its end pad the last group with black, never part of the picture.
inline GroupColours groupAt(std::span<const Colour> colours, std::size_t x0)
{
    GroupColours group{};
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS && x0 + i < colours.size(); ++i) {
        group[i] = colours[x0 + i];
    }
    return group;
}

}  // namespace kavrilo
