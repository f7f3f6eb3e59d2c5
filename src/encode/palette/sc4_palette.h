// SCREEN 4's palette: 15 colours of the MSX2's 512 (core/palette_table.h) chosen for the picture as
// the pair rule shows it (encode/screen/sc2_screen.h), not as each pixel alone would take them.
// It is chosen by the palette stages as SCREEN 5's is (encode/screen/sc5_screen.h), scored on the
// picture as SCREEN 4 shows it:
// 1. the start: encode/palette/palette_start.h, 15 entries;
// 2. the search (encode/palette/palette_search.h) on every 2nd band of lines, each palette
//    scored by the objective (encode/palette/palette_objective.h) of those lines rendered as the
//    screen renders them (encode/diffusion/sc2_run_diffusion.h), as a picture of their own, with
//    no weight on the noise: the rule's patterns are noise that no palette takes away. Each run
//    takes its pair with nothing passed on along it, which needs no walk of the patterns; the
//    runs still pass their error on. The file is then rendered in full with the palette found.
// Measured on the photos of bench/quality -l 192 (blurred CIEDE2000), with the run search's
// weights of the time fixed (now 2.16, encode/search/sc2_best_pair.h): 2.15, in a sixth of the
// processor time of the search that renders every candidate in full on every 4th band (2.18);
// with the runs' pairs so on every 4th band 2.27, every 3rd 2.24; walking only the pair that fits
// best alone 2.26 at twice the time. Weighing the noise 0.2, as SCREEN 5 does, cost 0.1. Priced
// without rendering, by how far each run's mean lies from the segment between the colours of its
// best pair and how its pixels spread away from that line, the palettes measured 2.80 in linear
// light and 2.56 to 3.09 in CIELAB (Hubble's photo 7.2). The palette that k-means and rounds of
// each colour moved to the mean of the pixels that show it gave 2.59.
// Colour 0 shows the backdrop: its entry is black.
#pragma once

#include "core/palette_table.h"
#include "core/qualities.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

namespace kavrilo {

ScreenPalette sc4Palette(const ScreenAverages& averages, Dither dither, WorkerPool& pool);

}  // namespace kavrilo
