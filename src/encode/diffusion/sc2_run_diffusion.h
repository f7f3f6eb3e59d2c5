// The runs of SCREEN 2 and 4 (core/sc2_tables.h) rendered one after another in the order of the
// scan: each run the best pair of colours and pattern (encode/search/sc2_best_pair.h) under the
// error carried to it, and the error it leaves diffused on in linear light as
// encode/diffusion/light_diffusion.h passes it: lines serpentine, Floyd-Steinberg's weights,
// ErrorShares at the edges, each pixel's target limited to -0.5 .. 1.5.
//
// Dark pictures: an error diffused in linear light is small where the picture is dark, yet the eye
// sees it as large there, and a dark area's error builds up until a far lighter colour pays it back
// as a scatter of bright dots. So the part of the error passed on falls from all of it, for a
// picture whose mean luminance (in linear light) is 0.12 or more, to 4/5 at 0.04 or less.
// With Dither::None each run is the best pair with every pixel the nearer of its two.
#pragma once

#include "core/palette_table.h"
#include "core/qualities.h"
#include "encode/screen/screen_averages.h"
#include "perception/float_colour.h"

#include <array>
#include <cstdint>
#include <span>

namespace kavrilo {

std::array<FloatColour, PALETTE_COLOURS> lightOfColours(const PaletteColours& colours);

// Writes the picture's runs into the body (from address 0 through SC2_LAST_ADDRESS, zeros where
// the picture does not reach: colour 0, the backdrop) in the colours of light (by colour number;
// 1 to 15 are used), and the other tables (writeSc2Tables); returns the sum of the runs' costs.
// The pixels past the picture's width in its last run show that run's first colour.
float renderSc2Runs(const ScreenAverages& averages, std::span<const FloatColour> light, Dither dither,
                    std::span<std::uint8_t> body);

}  // namespace kavrilo
