// The palette that a search starts from: k-means in CIELAB (encode/palette/k_means.h, TabledLab)
// of every 2nd pixel of every 2nd line, one centre for each entry, 10 rounds; then each centre in
// turn becomes the colour of the 512 nearest to it in CIELAB that is not yet taken. Measured on
// the photos of bench/quality, SCREEN 5's start alone gives blurred CIEDE2000 2.12, its search
// from there 1.55.
#pragma once

#include "encode/palette/palette_lookup.h"
#include "core/screen_averages.h"

#include <cstddef>

namespace kavrilo {

// `entries` codes, at most 512; the picture has at least one pixel.
PaletteCodes startingPalette(const ScreenAverages& averages, std::size_t entries);

}  // namespace kavrilo
