// SCREEN 4's palette: 15 colours of the MSX2's 512 (core/palette_table.h) chosen for the picture as
// the pair rule shows it (encode/screen/sc2_screen.h), not as each pixel alone would take them.
// It is chosen by the palette stages as SCREEN 5's is (encode/screen/sc5_screen.h), scored on the
// picture as SCREEN 4 shows it:
// 1. the start: encode/palette/palette_start.h, 15 entries;
// 2. the search (encode/palette/palette_search.h) on the search's bands of lines, each palette
//    scored by the objective (encode/palette/palette_objective.h) of those lines rendered as the
//    screen renders them (encode/diffusion/sc2_run_diffusion.h), as a picture of their own, with
//    no weight on the noise: the rule's patterns are noise that no palette takes away.
// Measured on the photos of bench/quality -l 192 (blurred CIEDE2000): 2.18; with the noise
// weighed 0.2, as SCREEN 5 weighs it, 2.28, and 2.21 so with the search on every 2nd band of lines
// in place of every 4th (twice the work). The palette that k-means and rounds of each colour moved
// to the mean of the pixels that show it gave 2.59.
// Colour 0 shows the backdrop: its entry is black.
#pragma once

#include "core/palette_table.h"
#include "core/qualities.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

namespace kavrilo {

ScreenPalette sc4Palette(const ScreenAverages& averages, Dither dither, WorkerPool& pool);

}  // namespace kavrilo
