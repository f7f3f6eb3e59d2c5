// SCREEN 10 and 11: YJK with a palette colour allowed in any pixel (core/sc10_group.h). Each group
// of four pixels gets the best YJK with even Y for the pixels it serves and a palette colour for
// the others (encode/search/sc10_best_group.h), and the palette's 15 colours (1 to 15, as for SCREEN 5)
// are chosen for the pixels that YJK serves worst: edges inside a group and small details, where
// four pixels cannot share one chroma.
//
// 1. The palette. The best YJK of each group alone gives each of its pixels an error e_i (the sum
//    of the squared differences of its samples). A k-means (encode/palette/k_means.h) of the 8-bit
//    colours of every 3rd pixel (each line so meets the groups at another place), each weighted
//    by max(0, e_i - 48) so that the pixels that YJK serves well do not pull the colours: 15
//    centres, 8 rounds; each channel of each centre to the nearest level as the MSX2+ shows it.
//    With diffusion only the end of the first descent of the search (SearchReach::Local) on every
//    2nd line of groups; the weights need no more.
// 2a. Dither::Diffuse: the diffusion of /Q8 (encode/diffusion/group_diffusion.h), each group the best for
//    its rounded targets with PaletteSets::Better and the local search.
// 2b. Dither::None: each group the exact best for its averages, over all 16 sets of palette pixels.
// Step 1, and step 2b, search their lines of groups on the worker pool, each thread taking every
// threads-th line; in 2a each group depends on the ones before it, so the lines are encoded in
// order. Either way the file does not depend on the number of threads. The last group of a width that is not a multiple of
// four is padded with black, as in SCREEN 12.
// Measured on the photos of bench/quality (PSNR / blurred CIEDE2000): 31.43 dB / 0.89 with
// diffusion (the Y step of two levels costs that much noise: /Q8 has 33.0 dB / 0.95), 33.10 /
// 1.69 without; on a colour chart with edges inside groups 33.0 dB, 6.7 dB above /Q9.
#pragma once

#include "core/qualities.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

#include "core/palette_table.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kavrilo {

// Writes the groups into bitmap, the start of the file's body (core/screen_layout.h), which holds
// zeros beyond the picture's lines; returns the palette: step 1's, or an imposed one (frames of one
// animation) taken as it is.
ScreenPalette encodeSc10Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool,
                               std::span<std::uint8_t> bitmap, const std::optional<ScreenPalette>& imposed = std::nullopt);

}  // namespace kavrilo
