// SCREEN 12 lines (/Q4, /Q5, /Q6), in groups of four pixels (the layout in core/sc12_group.h).
// Y is y >> 3 of the 8-bit luminance y = r/4 + g/8 + b/2 (the low bits dropped, not rounded).
// /Q4 takes J and K as the plain mean of dr = r - y and dg = g - y over the group, scaled by 1/8;
// /Q6 weights that mean by each pixel's brightness br = r/4 + g/2 + b/8; /Q5 and /Q6 then move
// every y by the chroma error that the sharing leaves its pixel.
#pragma once

#include "core/sc12_group.h"
#include "core/output_line.h"
#include "core/colour.h"

#include <array>
#include <cstdint>
#include <span>

namespace kavrilo {

// One group before packing: the luminance of each pixel on the 8-bit scale (after any
// adjustment, 0..255) and the shared chroma pair.
struct YjkGroup {
    std::array<std::int32_t, YJK_GROUP_PIXELS> y{};
    std::int32_t j = 0;
    std::int32_t k = 0;
};

// quality is 4, 5 or 6.
YjkGroup computeYjkGroup(std::uint8_t quality, const std::array<Colour, YJK_GROUP_PIXELS>& pixels);

// Writes whole groups, bytes 0 to 4 * ceil(colours.size() / 4) - 1; the bytes behind them keep
// their content. The last group is padded with black as groupAt (core/colour_line.h) says.
void encodeSc12Yjk(std::uint8_t quality, std::span<const Colour> colours, OutputLine& line);

}  // namespace kavrilo
