// SCREEN 5: 15 colours chosen for each picture from the 512 that an MSX2 shows (three 3-bit
// levels, core/palette_table.h), and error diffusion in linear light toward them
// (encode/diffusion/light_diffusion.h, 9/10 of the error passed on). Colour 0 shows the backdrop,
// so the picture uses colours 1 to 15, and colour 0's entry is black.
//
// The palette is chosen for the picture as it is finally shown, diffused and seen from a little
// distance, by the stages of encode/palette/:
// 1. the start: palette_start.h, 15 entries;
// 2. the search under the objective (palette_objective.h) on the search's bands of lines,
//    palette_search.h;
// 3. the file: the whole picture diffused with the final palette (encode/palette/picture_region.h).
// Measured on the photos of bench/quality (blurred CIEDE2000 / PSNR): 1.55 / 22.0 dB; the start
// alone 2.12 / 22.2; all of the error passed on 1.62 / 21.3 (and flat greys keep their mean
// exactly, where 9/10 shows the darkest a little darker, level 5 as 3.6).
//
// With Dither::None every pixel is the palette colour nearest to its average, and the search
// scores the palettes so. With Dither::Search, the default, the palette is chosen together with the
// rendering for the picture the eye sees (encode/palette/seen_palette.h), starting from the
// palette and the picture of the diffusion; the share of the nearer distance is 0.2.
//
// SCREEN 7 is SCREEN 5 with 512 pixels a line, its pixels half as wide. SCREEN 6 has 4 colours
// from the 512 and is chosen and rendered the same way; it uses colour 0 too, since three
// colours would leave too little, so its backdrop (COLOR ,,0 in the load lines) and the screen
// beside a narrower picture show the picture's darkest colour, which colour 0 is made; a picture
// with transparent pixels (--transparent) leaves colour 0, black, to them and takes the other three.
//
// Transparent pixels are colour 0 in every one of these screens; a picture that has them is
// diffused with Dither::Search too, since the search for the eye would see them.
#pragma once

#include "core/palette_table.h"
#include "core/qualities.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kavrilo {

// encodeSc5Screen and encodeSc6Screen write the picture's pixels into bitmap, the start of the
// file's body (core/screen_layout.h), which holds zeros (colour 0) beyond the picture's width and
// lines, and return the palette. SCREEN 5 and 7 share the byte and differ in the bytes a line
// (lineBytesOf); their palette is the one chosen for the picture, or the imposed one, colours 1 to
// 15 of which the picture is drawn in (with Dither::Search, the rendering alone searched for the eye).
// runPreference: the search's, encode/palette/seen_search.h (Dither::Search only).
ScreenPalette encodeSc5Screen(const ScreenAverages& averages, Dither dither, float runPreference, WorkerPool& pool,
                              std::size_t lineBytes, std::span<std::uint8_t> bitmap,
                              const std::optional<ScreenPalette>& imposed = std::nullopt);
ScreenPalette encodeSc6Screen(const ScreenAverages& averages, Dither dither, float runPreference, WorkerPool& pool,
                              std::span<std::uint8_t> bitmap);

// The palette that encodeSc5Screen chooses for the picture.
ScreenPalette sc5Palette(const ScreenAverages& averages, Dither dither, float runPreference, WorkerPool& pool);

}  // namespace kavrilo
