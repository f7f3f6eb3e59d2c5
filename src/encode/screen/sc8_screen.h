// SCREEN 8 searched for the picture the eye sees (/Q7 with Dither::Search): each pixel starts as
// the nearest of the 256 colours as an MSX2 shows them (encode/palette/sc8_machine_palette.h,
// /Q7's picture without diffusion), and encode/palette/seen_search.h then changes pixels while
// the seen error falls. A smooth area keeps its nearest colour wherever a dot would cost the eye
// more than it gives, so faces and skies carry no salt, and a flat area stays flat.
#pragma once

#include "core/screen_averages.h"
#include "threads/worker_pool.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Writes the picture's bytes into bitmap, 256 a line, which holds zeros beyond the picture's width.
// runPreference: the search's (encode/palette/seen_search.h).
void encodeSc8SearchedScreen(const ScreenAverages& averages, float runPreference, WorkerPool& pool,
                             std::span<std::uint8_t> bitmap);

}  // namespace kavrilo
