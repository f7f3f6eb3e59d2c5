// SCREEN 2 and 4 (core/sc2_tables.h), rendered run by run (encode/diffusion/sc2_run_diffusion.h).
// SCREEN 2 draws in the TMS9918's colours for the MSX (and an MSX2 that keeps them), or in the
// MSX2's default palette for a file meant for the MSX2; either way the file carries the MSX2's
// default palette, so that COLOR=RESTORE after the BLOAD on an MSX2 leaves SCREEN 2 as the MSX2
// starts. SCREEN 4 draws in 15 colours chosen for the picture (encode/palette/sc4_palette.h) and
// carries them.
#pragma once

#include "core/colour_levels.h"
#include "core/palette_table.h"
#include "core/qualities.h"
#include "core/screen_averages.h"
#include "threads/worker_pool.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kavrilo {

// Both write the body from address 0 through SC2_LAST_ADDRESS, which holds zeros, and return the
// palette for its table; SCREEN 4's is chosen for the picture, or imposed (frames of one
// animation) and taken as it is.
ScreenPalette encodeSc2Screen(const ScreenAverages& averages, Dither dither, Machine machine, WorkerPool& pool,
                              std::span<std::uint8_t> body);
ScreenPalette encodeSc4Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool, std::span<std::uint8_t> body,
                              const std::optional<ScreenPalette>& imposed = std::nullopt);

}  // namespace kavrilo
