// The search for a palette of codes of the 512 (encode/palette/msx2_colours.h) under
// PaletteObjective (encode/palette/palette_objective.h), from a start (encode/palette/palette_start.h):
// for each entry in turn its moves, one level up or down of one channel or of all three
// together, to colours not in the palette, are scored, and the best is kept if it lowers the
// objective; two sweeps over the entries, the second only if the first kept a move (for 15
// entries some 180 palettes scored). The moves of an entry are scored on the worker pool, move i
// on thread i % threads, so the palette does not depend on the number of threads.
//
// The region a screen scores on is bands of 8 lines, every 4th band, joined into one picture: a
// quarter of the work of the whole.
// Measured on the photos of bench/quality for SCREEN 5 (blurred CIEDE2000): 1.55; without the
// move of all three channels 1.84; with all 26 neighbouring colours 1.62 at 3.4 times the work;
// bands of 8 lines every 8th 1.68, every 2nd 1.62 at twice the work; one sweep 1.68, three 1.63.
#pragma once

#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/picture_region.h"
#include "encode/palette/palette_lookup.h"
#include "encode/palette/palette_objective.h"
#include "threads/worker_pool.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

inline constexpr std::uint16_t SEARCH_BAND_STEP = 4;

// The lines of a picture of `lines` lines that the search scores a palette on: every
// bandStep-th band of 8.
std::vector<std::uint16_t> searchedLines(std::uint16_t lines, std::uint16_t bandStep = SEARCH_BAND_STEP);

// Under the objective of the region diffused toward the palette, or of the given rendering with
// its weight of the noise.
PaletteCodes searchedPalette(const PictureRegion& region, PaletteCodes start, const LightDiffusion& how, WorkerPool& pool);
PaletteCodes searchedPalette(const PictureRegion& region, PaletteCodes start, const RegionRendering& rendering,
                             double noiseWeight, WorkerPool& pool);

}  // namespace kavrilo
