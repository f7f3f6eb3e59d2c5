// SCREEN 4's palette: 15 colours of the MSX2's 512 (core/palette_table.h) chosen for the picture as
// the pair rule shows it (encode/screen/sc2_screen.h), not as each pixel alone would take them.
// 1. The start: k-means in CIELAB (encode/palette/k_means.h) of every 2nd pixel of every 2nd line,
//    15 centres, 10 rounds; each centre in turn becomes the colour nearest to it in CIELAB of the
//    512 not yet taken.
// 2. Rounds for the rule: the picture rendered with the palette; each colour moves to the mean, in
//    linear light, of the picture's pixels that show it, each channel to its nearest level; the
//    new palette is kept while it lowers the rendering's cost, for at most REFINING_ROUNDS rounds.
// Colour 0 shows the backdrop: its entry is black.
#pragma once

#include "core/palette_table.h"
#include "core/qualities.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

namespace kavrilo {

ScreenPalette sc4Palette(const ScreenAverages& averages, Dither dither, WorkerPool& pool);

}  // namespace kavrilo
