// SCREEN 5: 15 colours chosen for each picture from the 512 that an MSX2 shows (three 3-bit
// levels, core/palette_table.h), and error diffusion in linear light toward them
// (encode/diffusion/light_diffusion.h, 9/10 of the error passed on). Colour 0 shows the backdrop, so the
// picture uses colours 1 to 15, and colour 0's entry is black.
//
// The palette is chosen for the picture as it is finally shown, diffused and seen from a little
// distance:
// 1. The objective of a palette: the picture (or a part of it, step 3) diffused with it, then
//      the mean over the samples of dE76(blur(shown), blur(picture)) + 0.2 x MSE / 100,
//    blur = a Gaussian of sigma 1 pixel and radius 4, mirrored at the edges, in linear light, as
//    bench/quality measures; samples = every 2nd pixel of every 2nd line (the blurred pictures are
//    smooth); dE76 = the distance in CIELAB; MSE = the mean squared difference of the unblurred
//    8-bit samples, the noise of the dither, which the search would otherwise buy blurred error
//    with.
// 2. The start: k-means in CIELAB (encode/palette/k_means.h) of every 2nd pixel of every 2nd line, 15
//    centres, 10 rounds; each centre in turn becomes the colour nearest to it in CIELAB of the 512
//    not yet taken.
// 3. The search, on the lines in bands of 8, every 4th band, joined into one picture (a quarter
//    of the work of the whole): for each entry in turn its moves, one level up or down of one
//    channel or of all three together, to colours not in the palette, are scored, and the best
//    is kept if it lowers the objective; two sweeps over the 15 entries, the second only if the
//    first kept a move: some 180 palettes scored. The moves of an entry are scored on the worker
//    pool, move i on thread i % threads, so the file does not depend on the number of threads.
// 4. The file: the whole picture diffused with the final palette.
// Measured on the photos of bench/quality (blurred CIEDE2000 / PSNR): 1.55 / 22.0 dB; the start
// alone 2.12 / 22.2; all of the error passed on 1.62 / 21.3 (and flat greys keep their mean
// exactly, where 9/10 shows the darkest a little darker, level 5 as 3.6); without the noise term
// 1.45 / 20.4; without the move of all three channels 1.84; with all 26 neighbouring colours 1.62
// at 3.4 times the work; bands of 8 lines every 8th 1.68, every 2nd 1.62 at twice the work; one
// sweep 1.68, three 1.63.
//
// With Dither::None every pixel is the palette colour nearest to its average, and the search
// scores the palettes so.
#pragma once

#include "core/qualities.h"
#include "encode/screen/screen_averages.h"
#include "threads/worker_pool.h"

#include "core/palette_table.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Writes the picture's pixels into bitmap, the start of the file's body (core/screen_layout.h),
// which holds zeros (colour 0) beyond the picture's width and lines; returns the palette.
ScreenPalette encodeSc5Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool,
                              std::span<std::uint8_t> bitmap);

}  // namespace kavrilo
